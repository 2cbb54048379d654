// Type files and the XML form of component trees.
#include <gtest/gtest.h>

#include <cctype>

#include "UIFileSupport.h"
#include "UITestSupport.h"
#include "engine/core/io/XmlDocument.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/PropertyTypes.h"

using namespace Gantry;

namespace {

// Serves the type files from memory instead of from disk. A test that needs types writes them with
// Type, then calls StartGame, and after that asks the manager for definitions or reads elements
// with Read.
class DefinitionXml : public UITest::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        files = &UITest::MemoryFiles::Mount();
    }
    void TearDown() override {
        // The base fixture shuts down while the files are still mounted, and they are unmounted
        // last.
        UIFixture::TearDown();
        UITest::MemoryFiles::Unmount(*files);
    }
    void StartGame(const char* defaultFont = "") {
        UISettings settings;
        settings.projectFolder = "xml/ui";
        settings.baseSku = "~iPhone";
        // The second field names the parent SKU. ~iPhone is its own parent and serves as base and
        // active SKU, while ~iPad falls back to ~iPhone.
        settings.skus["~iPhone"] = SkuEntry{"~iPhone", "~iPhone", 960, 640};
        settings.skus["~iPad"] = SkuEntry{"~iPad", "~iPhone", 1024, 768};
        settings.defaultFontPath = defaultFont;
        settings.fontNames = {"fonts/a.ttf", "fonts/b.ttf"};
        Start(settings, "~iPhone");
    }
    // The file name is lower-cased, so Type("Widget") writes widget.xml, and asking the manager
    // for "Widget" still finds it.
    void Type(std::string name, const std::string& body, const char* attributes = "") {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        files->Put("xml/ui/components/" + name + ".xml",
                   std::string("<componentDefinition ") + attributes + ">" + body + "</componentDefinition>");
    }
    template <typename T>
    const TypedPropertyDefinition<T>* Declared(const char* type, const char* property) {
        const PropertyDefinition* d = FindPropertyDefinition(ui().GetComponentTypeDefinition(type), property);
        // The downcast happens only after the type number matches. A property of another type
        // therefore gives null, just like one that is not declared.
        return d && d->type == PropertyTraits<T>::kType ? static_cast<const TypedPropertyDefinition<T>*>(d)
                                                        : nullptr;
    }
    // Reads a component element as a screen-file tree would be read.
    std::unique_ptr<ComponentDefinition> Read(const std::string& xml, bool* result = nullptr) {
        XmlDocument doc;
        EXPECT_TRUE(doc.Parse(xml.c_str())) << xml;
        auto node = std::make_unique<ComponentDefinition>();
        bool ok = node->ReadXml(doc.document_element(), 1);
        // The node is returned even if reading failed, so a test that cares about refusal has to
        // pass result.
        if (result) *result = ok;
        return node;
    }
    template <typename T>
    const T* Value(const ComponentDefinition& node, const char* property, const char* sku) {
        const SkuValueHolder<T>* holder = node.FindValues<T>(property);
        // Null means either that the node has no such property of type T or that the lookup for
        // this SKU found no value.
        return holder ? holder->Find(ui().FindSku(sku)) : nullptr;
    }
    UITest::MemoryFiles* files = nullptr;
};

TEST_F(DefinitionXml, PropertyDefinitionDefaultsAndItems) {
    Type("Widget",
         "<propertyDefinition name='mode' type='int' default='1'><item>0</item><item>1</item><item>2</item>"
         "</propertyDefinition>"
         "<propertyDefinition name='scale' type='float' default='1.0'><item>0.5</item><item>1</item>"
         "</propertyDefinition>"
         "<propertyDefinition name='align' type='UIPT_string'><item>Left</item><item>Right</item>"
         "</propertyDefinition>"
         "<propertyDefinition name='plain' type='colour'/>"
         "<PROPERTYDEFINITION name='shout' type='bool' default='True'/>"
         "<propertyDefinition Name='wrongCase' type='bool'/>"
         "<propertyDefinition name='ID' type='int'/>"
         "<propertyDefinition name='odd' type='Float'/>"
         "<propertyDefinition name='twice' type='int' default='1'/>"
         "<propertyDefinition name='twice' type='int' default='2'/>");
    StartGame();
    const auto* mode = Declared<int32_t>("Widget", "mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->defaultValue, 1);
    EXPECT_EQ(mode->items, (std::vector<int32_t>{0, 1, 2}));
    // "1.0" matches no item text, so the first item becomes the default.
    ASSERT_NE(Declared<float>("Widget", "scale"), nullptr);
    EXPECT_EQ(Declared<float>("Widget", "scale")->defaultValue, 0.5f);
    ASSERT_NE(Declared<AsciiString>("Widget", "align"), nullptr);
    // Align has no default attribute, but its items supply one: the first, Left. The type name
    // UIPT_string is read as string.
    EXPECT_TRUE(Declared<AsciiString>("Widget", "align")->hasDefault);
    EXPECT_EQ(Declared<AsciiString>("Widget", "align")->defaultValue, "Left");
    ASSERT_NE(Declared<Colour>("Widget", "plain"), nullptr);
    EXPECT_FALSE(Declared<Colour>("Widget", "plain")->hasDefault);
    // With neither a default nor items, hasDefault stays false and the value is opaque white.
    EXPECT_EQ(Declared<Colour>("Widget", "plain")->defaultValue, Colour(255, 255, 255, 255));
    ASSERT_NE(Declared<bool>("Widget", "shout"), nullptr);
    // The element name matches in any case. Attribute names do not: in the next check "Name" is
    // not taken for "name", and that definition is dropped.
    EXPECT_TRUE(Declared<bool>("Widget", "shout")->defaultValue);
    EXPECT_EQ(FindPropertyDefinition(ui().GetComponentTypeDefinition("Widget"), "wrongCase"), nullptr);
    // The name id cannot be declared, not even written as ID.
    EXPECT_EQ(FindPropertyDefinition(ui().GetComponentTypeDefinition("Widget"), "id"), nullptr);
    // Type names are case-sensitive, so "Float" is unknown and its definition is dropped.
    EXPECT_EQ(FindPropertyDefinition(ui().GetComponentTypeDefinition("Widget"), "odd"), nullptr);
    // A lookup finds the later of two definitions with the same name.
    EXPECT_EQ(Declared<int32_t>("Widget", "twice")->defaultValue, 2);
    // The seven are mode, scale, align, plain, shout and the two named twice; the three refused
    // ones are not counted.
    EXPECT_EQ(ui().GetComponentTypeDefinition("Widget")->GetPropertyDefinitionCount(),
              7u);  // both "twice" stay
}

TEST_F(DefinitionXml, FontNamesAliasesAndBases) {
    const char* fonts =
        "<propertyDefinition name='font' type='string' dropDownSource='FontNames' default='x.ttf'>"
        "<item>extra.ttf</item></propertyDefinition>";
    Type("Label", fonts);
    Type("Box",
         "<propertyDefinition name='a' type='string'><alias target='inner.text'/></propertyDefinition>"
         "<propertyDefinition name='b' type='string'><alias target='outer.inner.text'/></propertyDefinition>"
         "<propertyDefinition name='c' type='string'><alias target='text'/></propertyDefinition>",
         "baseDefinition='Label'");
    StartGame("fonts/default.ttf");
    const auto* font = Declared<AsciiString>("Box", "font");  // found in the base
    ASSERT_NE(font, nullptr);
    // The default font from the settings replaces the x.ttf written in the file.
    EXPECT_EQ(font->defaultValue, "fonts/default.ttf");
    // The font names from the settings come first, followed by the items written in the element.
    EXPECT_EQ(font->items, (std::vector<AsciiString>{"fonts/a.ttf", "fonts/b.ttf", "extra.ttf"}));
    ComponentTypeDefinition* box = ui().GetComponentTypeDefinition("Box");
    EXPECT_EQ(box->baseDefinition, ui().FindTypeDefinition("Label"));
    // An alias target is split at its last dot: "outer.inner.text" gives the path "outer.inner"
    // and the property "text". Without a dot the path is empty.
    struct {
        const char* property;
        const char* path;
        const char* name;
    } aliases[] = {{"a", "inner", "text"}, {"b", "outer.inner", "text"}, {"c", "", "text"}};
    for (const auto& a : aliases) {
        const PropertyDefinition* d = FindPropertyDefinition(box, a.property);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->aliases.size(), 1u) << a.property;
        EXPECT_EQ(d->aliases[0].componentPath, a.path);
        EXPECT_EQ(d->aliases[0].propertyName, a.name);
    }

    // Without a default font the written default stays, matched or not.
    UITest::UIFixture::TearDown();
    UIFixture::SetUp();
    StartGame();
    // The name x.ttf is not among the items, yet it is not replaced by the first one as the float
    // default was in the test before.
    EXPECT_EQ(Declared<AsciiString>("Label", "font")->defaultValue, "x.ttf");
}

// A base link that would close a loop is left null, so every walk along the bases comes to an end.
TEST_F(DefinitionXml, BaseChainsThatComeBackAreRefused) {
    Type("Self", "<propertyDefinition name='p' type='int'/>", "baseDefinition='Self'");
    Type("A", "<propertyDefinition name='a' type='int'/>", "baseDefinition='B'");
    Type("B", "<propertyDefinition name='b' type='int'/>", "baseDefinition='C'");
    Type("C", "", "baseDefinition='A'");
    Type("Missing", "", "baseDefinition='Nowhere'");
    StartGame();
    ComponentTypeDefinition* self = ui().GetComponentTypeDefinition("Self");
    EXPECT_TRUE(self->loaded);
    EXPECT_EQ(self->baseDefinition, nullptr);
    ComponentTypeDefinition* a = ui().GetComponentTypeDefinition("A");
    ASSERT_NE(a->baseDefinition, nullptr);
    ASSERT_NE(a->baseDefinition->baseDefinition, nullptr);
    // The chain runs from A to B to C, and C's link back to A is the one dropped.
    EXPECT_EQ(a->baseDefinition->baseDefinition->baseDefinition, nullptr);
    // Property b is declared by B and reached from A through the base link.
    EXPECT_NE(FindPropertyDefinition(a, "b"), nullptr);
    EXPECT_EQ(FindPropertyDefinition(a, "nothing"), nullptr);  // the walk ends
    // An unknown base is still a (loaded, empty) definition.
    ComponentTypeDefinition* missing = ui().GetComponentTypeDefinition("Missing");
    ASSERT_NE(missing->baseDefinition, nullptr);
    EXPECT_TRUE(missing->baseDefinition->loaded);
    // A definition exists for the unknown base, but no component can be built from a type that
    // rests on it.
    EXPECT_EQ(ui().CreateComponent("Missing"), nullptr);
}

// A sub-component whose type is already under construction further up is left out. This is what
// stops the recursion, for a type that contains itself as well as for two types that contain each
// other.
TEST_F(DefinitionXml, ATypeWhoseSubComponentIsItselfBuildsOnce) {
    Type("Nest",
         "<propertyDefinition name='size' type='float' default='3'/>"
         "<component type='Nest' Id='inner'/>",
         "baseDefinition='Component'");
    Type("Ping", "<component type='Pong' Id='pong'/>", "baseDefinition='Component'");
    Type("Pong", "<component type='Ping' Id='ping'/>", "baseDefinition='Component'");
    StartGame();
    Component* nest = ui().CreateComponent("Nest");
    ASSERT_NE(nest, nullptr);
    EXPECT_EQ(nest->GetChildCount(), 0);  // the inner copy of itself is left out
    EXPECT_EQ(nest->FindProperty<float>("size")->GetValue(), 3.0f);
    Component* ping = ui().CreateComponent("Ping");
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(ping->FindChild("pong"), nullptr);
    // Ping builds its Pong, but the Ping inside that Pong is left out, since a Ping is already
    // being built.
    EXPECT_EQ(ping->FindChild("pong")->GetChildCount(), 0);
    delete nest;
    delete ping;
}

// One large element covers many reading rules at once. Repeated names, unknown SKUs, wrong case
// and missing attributes each leave a trace, or none, in the node checked below.
TEST_F(DefinitionXml, ComponentElementsTable) {
    // Button names no base, so it has just these four properties, and enabled is unknown to it.
    Type("Button",
         "<propertyDefinition name='pressed' type='bool'/>"
         "<propertyDefinition name='scale' type='float'><item>0.5</item><item>1</item></propertyDefinition>"
         "<propertyDefinition name='align' type='string'><item>Left</item><item>Right</item>"
         "</propertyDefinition>"
         "<propertyDefinition name='alpha' type='float'/>");
    StartGame();
    auto node = Read(
        "<Component type='Button' Id='first' FileChangeIdx=' \t-7'>"
        "<property name='enabled' value='False'/>"
        "<property name='pressed' value='True'><v sku='~iPad' value='False'/></property>"
        "<property name='scale' value='0.7'><v sku='~iPad' value='0.7'/></property>"
        "<property name='align'><v sku='~iPad' value='left'/><v sku='~nowhere' value='Right'/>"
        "<v sku='~iPhone' value='~skip'/></property>"
        "<property name='alpha' value='0.25'/>"
        "<property name='alpha'><v sku='~iPad'/></property>"
        "<property name='id' value='renamed'/>"
        "<animation name='show'><keyframe time='0'><keyframeValue property='alpha' value='0'/></keyframe>"
        "</animation>"
        "<animation name='show'><keyframe time='1'><keyframeValue property='alpha' value='1'/></keyframe>"
        "</animation>"
        "<skuAnims name='hide'><sku name='~iPad'><keyframe time='1'/></sku><sku name='~iPhone' reference=''/>"
        "<sku name='~nowhere'/></skuAnims>"
        "<skuAnims name='gone'><sku name='~iPad'/></skuAnims><animation name='gone'/>"
        "<event name='OnTouchUpEvent'><command name='A'/></event>"
        "<event name='OnTouchUpEvent'><command name='B'><parameter value='x'/><parameter/>"
        "<Parameter value='skipped'/></command><Command name='skipped'/></event>"
        "<component type='Button' Id='child'/><component Id='untyped'/>"
        "<property value='nameless ends the element'/><property name='alpha' value='9'/>"
        "</Component>");
    EXPECT_EQ(node->typeName, "Button");
    EXPECT_EQ(node->id, "renamed");  // the later property wins over "Id"
    EXPECT_EQ(node->instanceFlag, 1u);
    // The blank and the tab before the number are skipped.
    EXPECT_EQ(node->savedChangeIndex, -7);
    EXPECT_EQ(node->currentChangeIndex, -7);
    EXPECT_EQ(node->FindValues<bool>("enabled"), nullptr);  // not declared by the type
    ASSERT_NE(Value<bool>(*node, "pressed", "~iPhone"), nullptr);
    // The value attribute goes to the base SKU, and each v element to the SKU it names.
    EXPECT_TRUE(*Value<bool>(*node, "pressed", "~iPhone"));
    EXPECT_FALSE(*Value<bool>(*node, "pressed", "~iPad"));
    EXPECT_EQ(*Value<float>(*node, "scale", "~iPhone"), 0.7f);  // base values are not snapped
    // The value 0.7 is not among the items 0.5 and 1. As an override it is replaced by an item,
    // while the same number was kept as base value.
    EXPECT_EQ(*Value<float>(*node, "scale", "~iPad"), 0.5f);
    EXPECT_EQ(*Value<AsciiString>(*node, "align", "~iPad"), "Left");
    // Of three v elements one value is left: ~nowhere is no known SKU, and "~skip" stores nothing
    // for ~iPhone.
    EXPECT_EQ(node->FindValues<AsciiString>("align")->GetValueCount(), 1u);
    // The later alpha of 9 is not read either, because the nameless property before it ends the
    // element.
    EXPECT_EQ(*Value<float>(*node, "alpha", "~iPhone"), 0.25f);  // an empty element changes nothing

    ASSERT_NE(node->FindAnimationSet("show"), nullptr);
    // The second show is for the same SKU and replaces the first instead of standing beside it.
    ASSERT_EQ(node->FindAnimationSet("show")->size(), 1u);
    const UIAnimationDefinition* show = node->FindAnimation("show");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->skuName, "~iPhone");
    // Times are seconds in the file and milliseconds in memory, so 1 becomes 1000. A 0 here would
    // mean that the first show had survived.
    EXPECT_EQ(show->GetTracks<float>()[0].keyframes[0].timeMs, 1000u);
    // Just ~iPad leaves an animation: the empty reference for ~iPhone adds none, and ~nowhere is
    // unknown.
    ASSERT_EQ(node->FindAnimationSet("hide")->size(), 1u);
    EXPECT_EQ(node->FindAnimationSet("hide")->front().skuName, "~iPad");
    EXPECT_EQ(node->FindAnimation("hide"), nullptr);  // ~iPhone is its own parent: no fallback
    // A plain animation element replaces the whole set, including the ~iPad variant read before
    // it.
    ASSERT_EQ(node->FindAnimationSet("gone")->size(), 1u);
    EXPECT_EQ(node->FindAnimationSet("gone")->front().skuName, "~iPhone");

    ASSERT_EQ(node->events.size(), 1u);
    const auto& commands = node->events[0].second;
    // The second event element of the same name replaces the commands of the first, so A is gone.
    // "Command" with a capital letter is not read as a command.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].name, "B");
    // A parameter without a value still counts, as an empty string, which keeps the positions of
    // the others. "Parameter" with a capital letter is skipped.
    EXPECT_EQ(commands[0].parameters, (CommandParameters{"x", ""}));

    ASSERT_EQ(node->children.size(), 2u);
    EXPECT_EQ(node->children[0]->id, "child");
    EXPECT_EQ(node->children[1]->typeName, "");
    // The untyped child keeps its place in the list, but its Id is not taken over.
    EXPECT_EQ(node->children[1]->id, "");
    bool ok = true;
    Read("<component Id='x'/>", &ok);
    // Without a type the read reports failure, although the XML itself is well formed.
    EXPECT_FALSE(ok);
    auto screen = Read("<Screen type='ComponentButton' version='1.2.3' Id='main'/>", &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(screen->isScreen);
    // The element name Screen decides the type, and the type attribute is ignored.
    EXPECT_EQ(screen->typeName, "ComponentScreen");
    EXPECT_EQ(screen->version, "1.2.3");
}

TEST_F(DefinitionXml, PathsCopiesAndTheActiveSkuLookup) {
    StartGame();
    auto root = Read(
        "<component type='Component' Id='root'><component type='Component' Id='a'>"
        "<component type='Component' Id='x'/></component>"
        "<component type='Component' Id='A'><component type='Component' Id='y'/></component></component>");
    // The later of two same-id children wins; a leading dot changes nothing.
    EXPECT_EQ(ComponentDefinition::FindByPath("a", root->children), root->children[1].get());
    EXPECT_EQ(ComponentDefinition::FindByPath(".A.y", root->children), root->children[1]->children[0].get());
    // The search settles on the later a, which has no x, and does not go back to the earlier one,
    // which has.
    EXPECT_EQ(ComponentDefinition::FindByPath("a.x", root->children), nullptr);
    // After the trailing dot an empty id is looked for, and no child has one.
    EXPECT_EQ(ComponentDefinition::FindByPath("a.", root->children), nullptr);

    ComponentDefinition copy;
    copy.AppendChild(std::make_unique<ComponentDefinition>());
    ComponentDefinition* old = copy.children[0].get();
    // CopyFrom takes over the node's own data but not the source's children. The children the
    // target had are returned, cut loose from their parent, and now belong to the caller.
    auto detached = copy.CopyFrom(*root);
    ASSERT_EQ(detached.size(), 1u);
    EXPECT_EQ(detached[0].get(), old);
    EXPECT_EQ(old->parent, nullptr);
    EXPECT_TRUE(copy.children.empty());
    EXPECT_EQ(copy.id, "root");
    auto tree = root->CloneTree();
    EXPECT_EQ(tree->children.size(), 2u);
    // CloneTree copies the children too, and each copy points to its parent in the new tree, not
    // to the source's.
    EXPECT_EQ(tree->children[1]->children[0]->parent, tree->children[1].get());

    ComponentDefinition node;
    UIAnimationDefinition& made = node.EnsureAnimation("pop", "~iPhone");
    made.loopCount = 3;
    // A second call with the same name and SKU finds the existing entry, so the loop count set
    // through the first reference is still there.
    EXPECT_EQ(node.EnsureAnimation("pop", "~iPhone").loopCount, 3);
    EXPECT_EQ(node.FindAnimation("pop"), &made);
    node.EnsureAnimation("other", "~iPad");
    // The active SKU is ~iPhone, and fallback runs from ~iPad to ~iPhone but not the other way, so
    // an animation made for ~iPad alone is not found.
    EXPECT_EQ(node.FindAnimation("other"), nullptr);
}

}  // namespace
