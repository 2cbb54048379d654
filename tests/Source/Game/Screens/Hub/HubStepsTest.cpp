// Hub steps around the store's announcements, the game reset, the slider's
// home tab, the solo button's look, the song-attribute rays and the fan hint.
#include <gtest/gtest.h>

#include <cctype>

#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/Screens/Band/TrainingScreen.h"
#include "Source/Game/Screens/Hub/HubPaths.h"
#include "Source/Game/Screens/Store/Shop.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/Source/Game/Scene/StudioSceneParts.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kHubStepsControls = ".mainscreen@GameControls";
constexpr const char* kHubStepsBlackout = ".mainscreen.Blackout";
constexpr const char* kBuckets = ".PlayerAttributes.BucketsContainer";
constexpr const char* kHomeTab = ".mainscreen@HomeButtonTab";
constexpr const char* kHubStepsSoloButton = ".mainscreen@GameControls.SoloButtonSlot.Slider.SoloButton";
constexpr const char* kRays0 = ".mainscreen@GameControls.Mp3Slot.Mp3.Mp3Contents.Rays_0";
constexpr const char* kFame = ".PlayerAttributes.BucketsContainer.FameButton";
constexpr const char* kFilter = ".PlayerAttributes.BucketsContainer.FameButton@FanHintFilter";
constexpr const char* kPane = ".PlayerAttributes.BucketsContainer.FameButton@FanHintFilter@FansHintPane";

class HubStepsTest : public HubWithBand {
protected:
    HubStepsTest() : HubWithBand(14) {}
    Shop* Store() { return dynamic_cast<Shop*>(hub->GetChild(HubChild::Shop)); }
    int32_t Layer(const char* path) {
        Gantry::Component* c = Find(path);
        return c != nullptr ? c->GetLayer() : -99;
    }
    bool Property(const char* path, const char* name) {
        Gantry::Component* c = Find(path);
        auto* p = c != nullptr ? c->FindProperty<bool>(name) : nullptr;
        return p != nullptr && p->GetValue();
    }
};

// An import the store announces over the hub leaves the HUD where it is: no
// blackout, no counters sliding away, nothing brought back. An unlock is
// announced over the band manager: the hub sees neither its opening nor its
// close, and the band manager stays.
TEST_F(HubStepsTest, TheStoreAnnouncingOverTheHubLeavesTheHudInPlace) {
    ASSERT_NE(Store(), nullptr);
    Frames(60);
    hub->ShowImportArrived("shop_item_guitar_amp");
    ASSERT_TRUE(Store()->IsOpen());
    ASSERT_TRUE(Store()->IsImportArrivedMode());
    EXPECT_FALSE(IsPlaying(kHubStepsBlackout, "fadeInBlackout"));
    EXPECT_FALSE(IsPlaying(kBuckets, "slideOut"));
    EXPECT_FALSE(IsPlaying(kHubStepsControls, "slideOut"));
    Store()->Close();
    ASSERT_TRUE(StepUntilClosed(Store()));
    Frames(60);

    // The unlock, with the store button's slider moved off its rest.
    Gantry::Component* slider = Find(".mainscreen@GameControls.StoreButtonSlot.Slider");
    ASSERT_NE(slider, nullptr);
    slider->SetProperty<Gantry::Vector3>("position", Gantry::Vector3{0.0f, 40.0f, 0.0f});
    UIController* bandManager = hub->GetChild(HubChild::BandManager);
    hub->OpenBandManager();
    ASSERT_TRUE(bandManager->IsOpen());
    Frames(60);
    hub->OpenShopForUnlock("tut_vip");
    ASSERT_TRUE(Store()->IsOpen());
    ASSERT_TRUE(Store()->IsUnlockMode());
    EXPECT_EQ(Store()->GetParent(), bandManager);
    EXPECT_FALSE(IsPlaying(kHubStepsBlackout, "fadeInBlackout"));
    Frames(30);
    Store()->Close();
    ASSERT_TRUE(StepUntilClosed(Store()));
    EXPECT_TRUE(bandManager->IsOpen());
    EXPECT_FALSE(IsPlaying(kHubStepsControls, "slideIn")) << "the band manager still covers the hub";
    EXPECT_FALSE(IsPlaying(kHubStepsBlackout, "fadeOutBlackout"));
}

// The tutorial brings the store button in at step seven; from then on the
// store the player opens from it takes the HUD away and gives it back when
// it closes, at that step and after the tutorial. The button's slider sits
// at its slot's origin (y 0) from step seven on, and the store leaves it
// there: read on the close, it would keep the counters away for good.
TEST_F(HubStepsTest, TheStoreOpenedFromItsButtonGivesTheHudBack) {
    const std::string button = std::string(kHubStepsControls) + ".StoreButtonSlot.Slider.StoreButton";
    server->SetStat("tutorial", 7);
    hub->ShowHud();
    for (int32_t step : {8, 14}) {
        SCOPED_TRACE(step);
        server->SetStat("tutorial", step);
        hub->ShowHud();
        ASSERT_TRUE(StepUntilAnimationEnded(kHubStepsControls, "slideIn"));
        ASSERT_TRUE(Press(button)) << ExplainTouch(button);
        Frames(2);
        ASSERT_TRUE(Store()->IsOpen());
        Frames(30);
        Store()->Close();
        ASSERT_TRUE(StepUntilClosed(Store()));
        EXPECT_TRUE(IsPlaying(kHubStepsControls, "slideIn")) << "the HUD stays away after the store";
        EXPECT_TRUE(IsPlaying(kHubStepsBlackout, "fadeOutBlackout"));
        Frames(30);
    }
}

// The clean-up after a solo takes down an announcement the store shows.
TEST_F(HubStepsTest, TheCleanUpAfterASoloHidesTheStoresAnnouncement) {
    constexpr const char* kPopup = ".Import.CenterAnchor.ShopPopup";
    hub->ShowImportArrived("arcade_machine");
    ASSERT_TRUE(Store()->IsOpen());
    Frames(30);
    ASSERT_TRUE(IsEnabled(kPopup));
    ASSERT_FALSE(IsPlaying(kPopup, "hide"));
    hub->CleanUpAfterSolo();
    EXPECT_TRUE(IsPlaying(kPopup, "hide"));
    ASSERT_TRUE(StepUntilClosed(Store()));
}

TEST_F(HubStepsTest, TheModelsGameResetResetsTheHubUnlessFlagged) {
    hub->OpenBandManager();
    ASSERT_TRUE(hub->GetChild(HubChild::BandManager)->IsOpen());
    model->OnGameReset.Raise(model, 1);
    EXPECT_TRUE(hub->GetChild(HubChild::BandManager)->IsOpen()) << "a flagged reset is ignored";
    const int restoresBefore = studio.interactionRestores;
    model->OnGameReset.Raise(model, 0);
    EXPECT_EQ(studio.interactionRestores, restoresBefore + 1) << "the studio takes touches again";
    EXPECT_TRUE(IsPlaying(kHubStepsControls, "slideIn")) << "the HUD comes back";
    EXPECT_TRUE(StepUntilClosed(hub->GetChild(HubChild::BandManager)));
}

// The shared contextual menu goes with the hub that plugged it.
TEST_F(HubStepsTest, TheHubTakesTheSharedContextualMenuWithIt) {
    ContextualMenu& menu = PlugContextualMenu();
    ASSERT_GT(menu.GetOptionCount(), 0u);
    hub.reset();
    EXPECT_EQ(ContextualMenu::Instance().GetOptionCount(), 0u) << "a fresh menu, without the hub's options";
}

// A training screen taken for a musician of the last game lets go of it when
// the hub resets after a load, so that it can be taken again.
TEST_F(HubStepsTest, TheHubResetLetsTheTrainingScreenGoOfTheLastGamesMusician) {
    auto* training = dynamic_cast<TrainingScreen*>(hub->GetChild(HubChild::Training));
    ASSERT_NE(training, nullptr);
    ASSERT_FALSE(model->GetBand().empty());
    ASSERT_EQ(training->OpenForMusician(model->GetBand()[0]), 1);
    ASSERT_NE(training->GetMusician(), nullptr);
    hub->ResetHub();
    EXPECT_EQ(training->GetMusician(), nullptr);
    EXPECT_EQ(training->OpenForMusician(model->GetBand()[0]), 1);
}

// Closing the slider brings the home tab back over 0.15 s and only then
// lets it fall back to its screen's layer.
TEST_F(HubStepsTest, TheHomeTabLeavesTheSlidersLayerWhenItIsBack) {
    hub->GetHud().OnHomeTabPushed();
    ASSERT_TRUE(hub->GetHud().IsMenuSliderOpen());
    EXPECT_EQ(Layer(kHomeTab), 1);
    Frames(60);
    hub->GetHud().CloseMenuSlider();
    Frames(3);
    EXPECT_EQ(Layer(kHomeTab), 1) << "still on its way back";
    Frames(12);
    EXPECT_EQ(Layer(kHomeTab), -1);
}

// In a solo phase the solo button's greyed look for a window in which every
// member has soloed is given before its colour: the colour step leaves it
// white and taking touches (its art turns grey instead, below).
TEST_F(HubStepsTest, TheSoloButtonsColourStepFollowsItsLookForAnEmptyWindow) {
    server->SetStat("inspirado", 100);
    auto* challenge = dynamic_cast<ChallengeScreen*>(hub->GetSoloScreen());
    ASSERT_NE(challenge, nullptr);
    model->SetPhase(kPhaseRecording);
    challenge->ResetSoloedMusicians();
    hub->ShowHud();
    auto alpha = [&] {
        Gantry::Component* c = Find(kHubStepsSoloButton);
        auto* colour = c != nullptr ? c->FindProperty<Gantry::Colour>("colour") : nullptr;
        return colour != nullptr ? static_cast<int>(colour->GetValue().a) : -1;
    };
    EXPECT_EQ(alpha(), 255);
    EXPECT_TRUE(Property(kHubStepsSoloButton, "inputEnabled"));
    challenge->CloseSoloWindow();
    hub->ShowHud();
    EXPECT_EQ(alpha(), 255);
    EXPECT_TRUE(Property(kHubStepsSoloButton, "inputEnabled"));
}

// While a song records the solo button wears the solo art from the loading
// sheet, grey once every member has soloed; other phases leave it alone.
class HubSoloArtTest : public HubStepsTest {
protected:
    void SetUp() override {
        HubStepsTest::SetUp();
        // The sheet the loading stages read (the hub may have read it
        // already); a stand-in page spares the test a render device.
        Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(
            "spritesheets/ui_generic_ios_hd.plist", page_.Get(), "");
    }
    void TearDown() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        HubStepsTest::TearDown();
    }

private:
    Gantry::SmartPtr<Gantry::Texture> page_{new SizedTexture()};
};

TEST_F(HubSoloArtTest, WhileASongRecordsTheSoloButtonWearsTheSoloArt) {
    Gantry::SpriteFrameCache& cache = Gantry::SpriteFrameCache::GetInstance();
    for (const char* name : {"nano_button_solo.png", "nano_button_solo_grey.png"})
        ASSERT_TRUE(cache.GetSpriteFrame(name)) << name << " is on no loading sheet";
    server->SetStat("inspirado", 100);
    auto* challenge = dynamic_cast<ChallengeScreen*>(hub->GetSoloScreen());
    ASSERT_NE(challenge, nullptr);
    auto* solo = dynamic_cast<Gantry::ComponentTexture*>(Find(kSoloButton));
    ASSERT_NE(solo, nullptr);

    struct Case {
        uint32_t phase;
        bool solosLeft;
        const char* frame;  // null: the button keeps what it had
    };
    const Case cases[] = {
        {kPhaseAssignRecording, true, "nano_button_solo.png"},
        {kPhaseRecording, true, "nano_button_solo.png"},
        {kPhaseRecording, false, "nano_button_solo_grey.png"},
        {kPhaseAssignRecording, false, "nano_button_solo_grey.png"},
        {kPhaseRecordingDone, true, nullptr},
        {kPhaseSolo, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "phase " << c.phase << (c.solosLeft ? ", solos left" : ", none left"));
        solo->SetSpriteFrame(nullptr);
        solo->SetProperty<Gantry::Vector2>("texCoordPos", Gantry::Vector2{-1.0f, -1.0f});
        model->SetPhase(c.phase);
        challenge->ResetSoloedMusicians();
        if (!c.solosLeft) challenge->CloseSoloWindow();
        hub->ShowHud();
        auto* pos = solo->FindProperty<Gantry::Vector2>("texCoordPos");
        ASSERT_NE(pos, nullptr);
        if (c.frame == nullptr) {
            EXPECT_EQ(solo->GetTexture(), nullptr);
            EXPECT_FLOAT_EQ(pos->GetValue().x, -1.0f);
            continue;
        }
        Gantry::SmartPtr<Gantry::SpriteFrame> frame = cache.GetSpriteFrame(c.frame);
        EXPECT_EQ(solo->GetTexture(), frame->texture.Get());
        EXPECT_FLOAT_EQ(pos->GetValue().x, frame->texCoords[0]);
        EXPECT_FLOAT_EQ(pos->GetValue().y, frame->texCoords[1]);
    }
}

// A solo's points land on a counter whose rays still wobble: the wobble
// starts over when less than half a second of it is left.
TEST_F(HubStepsTest, ARunningWobbleNearItsEndStartsOver) {
    model->SetPhase(kPhaseRecording);
    hub->ShowHud();
    Frames(60);
    Gantry::Component* rays = Find(kRays0);
    ASSERT_NE(rays, nullptr);
    hub->GetCounters().AddToSongAttribute(0, 5);
    ASSERT_TRUE(rays->IsAnimationPlaying("wobble", true));
    const float full = rays->GetAnimationTimeRemaining("wobble", true);
    Frames(6);
    ASSERT_TRUE(rays->IsAnimationPlaying("wobble", true));
    ASSERT_LT(rays->GetAnimationTimeRemaining("wobble", true), full);
    hub->GetCounters().AddToSongAttribute(0, 5);
    EXPECT_FLOAT_EQ(rays->GetAnimationTimeRemaining("wobble", true), full);
}

// The fame button's hint names the band, slides in, stays five seconds and goes.
TEST_F(HubStepsTest, TheFanHintShowsTheBandForFiveSeconds) {
    hub->ShowEnergyDrinkCounter();  // the counters in their place
    Frames(60);
    ASSERT_TRUE(Press(kFame)) << ExplainTouch(kFame);
    EXPECT_EQ(
        Text(std::string(kPane) + "@FanHintText"), "Fans of " + [&] {
            std::string band = GetPlayerBandName();
            for (char& c : band) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return band;
        }());
    EXPECT_TRUE(IsEnabled(kFilter));
    EXPECT_TRUE(Property(kFilter, "inputEnabled")) << "the filter takes a tap from the start";
    Frames(30);  // shown, faded in and slid in
    EXPECT_TRUE(Property(kFilter, "inputEnabled"));
    Frames(4 * 60);
    EXPECT_TRUE(IsEnabled(kFilter)) << "the hint stays five seconds";
    Frames(2 * 60);
    EXPECT_FALSE(IsEnabled(kFilter));
    EXPECT_FALSE(Property(kFilter, "inputEnabled"));
}

// A tap on the hint's filter sends the hint away before its five seconds;
// the fame button then shows it again.
TEST_F(HubStepsTest, ATapOnTheFanHintSendsItAwayAndItCanComeBack) {
    hub->ShowEnergyDrinkCounter();
    Frames(60);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_TRUE(Press(kFame)) << ExplainTouch(kFame);
        Frames(30);
        ASSERT_TRUE(Property(kFilter, "inputEnabled")) << "the hint is up";
        ASSERT_TRUE(Press(kFilter)) << ExplainTouch(kFilter);
        EXPECT_FALSE(Property(kFilter, "inputEnabled")) << "a second tap finds nothing to close";
        EXPECT_TRUE(IsEnabled(kFilter)) << "the pane slides out first";
        Frames(1);  // the sequence starts on the hub's next frame
        EXPECT_TRUE(IsPlaying(kPane, "slideOutOverlay"));
        Frames(60);
        EXPECT_FALSE(IsEnabled(kFilter)) << "gone well before five seconds";
        EXPECT_FALSE(Property(kFilter, "inputEnabled"));
    }
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
