/*
 * Pins how properties behave from text to component: parsing and printing, binding one property to
 * another, cloning, declared defaults, and values held per SKU. A SKU value travels from a
 * SkuValueHolder through a search along the SKU's parents to ApplyPropertyDefinition, which sets
 * it on a component. Holders tell SKUs apart by the address of their SkuEntry, which is why the
 * storage tests can do with entries that have no names. Tests that use ui() call Start first, and
 * they release the components they create themselves or queue them for deletion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/PropertyTypes.h"
#include "engine/ui/SkuValueHolder.h"

using namespace Gantry;
using UITest::UIFixture;

namespace {

// Parses the text and prints the value back, so a table row checks both directions at once. The
// value has no initialiser, so for plain types the result rests on ParsePropertyValue writing it
// even when the text is null or holds no number.
template <typename T>
std::string Round(const char* text) {
    T value;
    ParsePropertyValue(text, value);
    AsciiString out;
    FormatPropertyValue(value, out);
    return out.CStr();
}

struct PropertyRecorder {
    std::vector<Component*> order;
    void On(Component* c, BindablePropertyBase*, bool&) { order.push_back(c); }
};

}  // namespace

// For bool only the word "true" counts, in any case, so "1" and "yes" are false. Parts missing
// from a vector or colour become 0: "10,20,30" gives an alpha of 0, not an opaque colour. Floats
// drop trailing zeros and keep five digits of 0.333333.
TEST(PropertyText, Table) {
    struct Case {
        std::string actual, expected;
    } cases[] = {
        {Round<bool>("tRuE"), "True"},
        {Round<bool>("1"), "False"},
        {Round<bool>("yes"), "False"},
        {Round<bool>(""), "False"},
        {Round<Vector3>("1,2"), "1,2,0"},
        {Round<Vector3>(""), "0,0,0"},
        {Round<Vector2>("1.5,2"), "1.5,2"},
        {Round<float>("0.1"), "0.1"},
        {Round<float>("0.333333"), "0.33333"},
        {Round<float>("2.0"), "2"},
        {Round<int32_t>("-7"), "-7"},
        {Round<int32_t>(nullptr), "0"},
        {Round<Colour>("10,20,30,40"), "10,20,30,40"},
        {Round<Colour>(""), "255,255,255,255"},
        {Round<Colour>("10,20,30"), "10,20,30,0"},
        {Round<Colour>("10"), "10,0,0,0"},
        {Round<Colour>("none"), "0,0,0,0"},
        {Round<Rotation>("0,0,90"), "0,0,90"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
    Colour orange;
    // The fields are checked one by one because a round trip would also succeed if parsing and
    // printing swapped the same two channels.
    ParsePropertyValue("255,128,0,255", orange);
    EXPECT_EQ(orange.r, 255);
    EXPECT_EQ(orange.g, 128);
    EXPECT_EQ(orange.b, 0);
}

TEST(PropertyTypes, NamesAndWalk) {
    EXPECT_STREQ(GetPropertyTypeName(3), "vector3");
    EXPECT_STREQ(GetPropertyTypeName(4), "vector2");
    EXPECT_STREQ(GetPropertyTypeName(9), "Invalid");
    // Parsing expects the "UIPT_" prefix that GetPropertyTypeName leaves out, so the two are not
    // inverses. 255 stands for no type and also ends the walk below.
    EXPECT_EQ(ParsePropertyTypeName("UIPT_colour"), 8u);
    EXPECT_EQ(ParsePropertyTypeName("Colour"), 255u);
    int walked = 0;
    for (uint32_t t = 1; t != 255; t = NextPropertyType(t)) ++walked;
    EXPECT_EQ(walked, 8);
}

TEST_F(UIFixture, BoundPropertiesTellTheSourceOwnerFirstAndUnlinkOnDestruction) {
    Start();
    Component* source = ui().CreateComponent("Component");
    Component* dependant = ui().CreateComponent("Component");
    source->GetOrCreateProperty<int32_t>("score", 1);
    dependant->GetOrCreateProperty<int32_t>("score", 0);
    // Binding takes over the source's value at once, so the dependant's own 0 becomes 1.
    ASSERT_TRUE(dependant->BindProperty<int32_t>("score", source, "score"));
    EXPECT_EQ(dependant->FindProperty<int32_t>("score")->GetValue(), 1);
    EXPECT_FALSE(source->BindProperty<int32_t>("score", dependant, "score"));  // would close a loop

    PropertyRecorder recorder;
    source->OnPropertyChangedEvent.AddListener(&recorder, &PropertyRecorder::On);
    dependant->OnPropertyChangedEvent.AddListener(&recorder, &PropertyRecorder::On);
    // A write to the dependant goes through to the source. The source's listeners hear of it
    // before the dependant's, and both properties then hold 5.
    dependant->FindProperty<int32_t>("score")->SetValue(5);
    EXPECT_EQ(recorder.order, (std::vector<Component*>{source, dependant}));
    EXPECT_EQ(source->FindProperty<int32_t>("score")->GetValue(), 5);
    recorder.order.clear();
    // Setting the value a property already has raises no event on either component.
    dependant->FindProperty<int32_t>("score")->SetValue(5);
    EXPECT_TRUE(recorder.order.empty());

    delete source;  // the dependant keeps its last value and stands alone
    BindableProperty<int32_t>* score = dependant->FindProperty<int32_t>("score");
    // The link must be cleared when the source goes, or the SetValue that follows would write
    // through a pointer to a deleted property.
    EXPECT_EQ(score->GetSource(), nullptr);
    score->SetValue(9);
    EXPECT_EQ(score->GetValue(), 9);
    delete dependant;
}

// A clone starts with its prototype's values, its own base ones included,
// and from then on each goes its own way.
TEST_F(UIFixture, AClonesPropertiesAreItsPrototypesValuesAtTheCloneAndThenItsOwn) {
    Start();
    Component* prototype = ui().CreateComponent("Component");
    prototype->SetEnabled(false);
    prototype->SetLayer(5);
    prototype->FindProperty<AsciiString>("comment")->SetValue(AsciiString("from the prototype"));
    prototype->GetOrCreateProperty<int32_t>("score", 7);
    prototype->GetOrCreateProperty<bool>("inputEnabled", false)->SetValue(true);

    std::unique_ptr<Component> clone(prototype->Clone());
    ASSERT_NE(clone, nullptr);
    // The enabled state and the layer are each read through two accessors, so a clone that brought
    // over only what one of them reads would be noticed.
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_FALSE(clone->GetEnabledProperty()->GetValue());
    EXPECT_EQ(clone->GetLayer(), 5);
    EXPECT_EQ(clone->GetWalkLayer(), 5);
    // The property was set as "comment" and is found as "Comment": names are looked up without
    // regard to case.
    EXPECT_EQ(clone->FindProperty<AsciiString>("Comment")->GetValue(), "from the prototype");
    EXPECT_EQ(clone->FindProperty<int32_t>("score")->GetValue(), 7);
    // Equal counts show that copying the values did not add a second property beside one the clone
    // already had.
    EXPECT_EQ(clone->GetPropertyCount(), prototype->GetPropertyCount());

    prototype->SetEnabled(true);
    prototype->FindProperty<int32_t>("score")->SetValue(8);
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_EQ(clone->FindProperty<int32_t>("score")->GetValue(), 7);

    std::vector<std::string> names;
    struct NameRecorder {
        std::vector<std::string>* names;
        void On(Component*, BindablePropertyBase* p, bool&) { names->push_back(p->GetName().ToStdString()); }
    } named{&names};
    clone->OnPropertyChangedEvent.AddListener(&named, &NameRecorder::On);
    clone->SetEnabled(true);
    clone->SetLayer(2);
    // The second call changes nothing and so raises no event, which is why "layer" is expected
    // once in the list.
    clone->SetLayer(2);
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ(clone->GetWalkLayer(), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"enabled", "layer"}));
    // Saves enabled = true and layer = 2 as the values to return to. Reset then undoes the
    // SetEnabled(false) made after the save and leaves the layer at 2, not at the 5 the clone
    // began with.
    clone->SaveOriginalValues();
    clone->SetEnabled(false);
    clone->Reset();
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ(clone->GetLayer(), 2);

    // A new clone takes the prototype's present state: enabled again and a score of 8, though the
    // first clone still had 7.
    std::unique_ptr<Component> second(prototype->Clone());
    EXPECT_TRUE(second->IsEnabled());
    EXPECT_EQ(second->FindProperty<int32_t>("score")->GetValue(), 8);
    EXPECT_EQ(second->GetLayer(), 5);
    clone.reset();
    second.reset();

    // The permission to be deleted is the clone's own, not copied.
    prototype->SetDeletable(false);
    Component* third = prototype->Clone();
    // The changed id shows that the request was accepted although the prototype may not be
    // deleted. The pointer is not used after Update, which works off the queue.
    ui().QueueForDeletion(third);
    EXPECT_EQ(third->GetId(), "_(to be deleted no:0)");
    ui().Update(0.0f);
    delete prototype;
}

// A full table grows to its capacity plus half of it, rounded down, plus one: 8 + 4 + 1 = 13, 13 +
// 6 + 1 = 20, 20 + 10 + 1 = 31. The 21st property forces the last step.
TEST(PropertyTable, GrowsByHalfPlusOne) {
    BindablePropertyTable<int32_t> table;
    std::vector<int32_t> capacities{table.GetCapacity()};
    for (int i = 0; i < 21; ++i) {
        table.GetOrCreate(("p" + std::to_string(i)).c_str(), i);
        if (table.GetCapacity() != capacities.back()) capacities.push_back(table.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{8, 13, 20, 31}));
    // "P3" finds the existing "p3", so the initial value of 100 is ignored and the stored 3 comes
    // back.
    EXPECT_EQ(table.GetOrCreate("P3", 100)->GetValue(), 3);
}

TEST_F(UIFixture, DeclaredDefaultsFollowAliasesBoundedAgainstLoops) {
    ComponentTypeDefinition label("Label"), dialog("Dialog"), loop("Loop");
    // Adds a default sub-component. The owner keeps the ComponentDefinition, but its type is a
    // plain pointer, so the type definitions have to outlive the lookups.
    auto sub = [](ComponentTypeDefinition& owner, const char* id, ComponentTypeDefinition* type) {
        owner.defaultComponents.push_back(std::make_unique<ComponentDefinition>());
        owner.defaultComponents.back()->id = id;
        owner.defaultComponents.back()->typeDefinition = type;
    };
    label.AddPropertyDefinition<AsciiString>("text", "OK");
    // The dialog declares "text" without a default of its own, so "OK" can only come from the
    // label type, reached through the alias "Label" that matches the sub-component "label" despite
    // its case.
    dialog.AddPropertyDefinition<AsciiString>("text").aliases = {{"", "text"}, {"Label", "text"}};
    sub(dialog, "label", &label);
    bool found = false;
    EXPECT_EQ(GetDeclaredDefault<AsciiString>(&dialog, "TEXT", found), "OK");
    EXPECT_TRUE(found);
    // Asking with the wrong type gives 0 and resets found from true to false. The flag has to be
    // read, since 0 could also be a declared default.
    EXPECT_EQ(GetDeclaredDefault<int32_t>(&dialog, "text", found), 0);  // declared as a string
    EXPECT_FALSE(found);

    // The alias leads to a sub-component of the same type and so back to this declaration. Without
    // a bound the search would never end; it has to give up and report nothing found.
    loop.AddPropertyDefinition<float>("size").aliases = {{"self", "size"}};
    sub(loop, "self", &loop);
    EXPECT_EQ(GetDeclaredDefault<float>(&loop, "size", found), 0.0f);
    EXPECT_FALSE(found);

    // A derived definition hides its base's declaration.
    ComponentTypeDefinition derived("Derived");
    derived.baseDefinition = &label;
    derived.AddPropertyDefinition<AsciiString>("text", "Cancel");
    EXPECT_EQ(GetDeclaredDefault<AsciiString>(&derived, "text", found), "Cancel");
}

TEST_F(UIFixture, EntryValuesFallBackAlongTheSkusToTheDefault) {
    UISettings settings;
    // The search runs from "~iPad" to "~base" and then to the placeholder SKU. Values are set
    // below from the far end towards the active SKU, so each nearer one must take over: 1, then 3,
    // then 4.
    settings.skus["~base"] = SkuEntry{"~base", "~default", 480, 320};
    settings.skus["~iPad"] = SkuEntry{"~iPad", "~base", 1024, 768};
    Start(settings, "~iPad");
    SkuValueHolder<float> holder;
    EXPECT_TRUE(holder.IsEmpty());
    EXPECT_TRUE(holder.HasNoSkuValues());
    EXPECT_EQ(GetEntryValue(holder), nullptr);
    holder.Set(ui().GetPlaceholderSku(), 1.0f);
    EXPECT_EQ(*GetEntryValue(holder), 1.0f);
    holder.Set(ui().GetBaseSku(), 2.0f);
    // A second value for the same SKU replaces the first, so the count is 2 and not 3.
    holder.Set(ui().GetBaseSku(), 3.0f);
    EXPECT_EQ(holder.GetValueCount(), 2u);
    EXPECT_EQ(*GetEntryValue(holder), 3.0f);
    holder.Set(ui().GetActiveSku(), 4.0f);
    EXPECT_EQ(*GetEntryValue(holder), 4.0f);

    holder.Set(ui().GetPlaceholderSku(), 5.0f);  // the first value set, replaced
    EXPECT_EQ(holder.GetValueCount(), 3u);
    EXPECT_EQ(*holder.Find(ui().GetPlaceholderSku()), 5.0f);
    EXPECT_EQ(*holder.Find(ui().GetBaseSku()), 3.0f);

    // A SKU whose parent is not known ends the search there.
    ui().GetBaseSku()->parent = nullptr;
    SkuValueHolder<float> onlyDefault;
    onlyDefault.Set(ui().GetPlaceholderSku(), 6.0f);
    EXPECT_EQ(GetEntryValue(onlyDefault), nullptr);
    // The entry belongs to the running UI, so its parent is put back before anything else searches
    // along it. The same holder, unchanged, now yields its value.
    ui().GetBaseSku()->parent = ui().GetPlaceholderSku();
    EXPECT_EQ(*GetEntryValue(onlyDefault), 6.0f);

    // Equal name and parent but another address: a holder has no value for it, because SKUs are
    // compared by pointer.
    SkuEntry lookalike{"~iPad", "~base"};
    EXPECT_FALSE(holder.HasValueForSku(&lookalike));
    holder.textPairs.push_back({"a", "b"});
    std::unique_ptr<SkuValueHolderBase> copy(holder.Copy());
    for (const SkuEntry* sku : {ui().GetActiveSku(), ui().GetBaseSku(), ui().GetPlaceholderSku(), &lookalike})
        EXPECT_EQ(copy->HasValueForSku(sku), holder.HasValueForSku(sku));
    EXPECT_EQ(*static_cast<SkuValueHolder<float>&>(*copy).Find(ui().GetBaseSku()), 3.0f);
    EXPECT_EQ(copy->textPairs.size(), 1u);

    // Applying an entry: known names only, or declared ones.
    Component* c = ui().CreateComponent("Component");
    SkuValueHolder<int32_t> layer;
    layer.Set(ui().GetBaseSku(), 4);
    // The layer is set for the base SKU only and still reaches the component while "~iPad" is
    // active, through the same search. With false as the last argument, a name the component lacks
    // is skipped and not created.
    ApplyPropertyDefinition(*c, "layer", layer, false);
    ApplyPropertyDefinition(*c, "unknownName", layer, false);
    EXPECT_EQ(c->GetLayer(), 4);
    EXPECT_EQ(c->GetPropertyType("unknownName"), kPropertyTypeNone);
    delete c;
}

// Freed holders are reused by size, also when they are freed on another
// thread; each keeps its own values and text pairs.
TEST(SkuValueHolderStorage, ReusedBlocksKeepEachHoldersOwnValues) {
    static const SkuEntry skus[2] = {};
    std::vector<std::unique_ptr<SkuValueHolderBase>> holders;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i) {
            // Two holder types alternate, so allocations and releases of both are mixed within a
            // round.
            if (i % 2) {
                auto* h = new SkuValueHolder<AsciiString>();
                h->Set(&skus[0], AsciiString(std::to_string(i).c_str()));
                h->Set(&skus[1], AsciiString("second"));
                h->textPairs.emplace_back("key", std::to_string(i));
                holders.emplace_back(h);
            } else {
                auto* h = new SkuValueHolder<float>();
                h->Set(&skus[0], static_cast<float>(i));
                holders.emplace_back(h);
            }
        }
        // Checked only after all 200 exist: if two holders shared a block, the later one would
        // have overwritten the earlier one's values.
        for (int i = 0; i < 200; ++i) {
            SkuValueHolderBase* h = holders[static_cast<size_t>(i)].get();
            if (i % 2) {
                auto& text = static_cast<SkuValueHolder<AsciiString>&>(*h);
                EXPECT_EQ(*text.Find(&skus[0]), std::to_string(i).c_str());
                EXPECT_EQ(*text.Find(&skus[1]), "second");
                EXPECT_EQ(text.textPairs.at(0).second, std::to_string(i).c_str());
            } else {
                EXPECT_EQ(*static_cast<SkuValueHolder<float>&>(*h).Find(&skus[0]), static_cast<float>(i));
            }
        }
        // Half freed here, half on another thread.
        holders.resize(100);
        // The join keeps the two threads from using the vector at once, and leaves it empty so
        // that index i matches holder i again in the next round.
        std::thread([&holders] { holders.clear(); }).join();
    }
}

// Holders live inside their node's entries: the entries move as the list
// grows, are copied with the node and replaced in place, and each keeps its
// values (long texts, several SKUs, text pairs) through all of it.
TEST(SkuValueHolderStorage, EntriesKeepTheirValuesThroughGrowthCopiesAndReplacement) {
    static const SkuEntry skus[3] = {};
    const std::string longText(80, 'x');
    ComponentDefinition node;
    node.SetValue<AsciiString>("text", &skus[0], AsciiString(longText.c_str()));
    // The returned reference points into the node's entries. It is used before the next SetValue,
    // which may move them.
    SkuValueHolder<AsciiString>& text = node.SetValue<AsciiString>("text", &skus[1], AsciiString("short"));
    text.textPairs.emplace_back("key", "value");
    node.SetValue<float>("alpha", &skus[0], 0.5f);
    for (int i = 0; i < 3; ++i) node.SetValue<int32_t>("layer", &skus[i], i + 10);
    node.SetValue<bool>("enabled", &skus[2], true);
    node.SetValue<Colour>("colour", &skus[0], Colour{10, 20, 30, 40});
    node.SetValue<Vector3>("position", &skus[1], Vector3{1.0f, 2.0f, 3.0f});
    // Entries are told apart by name and type together, so this "alpha" stands beside the float
    // one. The three "layer" calls share one entry, which makes seven in all.
    node.SetValue<AsciiString>("alpha", &skus[0], AsciiString("a text of the same name"));
    ASSERT_EQ(node.properties.size(), 7u);

    auto expectAll = [&](const ComponentDefinition& n, const char* where) {
        SCOPED_TRACE(where);
        const auto* t = n.FindValues<AsciiString>("text");
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->GetValueCount(), 2u);
        EXPECT_EQ(*t->Find(&skus[0]), longText.c_str());
        EXPECT_EQ(*t->Find(&skus[1]), "short");
        ASSERT_EQ(t->textPairs.size(), 1u);
        EXPECT_EQ(t->textPairs.at(0).second, "value");
        EXPECT_EQ(*n.FindValues<float>("alpha")->Find(&skus[0]), 0.5f);
        EXPECT_EQ(*n.FindValues<AsciiString>("alpha")->Find(&skus[0]), "a text of the same name");
        const auto* layer = n.FindValues<int32_t>("layer");
        ASSERT_EQ(layer->GetValueCount(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(*layer->Find(&skus[i]), i + 10);
        EXPECT_TRUE(*n.FindValues<bool>("enabled")->Find(&skus[2]));
        EXPECT_EQ(n.FindValues<Colour>("colour")->Find(&skus[0])->a, 40);
        EXPECT_EQ(n.FindValues<Vector3>("position")->Find(&skus[1])->z, 3.0f);
        EXPECT_EQ(n.FindValues<Vector3>("colour"), nullptr);
    };
    expectAll(node, "grown");

    // A copy onto a node with entries of other types, and a clone: each its
    // own, untouched by later changes to the source.
    ComponentDefinition copy;
    // Entries for CopyFrom to clear away: afterwards "other" must be gone and "text" must hold the
    // source's strings.
    copy.SetValue<float>("text", &skus[0], 1.0f);
    copy.SetValue<AsciiString>("other", &skus[0], AsciiString(longText.c_str()));
    copy.CopyFrom(node);
    std::unique_ptr<ComponentDefinition> clone = node.CloneNode();
    node.SetValue<AsciiString>("text", &skus[0], AsciiString("changed"));
    node.SetValue<int32_t>("layer", &skus[2], 99);
    expectAll(copy, "copied");
    expectAll(*clone, "cloned");
    EXPECT_EQ(copy.FindValues<AsciiString>("other"), nullptr);

    // Replacing an entry keeps its place and takes the new holder's values
    // only; a new name is added.
    auto replacement = std::make_unique<SkuValueHolder<int32_t>>();
    replacement->Set(&skus[1], 7);
    clone->ReplaceValues("layer", std::move(replacement));
    const auto* layer = clone->FindValues<int32_t>("layer");
    ASSERT_EQ(layer->GetValueCount(), 1u);
    EXPECT_EQ(*layer->Find(&skus[1]), 7);
    EXPECT_EQ(layer->Find(&skus[0]), nullptr);
    // Index 2 is where "layer" was first set, after "text" and "alpha".
    EXPECT_EQ(clone->properties[2].name, "layer");
    auto added = std::make_unique<SkuValueHolder<AsciiString>>();
    added->Set(&skus[0], AsciiString(longText.c_str()));
    clone->ReplaceValues("tooltip", std::move(added));
    ASSERT_EQ(clone->properties.size(), 8u);
    EXPECT_EQ(*clone->FindValues<AsciiString>("tooltip")->Find(&skus[0]), longText.c_str());
}
