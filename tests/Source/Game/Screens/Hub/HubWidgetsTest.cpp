// The hub's widgets on its screen files: HUD fade, flames, camera, lights.
#include <gtest/gtest.h>

#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentVisual.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Calls the hub's widgets on a running hub with a band and checks what follows in the components'
// colours and animations and in the harness's records of effects, sounds, camera and log. State
// carries over between the calls of a test, so their order matters: a lit flame is not lit twice,
// and what showing or hiding the slider does depends on the lights animation then playing and on
// where the lights stand. Steps that need an animation finished wait for its end first.
constexpr const char* kHubWidgetsBuckets = ".PlayerAttributes.BucketsContainer";
constexpr const char* kLocator = ".PlayerAttributes.Spotlights.SpotlightsLocator";

class HubWidgetsTest : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        ASSERT_TRUE(StartHubWithBand());
        // Sounds from the hub's start are dropped, so the counts below cover the test's own calls.
        audio.sounds.clear();
    }
    // A missing component also reads as 0, so an expected 0 means something only after the same
    // path has read otherwise, as the stinger's does.
    uint8_t Alpha(const std::string& path) {
        auto* visual = dynamic_cast<Gantry::ComponentVisual*>(Find(path));
        return visual ? visual->GetColour().a : 0;
    }
    // Find() is not checked here: the path must exist.
    void SetInput(const std::string& path, bool on) { Find(path)->SetProperty<bool>("inputEnabled", on); }
};

TEST_F(HubWidgetsTest, FadeHudSparesTheDrinkCounterUnderAnInputOffAncestor) {
    const std::string drinks = std::string(kHubWidgetsBuckets) + ".EnergyDrinkCounter";
    hub->GetWidgets().FadeHud(0.5f);
    for (const char* path :
         {".PlayerAttributes.BucketsContainer.CashButton", ".PlayerAttributes.BucketsContainer.FameButton",
          ".PlayerAttributes.BucketsContainer.InspiradoButton", ".mainscreen@HomeButtonTab"})
        EXPECT_EQ(Alpha(path), 127) << path;
    EXPECT_EQ(Alpha(drinks), 127);
    // Input goes off on the container, not on the counter itself. The next fade takes the cash
    // button to 0.2 * 255 = 51, while the drink counter keeps the 127 of the first fade.
    SetInput(kHubWidgetsBuckets, false);
    hub->GetWidgets().FadeHud(0.2f);
    EXPECT_EQ(Alpha(".PlayerAttributes.BucketsContainer.CashButton"), 51);
    EXPECT_EQ(Alpha(drinks), 127);
}

TEST_F(HubWidgetsTest, AButtonFlamesOnceAndOnlyWhileEnabled) {
    Gantry::Component* record = Find(".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton");
    ASSERT_NE(record, nullptr);
    HubWidgets& w = hub->GetWidgets();
    effects.calls.clear();  // the start screen's confetti
    EXPECT_STREQ(w.GetFlameEffectName(record), "record_flame");
    // The container is no flaming button, so it has no flag at all, which differs from a flag that
    // reads false.
    EXPECT_EQ(w.GetFlameFlag(Find(kHubWidgetsBuckets)), nullptr);
    w.RefreshButtonFlame(record, true);
    EXPECT_TRUE(effects.calls.empty()) << "a flame that is not lit is not restarted";
    w.IgniteButtonFlame(record);
    // The second call finds the flag set and adds neither an effect nor a sound.
    w.IgniteButtonFlame(record);
    EXPECT_EQ(effects.Count("start record_flame"), 1);
    EXPECT_EQ(audio.CountSound(kSoundFlamesReveal), 1);
    ASSERT_NE(w.GetFlameFlag(record), nullptr);
    EXPECT_TRUE(*w.GetFlameFlag(record));
    // Now that the flame is lit, a refresh reaches the effects: the last two calls recorded are
    // one on layer 1 and then the option.
    w.RefreshButtonFlame(record, true);
    EXPECT_EQ(effects.calls.back().what, "option 1");
    EXPECT_EQ(effects.calls[effects.calls.size() - 2].layer, 1);
    w.ExtinguishButtonFlame(record);
    // The flag outlives the flame and is only set to false.
    EXPECT_FALSE(*w.GetFlameFlag(record));

    Gantry::Component* training = Find(".mainscreen@GameControls.TrainingButtonSlot.Slider.TrainingButton");
    training->SetEnabled(false);
    w.IgniteButtonFlame(training);
    EXPECT_EQ(effects.Count("start train_flame"), 0);
    // Still the one sound of the record button: a disabled button lights nothing and is silent.
    EXPECT_EQ(audio.CountSound(kSoundFlamesReveal), 1);
}

TEST_F(HubWidgetsTest, TheCameraFollowsTheSliderContainerTheOtherWay) {
    auto* container = dynamic_cast<Gantry::ComponentVisual*>(Find(".mainscreen@SliderContainer"));
    ASSERT_NE(container, nullptr);
    container->SetPosition(Gantry::Vector3{120.0f, 4.0f, 0.0f});
    // The camera takes up the container's position on a frame, x with its sign turned (120 gives
    // -120) and y as it is.
    Step();
    EXPECT_EQ(studio.camera.x, -120.0f);
    EXPECT_EQ(studio.camera.y, 4.0f);
}

TEST_F(HubWidgetsTest, MenuSliderLightsSlideInAndOutWithTheirSounds) {
    HubWidgets& w = hub->GetWidgets();
    w.ShowMenuSlider(true);
    EXPECT_TRUE(IsPlaying(kLocator, "slideInLightsOn"));
    w.ShowMenuSlider(true);
    EXPECT_EQ(audio.CountSound(kSoundWhooshIn), 1) << "a second call while sliding in is silent";
    // Hiding does not turn the lights-on entrance round ("slideInOnLights" is
    // the name it looks for): with the slider still low only the sound plays.
    w.HideMenuSlider();
    EXPECT_TRUE(IsPlaying(kLocator, "slideInLightsOn"));
    EXPECT_FALSE(IsPlaying(kLocator, "slideOutLights"));
    EXPECT_EQ(audio.CountSound(kSoundWhooshOut), 1);
    // The entrance has to end before a hide finds the lights in and slides them out.
    ASSERT_TRUE(StepUntilAnimationEnded(kLocator, "slideInLightsOn"));
    // In: hiding slides the lights out; a second hide meanwhile is silent.
    w.HideMenuSlider();
    EXPECT_TRUE(IsPlaying(kLocator, "slideOutLights"));
    w.HideMenuSlider();
    // One from the hide during the lights-on entrance and one from the hide after it; the repeat
    // while sliding out adds none.
    EXPECT_EQ(audio.CountSound(kSoundWhooshOut), 2);
    ASSERT_TRUE(StepUntilAnimationEnded(kLocator, "slideOutLights"));
    // The plain entrance is turned round by a hide.
    w.ShowMenuSlider(false);
    EXPECT_TRUE(IsPlaying(kLocator, "slideInLights"));
    w.HideMenuSlider();
    EXPECT_FALSE(IsPlaying(kLocator, "slideInLights"));
    EXPECT_TRUE(IsPlaying(kLocator, "slideOutLights"));
    ASSERT_TRUE(StepUntilAnimationEnded(kLocator, "slideOutLights"));
    w.ShowMenuSlider(false);
    ASSERT_TRUE(StepUntilAnimationEnded(kLocator, "slideInLights"));
    // Already in: only the sound.
    w.ShowMenuSlider(false);
    EXPECT_FALSE(IsPlaying(kLocator, "slideInLights"));
    // Five shows, four sounds: the lights-on entrance, the two plain ones and the show with the
    // lights already in. The repeat during the first entrance was silent.
    EXPECT_EQ(audio.CountSound(kSoundWhooshIn), 4);
}

// "SONG COMPLETE!" was left drawn over the hub, the quests and the next
// song's screens: the stinger passes and is shown afresh the next time.
TEST_F(HubWidgetsTest, TheStingerTextFadesAwayAfterItsPulse) {
    constexpr const char* kStinger = ".mainscreen@StingerText";
    hub->GetWidgets().ShowStingerText("SONG COMPLETE!");
    Step();
    EXPECT_EQ(Alpha(kStinger), 255);
    ASSERT_TRUE(StepUntilAnimationEnded(kStinger, "pulse"));
    EXPECT_EQ(Alpha(kStinger), 0) << "the stinger stays over the screens after it";
    hub->GetWidgets().ShowStingerText("SONG COMPLETE!");
    // The fade left the alpha at 0, so showing the text must also restore the colour, or the
    // second stinger would run unseen.
    Step();
    EXPECT_EQ(Alpha(kStinger), 255);
}

TEST_F(HubWidgetsTest, AMissingComponentIsLoggedOnceAndSkipped) {
    Gantry::Component* stinger = Find(".mainscreen@StingerText");
    ASSERT_NE(stinger, nullptr);
    hub->GetWidgets().ShowStingerText("NEW SINGLE");
    EXPECT_EQ(Text(".mainscreen@StingerText"), "NEW SINGLE");
    EXPECT_TRUE(stinger->IsEnabled());
    // A screen file without the component: every step that needs it is skipped.
    Gantry::Component* parent = stinger->GetParent();
    // Destroying the component in the loaded tree has the same effect as a file without it; the
    // stinger pointer must not be used from here on.
    Gantry::UIManager::GetInstance().DestroyComponent(stinger);
    (void)parent;
    const size_t before = CountMissingComponentPaths();
    hub->GetWidgets().ShowStingerText("AGAIN");
    hub->GetWidgets().ShowStingerText("AND AGAIN");
    // Two calls miss the same path, but it is counted once, and the log below holds a single line
    // naming it.
    EXPECT_EQ(CountMissingComponentPaths(), before + 1);
    int reports = 0;
    for (const std::string& line : log) reports += line.find("@StingerText") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
