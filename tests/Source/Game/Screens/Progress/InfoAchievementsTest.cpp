// The information screen's achievements page over the real hub and back end:
// the rows' descriptions and looks, and expanding and recycling the items.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/Screens/Progress/InfoScreenAchievements.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kList = "InfoScreen.InfoPanel.Achievements@ComponentRecyclingList";
const Gantry::Colour kWhite{255, 255, 255, 255};
const Gantry::Colour kGrey{190, 190, 190, 255};

// Rows of the achievement table by name.
int RowOf(const char* name) {
    const AchievementRecord* rows = GetAchievementTable();
    for (int i = 0; i < GetAchievementCount(); ++i)
        if (std::string(rows[i].name) == name) return i;
    return -1;
}

class InfoAchievementsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        UseTranslations();
    }

    InfoScreen* Screen() { return dynamic_cast<InfoScreen*>(hub->GetChild(HubChild::Info)); }
    void OpenAchievements() {
        Screen()->SetPage(1);
        hub->OpenChild(Screen());
        ASSERT_TRUE(Screen()->IsOpen());
        Step();
    }
    ComponentRecyclingList* List() { return dynamic_cast<ComponentRecyclingList*>(Find(kList)); }
    ComponentVEKListItem* Item(int index) {
        ComponentRecyclingList* list = List();
        Gantry::Component* space = list != nullptr ? list->GetScrollableSpace() : nullptr;
        return space != nullptr
                   ? dynamic_cast<ComponentVEKListItem*>(space->FindChild(std::to_string(index).c_str()))
                   : nullptr;
    }
    static std::string Translated(const std::string& key) { return InfoScreen::TranslateText(key); }
    static std::string ChildText(Gantry::Component* item, const char* child) {
        Gantry::Component* c = item != nullptr ? item->FindComponent(child) : nullptr;
        auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
        return text != nullptr ? std::string(text->GetValue().CStr()) : std::string("<none>");
    }
    static bool Localised(Gantry::Component* item) {
        Gantry::Component* c = item != nullptr ? item->FindComponent("@Description") : nullptr;
        auto* flag = c != nullptr ? c->FindProperty<bool>("localiseText") : nullptr;
        return flag != nullptr && flag->GetValue();
    }
    static Gantry::Colour BackgroundOf(Gantry::Component* item) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(item->FindComponent("Background"));
        return visual != nullptr ? visual->GetColour() : Gantry::Colour{0, 0, 0, 0};
    }
    // A row made by the source directly, wherever it stands in the list.
    Gantry::Component* MadeRow(const char* name) {
        const int row = RowOf(name);
        EXPECT_GE(row, 0) << name;
        return row >= 0 ? Screen()->GetAchievementsSource()->CreateRow(row) : nullptr;
    }
};

TEST_F(InfoAchievementsTest, WhatIsLeftOfASecondsStatisticReadsAsMinutesAndSeconds) {
    const AchievementRecord idle{"Nothing doing", "ac_idle", 300, "1023", 0.0f};
    const AchievementRecord agent{"Agent", "ac_auditions", 6, "1002", 0.0f};
    const std::string minutes = InfoScreen::TranslateText("minutes");
    const std::string seconds = InfoScreen::TranslateText("seconds");
    struct Case {
        const AchievementRecord* row;
        int32_t value;
        std::string left;
    };
    const Case cases[] = {
        {&idle, 50, " 4 " + minutes + " 10 " + seconds},
        {&idle, 180, " 2 " + minutes + " "},
        {&idle, 255, "45 " + seconds},
        {&agent, 2, "4"},
    };
    for (const Case& c : cases) EXPECT_EQ(AchievementLeftText(*c.row, c.value), c.left) << c.value;
}

TEST_F(InfoAchievementsTest, ListsTheTableAndDescribesEachRowByItsProgress) {
    server->SetStat("ac_auditions", 2);
    OpenAchievements();
    ASSERT_EQ(Screen()->GetAchievementCount(), 41);
    EXPECT_EQ(std::string(Screen()->GetAchievementRows()[40].id), "1041");
    ASSERT_NE(Item(0), nullptr);
    EXPECT_EQ(ChildText(Item(0), "Name"), "One hit wonder");

    // A target of 1 shows only the key until earned.
    EXPECT_EQ(ChildText(Item(0), "@Description"), "One hit wonder_pre");
    EXPECT_TRUE(Localised(Item(0)));
    EXPECT_EQ(ChildText(Item(1), "@Description"),
              Translated("Agent_pre") + "\n4 " + Translated("more to go") + ".");
    EXPECT_FALSE(Localised(Item(1)));
    server->SetStat("ac_idle", 50);
    Gantry::Component* idle = MadeRow("Nothing doing");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(ChildText(idle, "@Description"), Translated("Nothing doing_pre") + "\n 4 " +
                                                   Translated("minutes") + " 10 " + Translated("seconds") +
                                                   " " + Translated("more to go") + ".");
    EXPECT_FALSE(idle->FindComponent("AchieventBadge")->IsEnabled());
}

TEST_F(InfoAchievementsTest, EarnedRowsAreWhiteWithABadgeUnearnedRowsAlternate) {
    server->SetStat("ac_auditions", 6);  // "Agent", row 1
    OpenAchievements();
    struct Case {
        int row;
        bool earned;
        Gantry::Colour colour;
    };
    const Case cases[] = {{0, false, kWhite}, {1, true, kWhite}, {2, false, kWhite}, {3, false, kGrey}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ComponentVEKListItem* item = Item(c.row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(BackgroundOf(item), c.colour);
        EXPECT_EQ(item->FindComponent("AchieventBadge")->IsEnabled(), c.earned);
        EXPECT_EQ(Localised(item), c.earned || c.row == 0);
    }
    EXPECT_EQ(ChildText(Item(1), "@Description"), "Agent_post");
}

TEST_F(InfoAchievementsTest, ExpandingASecondItemCollapsesTheFirstWithOneSound) {
    OpenAchievements();
    ComponentVEKListItem* a = Item(0);
    ComponentVEKListItem* b = Item(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const int before = audio.CountSound(AchievementsListSource::kToggleSound);
    a->ToggleExpand();
    EXPECT_EQ(audio.CountSound(AchievementsListSource::kToggleSound), before + 1);
    EXPECT_TRUE(a->FindChild("HiddenItems")->IsEnabled());
    // B while A is still opening: A closes all the same, with the one sound.
    b->ToggleExpand();
    EXPECT_EQ(audio.CountSound(AchievementsListSource::kToggleSound), before + 2);
    AchievementsListSource* source = Screen()->GetAchievementsSource();
    EXPECT_EQ(source->GetExpandedItem(), b);
    EXPECT_EQ(source->GetCollapsingItem(), a);
    EXPECT_FALSE(a->IsExpanded());
    StepFrames(30);
    EXPECT_EQ(source->GetCollapsingItem(), nullptr);
    // The list makes room for the expanded item.
    EXPECT_GT(b->GetHeight(), a->GetHeight());
    EXPECT_FLOAT_EQ(source->GetRowHeight(1), b->GetHeight());

    b->ToggleExpand();
    EXPECT_EQ(audio.CountSound(AchievementsListSource::kToggleSound), before + 3);
    EXPECT_EQ(source->GetExpandedItem(), nullptr);
}

// A second row tapped while the first still opens: one row stands open, and
// the source's open row stays the one the list shows open, tap after tap.
TEST_F(InfoAchievementsTest, ARowTappedWhileAnotherOpensLeavesOneOpenRow) {
    OpenAchievements();
    ComponentVEKListItem* a = Item(0);
    ComponentVEKListItem* b = Item(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    AchievementsListSource* source = Screen()->GetAchievementsSource();
    a->ToggleExpand();
    b->ToggleExpand();
    StepFrames(30);
    EXPECT_FALSE(a->IsExpanded()) << "two rows open";
    EXPECT_TRUE(b->IsExpanded());
    EXPECT_EQ(source->GetExpandedItem(), b);
    EXPECT_FLOAT_EQ(source->GetRowHeight(0), a->GetHeight());
    for (ComponentVEKListItem* tapped : {a, a, b}) {
        tapped->ToggleExpand();
        StepFrames(30);
        ComponentVEKListItem* open = a->IsExpanded() ? a : b->IsExpanded() ? b : nullptr;
        EXPECT_FALSE(a->IsExpanded() && b->IsExpanded());
        EXPECT_EQ(source->GetExpandedItem(), open) << "after a tap on row " << (tapped == a ? 0 : 1);
    }
}

// An open row stands whole on its capsule, which shrinks back with it: the
// capsule kept its closed height and left a bare band across the open row.
TEST_F(InfoAchievementsTest, AnOpenRowStandsOnItsCapsuleWhole) {
    OpenAchievements();
    ComponentVEKListItem* item = Item(0);
    ASSERT_NE(item, nullptr);
    auto* capsule = dynamic_cast<Gantry::ComponentVisual*>(item->FindComponent("Background"));
    ASSERT_NE(capsule, nullptr);
    const float closedGap = item->GetHeight() - capsule->GetHeight();
    ASSERT_GE(closedGap, 0.0f);
    item->ToggleExpand();
    StepFrames(30);
    ASSERT_TRUE(item->IsExpanded());
    EXPECT_FLOAT_EQ(item->GetHeight() - capsule->GetHeight(), closedGap)
        << "the open row is " << item->GetHeight() << " tall on a capsule of " << capsule->GetHeight();
    item->ToggleExpand();
    StepFrames(30);
    EXPECT_FLOAT_EQ(item->GetHeight() - capsule->GetHeight(), closedGap);
}

TEST_F(InfoAchievementsTest, AnExpandedItemScrolledOutOfViewIsNeverPooled) {
    OpenAchievements();
    ComponentVEKListItem* a = Item(0);
    ASSERT_NE(a, nullptr);
    a->ToggleExpand();
    StepFrames(30);
    ASSERT_TRUE(a->IsExpanded());
    ComponentRecyclingList* list = List();
    auto countItems = [list] {
        int n = 0;
        for (Gantry::Component* c = list->GetScrollableSpace()->GetFirstChild(); c; c = c->GetNextSibling())
            ++n;
        return n;
    };
    const int made = countItems();
    list->SetContentPosition({0.0f, -2464.0f});  // row 22 in view
    list->LayoutRows();
    AchievementsListSource* source = Screen()->GetAchievementsSource();
    const auto& pool = source->GetPool();
    EXPECT_EQ(std::find(pool.begin(), pool.end(), a), pool.end());
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(a->IsExpanded());
    EXPECT_EQ(std::string(a->GetId().CStr()), "0");
    // The six rows now in view reuse the pooled items, never the expanded one.
    EXPECT_LT(countItems(), made + 6);
    for (int i = 1; i < 41; ++i) EXPECT_NE(Item(i), a) << i;
    ASSERT_NE(Item(22), nullptr);
    EXPECT_FALSE(Item(22)->IsExpanded());
    // Back at the top the expanded item is row 0 again, still open.
    list->SetContentPosition({0.0f, 0.0f});
    list->LayoutRows();
    EXPECT_EQ(Item(0), a);
    EXPECT_TRUE(a->IsExpanded());
}

// Touches through the UI's routing: the list takes them and hands a tap to
// the row under the finger.
TEST_F(InfoAchievementsTest, ATapOnAnItemTogglesItADragDoesNot) {
    OpenAchievements();
    StepFrames(30);  // the panel in place
    ComponentVEKListItem* tapped = Item(1);
    ComponentVEKListItem* dragged = Item(2);
    ASSERT_NE(tapped, nullptr);
    ASSERT_NE(dragged, nullptr);
    const std::string row1 = std::string(kList) + "@1";
    const std::string row2 = std::string(kList) + "@2";
    ASSERT_TRUE(DragAndRelease(row1, {2.0f, 1.0f})) << ExplainTouch(row1);
    EXPECT_TRUE(tapped->IsExpanded()) << "a finger that hardly moved taps";
    EXPECT_EQ(Screen()->GetAchievementsSource()->GetExpandedItem(), tapped);
    StepFrames(30);
    const Gantry::Vector2 start = List()->GetContentPosition();
    ASSERT_TRUE(DragAndRelease(row2, {0.0f, -40.0f})) << ExplainTouch(row2);
    EXPECT_FALSE(dragged->IsExpanded()) << "a drag scrolls";
    EXPECT_NE(List()->GetContentPosition().y, start.y);
}

// The screen file goes a second after a close; the items and the source
// made for it go too, and the next opening starts afresh.
TEST_F(InfoAchievementsTest, AfterTheUnloadAReopeningMakesFreshItems) {
    OpenAchievements();
    ASSERT_NE(Item(0), nullptr);
    Item(0)->ToggleExpand();
    StepFrames(5);
    Screen()->Close();
    StepFrames(static_cast<int>(1.5f / kFrame));
    ASSERT_FALSE(Screen()->IsBuilt());
    OpenAchievements();
    StepFrames(30);
    ASSERT_NE(Item(0), nullptr);
    EXPECT_FALSE(Item(0)->IsExpanded());
    EXPECT_EQ(Screen()->GetAchievementsSource()->GetExpandedItem(), nullptr);
    const int before = audio.CountSound(AchievementsListSource::kToggleSound);
    Item(2)->ToggleExpand();
    StepFrames(30);
    EXPECT_EQ(audio.CountSound(AchievementsListSource::kToggleSound), before + 1);
    EXPECT_EQ(Screen()->GetAchievementsSource()->GetExpandedItem(), Item(2));
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
