// The particle effects the screens start, through the game's own particle
// manager over the bundle's compiled effects file: a name the file lacks
// starts nothing, and the screen shows nothing where its effect should be.
// (Each screen test's recorder checks the names it sees against the same file.)
#include <gtest/gtest.h>

#include "Source/Game/Screens/Common/ScreenSeams.h"
#include "engine/render/particles/ParticleEffectManager.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Starts each effect of a fixed table through the live effects seam and checks it in two ways: the
// particle manager must then find an effect under that name, and the set of emitter names read
// straight from the effects file must contain it. The first check covers the path the screens use,
// the second the file itself.
class ScreenEffects : public ScreenHarness {
protected:
    // The harness's own teardown does not reset the particle manager, so it is done here, before
    // the base class takes the rest down.
    void TearDown() override {
        Gantry::ParticleEffectManager::ResetForTests();
        ScreenHarness::TearDown();
    }
};

TEST_F(ScreenEffects, EveryEffectTheScreensStartIsInTheShippedFile) {
    struct Use {
        const char* effect;
        const char* startedBy;
    };
    // The second column only labels the failure trace. Nothing ties a row to the screen it
    // mentions, so a screen that starts a new effect needs its row added by hand.
    const Use uses[] = {
        {"confettiSplashSlow", "the start screen"},
        {"spot_lights", "the band reveal"},
        {"introFogBack", "the band reveal"},
        {"introFogFront", "the band reveal"},
        {"starburst_back", "the band reveal's fireworks"},
        {"record_flame", "the hub's flames"},
        {"train_flame", "the hub's flames"},
        {"myband_flame", "the hub's flames"},
        {"challenge_flame", "the hub's flames"},
        {"shop_flame", "the hub's flames"},
        {"solo_flame", "the hub's flames"},
        {"orange_bubbles_0", "a viral sales ticker"},
        {"blue_bubbles_0", "a viral sales ticker"},
        {"drinkExplossion", "drink bursts (tickers, store hurry, auditions)"},
        {"confettiSlow", "the sales results"},
        {"confettiFast", "the sales results"},
        {"soloMiddle", "the solo game"},
        {"soloFogBack", "the solo game"},
        {"soloFront", "the solo game"},
        {"Fireworks4_2", "the quests' rank-up"},
        {"Fireworks1_2", "the quests' new rank"},
        {"Fireworks2_2", "the quests' new rank"},
        {"trainingLevelUp_Lyrics", "training"},
        {"trainingLevelUp_Creativity", "training"},
        {"trainingLevelUp_Melody", "training"},
        {"trainingLevelUp_Rhythm", "training"},
        {"trainingLevelUp_Polish", "training"},
    };
    // The reset comes before the reference is taken, so the test holds the manager as it stands
    // after the reset.
    Gantry::ParticleEffectManager::ResetForTests();
    Gantry::ParticleEffectManager& manager = Gantry::ParticleEffectManager::GetInstance();
    manager.Init();
    // Without a system each row below would fail for this one cause, so the test stops here.
    ASSERT_NE(manager.GetSystem(), nullptr);
    for (const Use& use : uses) {
        SCOPED_TRACE(use.startedBy);
        // The name is passed twice so that the lookup below can use the same string. The position
        // is the middle of the 960 by 640 view.
        GetLiveScreenEffects().StartEffect(use.effect, use.effect, 2, Gantry::Vector3{480.0f, 320.0f, 0.0f},
                                           Gantry::Vector2{-1.0f, 0.0f});
        // An expectation, not an assertion: one run reports all the missing names.
        EXPECT_NE(manager.FindEffect(use.effect), nullptr) << use.effect << " started nothing";
        EXPECT_EQ(ShippedEffectNames().count(use.effect), 1u) << use.effect;
    }
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
