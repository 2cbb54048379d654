// The sales results over the real back end: a song recorded and released
// through the model's scripts (seeded, manual clock) reaches the end of its
// chart run; the hub's notice opens the results; OK pays through
// "song_sales_finished" and the screen flies the earnings home and closes,
// through the chart level-up popups for a promotion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Screens/Common/HintTokens.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Song/SongSalesComplete.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "engine/core/text/HashName.h"
#include "engine/core/text/StringTable.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentSprite.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

const std::string kSongSalesCompletePanel = ".SongSalesComplete@NewSalesCompletePanel";
const std::string kSongSalesCompleteOk = kSongSalesCompletePanel + "@OkButton";
const std::string kLabel = ".SongSalesComplete@LabelBonus";
const std::string kLabelOk = kLabel + ".LabelBonusPanel@OkButton";
const std::string kPopup1Ok = kSongSalesCompletePanel + "@ChartLevelUpPopupPanel@OkButton";
const std::string kPopup2Ok = kSongSalesCompletePanel + "@ChartLevelUpPopupPanel2@OkButton";

class Sales : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        server->SetStat("tutorial", 13);
        model->RequestContentLists(BandModel::ListsCompletion());
        sales = dynamic_cast<SongSalesComplete*>(hub->GetChild(HubChild::SongSalesComplete));
        ASSERT_NE(sales, nullptr);
        song = ReleaseSong();
        ASSERT_NE(song, nullptr);
        ASSERT_NE(Entry(), nullptr);
        // A plain result: best 3 from debut 8, no critical hit, no label target.
        song->chartDebutPosition = 8;
        song->chartHighestPosition = 3;
        song->chartType = 'L';
        song->isCritical = 0;
        song->secret1 = song->secret2 = 0;
        Entry()->sales = 1000;
        Entry()->fame = 50;
        scripts.clear();
        posted.clear();
        audio.sounds.clear();
    }

    SongRecord* ReleaseSong() { return ReleaseSongThroughScripts("Song"); }

    // The back end's list entry of the song.
    PlayerSong* Entry() {
        for (PlayerSong& s : server->GetPlayer().songs)
            if (s.id == song->id) return &s;
        return nullptr;
    }

    // The chart run is over: the hub's notice opens the results.
    void OpenResults() {
        hub->GetSongFlow().OnSalesFinished(song);
        model->Unpause(~0u);
        ASSERT_TRUE(StepUntil([this] { return sales->IsOpen(); }));
    }

    bool StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < kStepCap * 2; ++i) {
            if (done()) return true;
            Step();
        }
        ADD_FAILURE() << "never came";
        return false;
    }

    bool OkReady() {
        Gantry::Component* ok = Find(kSongSalesCompleteOk);
        auto* input = ok != nullptr ? ok->FindProperty<bool>("inputEnabled") : nullptr;
        return sales->IsSequenceDone() && ok != nullptr && ok->IsActive() && input != nullptr &&
               input->GetValue() && !ok->IsAnimationPlaying("slideOKIn", true) &&
               !ok->IsAnimationPlaying("slideOKInCritical", true);
    }

    double CoinTarget() {
        auto* coins = dynamic_cast<ComponentRollingText*>(Find(kSongSalesCompletePanel + "@CoinValue"));
        return coins != nullptr ? coins->GetTargetValue() : -1.0;
    }

    bool Idle() {
        return !sales->IsOpen() && sales->GetState() == 0 && !hub->HasOpenChild() &&
               Gantry::UIManager::GetInstance().FindLoadedScreen("SongSalesComplete") == nullptr;
    }

    SongSalesComplete* sales = nullptr;
    SongRecord* song = nullptr;
};

TEST(SalesHelpers, LabelScenesAndTokens) {
    EXPECT_EQ(SongSalesComplete::LabelSceneFile("Jelly Roll Jazz"), "scenes/jelly_roll_jazz.json");
    EXPECT_EQ(SongSalesComplete::LabelSceneFile("Overfed Anthem Corp."), "scenes/overfed_anthem_corp_.json");
    EXPECT_EQ(SongSalesComplete::LabelSceneFile("Sub-Subterranean Music!"),
              "scenes/sub_subterranean_music_.json");
    EXPECT_EQ(SongSalesComplete::ReplaceTokens("[BANDNAME] [SONGNAME] [BANDNAME]", "B", "S"), "B S B");
    // A value holding a token is not replaced again.
    EXPECT_EQ(SongSalesComplete::ReplaceTokens("[BANDNAME]!", "[BANDNAME]", ""), "[BANDNAME]!");
    EXPECT_EQ(SongSalesComplete::ReplaceTokens("x [SONGNAME]", "B", ""), "x ");
}

// What the results show, by song.
TEST_F(Sales, TheResultsShowTheChartRunHitsAndRepeats) {
    const struct {
        int32_t debut, best;
        uint8_t critical, viral;
        int32_t fans;
        float match;
        const char* arrow;
        const char* critText;
        const char* okAnimation;
        bool repeated;
        // The whole part of the time at the top counts the days; a time no
        // int holds (a damaged save) counts none.
        float held;
        int days;
    } cases[] = {
        {5, 1, 0, 0, 40, 0.5f, "+4", nullptr, "slideOKIn", false, 12.0f, 12},
        {3, 7, 1, 0, 40, 0.5f, "+4", "HIT!", "slideOKInCritical", false, 3.7f, 3},
        {9, 9, 1, 1, -20, 1.0f, "+0", "VIRAL HIT!", "slideOKInCritical", true, 0.99f, 0},
        {9, 9, 0, 0, -20, 0.9f, "+0", nullptr, "slideOKIn", false, 1e12f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrow + std::string(" ") + c.okAnimation);
        song->chartDebutPosition = c.debut;
        song->chartHighestPosition = c.best;
        song->timeAtHighestPosition = c.held;
        song->isCritical = c.critical;
        song->promoted = c.viral;
        song->fans = c.fans;
        song->genreStyleMatch = c.match;
        OpenResults();
        EXPECT_EQ(Text(kSongSalesCompletePanel + "@ChartArrowContainer.PositionsClimbedLabel"), c.arrow);
        EXPECT_EQ(IsEnabled(kSongSalesCompletePanel + "@ChartArrowContainer"), false);
        EXPECT_EQ(Text(kSongSalesCompletePanel + "@DayCountLabel"),
                  "No. " + std::to_string(c.best) + " for " + std::to_string(c.days) + " days");
        EXPECT_EQ(Text(kSongSalesCompletePanel + "@SongName"), "SONG");
        EXPECT_EQ(IsEnabled(kSongSalesCompletePanel + "@Repeated"), c.repeated);
        ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
        // At its OK the results are drawn, not only pressable: the opening
        // poses the level-up popups' fades at 0 down the whole screen, which
        // must not reach the screen or its panel.
        for (const std::string& drawn :
             {kSongSalesCompleteOk, kSongSalesCompletePanel + ".Blackout",
              kSongSalesCompletePanel + "@SongName", kSongSalesCompletePanel + "@FansValue",
              kSongSalesCompletePanel + "@Back"})
            EXPECT_GT(static_cast<int>(Find(drawn)->GetWorldColour().a), 0) << drawn << " is not drawn";
        EXPECT_EQ(Find(kSongSalesCompleteOk)->GetWorldColour().a, 255);
        EXPECT_NE(dynamic_cast<Gantry::ComponentQuad*>(Find(kSongSalesCompletePanel + "@Back")), nullptr)
            << "the results have no panel of their own";
        EXPECT_EQ(IsEnabled(kSongSalesCompletePanel + "@ChartArrowContainer"), c.debut != c.best);
        EXPECT_EQ(IsEnabled(kSongSalesCompletePanel + "@CriticalHit"), c.critical != 0);
        EXPECT_EQ(IsEnabled(kSongSalesCompletePanel + "@CriticalHit@DrinkArea"), c.critical != 0);
        if (c.critText != nullptr) {
            EXPECT_EQ(Text(kSongSalesCompletePanel + "@CriticalHit@ComponentText"), c.critText);
        }
        const int32_t coins =
            song->GetEarningsAfterRoyalty() + (c.critical ? song->GetCriticalBonusAfterRoyalty() : 0);
        EXPECT_EQ(CoinTarget(), coins);
        sales->Close();
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    }
}

// Every figure of the results says what it counts, in the string table's
// words, over its own figure; the drink's name shows only with the drink.
TEST_F(Sales, EachFigureSaysWhatItCounts) {
    UseTranslations();
    const struct {
        const char* figure;
        const char* name;
        const char* text;
        bool onlyWithAHit;
    } figures[] = {
        {"@FansValue", "@FansLabel", "FANS", false},
        {"@CoinValue", "@CoinLabel", "COINS", false},
        {"@DrinksValue", "@DrinksLabel", "ENERGY DRINKS", true},
    };
    for (uint8_t critical : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(critical ? "a hit" : "no hit");
        song->isCritical = critical;
        OpenResults();
        ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
        for (const auto& f : figures) {
            SCOPED_TRACE(f.name);
            auto* name = dynamic_cast<Gantry::ComponentText*>(Find(kSongSalesCompletePanel + f.name));
            auto* figure = dynamic_cast<Gantry::ComponentVisual*>(Find(kSongSalesCompletePanel + f.figure));
            ASSERT_TRUE(name != nullptr && figure != nullptr);
            EXPECT_EQ(std::string(name->GetDisplayText().CStr()), f.text);
            const bool shown = critical != 0 || !f.onlyWithAHit;
            EXPECT_EQ(name->IsActive() && name->GetWorldColour().a > 0, shown);
            EXPECT_EQ(figure->IsActive() && figure->GetWorldColour().a > 0, shown)
                << "the name and its figure part";
            const Gantry::UIRect n = name->GetWorldBounds(), v = figure->GetWorldBounds();
            EXPECT_LE(n.y1, v.y0) << "the name lies on its figure";
            EXPECT_TRUE(n.x0 < v.x1 && v.x0 < n.x1) << "the name is not over its figure";
        }
        sales->Close();
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    }
}

// OK finishes the sales once; the results collect when one counters change
// brings both the payout's cash and its fame, and then close. The hub clears
// the flags it collected on.
TEST_F(Sales, OkPaysOnceAndOnlyAPayoutOfCashAndFameCloses) {
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    // A payout's change before OK is not this screen's.
    model->OnCurrencyChanged.Raise(kCounterMaskCash | kCounterMaskFame, model, 0);
    StepFrames(30);
    EXPECT_TRUE(OkReady());
    const int32_t cash = server->GetStat("cash");
    Entry()->cash = 1000;  // the release units the sale is paid on
    Press(kSongSalesCompleteOk);
    Press(kSongSalesCompleteOk);
    EXPECT_EQ(CountScript("song_sales_finished"), 1);
    EXPECT_EQ(server->GetStat("cash") - cash, 550);
    EXPECT_FALSE(model->GetPostSalesFlagA() || model->GetPostSalesFlagB());
    EXPECT_FALSE(sales->IsAwaitingPayout());
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    EXPECT_EQ(CountScript("song_sales_finished"), 1);
}

// A payout without cash or without fame, or none at all (the back end does
// not know the song), never brings the change the results wait for: they
// stay open with OK taken, the flags set, until a close from outside.
TEST_F(Sales, AnUnansweredPayoutPaysNothingAndLeavesTheResultsWaiting) {
    const struct { int32_t units, fame, id; } payouts[] = {{0, 50, 0}, {1000, 0, 0}, {1000, 50, 999}};
    const int32_t id = song->id;
    for (const auto& p : payouts) {
        SCOPED_TRACE(std::to_string(p.units) + " " + std::to_string(p.fame) + " " + std::to_string(p.id));
        Entry()->cash = p.units;
        Entry()->fame = p.fame;
        song->fans = p.fame;
        scripts.clear();
        OpenResults();
        ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
        if (p.id != 0) song->id = p.id;
        Press(kSongSalesCompleteOk);
        song->id = id;
        EXPECT_EQ(CountScript("song_sales_finished"), 1);
        StepFrames(300);
        EXPECT_TRUE(sales->IsOpen());
        EXPECT_EQ(sales->GetState(), 1);
        EXPECT_TRUE(sales->IsAwaitingPayout());
        EXPECT_FALSE(OkReady());
        EXPECT_TRUE(model->GetPostSalesFlagA() && model->GetPostSalesFlagB());
        sales->RequestClose();
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
        EXPECT_EQ(CountScript("song_sales_finished"), 1);
        model->SetPostSalesFlagA(false);
        model->SetPostSalesFlagB(false);
    }
}

// After closing: trophies and hints of a number one, the tutorial's step.
TEST_F(Sales, ALocalNumberOneWinsItsTrophyAndNoTopTenHint) {
    Listen("localNumberOne");
    Listen("localTopTen");
    Listen("FirstSalesDone");
    song->chartHighestPosition = 1;
    server->SetStat("tutorial", 7);
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    EXPECT_EQ(server->GetStat("trophy_1"), 1);
    EXPECT_EQ(studio.unlockedProps, std::vector<std::string>{"trophy_1"});
    EXPECT_EQ(CountPosted("localNumberOne"), 1);
    EXPECT_EQ(CountPosted("localTopTen"), 0);
    EXPECT_EQ(CountPosted("FirstSalesDone"), 1);
    EXPECT_EQ(server->GetStat("tutorial"), 8);
}

// A guest's second song asks them to share on Facebook.
TEST_F(Sales, AGuestsSecondSongPromptsTheShare) {
    GameTesting::FakeCloudUser guest;
    GameServices::SetPrimaryUser(&guest);
    Listen("FacebookPrompt");
    // The prompt follows the band's second song.
    while (song->id < 2) song = ReleaseSong();
    ASSERT_EQ(song->id, 2);
    song->chartDebutPosition = 8;
    song->chartHighestPosition = 3;
    song->chartType = 'L';
    posted.clear();
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    // The royalties of the earlier song may follow; the results are done.
    ASSERT_TRUE(StepUntil([this] { return !sales->IsOpen() && sales->GetState() == 0; }));
    EXPECT_EQ(CountPosted("FacebookPrompt"), 1);
    hub->CloseAllChildren();
    StepFrames(30);
    GameServices::SetPrimaryUser(nullptr);
}

// The first international top-ten peak is posted once; the hint table has no
// row of that name, so no hint shows.
TEST_F(Sales, AnInternationalTopTenPeakIsPostedOnceAndShowsNoHint) {
    UseTranslations();
    HintController& hints = PlugHintController();
    Listen("internationalTopTenPeak");
    song->chartType = 'I';
    song->chartHighestPosition = 4;
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    ASSERT_TRUE(StepUntil([&] { return !sales->IsOpen(); }));
    StepFrames(30);
    EXPECT_EQ(CountPosted("internationalTopTenPeak"), 1);
    EXPECT_FALSE(hints.IsOpen());
    EXPECT_NE(model->GetStat("tutorial2") & 0x80, 0);
}

// Each chart's number one puts its own trophy in the studio; a lower best
// puts none.
TEST_F(Sales, ANumberOnePutsItsChartsTrophyInTheStudio) {
    const struct {
        char chart;
        int32_t best;
        const char* trophy;
    } cases[] = {{'N', 1, "trophy_2"}, {'I', 1, "trophy_3"}, {'L', 2, nullptr}, {'I', 2, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.chart) + std::to_string(c.best));
        studio.unlockedProps.clear();
        song->chartType = c.chart;
        song->chartHighestPosition = c.best;
        OpenResults();
        sales->Close();
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
        if (c.trophy != nullptr) {
            EXPECT_EQ(studio.unlockedProps, std::vector<std::string>{c.trophy});
            EXPECT_EQ(server->GetStat(c.trophy), 1);
        } else {
            EXPECT_TRUE(studio.unlockedProps.empty());
        }
    }
}

// The label's bonus comes first, then the critical hit and its bonus, then
// the OK button's critical slide.
TEST_F(Sales, TheLabelBonusPrecedesTheCriticalHit) {
    song->recordLabel = "Jelly Roll Jazz";
    song->secret1 = 1;
    song->secret2 = 1;
    song->isCritical = 1;
    song->labelBonusAwarded = 1000;
    song->criticalBonusAwarded = 400;
    UseTranslations();
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return sales->IsSequenceDone() && IsEnabled(kLabel); }));
    // The speech bubble pops in (with its own wobble sound), no thump.
    Gantry::Component* bubble = Find(kLabel + ".LabelBonusPanel@SpeechBubble");
    ASSERT_NE(bubble, nullptr);
    EXPECT_GT(
        ActionManager::GetInstance().GetActionCount(ComponentNodeAdapter::GetForComponent(bubble).Get()), 0u);
    EXPECT_EQ(audio.CountSound(185), 2) << "the fans and the coins only";
    StepFrames(90);  // the button pops in
    EXPECT_EQ(Text(kLabelOk + ".ComponentText"), "COLLECT");
    EXPECT_TRUE(IsEnabled(kLabelOk + ".shineContainer"));
    EXPECT_NE(Text(kLabel + ".LabelBonusPanel@SpeechBubble.Text").find("smashed both"), std::string::npos);
    EXPECT_FALSE(IsEnabled(kSongSalesCompleteOk));
    EXPECT_FALSE(IsEnabled(kSongSalesCompletePanel + "@CriticalHit"));
    const double before = CoinTarget();
    Press(kLabelOk);
    EXPECT_EQ(audio.CountSound(37), 1);
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    EXPECT_EQ(CoinTarget(),
              before + song->GetLabelBonusAfterRoyalty() + song->GetCriticalBonusAfterRoyalty());
    EXPECT_TRUE(IsEnabled(kSongSalesCompletePanel + "@CriticalHit"));
    EXPECT_FALSE(IsEnabled(kLabel));
    Press(kSongSalesCompleteOk);
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));
}

// The unlock prompt shows the label's name and icon, and goes once, by a tap
// or by its 5 s timer.
TEST_F(Sales, TheLabelUnlockPromptIsDismissedOnce) {
    // The label's icon, told apart by where it lies on its page.
    const uint32_t iconKey = Gantry::HashName("lablicon_splitlip.png");
    Gantry::SmartPtr<Gantry::SpriteFrame> icon(new Gantry::SpriteFrame());
    const float iconCoords[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    icon->Init(nullptr, iconCoords);
    icon->name = "lablicon_splitlip.png";
    Gantry::SpriteFrameCache::GetInstance().frames[iconKey] = icon;
    for (bool tapFirst : {true, false}) {
        SCOPED_TRACE(tapFirst);
        audio.sounds.clear();
        sales->SetRelease("Split Lip Records", "splitliprecordsUnlocked");
        hub->PushChild(sales);
        ASSERT_TRUE(StepUntil([this] { return sales->IsOpen() && !IsPlaying(kLabel, "slideInLabelPopup"); }));
        EXPECT_TRUE(sales->IsLabelPromptUp());
        EXPECT_EQ(audio.CountSound(171), 1);
        EXPECT_EQ(Text(kLabel + "@Stinger.Background@Label"), "Split Lip Records");
        Gantry::Component* stingerIcon = Find(kLabel + "@Stinger.Background@Icon");
        ASSERT_NE(stingerIcon, nullptr);
        const Gantry::Vector2 shown = stingerIcon->FindProperty<Gantry::Vector2>("texCoordPos")->GetValue();
        EXPECT_EQ(shown.x, 0.25f);
        EXPECT_EQ(shown.y, 0.5f);
        const int whooshes = audio.CountSound(44);
        if (tapFirst) {
            Press(kLabel + ".Clickable");
            EXPECT_FALSE(sales->IsLabelPromptUp());
        } else {
            StepFrames(240);
            EXPECT_TRUE(sales->IsLabelPromptUp());
        }
        StepFrames(310);
        EXPECT_FALSE(sales->IsLabelPromptUp());
        sales->DismissLabelPrompt();
        Press(kLabel + ".Clickable");
        EXPECT_EQ(audio.CountSound(44) - whooshes, 1) << "slid out once";
        EXPECT_EQ(sales->GetState(), 1);
        ASSERT_TRUE(
            StepUntil([this] { return IsEnabled(kLabel) && !IsPlaying(kLabel, "slideOutLabelPopup"); }));
        EXPECT_EQ(sales->GetState(), 1);
        Press(kLabelOk);
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
        EXPECT_FALSE(sales->IsLabelUnlockPending());
    }
    Gantry::SpriteFrameCache::GetInstance().frames.erase(iconKey);
}

// A promotion: the level-up stages by chart letter; the galactic fame is
// paid once, by the last OK.
TEST_F(Sales, ChartLevelUpStagesByChart) {
    UseTranslations();
    const struct {
        char chart;
        int32_t ok2Presses;
        const char* stinger;
        int32_t fame;
    } charts[] = {{'L', 2, "LOCAL_01", 0}, {'N', 2, "NATIONAL_01", 0}, {'I', 1, "INTERNATIONAL_01", 1000000}};
    // The banner and the second popup's texts read as the string table has
    // them: no key shows raw, no token unfilled.
    auto expectRead = [this](const std::string& path) {
        auto* text = dynamic_cast<Gantry::ComponentText*>(Find(path));
        ASSERT_NE(text, nullptr) << path;
        const std::string shown = text->GetDisplayText().CStr();
        EXPECT_FALSE(shown.empty()) << path;
        EXPECT_NE(shown.front(), '*') << path << " shows its key: " << shown;
        EXPECT_EQ(shown.find('['), std::string::npos) << path << " shows a token: " << shown;
        Gantry::StringTable* table = Gantry::UIManager::GetInstance().FindStringTable("translations");
        ASSERT_NE(table, nullptr);
        const Gantry::StringTable::KeyEntry* entry = table->Find(Text(path).c_str());
        ASSERT_NE(entry, nullptr) << path << ": the table lacks " << Text(path);
        EXPECT_EQ(shown, table->GetText(entry)->text) << path << " shows " << Text(path) << " untranslated";
    };
    for (const auto& c : charts) {
        SCOPED_TRACE(c.chart);
        song->chartType = c.chart;
        Entry()->trophy = 1;
        effects.calls.clear();
        OpenResults();
        ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
        Press(kSongSalesCompleteOk);
        ASSERT_TRUE(StepUntil([this] { return sales->GetLevelUpStage() == 0; }));
        const int32_t fame = server->GetStat("fame");
        EXPECT_EQ(Text(kSongSalesCompletePanel + "@Number1Stinger"), c.stinger);
        for (const char* shown :
             {"@Number1Stinger", "@ChartLevelUpPopupPanel2.Stage1.Text",
              "@ChartLevelUpPopupPanel2.Stage2.Text1", "@ChartLevelUpPopupPanel2.Stage2.Text2"})
            expectRead(kSongSalesCompletePanel + shown);
        EXPECT_TRUE(sales->IsConfettiRunning());
        EXPECT_EQ(effects.Count("start confettiSlow"), 1);
        // The line-up of the band's size.
        const int32_t area = static_cast<int32_t>(model->GetBand().size());
        for (int n = 4; n <= 6; ++n)
            EXPECT_EQ(
                IsEnabled(kSongSalesCompletePanel + "@ChartLevelUpPopupPanel.BandArea" + std::to_string(n)),
                n == area);

        // Each member's own texture frame stands 220 x 220 under its spotlight.
        const std::string lineUp =
            kSongSalesCompletePanel + "@ChartLevelUpPopupPanel.BandArea" + std::to_string(area);
        for (size_t i = 0; i < std::min<size_t>(model->GetBand().size(), 6); ++i) {
            SCOPED_TRACE(i);
            auto* portrait = dynamic_cast<Gantry::ComponentTexture*>(
                Find(lineUp + "@MusoArea_" + std::to_string(i) + ".Musician"));
            ASSERT_NE(portrait, nullptr);
            EXPECT_EQ(portrait->GetWidth(), 220.0f);
            EXPECT_EQ(portrait->GetHeight(), 220.0f);
            Gantry::SmartPtr<Gantry::SpriteFrame> frame =
                MusicianAppearance::Instance().GetMusicianTextureFrame(model->GetBand()[i]);
            ASSERT_TRUE(frame);
            ASSERT_NE(portrait->GetTexture(), nullptr) << "an empty spotlight";
            EXPECT_EQ(portrait->GetTexture(), frame->texture.Get());
        }

        // The first popup shows; the second waits, unseen, for its stage.
        ASSERT_TRUE(StepUntil([this] {
            return Find(kSongSalesCompletePanel + "@ChartLevelUpPopupPanel")->GetWorldColour().a > 0;
        }));
        EXPECT_GT(static_cast<int>(Find(kSongSalesCompletePanel + "@ResultsArea")->GetWorldColour().a), 0);
        EXPECT_EQ(
            static_cast<int>(Find(kSongSalesCompletePanel + "@ChartLevelUpPopupPanel2")->GetWorldColour().a),
            0);
        Press(kPopup2Ok);  // not its stage
        EXPECT_EQ(sales->GetLevelUpStage(), 0);
        audio.marked.clear();
        audio.fades.clear();
        sales->OnLevelUpOk1Pressed();
        EXPECT_EQ(sales->GetLevelUpStage(), 1);
        EXPECT_TRUE(audio.marked.empty()) << "the trophy sounds once the musicians are gone";
        ASSERT_TRUE(StepUntil([this] { return !audio.marked.empty(); }));
        EXPECT_EQ(audio.marked, std::vector<int32_t>{96});
        sales->OnLevelUpOk1Pressed();
        EXPECT_EQ(sales->GetLevelUpStage(), c.chart == 'I' ? 3 : 2);
        ASSERT_EQ(audio.fades.size(), 1u);
        EXPECT_EQ(audio.fades[0].first, 96);
        EXPECT_FLOAT_EQ(audio.fades[0].second, 0.6f);
        for (int i = 0; i < c.ok2Presses; ++i) sales->OnLevelUpOk2Pressed();
        EXPECT_EQ(sales->GetLevelUpStage(), SongSalesComplete::kStageIdle);
        EXPECT_FALSE(sales->IsConfettiRunning());
        EXPECT_EQ(server->GetStat("fame") - fame, c.fame);
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
        EXPECT_EQ(server->GetStat("fame") - fame, c.fame);
    }
}

// A forced close during the popups stops the confetti and pays the
// galactic fame once; after a forced close the close scheduled by the
// collection finds nothing to do and the popups never show again.
TEST_F(Sales, AForcedCloseEndsThePopupsAndDropsTheScheduledClose) {
    song->chartType = 'I';
    Entry()->trophy = 1;
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    ASSERT_TRUE(StepUntil([this] { return sales->IsConfettiRunning(); }));
    const int32_t fame = server->GetStat("fame");
    sales->RequestClose();
    sales->RequestClose();
    EXPECT_EQ(server->GetStat("fame") - fame, SongSalesComplete::kGalacticFame);
    EXPECT_FALSE(sales->IsConfettiRunning());
    for (const char* effect : {"confettiSlow", "confettiFast"}) {
        bool stopped = false;
        for (const EffectCall& call : effects.calls)
            stopped = stopped || (call.what == "stop" && call.instance == effect);
        EXPECT_TRUE(stopped) << effect;
    }
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));

    // Forced between the collection and its scheduled close.
    Entry()->fame = 0;
    effects.calls.clear();
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    EXPECT_EQ(sales->GetLevelUpStage(), SongSalesComplete::kStageIdle);
    sales->RequestClose();
    StepFrames(600);
    EXPECT_EQ(effects.Count("start confettiSlow"), 0);
    EXPECT_EQ(sales->GetLevelUpStage(), SongSalesComplete::kStageIdle);
    EXPECT_EQ(server->GetStat("fame") - fame, SongSalesComplete::kGalacticFame);
    EXPECT_EQ(CountScript("song_sales_finished"), 2);
    EXPECT_TRUE(Idle());
}

// A forced close during the level-up popups (the scheduled close already
// begun) still posts the sales hints, once: a close that follows the last
// popup's OK does not post them again.
TEST_F(Sales, AForcedCloseDuringThePopupsPostsTheHintsOnce) {
    for (const char* name : {"localNumberOne", "FirstSalesDone"}) Listen(name);
    for (const bool afterLastOk : {false, true}) {
        SCOPED_TRACE(afterLastOk);
        song->chartType = 'L';
        song->chartHighestPosition = 1;
        Entry()->trophy = 1;
        server->SetStat("trophy_1", 0);
        server->SetStat("tutorial", 7);
        posted.clear();
        OpenResults();
        ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
        Press(kSongSalesCompleteOk);
        ASSERT_TRUE(StepUntil([this] { return sales->IsConfettiRunning(); }));
        if (afterLastOk) {
            sales->OnLevelUpOk1Pressed();
            sales->OnLevelUpOk1Pressed();
            sales->OnLevelUpOk2Pressed();
            sales->OnLevelUpOk2Pressed();
            ASSERT_EQ(CountPosted("localNumberOne"), 1);
            ASSERT_TRUE(sales->IsOpen()) << "the slide-out is still running";
        }
        sales->RequestClose();
        EXPECT_EQ(CountPosted("localNumberOne"), 1);
        EXPECT_EQ(CountPosted("FirstSalesDone"), 1);
        EXPECT_EQ(server->GetStat("trophy_1"), 1);
        EXPECT_EQ(server->GetStat("tutorial"), 8);
        EXPECT_GT(hub->GetNotifications().GetRatePromptTimer(), 0.0f);
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
        EXPECT_EQ(CountPosted("localNumberOne"), 1);
    }
}

// A label unlock opens the screen without results: closed from outside, it
// posts no sales hints (the last results' close posted them already) and
// keeps the unlock for the next opening.
TEST_F(Sales, AForcedCloseOfALabelUnlockPostsNoSalesHintsAgain) {
    Listen("localNumberOne");
    song->chartHighestPosition = 1;
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    ASSERT_EQ(CountPosted("localNumberOne"), 1);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        if (opening == 0) sales->SetRelease("Split Lip Records", "splitliprecordsUnlocked");
        hub->PushChild(sales);
        ASSERT_TRUE(StepUntil([this] { return sales->IsOpen() && sales->IsLabelPromptUp(); }));
        sales->RequestClose();
        ASSERT_TRUE(StepUntil([this] { return Idle(); }));
        EXPECT_EQ(CountPosted("localNumberOne"), 1);
        EXPECT_EQ(studio.unlockedProps, std::vector<std::string>{"trophy_1"});
        EXPECT_TRUE(sales->IsLabelUnlockPending());
    }
}

// The flags of a payout still unanswered outlive a close from outside: a
// later change bringing cash and fame collects on the closed screen, and the
// close that schedules finds nothing to close, shows nothing and posts no
// hints again.
TEST_F(Sales, ACollectOnAClosedScreenOpensAndPostsNothing) {
    Listen("localTopTen");
    server->SetStat("tutorial2", 0);
    Entry()->cash = 0;
    Entry()->trophy = 1;
    OpenResults();
    ASSERT_TRUE(StepUntil([this] { return OkReady(); }));
    Press(kSongSalesCompleteOk);
    ASSERT_TRUE(sales->IsAwaitingPayout());
    sales->RequestClose();
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    ASSERT_EQ(CountPosted("localTopTen"), 1);
    ASSERT_TRUE(model->GetPostSalesFlagA() && model->GetPostSalesFlagB());
    model->OnCurrencyChanged.Raise(kCounterMaskCash | kCounterMaskFame, model, 0);
    EXPECT_FALSE(model->GetPostSalesFlagA() || model->GetPostSalesFlagB());
    StepFrames(600);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(effects.Count("start confettiSlow"), 0);
    EXPECT_EQ(CountPosted("localTopTen"), 1);
}

// Closed before OK (a reset): the sales are left as they were, and the
// hints follow the end of the close, when the screen no longer presents.
TEST_F(Sales, AForcedCloseBeforeOkLeavesTheSalesAndHintsAfterItsEnd) {
    struct StateAtHint : GameEventListener {
        SongSalesComplete* sales = nullptr;
        std::vector<int> states;
        void OnGameEvent(const GameEvent*) override { states.push_back(sales->GetState()); }
    } hint;
    hint.sales = sales;
    EventBus::GetInstance()->AddListener(&hint, "localTopTen");
    song->chartType = 'L';
    song->chartHighestPosition = 4;
    const int32_t cash = server->GetStat("cash");
    OpenResults();
    sales->RequestClose();
    ASSERT_TRUE(StepUntil([this] { return Idle(); }));
    EXPECT_EQ(CountScript("song_sales_finished"), 0);
    EXPECT_EQ(server->GetStat("cash"), cash);
    EXPECT_EQ(hint.states, std::vector<int>{0});
    EventBus::GetInstance()->RemoveListener(&hint);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
