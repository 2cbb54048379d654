// The hub's side of the solo: its solo button opens the challenge panel for
// the first band member free to solo, the solo's start notice and the
// studio's start reach the game, the inspirado button keeps a running game
// under the store, and the model has the hub clean up after a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModelSaveHost.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/Screens/Band/ChallengeScreen.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/Screens/Common/HubFixture.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

constexpr const char* kSoloButton = ".mainscreen@GameControls.SoloButtonSlot.Slider.SoloButton";
constexpr const char* kHubSoloOk = "ChallengeScreen.ScreenAnchor.SoloPanel@OkButton";
constexpr const char* kHubSoloBack = "ChallengeScreen.ScreenAnchor.SoloPanel@BackButton";
constexpr int32_t kSoundNotAvailable = 174;

class HubSoloTest : public HubWithBand {
protected:
    HubSoloTest() : HubWithBand(13) {}
    void SetUp() override {
        HubWithBand::SetUp();
        if (HasFatalFailure()) return;
        server->SetStat("inspirado", 100);
        // The first member plays no part: the second is the first free to solo.
        band = CastBand({kRoleIdle, kRoleGuitar, kRoleDrums, kRoleSinger});
        ASSERT_FALSE(band.empty());
        model->SetPhase(kPhaseRecording);
        hub->ShowHud();
        StepFrames(90);  // the solo button's slot slides in
    }
    // The hub's own child, never told about the hub by the test.
    ChallengeScreen* Challenge() {
        return dynamic_cast<ChallengeScreen*>(hub->GetChild(HubChild::Challenge));
    }

    std::vector<MusicianHandle*> band;
};

TEST_F(HubSoloTest, TheSoloButtonOpensThePanelForTheFirstMemberFreeToSolo) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    Press(kSoloButton);
    ASSERT_TRUE(challenge->IsOpen());
    EXPECT_EQ(challenge->GetMusician(), band[1]);
    EXPECT_EQ(audio.CountSound(kSoundNotAvailable), 0);

    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    Press(kHubSoloBack);
    ASSERT_TRUE(StepUntilClosed(challenge));
    EXPECT_EQ(challenge->GetLastMusician(), band[1]) << "no game ran: nothing to clean up";

    // Nobody with a part: the button refuses.
    for (size_t i = 0; i < 4; ++i) band[i]->stateCode = kRoleIdle;
    for (size_t i = 4; i < band.size(); ++i) band[i]->stateCode = kRoleIdle;
    StepFrames(90);  // the HUD back in
    Press(kSoloButton);
    EXPECT_FALSE(challenge->IsOpen());
    EXPECT_EQ(audio.CountSound(kSoundNotAvailable), 1);
}

TEST_F(HubSoloTest, TheHubCarriesASoloFromItsStartToItsCleanUp) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    // The back end hands its solo record to the model, as in the game.
    BandModelLink link;
    RulesServices rules = server->GetServices();
    rules.model = &link;
    server->SetServices(rules);
    struct Unplug {
        LocalScriptServer* server;
        ~Unplug() {
            RulesServices rules = server->GetServices();
            rules.model = nullptr;
            server->SetServices(rules);
        }
    } unplug{server};
    model->AddSong(BandModel::SongCompletion());
    SongRecord* song = model->GetCurrentSong();
    ASSERT_NE(song, nullptr);
    model->SetPhase(kPhaseRecording);
    StepFrames(90);
    // While nobody has soloed in the window the solo button jiggles for
    // attention each time the nudge runs out.
    song->genreStyleMatch = 0.5f;
    auto jiggling = [&] {
        Gantry::SmartPtr<ComponentNodeAdapter> adapter =
            ComponentNodeAdapter::GetForComponent(Find(kSoloButton));
        return adapter && adapter->GetActionByTag(ComponentNodeAdapter::kJiggleTag) != nullptr;
    };
    hub->SetSoloNudgeTimer(0.01f);
    Frames(2);
    EXPECT_TRUE(jiggling());
    int32_t before[5];
    std::copy(std::begin(song->attributeTotals), std::end(song->attributeTotals), before);
    Press(kSoloButton);
    ASSERT_TRUE(StepUntilAnimationEnded("ChallengeScreen.ScreenAnchor.SoloPanel", "slideIn"));
    Press(kHubSoloOk);
    for (int i = 0; i < kStepCap && !challenge->IsGameScreenLoaded(); ++i) Frames(1);
    ASSERT_TRUE(challenge->IsGameScreenLoaded());
    // The start notice reached the game through the hub: a fresh game for
    // the musician's rate.
    EXPECT_GT(challenge->GetRules().GetPointRate(), 0.0f);
    EXPECT_FLOAT_EQ(challenge->GetRules().GetTimeLeft(), SoloRules::kGameLength);
    EXPECT_FALSE(challenge->IsSoloActive());

    hub->StartSolo();  // the studio's intro has ended
    ASSERT_TRUE(challenge->IsSoloActive());

    // The inspirado button opens the store over the running game.
    hub->GetButtons().OnInspiradoButton(nullptr);
    EXPECT_TRUE(challenge->IsSoloPausedByShop());
    UIController* shop = hub->GetChild(HubChild::Shop);
    if (shop->IsOpen()) shop->Close();
    for (int i = 0; i < kStepCap && challenge->IsSoloPausedByShop(); ++i) Frames(1);
    ASSERT_FALSE(challenge->IsSoloPausedByShop());

    for (int i = 0; i < 1200 && model->GetPhase() == kPhaseSolo; ++i) Frames(1);
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseSoloDone));
    // The model, leaving the collection, has the hub clean up after the
    // solo while the game screen still plays its way out.
    const int restoresBefore = studio.CountAsked("restore view");
    challenge->OnCollectPressed();
    for (int i = 0; i < kStepCap && model->GetPhase() == kPhaseSoloDone; ++i) Frames(1);
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseRecording));
    EXPECT_TRUE(challenge->IsOpen());
    EXPECT_EQ(challenge->GetMusician(), nullptr) << "the hub's clean-up forgets the soloist";
    EXPECT_EQ(studio.CountAsked("restore view"), restoresBefore + 1) << "the studio's view comes back";
    ASSERT_TRUE(StepUntilClosed(challenge));
    EXPECT_EQ(challenge->GetLastMusician(), nullptr);
    EXPECT_EQ(studio.CountAsked("restore view"), restoresBefore + 1);

    // The back end's solo record joined the song's attribute when the
    // collection ended, and the hub's counter (raised point by point by the
    // tally) agrees with it.
    const int32_t index = challenge->GetSoloIndex();
    const int32_t points = challenge->GetRules().GetTotalPoints();
    EXPECT_GT(points, 0);
    EXPECT_EQ(model->GetLastSolo().amount, points);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(song->attributeTotals[i], before[i] + (i == index ? points : 0)) << "attribute " << i;
    EXPECT_EQ(hub->GetCounters().GetSongAttribute(index), song->attributeTotals[index]);

    // A solo phase that recorded nothing (the back end ignored the result)
    // does not add the last solo again.
    model->SetPhase(kPhaseSolo);
    model->SetPhase(kPhaseAdvance);
    model->SetPhase(kPhaseAdvance);
    EXPECT_EQ(song->attributeTotals[index], before[index] + points);

    // The soloist is not offered again in this song: the next one is.
    StepFrames(90);  // the HUD back in
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseRecording));
    ComponentNodeAdapter::GetForComponent(Find(kSoloButton))
        ->StopActionByTag(ComponentNodeAdapter::kJiggleTag);
    ASSERT_FALSE(jiggling());
    hub->SetSoloNudgeTimer(0.01f);
    Frames(2);
    EXPECT_FALSE(jiggling()) << "the button nudges though a member has soloed in this window";
    Press(kSoloButton);
    EXPECT_EQ(challenge->GetMusician(), band[2]);
}

TEST_F(HubSoloTest, TheSoloWindowClosesAfterRecordingAndTheNextSongOpensItAgain) {
    ChallengeScreen* challenge = Challenge();
    ASSERT_NE(challenge, nullptr);
    ASSERT_GT(challenge->GetSolosLeft(), 0);

    model->SetPhase(kPhaseRecordingDone);
    EXPECT_EQ(challenge->GetSolosLeft(), 0);

    // The next song's settings close with a choice: a new window.
    hub->GetSongFlow().OnSongSettingsClosed(nullptr);
    EXPECT_GT(challenge->GetSolosLeft(), 0);
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
