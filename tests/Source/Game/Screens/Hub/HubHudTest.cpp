// The hub's HUD by phase and tutorial step, the menu slider and the reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/EventBus.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/SalesTickers.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/services/ServiceManager.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/ModelSaveHost.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kControls = ".mainscreen@GameControls";

struct ButtonSlot {
    const char* name;
    std::string button;
    std::string ghost;
};

ButtonSlot Slot(const char* name, const std::string& slot, const char* button) {
    const std::string slider = std::string(kControls) + "." + slot + ".Slider";
    return {name, slider + "." + button, slider + ".Ghost"};
}

// A song just charted in the local chart at No. 40, for a ticker to serve.
SongRecord LocalChartEntry(const char* name) {
    SongRecord song;
    song.name = name;
    song.chartDebutPosition = 40;
    song.currentPosition = 40;
    song.chartType = 'L';
    return song;
}

class HubHudTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
    }

    const ButtonSlot record = Slot("record", "RecordSongButtonSlot", "RecordButton");
    const ButtonSlot band = Slot("band", "InfoButtonSlot", "InfoButton");
    const ButtonSlot solo = Slot("solo", "SoloButtonSlot", "SoloButton");
    const ButtonSlot training = Slot("training", "TrainingButtonSlot", "TrainingButton");
    const ButtonSlot store = Slot("store", "StoreButtonSlot", "StoreButton");
    const ButtonSlot quests = Slot("quests", "QuestsButtonSlot", "InfoButton");

    // Taking touches and not greyed out, as a finger finds it.
    bool IsLive(const std::string& path) {
        Gantry::Component* button = Find(path);
        auto* input = button != nullptr ? button->FindProperty<bool>("inputEnabled") : nullptr;
        auto* colour = button != nullptr ? button->FindProperty<Gantry::Colour>("colour") : nullptr;
        return button != nullptr && button->IsActive() && input != nullptr && input->GetValue() &&
               colour != nullptr && colour->GetValue().r == 255;
    }
};

// Which button and ghost show at each tutorial step: the ghosts and buttons
// overlap at 4 (quests) and 8 (store) and leave a gap at 5 (solo).
TEST_F(HubHudTest, TutorialStepsShowGhostAndButtonAsTheTableSays) {
    struct Expect {
        const ButtonSlot* slot;
        uint32_t phase;
        bool (*button)(int32_t);
        bool (*ghost)(int32_t);
    };
    const Expect table[] = {
        {&record, kPhaseIdle, [](int32_t) { return true; }, [](int32_t t) { return t == 1; }},
        {&band, kPhaseIdle, [](int32_t t) { return t > 12; }, [](int32_t t) { return t < 13; }},
        {&training, kPhaseIdle, [](int32_t t) { return t > 12; }, [](int32_t t) { return t < 13; }},
        {&store, kPhaseIdle, [](int32_t t) { return t > 7; }, [](int32_t t) { return t < 9; }},
        {&quests, kPhaseIdle, [](int32_t t) { return t > 3; }, [](int32_t t) { return t < 5; }},
        {&solo, kPhaseRecording, [](int32_t t) { return t > 5; }, [](int32_t t) { return t < 5; }},
    };
    for (int32_t step = 1; step <= 14; ++step) {
        server->SetStat("tutorial", step);
        for (const Expect& e : table) {
            SCOPED_TRACE(std::string(e.slot->name) + " at tutorial " + std::to_string(step));
            model->SetPhase(e.phase);
            hub->ShowHud();
            EXPECT_EQ(IsEnabled(e.slot->button), e.button(step));
            EXPECT_EQ(IsEnabled(e.slot->ghost), e.ghost(step));
        }
    }
}

// The game as it stands saved in slot 2, then loaded from there by the model
// as the load screen does.
struct SlotReload {
    SlotReload() { GameServices::SetSaveHost(&host); }
    ~SlotReload() { GameServices::SetSaveHost(nullptr); }
    void Run(ScreenHarness& f) {
        f.server->SaveAs(LocalScriptServer::SaveSlotFileName(2).c_str());
        f.server->GetPlayer().saveFileName.clear();
        f.model->LoadGame(2, 0);
        EventBus::GetInstance()->UpdateDelayed(0.0f);
        f.Step();
    }
    GameTesting::ModelSaveHost host;
};

// A load over the idle hub: the HUD takes the step the load's set-up leaves
// (the tutorial's state is restored with the save: the spa bought at step 8
// moves it to 9) at once, after the game reset has brought the controls
// back (they slide in, as after any load).
TEST_F(HubHudTest, ALoadOverTheIdleHubTakesTheRestoredStepAtOnce) {
    SlotReload reload;
    server->SetStat("tutorial", 8);
    server->SetStat("recspalevel", 1);
    hub->ShowHud();
    ASSERT_TRUE(StepUntilAnimationEnded(kControls, "slideIn"));
    const std::string drinks = ".PlayerAttributes.BucketsContainer.EnergyDrinkCounter";
    hub->ShowEnergyDrinkCounter();
    ASSERT_TRUE(StepUntilAnimationEnded(".PlayerAttributes.BucketsContainer", "slideIn"));
    ASSERT_TRUE(IsEnabled(store.ghost));
    ASSERT_FALSE(IsEnabled(drinks));  // shown from step 9
    reload.Run(*this);
    ASSERT_EQ(server->GetStat("tutorial"), 9);
    EXPECT_TRUE(IsEnabled(store.button));
    EXPECT_FALSE(IsEnabled(store.ghost));
    EXPECT_TRUE(IsEnabled(drinks));
    EXPECT_TRUE(IsPlaying(kControls, "slideIn")) << "the load's game reset did not bring the controls back";
}

// A "done" phase greys the drink counter; a game loaded over the idle hub
// gives it back its enabled look.
TEST_F(HubHudTest, ALoadAfterADonePhaseGivesTheDrinkCounterItsLookBack) {
    SlotReload reload;
    const std::string drinks = ".PlayerAttributes.BucketsContainer.EnergyDrinkCounter";
    server->SetStat("tutorial", 14);
    hub->ShowHud();
    ASSERT_TRUE(StepUntilAnimationEnded(kControls, "slideIn"));
    hub->ShowEnergyDrinkCounter();
    ASSERT_TRUE(StepUntilAnimationEnded(".PlayerAttributes.BucketsContainer", "slideIn"));
    auto look = [&] {
        auto* colour = Find(drinks)->FindProperty<Gantry::Colour>("colour");
        auto* input = Find(drinks)->FindProperty<bool>("inputEnabled");
        return std::pair<int, bool>(colour != nullptr ? colour->GetValue().a : -1,
                                    input != nullptr && input->GetValue());
    };
    model->SetPhase(kPhaseWritingDone);
    ASSERT_EQ(look(), (std::pair<int, bool>(100, false)));
    reload.Run(*this);
    EXPECT_EQ(look(), (std::pair<int, bool>(255, true)));
}

TEST_F(HubHudTest, ThePhaseChoosesTheButtonsOnOffer) {
    server->SetStat("tutorial", 14);
    struct Case {
        uint32_t phase;
        std::vector<const ButtonSlot*> shown;
    };
    const Case cases[] = {
        {kPhaseRecording, {&solo, &quests, &store}},
        {kPhaseWriting, {&quests, &store}},
        {kPhaseIdle, {&record, &training, &band, &quests, &store}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        model->SetPhase(c.phase);
        hub->ShowHud();
        for (const ButtonSlot* s : {&record, &band, &solo, &training, &store, &quests}) {
            const bool offered = std::find(c.shown.begin(), c.shown.end(), s) != c.shown.end();
            EXPECT_EQ(IsEnabled(s->button), offered) << s->name;
            if (offered) {
                EXPECT_TRUE(IsLive(s->button)) << s->name << " is offered greyed out or deaf";
            }
        }
    }
}

// The store button the tutorial brings in at step seven sits at its slot's
// origin: level with its neighbours, and its ghost (shown with it at step
// eight) under it, not above the row.
TEST_F(HubHudTest, TheStoreButtonSitsAtItsSlotsOriginAtStepSeven) {
    auto top = [&](const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        return visual != nullptr ? visual->GetWorldBounds().y0 : -1000.0f;
    };
    for (int32_t step : {7, 8}) {
        SCOPED_TRACE(step);
        server->SetStat("tutorial", step);
        hub->ShowHud();
        Step();
        Gantry::Component* slider = Find(std::string(kControls) + ".StoreButtonSlot.Slider");
        ASSERT_NE(slider, nullptr);
        ASSERT_TRUE(StepUntilAnimationEnded(kControls, "slideIn"));
        const Gantry::Vector3 place = slider->FindProperty<Gantry::Vector3>("position")->GetValue();
        EXPECT_EQ(place.x, 0.0f);
        EXPECT_EQ(place.y, 0.0f);
        // The ghost shows at both steps, the button from step eight.
        ASSERT_TRUE(IsEnabled(store.ghost));
        EXPECT_EQ(top(store.ghost), top(record.button));
        if (step == 8) EXPECT_EQ(top(store.button), top(record.button));
    }
}

TEST_F(HubHudTest, TheMenuSliderPausesAndGreysItsHomeButtonInASong) {
    const std::string home = ".mainscreen@SliderMenu.HomeButton";
    struct Case {
        uint32_t phase;
        uint8_t alpha;
        bool input;
    };
    for (const Case& c : {Case{kPhaseIdle, 255, true}, Case{kPhaseRecording, 100, false}}) {
        SCOPED_TRACE(c.phase);
        model->SetPhase(c.phase);
        hub->GetHud().OnHomeTabPushed();
        EXPECT_TRUE(hub->GetHud().IsMenuSliderOpen());
        EXPECT_EQ(model->GetPauseReasons(), static_cast<uint32_t>(kPauseContextMenu));
        EXPECT_EQ(audio.CountSound(kSoundWhooshIn), c.phase == kPhaseIdle ? 1 : 2);
        EXPECT_EQ(Find(home)->FindProperty<Gantry::Colour>("colour")->GetValue().a, c.alpha);
        EXPECT_EQ(Find(home)->FindProperty<bool>("inputEnabled")->GetValue(), c.input);
        ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
        hub->GetHud().OnHomeTabPushed();
        EXPECT_FALSE(hub->GetHud().IsMenuSliderOpen());
        EXPECT_EQ(model->GetPauseReasons(), 0u);
        // Pushed again while it slides out: nothing.
        hub->GetHud().OnHomeTabPushed();
        EXPECT_FALSE(hub->GetHud().IsMenuSliderOpen());
        ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderOut"));
    }
}

// The slider menu starts past the right edge; "menuSliderIn" moves the
// screens' children left, so the menu, and its shortcut buttons, come on
// screen and take touches, and the counters and controls make way by as much.
// "menuSliderOut" moves them back off.
TEST_F(HubHudTest, TheOpenedMenuSliderIsOnScreenAndItsShortcutsTakeTouches) {
    const std::string menu = ".mainscreen@SliderMenu";
    const std::string icon = ".PlayerAttributes.BucketsContainer.FameButton.Icon";
    const std::string control = ".mainscreen@GameControls.InfoButtonSlot";
    const float viewportWidth = Gantry::UIManager::GetInstance().GetViewportSize().x;
    const float iconClosed = Find(icon)->GetWorldBounds().x0;
    const float controlClosed = Find(control)->GetWorldBounds().x0;
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Step();
    const Gantry::UIRect open = Find(menu)->GetWorldBounds();
    EXPECT_LT(open.x0, viewportWidth);
    EXPECT_LE(open.x1, viewportWidth + 0.5f);
    // The menu comes in by its own width; everything else moves as far.
    const float slid = viewportWidth - open.x0;
    EXPECT_GT(slid, 1.0f);
    EXPECT_NEAR(iconClosed - Find(icon)->GetWorldBounds().x0, slid, 0.5f);
    EXPECT_NEAR(controlClosed - Find(control)->GetWorldBounds().x0, slid, 0.5f);

    const std::string shortcut = menu + ".HomeButton_1";
    EXPECT_TRUE(Press(shortcut)) << ExplainTouch(shortcut);
    Step();
    EXPECT_TRUE(hub->GetChild(HubChild::Info)->IsOpen());
    // The shortcut closes the slider as it opens the page.
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderOut"));
    Step();
    EXPECT_GE(Find(menu)->GetWorldBounds().x0, viewportWidth - 0.5f);
    EXPECT_NEAR(Find(icon)->GetWorldBounds().x0, iconClosed, 0.5f);
}

// The home tab shows whole, clear of the window's edges, at rest and beside
// the open slider: flush with the corner, its rim fell off the window.
TEST_F(HubHudTest, TheHomeTabStandsClearOfTheWindowsEdgesShutAndOpen) {
    constexpr float kMargin = 8.0f;
    const std::string tab = ".mainscreen@HomeButtonTab.ComponentButtonPush";
    const Gantry::Vector2 view = Gantry::UIManager::GetInstance().GetViewportSize();
    auto expectClear = [&](const char* when) -> Gantry::UIRect {
        Gantry::Component* button = Find(tab);
        if (button == nullptr) {
            ADD_FAILURE() << "no home tab";
            return {};
        }
        EXPECT_TRUE(button->IsActive()) << when;
        const Gantry::UIRect r = button->GetWorldBounds();
        EXPECT_GE(r.x0, kMargin) << when;
        EXPECT_GE(r.y0, kMargin) << when;
        EXPECT_LE(r.x1, view.x - kMargin) << when;
        EXPECT_LE(r.y1, view.y - kMargin) << when;
        return r;
    };
    server->SetStat("tutorial", 14);
    hub->ShowHud();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen@HomeButtonTab", "slideIn"));
    Step();
    expectClear("shut");
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Step();
    const Gantry::UIRect open = expectClear("open");
    EXPECT_LE(open.x1, Find(".mainscreen@SliderMenu")->GetWorldBounds().x0) << "the tab lies on the slider";
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderOut"));
    StepFrames(30);
    expectClear("shut again");
}

// The slider container slides with the menu, so the studio room follows the
// slider out and back.
TEST_F(HubHudTest, TheRoomFollowsTheMenuSliderOutAndBack) {
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Step();
    const float slid =
        Find(".mainscreen@SliderContainer")->FindProperty<Gantry::Vector3>("position")->GetValue().x;
    EXPECT_LT(slid, 0.0f) << "the container stays put while the menu slides in";
    EXPECT_EQ(studio.camera.x, -slid);
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderOut"));
    Step();
    EXPECT_EQ(studio.camera.x, 0.0f);
}

// A finger's taps: the home tab opens the slider, a tap on the dismiss area
// beside it shuts it; a tap on the number-one banner sends it away. The two
// areas are plain visuals, which hear a touch's end only while they hold it.
TEST_F(HubHudTest, TheSliderAndTheNumberOneBannerAnswerAFingersTaps) {
    server->SetStat("tutorial", 13);
    hub->ShowHud();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen@HomeButtonTab", "slideIn"));
    const std::string tab = ".mainscreen@HomeButtonTab.ComponentButtonPush";
    EXPECT_TRUE(Press(tab)) << ExplainTouch(tab);
    EXPECT_TRUE(hub->GetHud().IsMenuSliderOpen());
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Step();
    const std::string dismiss = ".mainscreen@SliderMenu.DismissHack";
    EXPECT_TRUE(Press(dismiss)) << ExplainTouch(dismiss);
    EXPECT_FALSE(hub->GetHud().IsMenuSliderOpen()) << "the tap beside the slider left it open";
    EXPECT_EQ(model->GetPauseReasons(), 0u);
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderOut"));

    // Shut, the area parked beside the screen leaves its touches to what lies
    // there: the information screen a shortcut opened closes with its button.
    EXPECT_TRUE(Press(tab));
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Step();
    UIController* info = hub->GetChild(HubChild::Info);
    EXPECT_TRUE(Press(".mainscreen@SliderMenu.HomeButton_0"));
    ASSERT_TRUE(info->IsOpen());
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderOut"));
    StepFrames(60);
    const std::string back = ".InfoScreen.InfoPanel@BackButton";
    EXPECT_TRUE(Press(back)) << ExplainTouch(back);
    EXPECT_TRUE(StepUntilClosed(info)) << "the information screen's back button took no tap";
    StepFrames(90);  // its screen file goes a second after it slid out

    Gantry::Component* banner = Find(".mainscreen@NumberOneScreen");
    ASSERT_NE(banner, nullptr);
    banner->SetEnabled(true);
    Step();
    const std::string filter = ".mainscreen@NumberOneScreen.ClickFilter";
    const std::string why = ExplainTouch(filter);
    EXPECT_TRUE(Press(filter)) << why;
    EXPECT_TRUE(banner->IsAnimationPlaying("slideOut", true)) << "the banner stays over the hub\n" << why;
}

// The slider's last shortcut opens the platform's leaderboard screen and
// leaves the choice of board to the platform.
TEST_F(HubHudTest, TheLeaderboardShortcutOpensThePlatformsScreenWithNoParameter) {
    struct Dashboard : Gantry::IDashboardService {
        bool IsScreenSupported(const char* screen) override {
            return std::string(screen) == kLeaderboardScreen;
        }
        void ShowScreen(const char* screen, const char* parameter) override {
            shown.push_back(std::string(screen) + "/" + parameter);
        }
        std::vector<std::string> shown;
    } dashboard;
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::IDashboardService>(&dashboard);
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    Step();
    const std::string shortcut = ".mainscreen@SliderMenu.HomeButton_4";
    EXPECT_TRUE(Press(shortcut)) << ExplainTouch(shortcut);
    EXPECT_EQ(dashboard.shown, std::vector<std::string>{"LeaderboardScreen/"});
    Gantry::ServiceManager::GetInstance().UnregisterService<Gantry::IDashboardService>(&dashboard);
}

// A reset moves each active ticker's slider off screen and the first places
// by name, "SalesTicker_0" to "_2" (the tickers are numbered from 1), and
// frees every record; a song charted next takes a ticker that slides in.
TEST_F(HubHudTest, AResetParksTheActiveSlidersAndTheFirstPlaces) {
    SalesTickers& tickers = hub->GetSalesTickers();
    std::vector<SongRecord> songs(4);
    for (size_t i = 0; i < songs.size(); ++i) {
        songs[i].name = "Selling " + std::to_string(i);
        songs[i].chartDebutPosition = 40;
        songs[i].currentPosition = 40;
        songs[i].chartType = 'L';
        tickers.AddSalesTicker(&songs[i]);
    }
    StepFrames(60);
    const std::string area = ".mainscreen@SongSalesTickersArea.SalesTicker_";
    auto x = [this](const std::string& path) {
        Gantry::Component* c = Find(path);
        return c != nullptr ? c->FindProperty<Gantry::Vector3>("position")->GetValue().x : 1e9f;
    };
    ASSERT_EQ(x(area + "1.SliderArea"), 0.0f) << "the first ticker has slid in";
    hub->ResetHub();
    EXPECT_TRUE(tickers.GetActive().empty());
    EXPECT_EQ(tickers.CountFree(), 5u);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(x(area + std::to_string(i) + ".SliderArea"), SalesTickers::kParkedX);
        EXPECT_EQ(x(area + std::to_string(i)) == SalesTickers::kParkedX, i <= 2);
    }

    SongRecord next = songs[0];
    next.name = "Charted after";
    tickers.AddSalesTicker(&next);
    StepFrames(60);
    const TickerRecord* ticker = tickers.FindTicker(&next);
    ASSERT_NE(ticker, nullptr);
    Gantry::Component* slider = ticker->component.Get()->FindComponent("SliderArea");
    EXPECT_EQ(slider->FindProperty<Gantry::Vector3>("position")->GetValue().x, 0.0f);
    EXPECT_NE(ticker->component.Get()->FindProperty<Gantry::Vector3>("position")->GetValue().x,
              SalesTickers::kParkedX);
    tickers.ResetTickers();
}

// A ticker caught sliding in by the reset stays off screen: its record
// serves no song any more.
TEST_F(HubHudTest, ATickerSlidingInWhenTheResetComesStaysOffScreen) {
    SalesTickers& tickers = hub->GetSalesTickers();
    SongRecord song = LocalChartEntry("Caught");
    tickers.AddSalesTicker(&song);
    Step();
    ASSERT_TRUE(IsPlaying(".mainscreen@SongSalesTickersArea.SalesTicker_1", "slideIn"));
    hub->ResetHub();
    StepFrames(60);
    Gantry::Component* slider = Find(".mainscreen@SongSalesTickersArea.SalesTicker_1.SliderArea");
    ASSERT_NE(slider, nullptr);
    EXPECT_LT(slider->FindProperty<Gantry::Vector3>("position")->GetValue().x, -300.0f)
        << "a ticker of no song is on screen";
}

// The reset closes the menu slider by the slider's own rule: one still
// sliding in stays open, and holds its pause until the player closes it.
TEST_F(HubHudTest, AResetClosesTheSliderOnceItHasSlidIn) {
    hub->GetHud().OnHomeTabPushed();
    hub->ResetHub();
    EXPECT_TRUE(hub->GetHud().IsMenuSliderOpen());
    EXPECT_EQ(model->GetPauseReasons(), static_cast<uint32_t>(kPauseContextMenu));
    EXPECT_FALSE(hub->IsResetting());

    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    hub->ResetHub();
    EXPECT_FALSE(hub->GetHud().IsMenuSliderOpen());
    EXPECT_EQ(model->GetPauseReasons(), 0u);
    EXPECT_TRUE(IsPlaying(".mainscreen", "menuSliderOut"));
}

}  // namespace

// Closing the menu slider leaves no screen counted open: a song charted
// after it gets its ticker on screen.
TEST_F(HubHudTest, ATickerChartedAfterTheSliderClosedSlidesIn) {
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(StepUntilAnimationEnded(".mainscreen", "menuSliderIn"));
    hub->GetHud().OnHomeTabPushed();
    ASSERT_FALSE(hub->GetHud().IsMenuSliderOpen());
    EXPECT_EQ(model->GetOpenScreens(), 0u);
    SalesTickers& tickers = hub->GetSalesTickers();
    SongRecord song = LocalChartEntry("After the slider");
    tickers.AddSalesTicker(&song);
    StepFrames(5);
    const TickerRecord* ticker = tickers.FindTicker(&song);
    ASSERT_NE(ticker, nullptr);
    EXPECT_FALSE(ticker->waiting) << "the ticker waits for a screen that is not open";
    tickers.ResetTickers();
}

}  // namespace Tunemoor::ScreenTesting
