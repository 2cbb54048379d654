// The parts the binary plugs into the game: a loaded game steps the scene's
// actions, the UI sequences and the audio manager's music fades, the
// model's sounds reach the sound output and the screens' sharing reaches the
// social providers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/FakeServices.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/Screens/Hub/HubWidgets.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/State/SongRecord.h"
#include "Source/Game/UI/UISequence.h"
#include "app/AppGameUIStartup.h"
#include "app/LoadingSheets.h"
#include "app/StartupParts.h"
#include "app/TunemoorGame.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog.h"
#include "engine/platform/events/Notifications.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/particles/ParticleEffectManager.h"
#include "engine/services/ServiceManager.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/Scene/RecordingSoundOutput.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ScopedGame.h"

namespace Tunemoor {

namespace {

// The game clamps each step to this.
constexpr float kStep = TunemoorGame::kMaxStep;
constexpr int32_t kCashSound = 8;

int g_sequenceCalls = 0;
void CountSequenceCall() {
    ++g_sequenceCalls;
}

int32_t AnswerPartsDialog(const Gantry::Dialog&) {
    return 0;
}

// The binary's parts, but for the UI start-up, which needs the GL context
// and the bundle (the headless boot covers it).
class PartsWithoutUI : public StartupParts {
public:
    void InitGameUI() override {}
};

class StartupPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sequenceCalls = 0;
        AudioManager::DestroyInstance();  // the next one takes the recording output
        scoped = std::make_unique<AppTest::ScopedGame>(parts, ui, &AnswerPartsDialog, "tunemoor-parts-");
        game = scoped->game;
        time.status = 1;
        BeforeStart();
        game->Start(0, 0);
        while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
    }
    void TearDown() override {
        if (scoped) game->Shutdown();
        scoped.reset();
        ActionManager::GetInstance().Reset();
    }
    void Updates(int n) {
        for (int i = 0; i < n; ++i) game->Update(kStep);
    }
    virtual void BeforeStart() {}
    // The bundle mounted as the binary mounts it, and the UI start-up's
    // particles loaded from it; the caller removes the source.
    static Gantry::StdioFileSource* MountBundleWithParticles() {
        auto* bundle = new Gantry::StdioFileSource;
        bundle->SetBasePath(TUNEMOOR_APP_BUNDLE "/DataIOS", true);
        Gantry::FileSystem::GetInstance().AddSource(bundle, Gantry::HashName("data"), 6);
        Tunemoor::AppGameUIStartup().InitParticles();
        return bundle;
    }

    RecordingSoundOutput sound;  // before the game starts: the manager takes it when made
    GameTesting::ScopedTimeService time;
    PartsWithoutUI parts;
    AppTest::RecordingUI ui;
    std::unique_ptr<AppTest::ScopedGame> scoped;
    TunemoorGame* game = nullptr;
};

TEST_F(StartupPartsTest, TheGamesUpdateStepsSceneActionsAndUISequences) {
    Gantry::SmartPtr<SceneNode> node(new SceneNode());
    node->RunAction(MoveTo::Create(4.0f * kStep, Gantry::Vector2{100.0f, 0.0f}));
    UISequence* sequence = UISequenceRegistry::GetInstance().CreateSequence("PartsTest");
    const size_t i = sequence->AddAction(UISequenceActionType::Callback);
    sequence->GetAction(i).callback = Gantry::MakeDelegate(&CountSequenceCall);
    sequence->GetAction(i).delay = 1.5f * kStep;
    sequence->Start();

    // The first step of an action starts it; each further step moves it on.
    Updates(3);
    EXPECT_NEAR(node->GetPosition().x, 50.0f, 0.01f);
    EXPECT_EQ(g_sequenceCalls, 1);
    Updates(3);
    EXPECT_FLOAT_EQ(node->GetPosition().x, 100.0f);
    EXPECT_EQ(ActionManager::GetInstance().GetActionCount(node.Get()), 0u);
    EXPECT_EQ(g_sequenceCalls, 1);
}

TEST_F(StartupPartsTest, MusicFadesAndMutesThroughTheAudioManagerAndTheModelPlaysItsSounds) {
    // The start screen's music fades in first.
    Updates(static_cast<int>(3.0f / kStep));
    AudioManager::GetInstance().FadeOutMusic();
    sound.volumes.clear();
    // One second down, a step's worth per update, then the music stops.
    Updates(static_cast<int>(1.0f / kStep) + 2);
    ASSERT_GE(sound.volumes.size(), 3u);
    EXPECT_FLOAT_EQ(sound.volumes[0], 1.0f);
    EXPECT_NEAR(sound.volumes[1], 1.0f - kStep, 1e-4f);
    EXPECT_NEAR(sound.volumes[2], 1.0f - 2.0f * kStep, 1e-4f);
    ASSERT_FALSE(sound.music.empty());
    EXPECT_EQ(sound.music.back(), "stop");

    BoolSettingsStore::GetInstance()->Set("music_mute", true);
    EXPECT_TRUE(AudioManager::GetInstance().IsMuted());
    BoolSettingsStore::GetInstance()->Set("music_mute", false);
    EXPECT_FALSE(AudioManager::GetInstance().IsMuted());

    IGameAudio* audio = BandModel::GetInstance()->GetSeams().audio;
    ASSERT_NE(audio, nullptr);
    audio->PlaySound(kCashSound, AudioManager::kNoLimit);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_STREQ(sound.played[0].c_str(), AudioManager::SoundEventName(kCashSound));

    // Once the game is gone (the shell deletes it right after its shut-down),
    // the model no longer reaches the manager.
    game->Shutdown();
    scoped.reset();
    EXPECT_EQ(BandModel::GetInstance()->GetSeams().audio, nullptr);
}

TEST_F(StartupPartsTest, TheUIStartUpLoadsTheParticlesAndTheGamesUpdateStepsThem) {
    Gantry::StdioFileSource* bundle = MountBundleWithParticles();
    Gantry::ParticleEffectManager& particles = Gantry::ParticleEffectManager::GetInstance();
    ASSERT_NE(particles.GetSystem(), nullptr);
    // Slow confetti emits for 2.5 s; once its last particle (3 s of life)
    // is gone, the emitter goes back to the pool.
    particles.StartEffect("parts-test", "confettiSlow", 2, {480.0f, 320.0f, 0.0f}, {0.0f, 1.0f});
    ASSERT_NE(particles.FindEffect("parts-test"), nullptr);
    Updates(static_cast<int>(2.0f / kStep));
    EXPECT_NE(particles.FindEffect("parts-test"), nullptr);
    Updates(static_cast<int>(4.0f / kStep));
    EXPECT_EQ(particles.FindEffect("parts-test"), nullptr);
    Gantry::ParticleEffectManager::ResetForTests();
    Gantry::FileSystem::GetInstance().RemoveSource(bundle);
}

// The flames the hub lights over its action buttons (Billy's pointer at the
// record button among them) are effects the bundle holds: an unknown effect
// starts nothing, and nothing is drawn.
TEST_F(StartupPartsTest, EveryHubButtonFlameIsAnEffectOfTheBundle) {
    Gantry::StdioFileSource* bundle = MountBundleWithParticles();
    Gantry::ParticleEffectManager& particles = Gantry::ParticleEffectManager::GetInstance();
    ASSERT_NE(particles.GetSystem(), nullptr);
    for (int32_t i = 0; i < Tunemoor::kHubFlameCount; ++i) {
        const char* effect = Tunemoor::HubWidgets::FlameEffectName(i);
        particles.StartEffect(effect, effect, 3, {48.0f, 560.0f, 0.0f}, {0.0f, 1.0f});
        EXPECT_NE(particles.FindEffect(effect), nullptr) << effect;
    }
    Gantry::ParticleEffectManager::ResetForTests();
    Gantry::FileSystem::GetInstance().RemoveSource(bundle);
}

// The game with the bundle's data, as the binary mounts it.
class StartupPartsWithBundleTest : public StartupPartsTest {
protected:
    void BeforeStart() override {
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::SpriteFrameCache::GetInstance().SetTabletOverride(0);
        bundle_ = new Gantry::StdioFileSource;
        bundle_->SetBasePath(TUNEMOOR_APP_BUNDLE "/DataIOS", true);
        Gantry::FileSystem::GetInstance().AddSource(bundle_, Gantry::HashName("data"), 6);
    }
    void TearDown() override {
        StartupPartsTest::TearDown();
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }
    Gantry::StdioFileSource* bundle_ = nullptr;
};

// The hub and the studio draw their frames by name from the sheets the
// loading stages read.
TEST_F(StartupPartsWithBundleTest, TheLoadingStagesFillTheSpriteFrameCacheWithEverySheet) {
    const Gantry::SpriteFrameCache& cache = Gantry::SpriteFrameCache::GetInstance();
    for (const char* sheet : kLoadingSpriteSheets) {
        SCOPED_TRACE(sheet);
        const std::string stem = std::filesystem::path(sheet).stem().string();
        EXPECT_TRUE(cache.HasSheet(Gantry::HashName(("binaries/" + stem + ".bin").c_str())));
    }
    EXPECT_GT(cache.GetFrameCount(), 0u);
}

// What the player state and the user store ask of the game reaches the
// hub's screens: the conflict popup opens and a finished merge closes it;
// a cloud load resets the start screen's online wait.
TEST_F(StartupPartsTest, TheAccountPopupAndTheStartScreenAnswerTheGame) {
    MainGameScreen* hub = parts.GetMainGameScreen();
    ASSERT_NE(hub, nullptr);
    UIController* accounts = hub->GetChild(HubChild::Accounts);
    game->ShowAccountConflict("Local Heroes", "Cloud Nine");
    EXPECT_TRUE(accounts->IsOpen());
    TunemoorGame::OnUserStoreMerged(nullptr, 0);
    Updates(2);
    EXPECT_FALSE(accounts->IsOpen());

    auto* start = dynamic_cast<StartScreen*>(hub->GetChild(HubChild::Start));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(game->IsStartScreenOpen());
    // Local saves play at once; a cloud load sets the wait again.
    BalanceSettings* settings = BalanceSettings::GetInstance();
    const std::string backend = settings->loadBackend;
    settings->loadBackend = SaveBackends::kLocal;
    settings->saveBackend = SaveBackends::kLocal;
    start->OnOpened();
    ASSERT_TRUE(start->IsOnlineReady());
    game->RefreshStartScreen();
    EXPECT_FALSE(start->IsOnlineReady());
    settings->loadBackend = backend;
    settings->saveBackend = backend;
}

// A state refresh away from the start screen syncs the player with the cloud:
// the player state waits for the user's next change.
TEST_F(StartupPartsTest, ARefreshAwayFromTheStartScreenSyncsWithTheCloud) {
    GameTesting::FakeCloudUser user;
    GameServices::SetPrimaryUser(&user);
    const std::string backend = BalanceSettings::GetInstance()->loadBackend;
    BalanceSettings::GetInstance()->loadBackend = "orbwire";
    parts.CloseFrontEnd();
    Updates(2);
    ASSERT_FALSE(game->IsStartScreenOpen());
    EXPECT_EQ(game->RequestStateRefresh(), 1);
    Updates(1);
    EXPECT_EQ(user.listeners.size(), 1u);
    BalanceSettings::GetInstance()->loadBackend = backend;
    GameServices::SetPrimaryUser(nullptr);
}

TEST_F(StartupPartsTest, ReleasingSceneNodesLeavesNoneInActionsOrSequences) {
    Gantry::SmartPtr<SceneNode> node(new SceneNode());
    node->RunAction(MoveTo::Create(1.0f, Gantry::Vector2{100.0f, 0.0f}));
    UISequence* sequence = UISequenceRegistry::GetInstance().CreateSequence("ReleaseTest");
    sequence->GetAction(sequence->AddAction(UISequenceActionType::Callback)).sceneNode = node;
    EXPECT_EQ(node->GetRefCount(), 3);
    parts.ReleaseSceneNodes();
    // Only this test's handle is left: the label texts can go with it.
    EXPECT_EQ(node->GetRefCount(), 1);
    EXPECT_EQ(sequence->GetActionCount(), 0u);
    UISequenceRegistry::GetInstance().DestroySequence(sequence);
}

// The frame loop's stop schedules the hub's local notifications, switches
// royalties off and stamps the time, unless a refresh still waits to apply
// the time away; its start cancels the notifications.
TEST_F(StartupPartsTest, TheFrameLoopsStopAndStartReachTheHubsNotifications) {
    ASSERT_NE(parts.GetMainGameScreen(), nullptr);
    Gantry::ResetNotificationsForTests();
    LocalScriptServer* server = LocalScriptServer::GetInstance();
    server->SetStat("timestamp", 1);
    server->SetRoyaltiesActive(true);
    game->GetOnlineUserId();
    EXPECT_GT(Gantry::GetScheduledLocalNotificationCount(), 0u);
    EXPECT_FALSE(server->IsRoyaltiesActive());
    EXPECT_NE(server->GetStat("timestamp"), 1);
    EXPECT_EQ(game->RequestStateRefresh(), 1);
    EXPECT_EQ(Gantry::GetScheduledLocalNotificationCount(), 0u);

    server->SetStat("timestamp", 1);
    game->GetOnlineUserId();  // stopped again before the refresh ran
    EXPECT_EQ(server->GetStat("timestamp"), 1);
    Gantry::ResetNotificationsForTests();
}

// The hub's screens share through the game's posts to the providers; a
// network with no provider takes nothing and the other still posts.
TEST_F(StartupPartsTest, TheScreensSharingReachesTheSocialProviderOfEachNetwork) {
    ASSERT_NE(parts.GetMainGameScreen(), nullptr);
    IScreenSharing* sharing = parts.GetMainGameScreen()->GetSeams().sharing;
    ASSERT_NE(sharing, nullptr);
    SongRecord song;
    song.name = "Moor Song";
    Gantry::ServiceManager& services = Gantry::ServiceManager::GetInstance();
    AppTest::RecordingSocial facebook("Provider_Facebook");
    services.RegisterService<Gantry::ISocialService>(&facebook);
    sharing->PostToTwitter(&song, "Other Name");
    sharing->PostToFacebook(&song, "Other Name");
    sharing->PostToFacebook(&song, nullptr);
    ASSERT_EQ(facebook.posts.size(), 2u);
    EXPECT_EQ(facebook.posts[0].name, "OTHER NAME");
    EXPECT_EQ(facebook.posts[1].name, "MOOR SONG");

    AppTest::RecordingSocial twitter("Provider_Twitter");
    services.RegisterService<Gantry::ISocialService>(&twitter);
    sharing->PostToTwitter(&song, "Other Name");
    ASSERT_EQ(twitter.posts.size(), 1u);
    EXPECT_EQ(twitter.posts[0].caption, "<Not Used>");  // a tweet carries its text alone
    EXPECT_EQ(facebook.posts.size(), 2u);
    services.UnregisterService<Gantry::ISocialService>(&twitter);
    services.UnregisterService<Gantry::ISocialService>(&facebook);
}

}  // namespace

}  // namespace Tunemoor
