/*
 * Writes small screen files from records and checks the ComponentDefinition tree read back from
 * their bytes. A test usually fills file through Add and calls Build, which writes it and passes
 * the bytes to BuildBothWays. That reads them once into records and once straight into a tree, and
 * both results must agree before the test looks at the first. The records refer to SKUs, types and
 * parents by index, so the order of the name lists in SetUp and of the Add calls gives those
 * numbers their meaning. The damage tests alter or shorten the bytes and rely mainly on the two
 * ways agreeing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DefinitionCompare.h"
#include "UITestSupport.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/ui/ComponentDefinition.h"
#include "engine/ui/definitions/UIScreenFile.h"

using namespace Gantry;
using UITest::ExpectSameTree;
using UITest::UIFixture;

namespace {

// The length leaves out the terminating zero.
BinaryString DefinitionsStr(const char* text) {
    BinaryString s;
    s.Assign(text, static_cast<uint32_t>(std::strlen(text)));
    return s;
}

class ScreenDefinitionsTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        UISettings settings;
        settings.baseSku = "~iPhone";
        settings.skus["~iPhone"] = SkuEntry{"~iPhone", "~iPhone", 960, 640};
        Start(settings, "~iPhone");
        // Index 0 is a SKU the UI knows and index 1 one it does not, so values and variants stored
        // under 1 are valid in the file but must be left out of the tree.
        file.skuNameList = {DefinitionsStr("~iPhone"), DefinitionsStr("~Unknown")};
        file.typeNameList = {DefinitionsStr("ComponentScreen"), DefinitionsStr("Widget")};
        file.versionText = DefinitionsStr("3");
    }

    // Appends a record whose index is the number of Add calls before it, which is what later
    // records give as their parent. The reference stays valid while more are added, because the
    // list holds pointers and the record itself does not move.
    UIComponentRecord& Add(const char* id, int32_t parent, int32_t type = 1) {
        auto r = std::make_unique<UIComponentRecord>();
        r->id = DefinitionsStr(id);
        r->parentIndex = parent;
        r->typeIndex = type;
        file.components.push_back(std::move(r));
        return *file.components.back();
    }

    // Through the bytes and the records, as tools read a file; reading the
    // same bytes as a screen loads (no records kept) must give the same tree.
    static void BuildBothWays(const uint8_t* bytes, uint32_t size, ComponentDefinition& root) {
        BinaryReader r(bytes, size, kEndianSwapped);
        UIScreenFile read;
        read.Read(r);
        // This tree is the yardstick for the direct read below, and the one the calling test
        // inspects.
        root.BuildFromScreenFile(read);
        ComponentDefinition loaded;
        BinaryReader again(bytes, size, kEndianSwapped);
        loaded.ReadScreenFile(again);
        ExpectSameTree(root, loaded);
        EXPECT_EQ(r.IsAtEnd(), again.IsAtEnd());
        // Equal trees are not enough: both readers must also stop at the same byte, so that
        // neither skips or rereads data unnoticed.
        EXPECT_EQ(r.GetPosition(), again.GetPosition());
    }
    void Build(ComponentDefinition& root) {
        BinaryWriter w(kEndianSwapped);
        file.Write(w);
        BuildBothWays(w.GetData(), w.GetSize(), root);
    }

    // Prints a node's id followed by its children in parentheses, so that one string shows both
    // nesting and order. A leaf has no parentheses.
    static std::string Ids(const ComponentDefinition& node) {
        std::string s = node.id.ToStdString();
        if (node.children.empty()) return s;
        s += "(";
        for (size_t i = 0; i < node.children.size(); ++i) s += (i ? "," : "") + Ids(*node.children[i]);
        return s + ")";
    }

    UIScreenFile file;
};

TEST_F(ScreenDefinitionsTest, TreeFollowsParentIndicesInRecordOrder) {
    Add("Screen", -1, 0);
    Add("Inner", 3);  // listed before its parent
    Add("A", 0);
    Add("Panel", 0);
    Add("B", 3);
    ComponentDefinition root;
    Build(root);
    // Inner is record 1 and names record 3, Panel, as its parent. It still comes before B, which
    // is record 4, because siblings keep the order of their records and not the order in which
    // their parents turn up.
    EXPECT_EQ(Ids(root), "Screen(A,Panel(Inner,B))");
    EXPECT_TRUE(root.isScreen);
    EXPECT_STREQ(root.version.CStr(), "3");
    EXPECT_STREQ(root.children[0]->typeName.CStr(), "Widget");
    EXPECT_FALSE(root.children[0]->isScreen);
    EXPECT_NE(root.children[0]->typeDefinition, nullptr);
}

TEST_F(ScreenDefinitionsTest, DamagedIndicesAreRefused) {
    Add("Screen", 4, 0);  // the root stays the root
    // Self (1) is its own parent, Far (2) names a record that does not exist, LoopA (3) and LoopB
    // (4) name each other, and UnderLoop (5) hangs below them. None of these leads to the root, so
    // all five are dropped.
    Add("Self", 1);
    Add("Far", 99);
    Add("LoopA", 4);
    Add("LoopB", 3);
    Add("UnderLoop", 3);
    // A type index outside the list of two does not cost the node its place: it stays under the
    // root with no type name and no type definition.
    Add("BadType", 0, 7);
    Add("NegType", 0, -5);
    ComponentDefinition root;
    Build(root);
    EXPECT_EQ(Ids(root), "Screen(BadType,NegType)");
    EXPECT_TRUE(root.children[0]->typeName.IsEmpty());
    EXPECT_EQ(root.children[0]->typeDefinition, nullptr);
    ComponentDefinition empty;
    // A file without records leaves the root without children, where reading a first record would
    // go outside the list.
    UIScreenFile none;
    empty.BuildFromScreenFile(none);
    EXPECT_TRUE(empty.children.empty());
}

// Parents listed before their children are taken on trust only when their
// own chain is known to end: a loop entered through an earlier node is still
// refused, with whatever hangs below it.
TEST_F(ScreenDefinitionsTest, LoopThroughEarlierParentsIsRefused) {
    Add("Screen", -1, 0);
    Add("A", 0);
    // The loop is 2 to 4 to 3 and back to 2. LoopB and LoopC both name an earlier record, so a
    // test that merely asks whether the parent comes first would accept them. UnderLoop (5) falls
    // with the loop, while UnderA (6) reaches the root through A.
    Add("LoopA", 4);  // listed before its parent
    Add("LoopB", 2);
    Add("LoopC", 3);
    Add("UnderLoop", 4);
    Add("UnderA", 1);
    ComponentDefinition root;
    Build(root);
    EXPECT_EQ(Ids(root), "Screen(A(UnderA))");
}

// The nodes read from one file are made together, yet each may leave its
// tree and outlive the rest of it.
TEST_F(ScreenDefinitionsTest, NodesOutliveTheTreeTheyWereReadInto) {
    Add("Screen", -1, 0);
    Add("Panel", 0);
    Add("Inner", 1);
    Add("B", 0);
    // Record 9 does not exist, so this node is made with the others but never becomes part of the
    // tree.
    Add("Lost", 9);
    BinaryWriter w(kEndianSwapped);
    file.Write(w);
    for (const bool fromRecords : {false, true}) {
        SCOPED_TRACE(fromRecords ? "from records" : "from bytes");
        std::unique_ptr<ComponentDefinition> panel;
        std::unique_ptr<ComponentDefinition> copy;
        ComponentDefinition holder;
        {
            // The root, the reader and the records all end with this block, while the nodes taken
            // out of the tree are used after it.
            ComponentDefinition root;
            BinaryReader r(w.GetData(), w.GetSize(), kEndianSwapped);
            UIScreenFile read;
            if (fromRecords) {
                read.Read(r);
                root.BuildFromScreenFile(read);
            } else {
                root.ReadScreenFile(r);
            }
            ASSERT_EQ(Ids(root), "Screen(Panel(Inner),B)");
            // Unlinking hands over ownership and closes the gap, so children[0] is Panel here and
            // B two lines further on. The copy is taken in between and therefore holds only B.
            panel = root.children[0]->Unlink();
            copy = root.CloneTree();
            holder.AddChild(root.children[0]->Unlink());
            EXPECT_TRUE(root.children.empty());
        }
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->GetParent(), nullptr);
        EXPECT_EQ(Ids(*panel), "Panel(Inner)");
        EXPECT_EQ(Ids(*copy), "Screen(B)");
        // The holder was never given an id, so only its child shows in the string.
        EXPECT_EQ(Ids(holder), "(B)");
        EXPECT_EQ(holder.children[0]->GetParent(), &holder);
        // Freed one at a time, in any order.
        panel->children[0]->Unlink().reset();
        EXPECT_TRUE(panel->children.empty());
        panel.reset();
        // Reads a string of the last node left after the root, Panel and Inner are gone, which
        // would fail if it still depended on storage released with them.
        EXPECT_STREQ(holder.children[0]->typeName.CStr(), "Widget");
    }
}

TEST_F(ScreenDefinitionsTest, PropertyValuesPerKnownSku) {
    UIComponentRecord& screen = Add("Screen", -1, 0);
    UIPropertyRecord<uint32_t> unknown;
    unknown.name = DefinitionsStr("visible");
    unknown.skuValues = {{1, 1u}, {57, 1u}};  // unknown SKU and an index outside the list
    UIPropertyRecord<uint32_t> empty;
    empty.name = DefinitionsStr("enabled");
    // Copies the name "enabled" before the value is added, so the list below holds that name
    // twice, first with a value and then without.
    UIPropertyRecord<uint32_t> first = empty;
    first.skuValues = {{0, 1u}};
    screen.boolProperties.properties = {unknown, first, empty};
    UIPropertyRecord<UIColourRecord> colour;
    colour.name = DefinitionsStr("colour");
    // A channel is cut to a whole number and then wraps to one byte: 255.9 gives 255, but 256
    // gives 0.
    colour.skuValues = {{0, {255.9f, 256.0f, 0.0f, 3.0f}}};
    screen.colourProperties.properties = {colour};
    UIPropertyRecord<BinaryString> text;
    text.name = DefinitionsStr("text");
    // Both values are for the same SKU, and the later one replaces the earlier.
    text.skuValues = {{0, DefinitionsStr("old")}, {0, DefinitionsStr("new")}};
    screen.stringProperties.properties = {text};

    ComponentDefinition root;
    Build(root);
    const SkuEntry* sku = ui().FindSku("~iPhone");
    // Searches by name alone and returns the untyped base. The casts below must therefore name the
    // type that goes with the record list: the values of boolProperties are uint32_t in the file
    // but end up in a SkuValueHolder<bool>.
    auto find = [&](const char* name) -> const SkuValueHolderBase* {
        for (const PropertyEntry& e : root.properties)
            if (e.name == name) return e.holder.get();
        return nullptr;
    };
    // The entry is made before its values are looked at.
    ASSERT_NE(find("visible"), nullptr);
    EXPECT_TRUE(find("visible")->HasNoSkuValues());
    // An empty SKU list after a filled one leaves the earlier entry as it was.
    ASSERT_NE(find("enabled"), nullptr);
    EXPECT_TRUE(*static_cast<const SkuValueHolder<bool>*>(find("enabled"))->Find(sku));
    const Colour* c = static_cast<const SkuValueHolder<Colour>*>(find("colour"))->Find(sku);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->r, 255);
    EXPECT_EQ(c->g, 0);
    EXPECT_EQ(c->a, 3);
    EXPECT_EQ(*static_cast<const SkuValueHolder<AsciiString>*>(find("text"))->Find(sku), "new");
}

TEST_F(ScreenDefinitionsTest, AnimationSetsAndEvents) {
    UIComponentRecord& screen = Add("Screen", -1, 0);
    UIAnimationRecord known;
    known.skuIndex = 0;
    known.loopCount = 1;
    UIAnimationRecord other = known;
    other.skuIndex = 1;
    UIAnimationRecord outside = known;
    outside.skuIndex = 9;
    UIAnimationSetRecord a1;
    a1.name = DefinitionsStr("Show");
    a1.variants = {known};
    // Shares the name "Show" with a1, but both its variants will be left out, one for the unknown
    // SKU and one for an index past the list. It still clears what a1 had put there, and "Show"
    // remains first with no variants.
    UIAnimationSetRecord a2 = a1;
    a2.variants = {other, outside};
    UIAnimationSetRecord b;
    b.name = DefinitionsStr("Hide");
    // Two variants for the same SKU leave one definition, not two.
    b.variants = {known, known};
    screen.animations = {a1, b, a2};

    UICommandRecord cmd;
    cmd.name = DefinitionsStr("ShowScreen");
    cmd.parameters = {DefinitionsStr("Menu"), DefinitionsStr("")};
    UIEventRecord e1;
    e1.name = DefinitionsStr("OnLoad");
    e1.commands = {cmd, cmd};
    // Carries the name of e1 with one command in place of two. The event ends up with one command
    // and not three, because a later event of the same name replaces the list and does not extend
    // it.
    UIEventRecord e2 = e1;
    e2.commands = {cmd};
    screen.events = {e1, e2};

    ComponentDefinition root;
    Build(root);
    ASSERT_EQ(root.animations.size(), 2u);
    // A later set of the same name discards the earlier variants.
    EXPECT_STREQ(root.animations[0].first.CStr(), "Show");
    EXPECT_TRUE(root.animations[0].second.empty());
    ASSERT_EQ(root.animations[1].second.size(), 1u);
    const UIAnimationDefinition& hide = root.animations[1].second[0];
    EXPECT_STREQ(hide.name.CStr(), "Hide");
    EXPECT_STREQ(hide.skuName.CStr(), "~iPhone");
    EXPECT_EQ(hide.loopCount, 1);
    // A definition points to the type of the component it was read for.
    EXPECT_EQ(hide.ownerType, root.typeDefinition);

    ASSERT_EQ(root.events.size(), 1u);
    ASSERT_EQ(root.events[0].second.size(), 1u);
    EXPECT_STREQ(root.events[0].second[0].name.CStr(), "ShowScreen");
    ASSERT_EQ(root.events[0].second[0].parameters.size(), 2u);
    EXPECT_TRUE(root.events[0].second[0].parameters[1].IsEmpty());
}

// Tracks are keyed by property name within their value type: a name used
// twice gathers both tracks' keyframes in one track, whose ghost curve is the
// later one's; the same name in another type is another track.
TEST_F(ScreenDefinitionsTest, TracksOfOneNameAndTypeShareOneTrack) {
    UITrackRecord<UIVector3Record> scale;
    scale.propertyName = DefinitionsStr("scale");
    scale.ghostInterpolation = 3;
    scale.keyframes.resize(2);
    scale.keyframes[1].time = 500;
    // A copy, so it has the same name and type as the first track and its two keyframes are added
    // behind the first two: 500 stands at index 1 and 1000 at index 3. Its ghost curve, 7,
    // replaces the 3.
    UITrackRecord<UIVector3Record> again = scale;
    again.ghostInterpolation = 7;
    again.keyframes[0].time = 750;
    again.keyframes[1].time = 1000;
    UITrackRecord<UIVector3Record> nameless;
    nameless.keyframes.resize(1);
    UITrackRecord<UIVector3Record> noFrames;
    noFrames.propertyName = DefinitionsStr("unused");
    UITrackRecord<float> alpha;
    alpha.propertyName = DefinitionsStr("scale");
    alpha.keyframes.resize(1);
    UIAnimationRecord variant;
    // The matching tracks are kept apart by two others, so joining them cannot depend on their
    // being neighbours.
    variant.vector3Tracks = {scale, nameless, noFrames, again};
    variant.floatTracks = {alpha};
    UIAnimationSetRecord set;
    set.name = DefinitionsStr("grow");
    set.variants = {variant};
    Add("Screen", -1, 0).animations = {set};

    ComponentDefinition root;
    Build(root);
    ASSERT_EQ(root.animations.size(), 1u);
    ASSERT_EQ(root.animations[0].second.size(), 1u);
    const UIAnimationDefinition& grow = root.animations[0].second[0];
    const auto& vectors = grow.GetTracks<Vector3>();
    // A track without keyframes makes none; one without a name is its own.
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_STREQ(vectors[0].propertyName.CStr(), "scale");
    EXPECT_EQ(vectors[0].ghostInterpolation, 7u);
    ASSERT_EQ(vectors[0].keyframes.size(), 4u);
    EXPECT_EQ(vectors[0].keyframes[1].timeMs, 500u);
    EXPECT_EQ(vectors[0].keyframes[3].timeMs, 1000u);
    EXPECT_TRUE(vectors[1].propertyName.IsEmpty());
    EXPECT_EQ(vectors[1].keyframes.size(), 1u);
    ASSERT_EQ(grow.GetTracks<float>().size(), 1u);
    EXPECT_EQ(grow.GetTracks<float>()[0].keyframes.size(), 1u);
}

// A screen loads through one record reused from component to component: a
// component after a richer one must come out with only its own lists.
TEST_F(ScreenDefinitionsTest, ComponentsAfterRicherOnesKeepOnlyTheirOwnLists) {
    UITrackRecord<UIVector3Record> track;
    track.propertyName = DefinitionsStr("scale");
    track.keyframes.resize(2);
    track.keyframes[1].time = 500;
    track.keyframes[1].value = {2, 2, 1};
    UICommandRecord command;
    command.name = DefinitionsStr("DisplayScreen");
    command.parameters = {DefinitionsStr("next"), DefinitionsStr("fade")};
    UIEventKeyframeRecord cue;
    cue.time = 250;
    cue.event.commands = {command};
    UIAnimationRecord rich;
    // The first component gets two of everything: sets, tracks, event keyframes, events and
    // commands. Whatever the reader fails to clear from it would then turn up in the components
    // after it.
    rich.vector3Tracks = {track, track};
    rich.eventTrack.keyframes = {cue, cue};
    UIAnimationSetRecord pulse;
    pulse.name = DefinitionsStr("pulse");
    pulse.variants = {rich};
    UIEventRecord touch;
    touch.name = DefinitionsStr("OnTouchUpEvent");
    touch.commands = {command, command};

    Add("Screen", -1, 0);
    UIComponentRecord& first = Add("first", 0);
    first.animations = {pulse, pulse};
    first.events = {touch, touch};
    UIComponentRecord& second = Add("second", 0);
    UIAnimationSetRecord bare = pulse;
    // A single variant with no tracks, in place of the rich one copied from pulse. The default
    // record counts as a variant of a known SKU, since one definition is expected from it.
    bare.variants = {UIAnimationRecord()};
    second.animations = {bare};
    UIEventRecord plain = touch;
    plain.commands = {UICommandRecord()};
    plain.commands[0].name = DefinitionsStr("Back");
    second.events = {plain};
    // Has no animations and no events, so it checks that the lists are emptied even when the file
    // has nothing to read over them.
    Add("third", 0);
    // After one without any: the rich records set aside come back, read over.
    UIComponentRecord& fourth = Add("fourth", 0);
    fourth.animations = {bare, bare};
    fourth.events = {plain, plain};

    ComponentDefinition root;
    // The record way serves as the reference for the reused record, so leftovers in the direct
    // read would already show here as a difference between the trees.
    Build(root);  // both ways agree
    ASSERT_EQ(root.children.size(), 4u);
    // One empty animation and one "Back" event with no parameters.
    const auto expectEmptyAnimationAndBack = [](const ComponentDefinition& c, const char* which) {
        SCOPED_TRACE(which);
        ASSERT_EQ(c.animations.size(), 1u);
        ASSERT_EQ(c.animations[0].second.size(), 1u);
        EXPECT_TRUE(c.animations[0].second[0].GetTracks<Vector3>().empty());
        EXPECT_TRUE(c.animations[0].second[0].eventKeyframes.empty());
        ASSERT_EQ(c.events.size(), 1u);
        ASSERT_EQ(c.events[0].second.size(), 1u);
        EXPECT_STREQ(c.events[0].second[0].name.CStr(), "Back");
        EXPECT_TRUE(c.events[0].second[0].parameters.empty());
    };
    expectEmptyAnimationAndBack(*root.children[1], "the second component");
    const ComponentDefinition& three = *root.children[2];
    EXPECT_TRUE(three.animations.empty());
    EXPECT_TRUE(three.events.empty());
    // The same name twice: the later wins.
    expectEmptyAnimationAndBack(*root.children[3], "the fourth component");
}

// A variant of a SKU the UI does not know is read past whole, tracks, texts
// and event keyframes included: what follows it comes out as written.
TEST_F(ScreenDefinitionsTest, LeftOutVariantsAreReadPastWhole) {
    UITrackRecord<BinaryString> caption;
    caption.propertyName = DefinitionsStr("text");
    caption.keyframes.resize(2);
    caption.keyframes[1].value = DefinitionsStr("a caption long enough to be more than a window");
    UITrackRecord<UIColourRecord> tint;
    tint.propertyName = DefinitionsStr("colour");
    tint.keyframes.resize(1);
    UICommandRecord command;
    command.name = DefinitionsStr("PlaySound");
    command.parameters = {DefinitionsStr("click"), DefinitionsStr("loud"), DefinitionsStr("left")};
    // No definition keeps these strings, yet the reader has to step over them to arrive at the
    // next field.
    command.extra = {DefinitionsStr("kept by no definition")};
    UIEventKeyframeRecord cue;
    cue.time = 125;
    cue.event.name = DefinitionsStr("cue");
    cue.event.commands = {command};
    UIAnimationRecord unknown;
    unknown.skuIndex = 1;
    unknown.nextAnimation = DefinitionsStr("after");
    unknown.stringTracks = {caption};
    unknown.colourTracks = {tint};
    unknown.eventTrack.keyframes = {cue};
    // Differs from the left-out variant only in its SKU and loop count, so the checks below also
    // tell what the skipped one contained.
    UIAnimationRecord known = unknown;
    known.skuIndex = 0;
    known.loopCount = 3;
    UIAnimationSetRecord set;
    set.name = DefinitionsStr("flash");
    // The known variant stands between two left-out ones. If skipping the first stopped a field
    // too early or too late, the second would start at the wrong byte, and the last one puts the
    // same demand on whatever is read next.
    set.variants = {unknown, known, unknown};
    UIEventRecord touch;
    touch.name = DefinitionsStr("OnTouchUpEvent");
    touch.commands = {command};
    UIComponentRecord& screen = Add("Screen", -1, 0);
    screen.animations = {set};
    screen.events = {touch};

    ComponentDefinition root;
    Build(root);  // both ways agree
    ASSERT_EQ(root.animations.size(), 1u);
    ASSERT_EQ(root.animations[0].second.size(), 1u);
    const UIAnimationDefinition& flash = root.animations[0].second[0];
    EXPECT_STREQ(flash.skuName.CStr(), "~iPhone");
    EXPECT_EQ(flash.loopCount, 3);
    EXPECT_STREQ(flash.nextAnimation.CStr(), "after");
    ASSERT_EQ(flash.GetTracks<AsciiString>().size(), 1u);
    ASSERT_EQ(flash.GetTracks<AsciiString>()[0].keyframes.size(), 2u);
    EXPECT_STREQ(flash.GetTracks<AsciiString>()[0].keyframes[1].value.CStr(),
                 "a caption long enough to be more than a window");
    EXPECT_EQ(flash.GetTracks<Colour>().size(), 1u);
    ASSERT_EQ(flash.eventKeyframes.size(), 1u);
    EXPECT_EQ(flash.eventKeyframes[0].timeMs, 125u);
    ASSERT_EQ(flash.eventKeyframes[0].commands.size(), 1u);
    EXPECT_EQ(flash.eventKeyframes[0].commands[0].parameters.size(), 3u);
    ASSERT_EQ(root.events.size(), 1u);
    ASSERT_EQ(root.events[0].second.size(), 1u);
    const EventCommand& played = root.events[0].second[0];
    EXPECT_STREQ(played.name.CStr(), "PlaySound");
    // Three parameters, so the extra string of the command has not slipped in among them.
    ASSERT_EQ(played.parameters.size(), 3u);
    EXPECT_STREQ(played.parameters[2].CStr(), "left");
}

// A screen loads the usual property (a short name, one SKU value, no plain
// values) in one step, over what the property before it of its type left;
// every other shape, and each after it, must still read as the record tree
// reads it: whole, damaged or cut short.
TEST_F(ScreenDefinitionsTest, UsualAndOtherPropertyShapesReadAlike) {
    Add("Screen", -1, 0);
    struct Shape {
        std::string name;
        int skuValues;  // the later of two values for one SKU wins
        bool plainValue;
        std::string text;
    };
    // The names of 31 and 32 characters lie on either side of the widest usual name. Usual shapes
    // follow unusual ones, so the one-step read is also tried over what a different shape left
    // behind.
    const std::vector<Shape> shapes = {
        {"text", 1, false, "hello"},
        {"again", 1, false, "world"},
        {"twice", 2, false, "later"},
        {std::string(31, 'w'), 1, false, "the widest usual name"},
        {std::string(32, 'l'), 1, false, "a name past it"},
        {"plain", 1, true, "with a plain value"},
        {"", 1, false, ""},
        {"long", 1, false, std::string(300, 't')},
        {"none", 0, false, "no SKU value"},
        {"after", 1, false, "usual again"},
        {"last", 1, false, "and once more"},
    };
    // Keeps growing across all shapes, so no two components share a number and a value left over
    // from an earlier one cannot pass for the right one.
    float x = 0.25f;
    for (const Shape& shape : shapes) {
        UIComponentRecord& c = Add(shape.name.c_str(), 0);
        UIPropertyRecord<BinaryString> text;
        text.name = DefinitionsStr(shape.name.c_str());
        UIPropertyRecord<float> alpha;
        alpha.name = text.name;
        UIPropertyRecord<UIVector3Record> position;
        position.name = text.name;
        for (int i = 0; i < shape.skuValues; ++i) {
            // All but the last value for the SKU are marked: "twice" stores "later (earlier)" and
            // then "later", and only the second may be found afterwards.
            const std::string value = shape.text + (i + 1 < shape.skuValues ? " (earlier)" : "");
            text.skuValues.push_back({0, DefinitionsStr(value.c_str())});
            alpha.skuValues.push_back({0, x += 1.0f});
            position.skuValues.push_back({0, {x, -x, 2 * x}});
        }
        if (shape.plainValue) {
            text.values = {DefinitionsStr("plain")};
            alpha.values = {7.0f};
            position.values = {{1, 2, 3}};
        }
        // The text property is listed twice but makes one entry. Together with the float and the
        // vector that gives the three entries expected below.
        c.stringProperties.properties = {text, text};
        c.floatProperties.properties = {alpha};
        c.vector3Properties.properties = {position};
    }
    ComponentDefinition root;
    Build(root);
    ASSERT_EQ(root.children.size(), shapes.size());
    const SkuEntry* sku = ui().FindSku("~iPhone");
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(shapes[i].name);
        const ComponentDefinition& c = *root.children[i];
        // A property with no SKU values at all makes no entry, even when it is named. This differs
        // from one whose values are all for unknown SKUs, which does make an empty entry.
        ASSERT_EQ(c.properties.size(), shapes[i].skuValues == 0 ? 0u : 3u);
        if (shapes[i].skuValues == 0) continue;
        EXPECT_EQ(c.properties[0].name, shapes[i].name.c_str());
        // The string entry comes first, so this cast matches the holder. The text is the SKU value
        // even for the shape that also has a plain one.
        const AsciiString* text =
            static_cast<const SkuValueHolder<AsciiString>*>(c.properties[0].holder.get())->Find(sku);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(*text, shapes[i].text.c_str());
    }

    BinaryWriter w(kEndianSwapped);
    file.Write(w);
    std::vector<uint8_t> bytes(w.GetData(), w.GetData() + w.GetSize());
    // Sizes and counts of all ones, and of one, in place of every word.
    for (uint32_t word : {0xFFFFFFFFu, 1u}) {
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            std::vector<uint8_t> damaged = bytes;
            // Writes the word with its highest byte first, so 1 becomes the bytes 0, 0, 0, 1.
            for (int b = 0; b < 4; ++b) damaged[at + b] = static_cast<uint8_t>(word >> (24 - 8 * b));
            ComponentDefinition damagedRoot;
            // There is no fixed result to expect here: whatever the altered word turns the file
            // into, both ways must make the same of it.
            BuildBothWays(damaged.data(), static_cast<uint32_t>(damaged.size()), damagedRoot);
        }
    }
    // Steps of 5 bytes put the cuts at every position within a word, and the first cut leaves no
    // bytes at all.
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        ComponentDefinition cutRoot;
        BuildBothWays(bytes.data(), static_cast<uint32_t>(cut), cutRoot);
    }
}

TEST_F(ScreenDefinitionsTest, DamagedBytesNeverBuildOutsideTheFile) {
    Add("Screen", -1, 0);
    UIComponentRecord& a = Add("A", 0);
    UIPropertyRecord<BinaryString> text;
    text.name = DefinitionsStr("text");
    text.skuValues = {{0, DefinitionsStr("hello")}};
    a.stringProperties.properties = {text};
    UIPropertyRecord<float> alpha;
    alpha.name = DefinitionsStr("alpha");
    alpha.skuValues = {{0, 0.5f}};
    a.floatProperties.properties = {alpha};
    UIAnimationSetRecord set;
    set.name = DefinitionsStr("Show");
    set.variants.resize(1);
    a.animations = {set};
    UICommandRecord command;
    command.name = DefinitionsStr("ShowScreen");
    command.parameters = {DefinitionsStr("Menu")};
    UIEventRecord event;
    event.name = DefinitionsStr("OnLoad");
    event.commands = {command};
    a.events = {event};
    // Its parent is A and not the root, so altered bytes can also hit a deeper level of the tree.
    Add("B", 1);
    BinaryWriter w(kEndianSwapped);
    file.Write(w);
    std::vector<uint8_t> bytes(w.GetData(), w.GetData() + w.GetSize());
    // Words of all ones (-1, NaN), huge and negative.
    for (int fill : {0xFF, 0x7F, 0x80}) {
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            std::vector<uint8_t> damaged = bytes;
            // One byte repeated four times reads the same in either byte order: 0x7F7F7F7F is a
            // very large count and 0x80808080 is negative as a signed number.
            std::memset(damaged.data() + at, fill, 4);
            ComponentDefinition root;
            BuildBothWays(damaged.data(), static_cast<uint32_t>(damaged.size()), root);
            // A damaged count still adds no more records than the file has words.
            EXPECT_LE(root.children.size(), damaged.size() / 4);
        }
    }
    // Cut short anywhere: the rest reads as zeros, both ways alike.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        ComponentDefinition root;
        BuildBothWays(bytes.data(), static_cast<uint32_t>(cut), root);
    }
}

}  // namespace
