// The hub's menu slider walked button by button with the platform's own
// message box answering, as in a window; a reload (what a cloud save
// conflict asks for) with the charts or the sales results open, or with the
// game's message box up over a hint; and a song at No. 1 with its level-up
// popups.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "PlayThrough.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Screens/Hub/HubCounters.h"
#include "Source/Game/Screens/Hub/HubHud.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Hub/HubPickups.h"
#include "Source/Game/Screens/Progress/InfoScreen.h"
#include "Source/Game/Screens/Song/SongCharts.h"
#include "Source/Game/Screens/Song/SongSalesComplete.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor::PlayThrough {

namespace {

constexpr const char* kWalkHomeTab = ".mainscreen@HomeButtonTab";
const std::string kWalkSlider = ".mainscreen@SliderMenu";
constexpr const char* kWalkInfoBack = ".InfoScreen.InfoPanel@BackButton";
constexpr const char* kWalkResultsName = ".SongComplete.CenterAnchor@FloatingContainer@NameSongTextInput";
constexpr const char* kWalkResultsNext = ".SongComplete.CenterAnchor@FloatingContainer@NextButton";
constexpr const char* kWalkChartsBlackout = ".SongCharts.ScreenAnchor.blackout";
constexpr const char* kWalkSalesOk = ".SongSalesComplete@NewSalesCompletePanel@OkButton";
// A charting song's news (a viral event or hit) comes up before its sales.
constexpr const char* kWalkViralOks[] = {".ViralEvents.ViralEventPopup.ViralEventPopupPanel.OkButton",
                                         ".ViralEvents.ViralEventPopup.ViralHitEventPopupPanel.OkButton"};
// The information pages the four shortcuts open, in button order.
constexpr int32_t kWalkShortcutPages[] = {1, 3, 4, 2};
constexpr int kWalkLeaderboardShortcut = 4;

// The platform's message boxes, each read and answered with its first
// button, as a player at a window answers them.
struct WalkAnsweredBox {
    std::string title;
    std::string message;
};
std::vector<WalkAnsweredBox>* g_walkAnswered = nullptr;

int32_t WalkAnswerWithTheFirstButton(const Gantry::Dialog& dialog) {
    if (g_walkAnswered != nullptr) g_walkAnswered->push_back({dialog.GetTitle(), dialog.GetMessage()});
    return 0;
}

bool IsWalkPlaying(Gantry::Component* component, const char* animation) {
    return component != nullptr && component->IsAnimationPlaying(animation, true);
}

}  // namespace

class PlayThroughSliderMenu : public GamePlayThrough {
protected:
    void TearDown() override {
        AnswerInTheGame();
        GamePlayThrough::TearDown();
    }
    // From here on the platform's box shows every dialog, as in a window.
    void AnswerThroughThePlatformBox() {
        g_walkAnswered = &answered_;
        previousResponder_ = Gantry::Dialog_Linux::SetResponder(&WalkAnswerWithTheFirstButton);
        boxUp_ = true;
    }
    void AnswerInTheGame() {
        if (!boxUp_) return;
        Gantry::Dialog_Linux::SetResponder(previousResponder_);
        g_walkAnswered = nullptr;
        boxUp_ = false;
    }

    bool OpenSlider() {
        HubHud& hud = Hub().GetHud();
        if (!hud.IsMenuSliderOpen()) TapComponent(kWalkHomeTab);
        return FramesUntil(
            [&] { return hud.IsMenuSliderOpen() && !IsWalkPlaying(Find(".mainscreen"), "menuSliderIn"); },
            2 * kFramesPerSecond, "the open slider");
    }
    bool SliderShut() {
        HubHud& hud = Hub().GetHud();
        return FramesUntil(
            [&] { return !hud.IsMenuSliderOpen() && !IsWalkPlaying(Find(".mainscreen"), "menuSliderOut"); },
            2 * kFramesPerSecond, "the shut slider");
    }

    std::vector<WalkAnsweredBox> answered_;
    Gantry::DialogResponder previousResponder_ = nullptr;
    bool boxUp_ = false;
};

TEST_F(PlayThroughSliderMenu, EveryButtonOfTheSliderWithThePlatformsBox) {
    ToTheNewBand();
    ASSERT_FALSE(HasFatalFailure());
    HandTheStudioOver();
    ASSERT_FALSE(HasFatalFailure());
    AnswerThroughThePlatformBox();
    HubHud& hud = Hub().GetHud();

    // The two switches flip their settings and back.
    BoolSettingsStore* settings = BoolSettingsStore::GetInstance();
    for (const auto& [button, key] :
         {std::pair{"SoundButton", "sound_mute"}, std::pair{"MusicButton", "music_mute"}}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(OpenSlider());
        const bool before = settings->Get(key);
        ASSERT_TRUE(TapComponent(kWalkSlider + "." + button));
        EXPECT_NE(settings->Get(key), before);
        ASSERT_TRUE(TapComponent(kWalkSlider + "." + button));
        EXPECT_EQ(settings->Get(key), before);
    }

    // The four information shortcuts, each on its page, and back.
    auto* info = static_cast<InfoScreen*>(Hub().GetChild(HubChild::Info));
    for (int button = 0; button < kWalkLeaderboardShortcut; ++button) {
        SCOPED_TRACE("shortcut " + std::to_string(button));
        ASSERT_TRUE(OpenSlider());
        ASSERT_TRUE(TapComponent(kWalkSlider + ".HomeButton_" + std::to_string(button)));
        ASSERT_TRUE(FramesUntil([&] { return info->IsOpen() && IsReady(kWalkInfoBack); },
                                3 * kFramesPerSecond, "the information screen"));
        EXPECT_EQ(info->GetPage(), kWalkShortcutPages[button]);
        ASSERT_TRUE(SliderShut());
        Frames(InfoScreen::kSlideInDelay + 0.1f);
        ASSERT_TRUE(FramesUntil([&] { return !IsWalkPlaying(Find(".InfoScreen"), "slideIn"); },
                                3 * kFramesPerSecond, "the information panel's slide"));
        ASSERT_TRUE(TapComponent(kWalkInfoBack));
        ASSERT_TRUE(
            FramesUntil([&] { return !info->IsOpen(); }, 3 * kFramesPerSecond, "the information's close"));
    }

    // LEADERBOARD: the game network's dashboard is not on this desktop, so
    // the press shows nothing, in neither box, and the slider stays.
    {
        ASSERT_TRUE(OpenSlider());
        const size_t before = answered_.size();
        ASSERT_TRUE(TapComponent(kWalkSlider + ".HomeButton_" + std::to_string(kWalkLeaderboardShortcut)));
        Frames(1.0f);
        EXPECT_EQ(answered_.size(), before);
        EXPECT_FALSE(IsShown(DialogPanel()));
        EXPECT_TRUE(hud.IsMenuSliderOpen());
        EXPECT_FALSE(info->IsOpen());
    }

    // A tap beside the slider shuts it; the tab opens and shuts it.
    ASSERT_TRUE(TapComponent(kWalkSlider + ".DismissHack"));
    ASSERT_TRUE(SliderShut());
    ASSERT_TRUE(OpenSlider());
    ASSERT_TRUE(TapComponent(kWalkHomeTab));
    ASSERT_TRUE(SliderShut());

    // Home: the slider shuts and the start screen opens.
    ASSERT_TRUE(OpenSlider());
    ASSERT_TRUE(TapComponent(kWalkSlider + ".HomeButton"));
    ASSERT_TRUE(
        FramesUntil([&] { return Game().IsStartScreenOpen(); }, 3 * kFramesPerSecond, "the start screen"));
    EXPECT_FALSE(hud.IsMenuSliderOpen());
}

// A cloud save conflict reloads the game under whatever screen is open: the
// model lets go of its songs and the hub's reset then closes the screens
// that show one.
class PlayThroughReload : public GamePlayThrough {
protected:
    void ReachTheIdleHub() {
        ToTheNewBand();
        ASSERT_FALSE(HasFatalFailure());
        HandTheStudioOver();
    }
    BandModel* Model() { return BandModel::GetInstance(); }
    SongCharts* Charts() { return static_cast<SongCharts*>(Hub().GetChild(HubChild::SongCharts)); }
    SongSalesComplete* Sales() {
        return static_cast<SongSalesComplete*>(Hub().GetChild(HubChild::SongSalesComplete));
    }
    // The ten coins the song sales fly each hold the coin sprite.
    void ExpectTheCoinSprites(const char* when) {
        Gantry::Component* coinArea = HubPaths::CoinArea.Resolve();
        ASSERT_NE(coinArea, nullptr);
        for (int i = 0; i < HubPickups::kCoinSprites; ++i) {
            auto* slot = dynamic_cast<ComponentMusicianDragDropArea*>(
                coinArea->FindComponent((".Coins.Coin_" + std::to_string(i)).c_str()));
            auto* sprite = slot != nullptr ? dynamic_cast<SpriteNode*>(slot->GetNode()) : nullptr;
            const bool coin = sprite != nullptr && sprite->GetSpriteFrame() != nullptr &&
                              std::string(sprite->GetSpriteFrame()->name.CStr()) == "coinsmall.png";
            EXPECT_TRUE(coin) << when << ": coin " << i << " has no coin sprite";
        }
    }
    bool IsHubFree() {
        return Model()->GetPhase() == kPhaseIdle && IsLive(kRecordButton) && !IsShown(kHintMain);
    }

    // A chart event's news is read and its OK pressed, as a player does.
    void TapChartNewsAway() {
        for (const char* ok : kWalkViralOks) {
            if (!IsReady(ok)) continue;
            const Gantry::UIRect box = Find(ok)->GetWorldBounds();
            if (box.x1 - box.x0 >= 1.0f && box.y1 - box.y0 >= 1.0f) TapComponent(ok);
        }
    }
    // A song from the record button to its charts' landing.
    void RecordUpToTheCharts(const std::string& name) {
        UIController* settings = Hub().GetChild(HubChild::SongSettings);
        UIController* assign = Hub().GetChild(HubChild::AssignMusicians);
        UIController* complete = Hub().GetChild(HubChild::SongComplete);
        ASSERT_TRUE(FramesUntilPastHints([&] { return IsHubFree(); }, kNetworkWaitFrames, "a free hub"));
        ASSERT_TRUE(TapComponent(kRecordButton));
        ASSERT_TRUE(FramesUntilPastHints(
            [&] {
                if (settings->IsOpen() && IsReady(kSettingsNext) && !IsShown(kHintMain))
                    TapComponent(kSettingsNext);
                if (assign->IsOpen() && IsReady(kAssignNext) && !IsShown(kHintMain))
                    TapComponent(kAssignNext);
                return complete->IsOpen() && IsReady(kWalkResultsName) && IsReady(kWalkResultsNext) &&
                       !IsShown(kHintMain);
            },
            4 * kNetworkWaitFrames, "the song's results"));
        ASSERT_TRUE(TapComponent(kWalkResultsName));
        TypeText(name);
        ASSERT_TRUE(TapComponent(kWalkResultsNext));
        ASSERT_TRUE(FramesUntilPastHints(
            [&] { return Charts()->IsOpen() && Charts()->GetClimbState() == SongCharts::kRevealed; },
            kNetworkWaitFrames, "the charts' landing"));
    }
    // A charted song's run brought to its end: the sales results open.
    void OpenTheSalesResults(const std::string& name) {
        if (Model()->GetChartedSongs().empty()) {
            RecordUpToTheCharts(name);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(TapComponent(kWalkChartsBlackout));
            ASSERT_TRUE(FramesUntilPastHints([&] { return !Charts()->IsOpen() && IsHubFree(); },
                                             kNetworkWaitFrames, "the release"));
        }
        ASSERT_FALSE(Model()->GetChartedSongs().empty());
        RunTheChartsToTheSalesResults();
    }
    // The charted song's run ends at once, and the road waits for its sales
    // results, tapping the chart news away.
    void RunTheChartsToTheSalesResults() {
        Model()->FastForwardChartSong();
        ASSERT_TRUE(FramesUntilPastHints(
            [&] {
                TapChartNewsAway();
                return Sales()->IsOpen() && IsReady(kWalkSalesOk);
            },
            kNetworkWaitFrames, "the sales results"));
    }
    // The reload a cloud conflict asks for, and the hub free again after it.
    void ReloadAndCarryOn(UIController* open) {
        ASSERT_TRUE(open->IsOpen());
        ExpectTheCoinSprites("before the reload");
        Game().RequestReload();
        ASSERT_TRUE(FramesUntilPastHints(
            [&] {
                TapChartNewsAway();
                return !open->IsOpen() && IsHubFree();
            },
            kNetworkWaitFrames, "the hub after the reload"));
        EXPECT_EQ(GetPlayerBandName(), kBandName);
        EXPECT_TRUE(FramesUntil([&] { return Model()->GetBand().size() == static_cast<size_t>(kBandSize); },
                                kNetworkWaitFrames, "the band back after the reload", true));
        ExpectTheCoinSprites("after the reload");
    }
};

// The game's message box (a network error, say) comes up over a hint and a
// cloud conflict reloads the game under both: the reload takes the hint down,
// the box keeps the touches until it is answered, and then the hub takes them
// again. (The box gave the hint's hold back after the reset: the hub stayed
// dead.)
TEST_F(PlayThroughReload, WithTheMessageBoxUpOverAHint) {
    ReachTheIdleHub();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(FramesUntilPastHints([&] { return IsHubFree(); }, kNetworkWaitFrames, "a free hub"));
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    EventBus::GetInstance()->Post("lessThanFourError", 0);
    ASSERT_TRUE(
        FramesUntil([&] { return IsReady(kHintMain) && ui.GetModalLayer() == HintController::kHintLayer; },
                    kNetworkWaitFrames, "the hint"));
    struct Answers {
        void Answer(int32_t) { ++count; }
        int count = 0;
    } answers;
    Gantry::DialogManager::GetInstance().ShowDialog1(
        "Connection error", "Try again.", "OK", Gantry::DialogCallback(&answers, &Answers::Answer), true);
    const std::string box = DialogPanel();
    ASSERT_TRUE(FramesUntil([&] { return IsReady(box + ".Button0"); }, kFramesPerSecond, "the message box"));

    Game().RequestReload();
    auto hintShown = [] {
        for (const auto& hint : HintController::GetInstance().GetQueue())
            if (hint->name == "lessThanFourError") return true;
        return false;
    };
    ASSERT_TRUE(
        FramesUntil([&] { return !hintShown(); }, kNetworkWaitFrames, "the hint gone with the reload"));
    Frames(0.5f);
    ASSERT_TRUE(IsReady(box + ".Button0")) << "the reload took the message box down";
    EXPECT_NE(ui.GetModalLayer(), -1) << "the reload let go of the message box's hold";

    ASSERT_TRUE(TapComponent(box + ".Button0"));
    EXPECT_EQ(answers.count, 1);
    EXPECT_FALSE(IsShown(box));
    ASSERT_TRUE(
        FramesUntilPastHints([&] { return IsHubFree(); }, kNetworkWaitFrames, "a free hub after the box"));
    ASSERT_TRUE(TapComponent(kRecordButton));
    EXPECT_TRUE(FramesUntil([&] { return Hub().GetChild(HubChild::SongSettings)->IsOpen(); },
                            2 * kFramesPerSecond, "the song settings from RECORD: the hub takes no touches",
                            true))
        << "touch layer " << ui.GetModalLayer();
}

TEST_F(PlayThroughReload, WithTheChartsOpen) {
    ReachTheIdleHub();
    ASSERT_FALSE(HasFatalFailure());
    RecordUpToTheCharts("Conflict One");
    ASSERT_FALSE(HasFatalFailure());
    ReloadAndCarryOn(Charts());
}

TEST_F(PlayThroughReload, WithTheSalesResultsOpenBeforeOk) {
    ReachTheIdleHub();
    ASSERT_FALSE(HasFatalFailure());
    OpenTheSalesResults("Conflict Two");
    ASSERT_FALSE(HasFatalFailure());
    ReloadAndCarryOn(Sales());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Sales()->GetState(), 0);
}

TEST_F(PlayThroughReload, WithTheSalesResultsOpenAfterOk) {
    ReachTheIdleHub();
    ASSERT_FALSE(HasFatalFailure());
    OpenTheSalesResults("Conflict Three");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(TapComponent(kWalkSalesOk));
    // OK took the press and paid out; the earnings are on their way to the counters.
    ASSERT_FALSE(IsReady(kWalkSalesOk)) << "OK did not take the press";
    ASSERT_FALSE(Sales()->IsAwaitingPayout());
    ReloadAndCarryOn(Sales());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Sales()->GetState(), 0);
}

// A song that reaches No. 1 of its chart promotes the band: the sales
// results' OK brings the level-up popups, read as a player reads them.
class PlayThroughNumberOne : public PlayThroughReload {
protected:
    // What a text shows, checked against the raw key it was given: never a
    // key, always the translation when the text is one.
    void ExpectTranslated(const std::string& path) {
        auto* text = dynamic_cast<Gantry::ComponentText*>(Find(path));
        ASSERT_NE(text, nullptr) << path;
        const std::string shown = text->GetDisplayText().CStr();
        const std::string given = text->FindProperty<Gantry::AsciiString>("text")->GetValue().CStr();
        std::printf("[ number one ] %s: \"%s\" (given \"%s\")\n", path.c_str(), shown.c_str(), given.c_str());
        EXPECT_FALSE(shown.empty()) << path;
        EXPECT_TRUE(shown.empty() || shown.front() != '*') << path << " shows a missing key: " << shown;
        EXPECT_EQ(shown.find('_'), std::string::npos) << path << " shows a raw key: " << shown;
        const std::string translated = Game().Translate(given.c_str());
        if (translated.empty() || translated.front() != '*') EXPECT_EQ(shown, translated) << path;
    }
};

TEST_F(PlayThroughNumberOne, TheLevelUpPopupsReadTranslated) {
    const std::string panel = ".SongSalesComplete@NewSalesCompletePanel";
    ReachTheIdleHub();
    ASSERT_FALSE(HasFatalFailure());
    RecordUpToTheCharts("Top Of The Local");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(TapComponent(kWalkChartsBlackout));
    ASSERT_TRUE(FramesUntilPastHints([&] { return !Charts()->IsOpen() && IsHubFree(); }, kNetworkWaitFrames,
                                     "the release"));
    ASSERT_EQ(Model()->GetChartedSongs().size(), 1u);
    // The song climbs to the top and stays there to the end of its run.
    SongRecord* song = Model()->GetChartedSongs().front();
    ASSERT_EQ(song->chartType, 'L');
    song->targetPosition = song->currentPosition = 1;
    RunTheChartsToTheSalesResults();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(TapComponent(kWalkSalesOk));
    const std::string popup = panel + "@ChartLevelUpPopupPanel";
    ASSERT_TRUE(FramesUntil(
        [&] {
            return IsShown(popup) && Find(popup)->GetWorldColour().a == 255 && IsReady(popup + "@OkButton");
        },
        5 * kFramesPerSecond, "the first level-up popup"));
    Frames(0.5f);
    KeepShot("number_one_level_up");
    ExpectTranslated(panel + "@Number1Stinger");
    // The first popup's OK takes the band off, then the trophy.
    const std::string second = panel + "@ChartLevelUpPopupPanel2";
    auto secondUp = [&] { return Find(second)->GetWorldColour().a == 255 && IsReady(second + "@OkButton"); };
    for (int press = 0; press < 2 && !secondUp(); ++press) {
        ASSERT_TRUE(FramesUntil([&] { return IsReady(popup + "@OkButton") || secondUp(); },
                                5 * kFramesPerSecond, "the first popup's OK"));
        if (!secondUp()) ASSERT_TRUE(TapComponent(popup + "@OkButton"));
        for (int frame = 0; frame < 2 * kFramesPerSecond && !secondUp(); ++frame) Frame();
    }
    ASSERT_TRUE(secondUp()) << "the second level-up popup never showed";
    Frames(0.5f);
    KeepShot("number_one_level_up_2");
    for (const char* stage : {".Stage1.Text", ".Stage2.Text1", ".Stage2.Text2"})
        if (IsSeen(second + stage)) ExpectTranslated(second + stage);
    EXPECT_TRUE(IsSeen(second + ".Stage1.Text") || IsSeen(second + ".Stage2.Text1"))
        << "the second popup shows no stage text";
}

}  // namespace Tunemoor::PlayThrough
