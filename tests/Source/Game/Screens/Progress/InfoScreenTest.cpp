// The information screen over the real hub and back end: page switching,
// the delayed unload and the back button.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModelSaveHost.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/TextFormat.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kInfoScreenPanel = "InfoScreen.InfoPanel";

// Every child a row shows stays inside the row: a value moved beside its
// icon included, so the next row never covers it.
void ExpectChildrenInsideRow(Gantry::Component* row, std::initializer_list<const char*> children) {
    auto* width = row->FindProperty<float>("width");
    auto* height = row->FindProperty<float>("height");
    ASSERT_TRUE(width != nullptr && height != nullptr);
    for (const char* name : children) {
        Gantry::Component* c = row->FindComponent(name);
        ASSERT_NE(c, nullptr) << name;
        const Gantry::Vector3 at = c->FindProperty<Gantry::Vector3>("position")->GetValue();
        const float w = c->FindProperty<float>("width")->GetValue();
        const float h = c->FindProperty<float>("height")->GetValue();
        EXPECT_GE(at.y, 0.0f) << row->GetId().CStr() << " " << name;
        EXPECT_LE(at.y + h, height->GetValue()) << row->GetId().CStr() << " " << name;
        EXPECT_LE(at.x + w, width->GetValue()) << row->GetId().CStr() << " " << name;
    }
}

class InfoScreenTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
    }

    InfoScreen* Screen() { return dynamic_cast<InfoScreen*>(hub->GetChild(HubChild::Info)); }
    void Open(int32_t page) {
        Screen()->SetPage(page);
        hub->OpenChild(Screen());
        ASSERT_TRUE(Screen()->IsOpen());
    }
    bool PanelEnabled(const char* panel) { return IsEnabled(std::string(kInfoScreenPanel) + "." + panel); }
    static bool Loaded() {
        return Gantry::UIManager::GetInstance().FindLoadedScreen(InfoScreen::kScreen) != nullptr;
    }
    ComponentVEKList* List(const char* panel) {
        return dynamic_cast<ComponentVEKList*>(
            Find(std::string(kInfoScreenPanel) + "." + panel + "@ComponentList"));
    }
    static std::string ChildText(Gantry::Component* row, const char* child) {
        Gantry::Component* c = row != nullptr ? row->FindComponent(child) : nullptr;
        auto* text = c != nullptr ? c->FindProperty<Gantry::AsciiString>("text") : nullptr;
        return text != nullptr ? std::string(text->GetValue().CStr()) : std::string("<none>");
    }
    static bool ChildEnabled(Gantry::Component* row, const char* child) {
        Gantry::Component* c = row != nullptr ? row->FindComponent(child) : nullptr;
        return c != nullptr && c->IsEnabled();
    }
    // Steps whole seconds of game time, a frame at a time.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds / kFrame + 0.5f)); }
};

TEST_F(InfoScreenTest, EachPageEnablesOnlyItsPanelUnderItsTitle) {
    ASSERT_NE(Screen(), nullptr);
    struct Case {
        int32_t page;
        const char* panel;
        const char* title;
    };
    const Case cases[] = {{1, "Achievements", "ACHIEVEMENTS"},
                          {2, "BandHistory", "BAND INFO"},
                          {3, "MySongs", "SONGS"},
                          {4, "FanRank", "CHALLENGE RANK"}};
    // Page 1 first, so that page 2 has a panel to switch off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Open(c.page);
        for (const char* panel : {"Achievements", "BandHistory", "MySongs", "FanRank"})
            EXPECT_EQ(PanelEnabled(panel), std::string(panel) == c.panel) << panel;
        EXPECT_EQ(Text(std::string(kInfoScreenPanel) + "@Title"), c.title);
        Screen()->Close();
        Step();
    }
}

// Each page's list and scrollbar stand on the panel's backdrop, inside its
// frame: the rows covered the frame's left side and its foot.
TEST_F(InfoScreenTest, EachPagesListStandsInsideThePanelsFrame) {
    ASSERT_NE(Screen(), nullptr);
    const std::string panel = kInfoScreenPanel;
    const struct {
        int32_t page;
        const char* list;
    } cases[] = {{1, "Achievements@ComponentRecyclingList"},
                 {2, "BandHistory@ComponentList"},
                 {3, "MySongs@ComponentList"},
                 {4, "FanRank@ComponentList"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        Open(c.page);
        // Until the panel has slid in.
        StepFrames(60);
        const Gantry::UIRect inner = Find(panel + ".Backdrop")->GetWorldBounds();
        const std::string page = std::string(c.list).substr(0, std::string(c.list).find('@'));
        for (const std::string& part : {panel + "." + c.list, panel + "." + page + ".Scrollbar"}) {
            Gantry::Component* component = Find(part);
            ASSERT_NE(component, nullptr) << part;
            const Gantry::UIRect box = component->GetWorldBounds();
            EXPECT_TRUE(box.x0 >= inner.x0 && box.x1 <= inner.x1 && box.y0 >= inner.y0 && box.y1 <= inner.y1)
                << part << " (" << box.x0 << "," << box.y0 << ")-(" << box.x1 << "," << box.y1
                << ") leaves the frame's inside (" << inner.x0 << "," << inner.y0 << ")-(" << inner.x1 << ","
                << inner.y1 << ")";
        }
        Screen()->Close();
        Step();
    }
}

// The title's text changes with the page; whether it is localised is the
// screen file's to say.
TEST_F(InfoScreenTest, TheTitleKeepsItsLocalisingAsItStands) {
    Open(2);
    Gantry::Component* title = Find(std::string(kInfoScreenPanel) + "@Title");
    ASSERT_NE(title, nullptr);
    title->SetProperty<bool>("localiseText", true);
    Screen()->Close();
    Step();
    Open(3);
    ASSERT_EQ(Find(std::string(kInfoScreenPanel) + "@Title"), title);
    EXPECT_TRUE(title->FindProperty<bool>("localiseText")->GetValue());
    Screen()->Close();
    Step();
}

TEST_F(InfoScreenTest, PageOutsideTheFourChangesNoPanel) {
    Open(2);
    Screen()->Close();
    Step();
    Open(7);
    EXPECT_TRUE(PanelEnabled("BandHistory"));
    EXPECT_EQ(Text(std::string(kInfoScreenPanel) + "@Title"), "BAND INFO");
}

TEST_F(InfoScreenTest, ReopenedWithinASecondStaysLoadedAfterASecondIsBuiltAgain) {
    Open(2);
    Gantry::Component* first = Find(kInfoScreenPanel);
    ASSERT_NE(first, nullptr);
    Screen()->Close();
    EXPECT_TRUE(Screen()->IsUnloadPending());
    StepSeconds(0.5f);
    Open(2);
    EXPECT_FALSE(Screen()->IsUnloadPending());
    // The unload scheduled by the first close falls due while open: nothing goes.
    StepSeconds(1.5f);
    EXPECT_TRUE(Loaded());
    EXPECT_EQ(Find(kInfoScreenPanel), first);
    EXPECT_TRUE(Screen()->IsBuilt());

    Screen()->Close();
    StepSeconds(0.9f);
    EXPECT_TRUE(Loaded());
    StepSeconds(0.2f);
    EXPECT_FALSE(Loaded());
    EXPECT_FALSE(Screen()->IsBuilt());
    Open(2);
    EXPECT_TRUE(Loaded());
    EXPECT_NE(Find(kInfoScreenPanel), nullptr);
    EXPECT_TRUE(PanelEnabled("BandHistory"));
}

TEST_F(InfoScreenTest, BackLeavesOnceAndResetsThePage) {
    const std::string back = std::string(kInfoScreenPanel) + "@BackButton";
    Open(3);
    ASSERT_TRUE(StepUntilAnimationEnded("InfoScreen", "slideIn"));
    StepFrames(2);
    ASSERT_TRUE(Press(back)) << ExplainTouch(back);
    EXPECT_FALSE(Screen()->IsOpen());
    EXPECT_EQ(Screen()->GetPage(), 0);
    EXPECT_TRUE(Screen()->IsUnloadPending());
    // A second tap while sliding out changes nothing.
    Screen()->SetPage(3);
    Screen()->OnBackPressed();
    EXPECT_EQ(Screen()->GetPage(), 3);
}

TEST_F(InfoScreenTest, BandInfoWithoutSongsListsTenRowsOnceAndShowsTheCountersFigures) {
    Open(2);
    ComponentVEKList* list = List("BandHistory");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(ChildText(list->GetItem(0), "EntryTitle"), "FAVOURITE LABEL");
    EXPECT_EQ(ChildText(list->GetItem(3), "Value"),
              std::string(FormatNumberLocalized(hub->GetCounters().Get(kCounterFame).shown).CStr()));
    EXPECT_EQ(ChildText(list->GetItem(8), "Value"), " ()");
    EXPECT_EQ(ChildText(list->GetItem(8), "@ChartPosition"), "1000");
    EXPECT_TRUE(ChildEnabled(list->GetItem(8), "@ChartPosition"));
    EXPECT_EQ(ChildText(list->GetItem(9), "Value"), std::string(FormatNumberLocalized(1000).CStr()) + " ()");
    EXPECT_EQ(list->GetItem(3)->GetId(), Gantry::AsciiString("3"));
    // Reopening rebuilds: never more than one build's rows.
    Screen()->Close();
    Step();
    Open(2);
    EXPECT_EQ(List("BandHistory")->GetItemCount(), 10);
}

// The best chart position's value stands beside the chart icon, inside its
// row like every other row's value.
TEST_F(InfoScreenTest, BandInfoValuesStayInsideTheirRows) {
    Open(2);
    ComponentVEKList* list = List("BandHistory");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 10);
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
        ExpectChildrenInsideRow(list->GetItem(i), {"Value", "EntryTitle"});
    EXPECT_EQ(
        list->GetItem(8)->FindComponent("Value")->FindProperty<Gantry::Vector3>("position")->GetValue().x,
        485.0f);
}

TEST_F(InfoScreenTest, BandSummaryTakesTheFirstOfATieAndSkipsChartingSongs) {
    // Labels 1 and 2 tie; "Self publish" (label 0) never sets the count to beat.
    server->SetStat(LabelUnlockStat(0), 9);
    server->SetStat(LabelUnlockStat(1), 3);
    server->SetStat(LabelUnlockStat(2), 3);
    auto song = [](int32_t id, const char* name, int32_t type, int32_t best, int32_t sales) {
        PlayerSong s;
        s.id = id;
        s.name = name;
        s.chartType = type;
        s.chartHighest = best;
        s.sales = sales;
        return s;
    };
    server->GetPlayer().songs = {song(0, "Early", 1, 4, 3000), song(1, "Later tie", 1, 4, 2000),
                                 song(2, "Charting", 2, 1, 9000)};
    SongRecord charting;
    charting.id = 2;
    model->GetChartedSongs().push_back(&charting);
    // The back end asks the game model which songs still chart, as in the game.
    BandModelLink link;
    const RulesServices plain = server->GetServices();
    RulesServices linked = plain;
    linked.model = &link;
    server->SetServices(linked);
    Open(2);
    server->SetServices(plain);
    model->GetChartedSongs().clear();
    ComponentVEKList* list = List("BandHistory");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 10);
    EXPECT_EQ(ChildText(list->GetItem(0), "Value"), LabelAt(1));
    EXPECT_EQ(ChildText(list->GetItem(8), "Value"), " (Early)");
    EXPECT_EQ(ChildText(list->GetItem(8), "@ChartPosition"), "4");
    EXPECT_EQ(ChildText(list->GetItem(9), "Value"),
              std::string(FormatNumberLocalized(3000).CStr()) + " (Early)");
    auto rowColour = [](Gantry::Component* row) {
        return dynamic_cast<Gantry::ComponentVisual*>(row->FindComponent("Background"))->GetColour();
    };
    EXPECT_EQ(rowColour(list->GetItem(0)), (Gantry::Colour{255, 255, 255, 255}));
    EXPECT_EQ(rowColour(list->GetItem(1)), (Gantry::Colour{190, 190, 190, 255}));
}

TEST_F(InfoScreenTest, SelfPublishAloneIsTheFavouriteLabelShownAsIs) {
    server->SetStat(LabelUnlockStat(0), 2);
    Open(2);
    Gantry::Component* row = List("BandHistory")->GetItem(0);
    EXPECT_EQ(ChildText(row, "Value"), "~~~");
    auto* localise = row->FindComponent("@Value")->FindProperty<bool>("localiseText");
    ASSERT_NE(localise, nullptr);
    EXPECT_FALSE(localise->GetValue());
    EXPECT_FALSE(ChildEnabled(row, "Icon"));
}

TEST_F(InfoScreenTest, RankAtScoreZeroIsOneWhiteRowAndRowsOfALongerBuildAreSwitchedOff) {
    model->UpdateBandLevel();
    ASSERT_EQ(server->GetProgressScore(), 0);
    Open(4);
    ComponentVEKList* list = List("FanRank");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 1);
    Gantry::Component* top = list->GetItem(0);
    EXPECT_EQ(ChildText(top, "Level"), "1");
    EXPECT_EQ(ChildText(top, "RankName"), "Bedroom Band");
    for (const char* star : {"Rank.0.Star", "Rank.1.Star", "Rank.5.Star"})
        EXPECT_FALSE(ChildEnabled(top, star)) << star;
    EXPECT_EQ(Text(std::string(kInfoScreenPanel) + ".FanRank@ColumnHeaders.Fans"), "0/");

    // A longer list from an earlier opening (the screen stays loaded within a second).
    Screen()->Close();
    std::vector<Gantry::Component*> stale;
    for (int i = 0; i < 2; ++i) {
        stale.push_back(top->Clone());
        stale.back()->SetDefinitionFlag(0);
        list->AddChild(stale.back());
        list->AddItem(dynamic_cast<Gantry::ComponentVisual*>(stale.back()));
        stale.back()->SetEnabled(true);
    }
    Open(4);
    ASSERT_EQ(List("FanRank"), list);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(ChildText(list->GetItem(0), "RankName"), "Bedroom Band");
    StepFrames(2);
    for (Gantry::Component* row : stale) EXPECT_FALSE(row->IsEnabled());
}

TEST_F(InfoScreenTest, RankAtScoreEightListsTheNextRankOnTopWithTwoStars) {
    ASSERT_FALSE(server->GetPlayer().band.empty());
    server->GetPlayer().band.front()->challengesDone = 8;
    model->UpdateBandLevel();
    ASSERT_EQ(server->GetProgressScore(), 8);
    ASSERT_EQ(model->GetBandLevel(), 1);
    Open(4);
    ComponentVEKList* list = List("FanRank");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    struct Case {
        int row;
        const char* level;
        int stars;
    };
    for (const Case& c : {Case{0, "2", 2}, Case{1, "1", 6}}) {
        SCOPED_TRACE(c.row);
        Gantry::Component* row = list->GetItem(c.row);
        EXPECT_EQ(ChildText(row, "Level"), c.level);
        EXPECT_EQ(ChildText(row, "RankName"),
                  model->GetBandTitles()[static_cast<size_t>(c.row == 0 ? 1 : 0)].title);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(ChildEnabled(row, ("Rank." + std::to_string(j) + ".Star").c_str()), j < c.stars) << j;
    }
    auto colour = [](Gantry::Component* row, const char* child) {
        return dynamic_cast<Gantry::ComponentVisual*>(row->FindComponent(child))->GetColour();
    };
    EXPECT_EQ(colour(list->GetItem(0), "Level"), (Gantry::Colour{255, 255, 255, 255}));
    EXPECT_EQ(colour(list->GetItem(1), "RankName"), (Gantry::Colour{203, 101, 117, 255}));
    EXPECT_EQ(Text(std::string(kInfoScreenPanel) + ".FanRank@ColumnHeaders.Fans"), "8/");
}

// The model keeps plain pointers to its songs; these records outlive the test's use of them.
class InfoSongsTest : public InfoScreenTest {
protected:
    void TearDown() override {
        Songs().clear();
        server->GetPlayer().royalties.clear();
        InfoScreenTest::TearDown();
    }
    std::vector<SongRecord*>& Songs() { return const_cast<std::vector<SongRecord*>&>(model->GetSongs()); }
    SongRecord* AddSong(int32_t id, const char* name, int32_t best, int32_t units) {
        records_.emplace_back(std::make_unique<SongRecord>());
        SongRecord* song = records_.back().get();
        song->id = id;
        song->name = name;
        song->chartHighestPosition = best;
        song->totalUnitsSold = units;
        song->chartType = 'L';
        Songs().push_back(song);
        return song;
    }
    std::vector<std::unique_ptr<SongRecord>> records_;
};

TEST_F(InfoSongsTest, NewestFirstIdsKeepGapsAndOnlySongsZeroAndOneLoseTheRoyaltyShare) {
    AddSong(0, "First", 3, 1000);
    AddSong(1, "Charting", 2, 500);
    AddSong(2, "Never charted", 0, 700);
    AddSong(3, "Newest", 1, 1001);
    model->GetChartedSongs().push_back(Songs()[1]);
    // Payments still to come of 45 each (45% of the units over 10 payments);
    // an entry of another amount belongs to another release of the name.
    auto royalty = [](const char* name, int32_t amount, int32_t left) {
        RoyaltyEntry entry;
        entry.songName = name;
        entry.amount = amount;
        entry.paymentsLeft = left;
        return entry;
    };
    server->GetPlayer().royalties = {royalty("First", 45, 4), royalty("Newest", 45, 2),
                                     royalty("Newest", 44, 7)};
    Open(3);
    model->GetChartedSongs().clear();
    ComponentVEKList* list = List("MySongs");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItem(0)->GetId(), Gantry::AsciiString("0"));
    EXPECT_EQ(list->GetItem(1)->GetId(), Gantry::AsciiString("3"));
    EXPECT_EQ(ChildText(list->GetItem(0), "Song"), "Newest");
    EXPECT_EQ(ChildText(list->GetItem(0), "Profit"), std::string(FormatNumberLocalized(1001 - 90).CStr()));
    // (1000 - 180) x 0.55 in single precision, truncated.
    EXPECT_EQ(ChildText(list->GetItem(1), "Profit"), std::string(FormatNumberLocalized(451).CStr()));
    EXPECT_EQ(ChildText(list->GetItem(1), "@ChartPosition"), "3");
    // The profit reads as coins: the coin icon just left of the figure.
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
        Gantry::Component* row = list->GetItem(i);
        Gantry::Component* coin = row->FindComponent("ProfitCoin");
        ASSERT_NE(coin, nullptr);
        EXPECT_TRUE(coin->IsEnabled());
        EXPECT_EQ(std::string(coin->FindProperty<Gantry::AsciiString>("SpriteFrameName")->GetValue().CStr()),
                  "icon_coin.png");
        const float coinEnd = coin->FindProperty<Gantry::Vector3>("position")->GetValue().x +
                              coin->FindProperty<float>("width")->GetValue();
        const float profitAt =
            row->FindComponent("Profit")->FindProperty<Gantry::Vector3>("position")->GetValue().x;
        EXPECT_LE(coinEnd, profitAt);
        EXPECT_GE(coinEnd, profitAt - 12.0f);
        ExpectChildrenInsideRow(row, {"ProfitCoin", "Profit", "Song", "GenreLyrics"});
    }
}

// The page as the game reaches it: a song written, released and out of the
// charts through the model's scripts, then SONGS from the menu slider's
// shortcut. Its row is listed and drawn in the panel; a song still charting
// is not listed yet.
TEST_F(InfoScreenTest, TheSongsPageListsASongOnceItIsOutOfTheCharts) {
    UseTranslations();
    server->SetStat("tutorial", 13);
    hub->ShowHud();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen@HomeButtonTab", "slideIn"));
    model->RequestContentLists(BandModel::ListsCompletion());
    ASSERT_FALSE(model->GetLyricalStyles().empty());
    SongRecord* song = ReleaseSongThroughScripts("Harbour Lights");
    ASSERT_NE(song, nullptr);
    auto charting = [&] {
        const auto& charted = model->GetChartedSongs();
        return std::find(charted.begin(), charted.end(), song) != charted.end();
    };
    ASSERT_TRUE(charting());

    const std::string page = std::string(kInfoScreenPanel) + ".MySongs";
    auto openFromSlider = [&] {
        ASSERT_TRUE(Press(".mainscreen@HomeButtonTab")) << ExplainTouch(".mainscreen@HomeButtonTab");
        ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
        const std::string shortcut = ".mainscreen@SliderMenu.HomeButton_1";
        ASSERT_TRUE(Press(shortcut)) << ExplainTouch(shortcut);
        ASSERT_TRUE(Screen()->IsOpen());
        StepSeconds(1.0f);
        ASSERT_TRUE(PanelEnabled("MySongs"));
    };
    auto closePage = [&] {
        Screen()->OnBackPressed();
        ASSERT_TRUE(StepUntilClosed(Screen()));
        StepSeconds(1.5f);
    };

    // Charting: no row.
    openFromSlider();
    ASSERT_EQ(List("MySongs")->GetItemCount(), 0);
    closePage();

    // The chart run ends: the song leaves the charts and has its row.
    song->week = song->releaseTime;
    for (int i = 0; i < 10 && charting(); ++i) StepFrames(1);
    ASSERT_FALSE(charting());
    for (int i = 0; i < kStepCap && hub->HasOpenChild(); ++i) {
        hub->CloseAllChildren();
        StepFrames(1);
    }
    openFromSlider();
    ComponentVEKList* list = List("MySongs");
    ASSERT_EQ(list->GetItemCount(), 1);
    Gantry::ComponentVisual* row = list->GetItem(0);
    EXPECT_EQ(ChildText(row, "Song"), "Harbour Lights");
    EXPECT_TRUE(row->IsActive());
    EXPECT_GT(row->GetWorldColour().a, 0);
    const Gantry::UIRect r = row->GetWorldBounds();
    const Gantry::UIRect p = Find(page)->GetWorldBounds();
    EXPECT_TRUE(r.x0 >= p.x0 && r.x1 <= p.x1 && r.y0 >= p.y0 && r.y1 <= p.y1)
        << "the row lies outside its page";
    closePage();
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
