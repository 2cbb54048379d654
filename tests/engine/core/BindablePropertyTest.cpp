/*
 * Exercises properties that hold a typed value, report changes to an owner and can be bound so
 * that one follows another, together with the tables that create, name, index and copy them.
 * RecordingComponent stands in for an owner and logs property names, which lets tests check the
 * number and order of notifications as well as the values. A write to a bound property travels to
 * its source and from there out to the dependants, while saved originals stay with the property
 * that saved them. The copy tests watch how many taken-over properties a table has yet to make,
 * and end what they copied from to show that the values stand alone. The last test runs the text
 * printers and parsers directly, without a table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/BindableProperty.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/PropertyValueText.h"

namespace {

using namespace Gantry;

// Logs the name of each property that reports a change, in the order the reports arrive. The tests
// declare it before the table that is given its address, so it is destroyed after that table.
struct RecordingComponent : BindablePropertyOwner {
    std::vector<std::string> changes;
    void OnPropertyChanged(BindablePropertyBase& property) override {
        changes.push_back(property.GetName().ToStdString());
    }
};

TEST(BindableProperty, StoresOnlyChangesButAlwaysRefreshesDependants) {
    RecordingComponent owner;
    BindablePropertyTable<int32_t> table(&owner);
    BindableProperty<int32_t>* score = table.GetOrCreate("score", 5);
    EXPECT_TRUE(owner.changes.empty());  // creation notifies nobody
    EXPECT_EQ(score->GetTypeCode(), static_cast<uint32_t>(kPropertyTypeInt));
    EXPECT_EQ(score->GetIndex(), 0);

    // Writing the 5 it already holds is no change, so the log stays empty; the 6 that follows is
    // logged once.
    score->SetValue(5);
    EXPECT_TRUE(owner.changes.empty());
    score->SetValue(6);
    EXPECT_EQ(owner.changes, std::vector<std::string>{"score"});

    // A dependant that drifted is brought back even by a set that changes nothing.
    RecordingComponent otherOwner;
    BindablePropertyTable<int32_t> other(&otherOwner);
    BindableProperty<int32_t>* shown = other.GetOrCreate("shown", 0);
    // Binding pulls the source's value at once: shown goes from 0 to 6 and tells its own owner,
    // under its own name.
    ASSERT_TRUE(shown->Bind(score));
    EXPECT_EQ(shown->GetValue(), 6);
    EXPECT_EQ(otherOwner.changes, std::vector<std::string>{"shown"});
    // score already holds 6, so its owner is not told again and the log keeps the single entry
    // from the step from 5 to 6.
    score->SetValue(6);
    EXPECT_EQ(owner.changes.size(), 1u);
}

TEST(BindableProperty, WritesGoToTheSourceAndFanOut) {
    RecordingComponent sourceOwner, a, b;
    BindablePropertyTable<AsciiString> sourceTable(&sourceOwner), tableA(&a), tableB(&b);
    auto* source = sourceTable.GetOrCreate("text", AsciiString("hello"));
    auto* first = tableA.GetOrCreate("label", AsciiString());
    auto* second = tableB.GetOrCreate("caption", AsciiString());
    // Shares tableB with caption, so both report to the same log and their relative order can be
    // checked. It is bound to first rather than to source, which makes a chain two steps long.
    auto* chained = tableB.GetOrCreate("tooltip", AsciiString());
    first->Bind(source);
    second->Bind(source);
    chained->Bind(first);
    // The binds above already changed these values from empty to "hello" and were logged; clearing
    // leaves just what the next write causes.
    a.changes.clear();
    b.changes.clear();

    // first is itself bound, so the write goes up to source and comes back down: text, then label,
    // then tooltip, then caption.
    first->SetValue(AsciiString("bye"));
    EXPECT_EQ(source->GetValue(), "bye");
    EXPECT_EQ(sourceOwner.changes, std::vector<std::string>{"text"});
    EXPECT_EQ(a.changes, std::vector<std::string>{"label"});
    // Depth first: the label's own dependant follows before the next one.
    EXPECT_EQ(b.changes, (std::vector<std::string>{"tooltip", "caption"}));
    EXPECT_EQ(chained->GetValue(), "bye");

    // chained follows first and first follows source, so source following chained would send a
    // write round for ever. Bind refuses by returning false, and the existing links stay as they
    // were.
    EXPECT_FALSE(source->Bind(chained));  // would close a loop
    // An unbound property keeps the last value it received, here "bye", and no longer hears its
    // old source.
    chained->Unbind();
    source->SetValue(AsciiString("again"));
    EXPECT_EQ(chained->GetValue(), "bye");
}

TEST(BindablePropertyTable, NamesIgnoreCaseAndKeepTheFirstValue) {
    BindablePropertyTable<Colour> table;
    auto* tint = table.GetOrCreate("Tint", Colour(1, 2, 3, 4));
    // The name matches without regard to case, so the existing property comes back and the offered
    // 9,9,9,9 is ignored; the count stays at 1.
    EXPECT_EQ(table.GetOrCreate("tINT", Colour(9, 9, 9, 9)), tint);
    EXPECT_EQ(tint->GetValue(), Colour(1, 2, 3, 4));
    EXPECT_EQ(table.GetCount(), 1);
    int32_t index = -1;
    EXPECT_TRUE(table.FindByName("TINT", index));
    EXPECT_EQ(index, 0);
    // The whole name has to match: "tints" merely begins with a stored name and is not found.
    EXPECT_FALSE(table.FindByName("tints", index));
    EXPECT_EQ(table.GetOrCreate("second", kColourRed)->GetIndex(), 1);
    // Free-standing properties start from the type's default.
    BindableProperty<Colour> loose;
    EXPECT_EQ(loose.GetValue(), kColourWhite);
    // An index of -1 marks a property that sits in no table.
    EXPECT_EQ(loose.GetIndex(), -1);
    EXPECT_FALSE(loose.HasOwner());
}

TEST(BindableProperty, ResetRestoresTheCreationValueAndNotifies) {
    RecordingComponent owner;
    BindablePropertyTable<float> table(&owner);
    auto* alpha = table.GetOrCreate("alpha", 0.5f);
    // Until a value is saved explicitly, the one given at creation serves as the original.
    EXPECT_EQ(alpha->GetSavedValue(), 0.5f);
    alpha->SetValue(1.0f);
    owner.changes.clear();
    alpha->ResetToOriginalValue();
    EXPECT_EQ(alpha->GetValue(), 0.5f);
    EXPECT_EQ(owner.changes.size(), 1u);
    alpha->SetValue(2.0f);
    alpha->SaveOriginalValue();
    alpha->SetValue(3.0f);
    alpha->ResetToOriginalValue();
    EXPECT_EQ(alpha->GetValue(), 2.0f);

    // A bound property resets its group to the value it saved itself, not
    // to the source's original.
    alpha->SetValue(3.0f);
    auto* follower = table.GetOrCreate("follower", 7.0f);
    // follower takes alpha's 3 and saves that, while alpha's own original is still 2 and follower
    // was created with 7. The reset below writes 3 through the binding, so ending at 2 or 7 would
    // mean the wrong original was used.
    follower->Bind(alpha);
    follower->SaveOriginalValue();
    EXPECT_EQ(follower->GetSavedValue(), 3.0f);
    alpha->SetValue(5.0f);
    follower->ResetToOriginalValue();
    EXPECT_EQ(alpha->GetValue(), 3.0f);
    EXPECT_EQ(follower->GetValue(), 3.0f);
}

// A table saves its properties' values all at once (as a component does
// when it finishes loading), whether they changed before, never, or only
// through the source they are bound to.
TEST(BindablePropertyTable, SavesEveryOriginalAtOnce) {
    // At 46 characters this is past the thirty-one it mentions, so saving and resetting are tried
    // with long text as well as short.
    const AsciiString longText("a text longer than the inline thirty-one bytes");
    RecordingComponent owner, sourceOwner;
    BindablePropertyTable<AsciiString> table(&owner), sources(&sourceOwner);
    auto* untouched = table.GetOrCreate("untouched", AsciiString("one"));
    auto* edited = table.GetOrCreate("edited", AsciiString("first"));
    edited->SetValue(longText);
    edited->SetValue(AsciiString("third"));
    EXPECT_EQ(edited->GetSavedValue(), "first");  // the creation value until saved
    auto* source = sources.GetOrCreate("source", AsciiString("shared"));
    // Starts with the same text as source, so the bind changes no value and the save has to record
    // one that reached its present state without an edit.
    auto* follower = table.GetOrCreate("follower", AsciiString("shared"));
    ASSERT_TRUE(follower->Bind(source));

    table.SaveOriginalValues();
    sources.SaveOriginalValues();
    const std::pair<BindableProperty<AsciiString>*, const char*> expected[] = {
        {untouched, "one"}, {edited, "third"}, {follower, "shared"}};
    for (const auto& [property, saved] : expected)
        EXPECT_EQ(property->GetSavedValue(), saved) << property->GetName().CStr();

    untouched->SetValue(longText);
    edited->SetValue(AsciiString("fourth"));
    // Moves follower's current value through the binding, but its saved "shared" has to stay until
    // the next save.
    source->SetValue(AsciiString("moved"));
    EXPECT_EQ(untouched->GetSavedValue(), "one");
    EXPECT_EQ(edited->GetSavedValue(), "third");
    EXPECT_EQ(follower->GetSavedValue(), "shared");
    EXPECT_EQ(follower->GetValue(), "moved");

    // Saved again, the values of now are the originals; a reset after more
    // changes brings them back.
    table.SaveOriginalValues();
    // The second save took the long text, "fourth" and "moved". These writes come after it, so the
    // saved values must not follow them.
    untouched->SetValue(AsciiString("later"));
    edited->SetValue(AsciiString("later"));
    EXPECT_EQ(untouched->GetSavedValue(), longText);
    EXPECT_EQ(edited->GetSavedValue(), "fourth");
    EXPECT_EQ(follower->GetSavedValue(), "moved");
    untouched->ResetToOriginalValue();
    edited->ResetToOriginalValue();
    EXPECT_EQ(untouched->GetValue(), longText);
    EXPECT_EQ(edited->GetValue(), "fourth");
    // The group goes back to the value the follower saved with its own
    // table, not to the source's original.
    source->SetValue(AsciiString("again"));
    // Only table was saved a second time, so source's own original is still "shared"; "moved" can
    // come from follower alone.
    follower->ResetToOriginalValue();
    EXPECT_EQ(source->GetValue(), "moved");
    EXPECT_EQ(follower->GetValue(), "moved");
}

TEST(BindableProperty, FloatsCompareExactly) {
    RecordingComponent owner;
    BindablePropertyTable<float> table(&owner);
    auto* p = table.GetOrCreate("x", 0.1f);
    // The very next float above 0.1f, the smallest step there is. A comparison with a tolerance
    // would take the two for equal and drop the notification.
    float almost = std::nextafter(0.1f, 1.0f);
    ASSERT_NE(almost, 0.1f);
    p->SetValue(almost);
    EXPECT_EQ(owner.changes.size(), 1u);
}

TEST(BindableProperty, TextRoundTripsThroughTheValuePrinters) {
    BindablePropertyTable<Vector3> vectors;
    auto* position = vectors.GetOrCreate("position", Vector3{1.5f, -2.0f, 0.125f});
    AsciiString text;
    position->GetValueText(text);
    EXPECT_EQ(text, "1.5,-2,0.125");
    position->SetValueFromText("3,4.25,5");
    EXPECT_EQ(position->GetValue().y, 4.25f);

    BindablePropertyTable<bool> flags;
    auto* enabled = flags.GetOrCreate("enabled", false);
    enabled->SetValueFromText("tRUE");
    EXPECT_TRUE(enabled->GetValue());
    enabled->GetValueText(text);
    EXPECT_EQ(text, "True");
    // The flag is true at this point, so the false below shows that unrecognised text writes false
    // instead of leaving the value alone.
    enabled->SetValueFromText("yes");
    EXPECT_FALSE(enabled->GetValue());

    BindablePropertyTable<Colour> colours;
    auto* tint = colours.GetOrCreate("tint", kColourBlack);
    tint->SetValueFromText("10,20,30,40");
    tint->GetValueText(text);
    EXPECT_EQ(text, "10,20,30,40");
    tint->SetValueFromText("");
    EXPECT_EQ(tint->GetValue(), kColourWhite);
}

TEST(BindableProperty, TextHoldingANulEqualsItself) {
    RecordingComponent owner;
    BindablePropertyTable<AsciiString> table(&owner);
    // The explicit length keeps the NUL and the c behind it; without it the text would end at
    // "ab". A comparison that stops at the NUL would also see "ab\0c" and "ab\0d" as equal and
    // miss the last change.
    const AsciiString withNul("ab\0c", 4);
    auto* p = table.GetOrCreate("text", AsciiString());
    p->SetValue(withNul);
    p->SetValue(withNul);
    EXPECT_EQ(owner.changes.size(), 1u);
    p->SetValue(AsciiString("ab\0d", 4));  // differs only past the NUL
    EXPECT_EQ(owner.changes.size(), 2u);
}

TEST(BindablePropertyTable, CopyValuesFromSetsSharedNamesAndAddsTheRest) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int32_t>> target;  // before the copy
        // Listed in index order, since positions are checked too. Names the target already has
        // keep their places and the rest follow in source order: c, a in the target gives c, a, b,
        // d.
        std::vector<std::pair<const char*, int32_t>> expected;
    };
    // The source holds a=1, b=2, c=3, d=4.
    const Case cases[] = {
        {"empty target", {}, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}},
        {"same leading names", {{"A", 9}, {"b", 9}}, {{"A", 1}, {"b", 2}, {"c", 3}, {"d", 4}}},
        {"other order", {{"c", 9}, {"a", 9}}, {{"c", 3}, {"a", 1}, {"b", 2}, {"d", 4}}},
        {"extra name first", {{"x", 7}}, {{"x", 7}, {"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}},
        {"longer target",
         {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 5}},
         {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}},
    };
    BindablePropertyTable<int32_t> source;
    for (auto [name, value] :
         std::vector<std::pair<const char*, int32_t>>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}})
        source.GetOrCreate(name, value);
    for (bool withStorage : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (withStorage ? ", storage" : ""));
            RecordingComponent owner;
            BindablePropertyTable<int32_t> target(&owner);
            for (auto [name, value] : c.target) target.GetOrCreate(name, value);
            // Sized for two properties, while the cases add none, two or four, so the copy is
            // tried both within that size and beyond it.
            PropertyStorage* storage =
                withStorage ? PropertyStorage::Create(2 * sizeof(BindableProperty<int32_t>)) : nullptr;
            target.CopyValuesFrom(source, storage);
            // The test gives up its hold before reading the target, so the values below cannot
            // depend on it.
            if (storage) storage->Drop();
            ASSERT_EQ(target.GetCount(), static_cast<int32_t>(c.expected.size()));
            for (size_t i = 0; i < c.expected.size(); ++i) {
                BindableProperty<int32_t>* p = target.Get(static_cast<int32_t>(i));
                EXPECT_EQ(p->GetName(), c.expected[i].first);
                EXPECT_EQ(p->GetValue(), c.expected[i].second);
                // The copied value becomes the original as well: c, created with 9 in the
                // reordered target, must now have 3 saved.
                EXPECT_EQ(p->GetSavedValue(), c.expected[i].second);
                EXPECT_EQ(p->GetIndex(), static_cast<int32_t>(i));
                int32_t found = -1;
                EXPECT_TRUE(target.FindByName(c.expected[i].first, found));
                EXPECT_EQ(found, static_cast<int32_t>(i));
            }
        }
    }
}

// A copy leaves the properties it takes over unmade until one is asked for:
// what it reads must be the values at the copy, whoever changes or goes.
TEST(BindablePropertyTable, TakenOverValuesAreTheValuesAtTheCopy) {
    const std::string longText = "a text longer than the inline thirty-one bytes";
    // Held by pointer so that the source can be destroyed halfway through, while copies still have
    // properties unmade.
    auto source = std::make_unique<BindablePropertyTable<AsciiString>>();
    for (const char* name : {"a", "b", "c", "d"})
        source->GetOrCreate(name, AsciiString((name + longText).c_str()));

    RecordingComponent owner;
    BindablePropertyTable<AsciiString> copy(&owner);
    copy.CopyValuesFrom(*source);
    EXPECT_EQ(copy.GetCount(), 4);
    EXPECT_EQ(copy.GetCapacity(), 8);
    EXPECT_EQ(copy.GetUnmadeCount(), 4);
    int32_t found = -1;
    EXPECT_TRUE(copy.FindByName("C", found));
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(copy.FindByName("e", found));
    EXPECT_EQ(copy.GetUnmadeCount(), 4);  // a search makes nothing

    // The source changes and then goes: the copy keeps what it took.
    source->GetOrCreate("b", AsciiString())->SetValue(AsciiString("changed"));
    BindablePropertyTable<AsciiString> later;
    // Taken after b changed, so it reads "changed", while the earlier copy must still give the old
    // text. Its other three properties are still unmade when the source goes.
    later.CopyValuesFrom(*source);
    EXPECT_EQ(later.Get(1)->GetValue(), "changed");
    source.reset();

    // Finds the taken-over b despite the capital, ignores the offered default and makes this one
    // property, so the unmade count drops from 4 to 3. Making it is no change, so the owner hears
    // nothing.
    BindableProperty<AsciiString>* b = copy.GetOrCreate("B", AsciiString("unused"));
    EXPECT_EQ(b->GetValue(), "b" + longText);
    EXPECT_EQ(b->GetSavedValue(), "b" + longText);
    EXPECT_EQ(b->GetIndex(), 1);
    EXPECT_EQ(copy.GetUnmadeCount(), 3);
    EXPECT_TRUE(owner.changes.empty());
    b->SetValue(AsciiString("mine"));
    EXPECT_EQ(owner.changes, std::vector<std::string>{"b"});

    // A copy of the copy reads both kinds; new names go after the rest.
    BindablePropertyTable<AsciiString> second;
    // At this point b is made and holds "mine", while a, c and d are unmade. The e added next
    // comes too late for this copy, which stays at four.
    second.CopyValuesFrom(copy);
    copy.GetOrCreate("e", AsciiString("five"));
    std::vector<std::string> seen;
    // Visits in index order and makes what is still unmade on the way, which leaves the unmade
    // count at 0.
    copy.ForEach([&](BindableProperty<AsciiString>& p) {
        seen.push_back(p.GetName().ToStdString() + "=" + p.GetValue().ToStdString());
        EXPECT_EQ(p.GetIndex(), static_cast<int32_t>(seen.size() - 1));
    });
    EXPECT_EQ(copy.GetUnmadeCount(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"a=a" + longText, "b=mine", "c=c" + longText, "d=d" + longText,
                                              "e=five"}));
    ASSERT_EQ(second.GetCount(), 4);
    EXPECT_EQ(second.Get(1)->GetValue(), "mine");
    EXPECT_EQ(second.Get(3)->GetValue(), "d" + longText);

    // Copying over a table that holds another table's values unmade.
    BindablePropertyTable<AsciiString> wider;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) wider.GetOrCreate(name, AsciiString(name));
    BindablePropertyTable<AsciiString> mixed;
    mixed.CopyValuesFrom(later);
    // The four shared names are made to receive their new values, and e and f are taken over
    // unmade: six in all, two unmade.
    mixed.CopyValuesFrom(wider);
    EXPECT_EQ(mixed.GetCount(), 6);
    EXPECT_EQ(mixed.GetUnmadeCount(), 2);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(mixed.Get(i)->GetValue(), wider.Get(i)->GetValue());
}

// Properties taken over are made one by one in any order; past a few the
// table moves them into its array. Names, indices and values hold throughout.
TEST(BindablePropertyTable, TakenOverPropertiesMadeInAnyOrderKeepTheirPlaces) {
    BindablePropertyTable<int32_t> source;
    const int32_t count = 12;
    for (int32_t i = 0; i < count; ++i) source.GetOrCreate(("p" + std::to_string(i)).c_str(), 100 + i);
    BindablePropertyTable<int32_t> copy;
    // Already made before the copy, so p0 is overwritten from 0 to 100 in place and the other
    // eleven are taken over unmade.
    copy.GetOrCreate("p0", 0);
    copy.CopyValuesFrom(source);
    ASSERT_EQ(copy.GetCount(), count);
    EXPECT_EQ(copy.GetCapacity(), 13);
    EXPECT_EQ(copy.GetUnmadeCount(), count - 1);
    std::vector<BindableProperty<int32_t>*> made(count, nullptr);
    // Odd places from 11 down to 1, then even ones from 10 down to 0, so the order of making
    // differs from the order of the indices. The pointers are kept to check that later lookups
    // return the same objects.
    for (int32_t i = count - 1; i >= 1; i -= 2) made[static_cast<size_t>(i)] = copy.Get(i);
    for (int32_t i = count - 2; i >= 0; i -= 2) made[static_cast<size_t>(i)] = copy.Get(i);
    EXPECT_EQ(copy.GetUnmadeCount(), 0);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.Get(i), made[static_cast<size_t>(i)]);  // the same object once made
        EXPECT_EQ(made[static_cast<size_t>(i)]->GetIndex(), i);
        EXPECT_EQ(made[static_cast<size_t>(i)]->GetValue(), 100 + i);
        int32_t found = -1;
        EXPECT_TRUE(copy.FindByName(("P" + std::to_string(i)).c_str(), found));
        EXPECT_EQ(found, i);
    }
    EXPECT_EQ(copy.GetOrCreate("late", 7)->GetIndex(), count);
}

TEST(BindablePropertyTable, CopiesInSharedStorageOutliveTheirTable) {
    BindablePropertyTable<AsciiString> source;
    source.GetOrCreate("first", AsciiString("one"));
    source.GetOrCreate("second", AsciiString("a text longer than the inline thirty-one bytes"));
    SmartPtr<BindableProperty<AsciiString>> kept;
    {
        BindablePropertyTable<AsciiString> copy;
        PropertyStorage* storage = PropertyStorage::Create(2 * sizeof(BindableProperty<AsciiString>));
        copy.CopyValuesFrom(source, storage);
        storage->Drop();
        // Makes the second property inside the block and holds it from outside, so it has to
        // survive the end of the table.
        kept = copy.Get(1);
    }
    // The table is gone; the property it made keeps its storage alive.
    EXPECT_FALSE(kept->HasOwner());
    EXPECT_EQ(kept->GetValue(), "a text longer than the inline thirty-one bytes");
    kept->SetValue(AsciiString("still usable"));
    EXPECT_EQ(kept->GetValue(), "still usable");
    kept = nullptr;
}

TEST(PropertyValueText, PrintersAndParsers) {
    AsciiString out;
    FormatPropertyValue(0.1f, out);
    EXPECT_EQ(out, "0.1");
    FormatPropertyValue(100.0f, out);
    EXPECT_EQ(out, "100");
    // Six significant digits are printed, so 1.234567 rounds to 1.23457, and trailing zeros are
    // left off, as in 100 above.
    FormatPropertyValue(1.234567f, out);
    EXPECT_EQ(out, "1.23457");
    FormatPropertyValue(Vector2{0.5f, 3.0f}, out);
    EXPECT_EQ(out, "0.5,3");
    FormatPropertyValue(int32_t{-7}, out);
    EXPECT_EQ(out, "-7");
    EXPECT_EQ(FormatColourProperty(Colour(255, 0, 128, 7)), "255,0,128,7");

    // Starts at 9 so that the 0 below proves a null text is written as zero, not skipped.
    int32_t i = 9;
    ParsePropertyValue(nullptr, i);
    EXPECT_EQ(i, 0);
    // Reading stops at the first character that is not part of the number, so the unit is ignored.
    ParsePropertyValue("42px", i);
    EXPECT_EQ(i, 42);
    uint32_t u = 0;
    // Above 2147483647, the largest signed 32-bit value, so parsing by way of a signed int would
    // not give this result.
    ParsePropertyValue("4000000000", u);
    EXPECT_EQ(u, 4000000000u);
    float f = 1;
    ParsePropertyValue("", f);
    EXPECT_EQ(f, 0.0f);
    Vector2 v;
    ParsePropertyValue("1.5,2.5", v);
    EXPECT_EQ(v.y, 2.5f);
    bool b = true;
    ParsePropertyValue("False", b);
    EXPECT_FALSE(b);
    AsciiString s("x");
    ParsePropertyValue(nullptr, s);
    EXPECT_EQ(s, "");
}

}  // namespace
