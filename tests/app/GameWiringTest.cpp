// What the game object wires at start beyond its own loop: the user store's
// merge handler and listener, the analytics reporter's game information, the
// social posts and the reduced-texture cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/FakeServices.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/DownscaledTextureCache.h"
#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/PlayerCloudSync.h"
#include "Source/Game/State/PlayerState.h"
#include "Source/Game/State/SaveBackends.h"
#include "app/TunemoorGame.h"
#include "app/UIManagerGameUI.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/input/InputManager.h"
#include "engine/platform/input/TouchInput.h"
#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/UserComponent.h"
#include "engine/services/users/UserStore.h"
#include "engine/ui/UIManager.h"
#include "providers/Provider_Orbwire/GameCloud_Orbwire.h"
#include "tests/Source/Game/FakeCloud.h"
#include "tests/Source/Game/RulesFakes.h"
#include "tests/app/AppFakes.h"
#include "tests/app/ScopedGame.h"

namespace Tunemoor {
namespace {

int32_t AnswerNothing(const Gantry::Dialog&) {
    return 0;
}

class PartsWithPopup : public AppTest::RecordingParts {
public:
    void CloseAccountsPopup() override { log.push_back("close accounts popup"); }
};

int g_merges = 0;

// The online part of a user: it merges at once when asked.
class MergingComponent : public Gantry::IUserComponent {
public:
    void OnAttach(Gantry::User*) override {}
    int32_t OnDetach(Gantry::User*) override { return 0; }
    const char* GetName() const override { return "merging"; }
    int32_t GetPriority() const override { return 0; }
    void Merge(const char*, const Gantry::UserMergeDone& done) override {
        ++g_merges;
        done(true);
    }
};

// Each engine user's band name in its "save2" document, read through the
// game's view of that user.
class BandNameCloud : public GameServices::CloudService {
public:
    GameServices::CloudDocument* GetDocument(GameServices::CloudUser* user, const char* name) override {
        auto* view = dynamic_cast<GameCloudUser_Orbwire*>(user);
        if (view == nullptr || std::string(name) != "save2") return nullptr;
        auto band = bands.find(view->GetUser());
        if (band == bands.end()) return nullptr;
        std::unique_ptr<GameTesting::FakeCloudDocument>& document = documents[view->GetUser()];
        if (!document) document = std::make_unique<GameTesting::FakeCloudDocument>();
        document->SetString("bandname", band->second.c_str());
        return document.get();
    }
    std::map<Gantry::User*, std::string> bands;
    std::map<Gantry::User*, std::unique_ptr<GameTesting::FakeCloudDocument>> documents;
};

// Hands the merge's end to the user store, as the store's own merges do.
class MergeReport {
public:
    explicit MergeReport(Gantry::UserStore* users) : users_(users) {}
    void Done(Gantry::User* target, int32_t result) {
        results.push_back(result);
        users_->ReportMergeFinished(target, result);
    }
    AccountMerge::Completion Completion() { return AccountMerge::Completion(this, &MergeReport::Done); }
    std::vector<int32_t> results;

private:
    Gantry::UserStore* users_;
};

class GameWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        scoped = std::make_unique<AppTest::ScopedGame>(parts, ui, &AnswerNothing, "tunemoor-wiring-");
        game = scoped->game;
        time.status = 1;
    }
    void TearDown() override {
        scoped.reset();
        DownscaledTextureCache::ResetForTests();
    }
    // A device user and an account that can merge, each with a band in the
    // cloud, and the merge count back at 0.
    static void TwoBands(Gantry::UserStore* users, BandNameCloud& cloud, Gantry::User** device,
                         Gantry::User** account) {
        *device = users->CreateUser();
        *account = users->CreateUser();
        (*account)->AddComponent(new MergingComponent);
        cloud.bands = {{*device, "Local Heroes"}, {*account, "Cloud Nine"}};
        GameServices::SetCloudService(&cloud);
        g_merges = 0;
    }
    // Two bands in the cloud and the merge between them, made but not offered.
    struct TwoBandMerge {
        explicit TwoBandMerge(Gantry::UserStore* users) : report(users) {
            TwoBands(users, cloud, &device, &account);
            merge = std::make_unique<AccountMerge>(device, account, report.Completion());
        }
        BandNameCloud cloud;
        Gantry::User* device = nullptr;
        Gantry::User* account = nullptr;
        MergeReport report;
        std::unique_ptr<AccountMerge> merge;
    };
    // Starts the game over the services and runs its loading stages; the user store.
    Gantry::UserStore* StartLoaded() {
        Gantry::ServiceManager::GetInstance().Initialise("services", "1.0.0", nullptr);
        game->Start(0, 0);
        while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
        return Gantry::ServiceManager::GetInstance().GetUserStore();
    }

    GameTesting::ScopedTimeService time;
    PartsWithPopup parts;
    AppTest::RecordingUI ui;
    std::unique_ptr<AppTest::ScopedGame> scoped;
    TunemoorGame* game = nullptr;
};

TEST_F(GameWiringTest, AnOfferedMergeWaitsForAConnectedUpdateAndItsReportReachesThePlayer) {
    Gantry::UserStore* users = StartLoaded();
    ASSERT_NE(users, nullptr);
    MergeReport report(users);
    AccountMerge older(nullptr, nullptr, report.Completion());
    AccountMerge newer(nullptr, nullptr, report.Completion());
    EXPECT_TRUE(users->OfferMerge(&older));
    EXPECT_TRUE(users->OfferMerge(&newer));  // replaces the unanswered one
    EXPECT_EQ(game->GetPendingAccountConflict(), &newer);

    time.status = 0;  // not connected: the offer waits
    game->Update(1.0f / 60.0f);
    EXPECT_EQ(game->GetPendingAccountConflict(), &newer);
    parts.log.clear();
    time.status = 1;
    game->Update(1.0f / 60.0f);
    EXPECT_EQ(game->GetPendingAccountConflict(), nullptr);
    // Neither account has a band here: the merge is declined, its end reaches
    // the player and the save reloads.
    EXPECT_EQ(report.results, std::vector<int32_t>{static_cast<int32_t>(AccountMergeResult::kNotAttempted)});
    EXPECT_EQ(parts.log, (std::vector<std::string>{"close accounts popup", "close waiting"}));
    EXPECT_TRUE(game->IsReloadPending());
}

// Two bands: the player is asked, and the answer merges. The offer stays
// with the player state until the next one: a second answer reaches it
// again, and the merge reports each.
TEST_F(GameWiringTest, AConflictBetweenTwoBandsIsAskedAndEachAnswerReachesTheOffer) {
    Gantry::UserStore* users = StartLoaded();
    ASSERT_NE(users, nullptr);
    TwoBandMerge bands(users);
    auto& [cloud, device, account, report, merge] = bands;
    users->OfferMerge(merge.get());
    parts.log.clear();
    game->Update(1.0f / 60.0f);
    EXPECT_EQ(parts.log, std::vector<std::string>{"conflict Local Heroes|Cloud Nine"});
    EXPECT_TRUE(report.results.empty());

    PlayerCloudSync& sync = LocalScriptServer::GetInstance()->GetCloudSync();
    sync.AcceptAccountMerge();
    EXPECT_EQ(g_merges, 1);
    EXPECT_EQ(report.results, std::vector<int32_t>{static_cast<int32_t>(AccountMergeResult::kMerged)});
    EXPECT_FALSE(game->IsReloadPending());
    sync.AcceptAccountMerge();
    sync.ResolveAccountConflict();
    EXPECT_EQ(g_merges, 2);
    EXPECT_EQ(report.results,
              (std::vector<int32_t>{static_cast<int32_t>(AccountMergeResult::kMerged),
                                    static_cast<int32_t>(AccountMergeResult::kMerged),
                                    static_cast<int32_t>(AccountMergeResult::kNotAttempted)}));
    EXPECT_TRUE(game->IsReloadPending());
    GameServices::SetCloudService(nullptr);
    users->RemoveUser(device);
    users->RemoveUser(account);
}

// A merge whose user left the store: the player state is not asked about a
// band that cannot be reached, nothing merges, and the merge still ends.
TEST_F(GameWiringTest, AMergeWhoseUserIsGoneIsDeclined) {
    Gantry::UserStore* users = StartLoaded();
    ASSERT_NE(users, nullptr);
    for (const bool sourceGone : {true, false}) {
        SCOPED_TRACE(sourceGone ? "source gone" : "target gone");
        TwoBandMerge bands(users);
        auto& [cloud, device, account, report, merge] = bands;
        users->RemoveUser(sourceGone ? device : account);
        users->OfferMerge(merge.get());
        parts.log.clear();
        game->Update(1.0f / 60.0f);
        EXPECT_EQ(g_merges, 0);
        EXPECT_EQ(report.results,
                  std::vector<int32_t>{static_cast<int32_t>(AccountMergeResult::kNotAttempted)});
        EXPECT_EQ(std::count(parts.log.begin(), parts.log.end(), "conflict Local Heroes|Cloud Nine"), 0);
        GameServices::SetCloudService(nullptr);
        users->RemoveUser(sourceGone ? account : device);
        while (game->IsReloadPending()) game->Update(1.0f / 60.0f);
    }
}

// A user that leaves while the conflict screen is up: the player's "merge"
// declines instead, and the merge still ends once.
TEST_F(GameWiringTest, AMergeWhoseUserLeavesBeforeTheAnswerIsDeclined) {
    Gantry::UserStore* users = StartLoaded();
    ASSERT_NE(users, nullptr);
    for (const bool sourceGone : {true, false}) {
        SCOPED_TRACE(sourceGone ? "source gone" : "target gone");
        TwoBandMerge bands(users);
        auto& [cloud, device, account, report, merge] = bands;
        users->OfferMerge(merge.get());
        parts.log.clear();
        game->Update(1.0f / 60.0f);
        ASSERT_EQ(parts.log, std::vector<std::string>{"conflict Local Heroes|Cloud Nine"});
        users->RemoveUser(sourceGone ? device : account);
        LocalScriptServer::GetInstance()->GetCloudSync().AcceptAccountMerge();
        EXPECT_EQ(g_merges, 0);
        EXPECT_EQ(report.results,
                  std::vector<int32_t>{static_cast<int32_t>(AccountMergeResult::kNotAttempted)});
        GameServices::SetCloudService(nullptr);
        users->RemoveUser(sourceGone ? account : device);
        while (game->IsReloadPending()) game->Update(1.0f / 60.0f);
    }
}

// The store frees an offer the game still holds (a newer one replaced it):
// neither the next update nor the player's answer reaches the freed merge.
TEST_F(GameWiringTest, AMergeFreedByItsOwnerIsNotAnswered) {
    Gantry::UserStore* users = StartLoaded();
    ASSERT_NE(users, nullptr);
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "freed while shown" : "freed before the update");
        TwoBandMerge bands(users);
        auto& [cloud, device, account, report, merge] = bands;
        users->OfferMerge(merge.get());
        parts.log.clear();
        if (shown) {
            game->Update(1.0f / 60.0f);
            ASSERT_EQ(parts.log, std::vector<std::string>{"conflict Local Heroes|Cloud Nine"});
        }
        merge.reset();
        game->Update(1.0f / 60.0f);
        EXPECT_EQ(game->GetPendingAccountConflict(), nullptr);
        LocalScriptServer::GetInstance()->GetCloudSync().AcceptAccountMerge();
        EXPECT_EQ(g_merges, 0);
        EXPECT_TRUE(report.results.empty());
        EXPECT_EQ(std::count(parts.log.begin(), parts.log.end(), "conflict Local Heroes|Cloud Nine"),
                  shown ? 1 : 0);
        GameServices::SetCloudService(nullptr);
        users->RemoveUser(device);
        users->RemoveUser(account);
        while (game->IsReloadPending()) game->Update(1.0f / 60.0f);
    }
}

// A tap goes to the UI first from the game's start to its shut-down; the
// binary's UI is the engine's UI manager.
TEST_F(GameWiringTest, TouchesReachTheUIWhileTheGameRuns) {
    UIManagerGameUI binaryUI;
    EXPECT_EQ(binaryUI.GetInputHook(), &Gantry::UIManager::GetInstance());
    Gantry::InputManager& input = Gantry::InputManager::GetInstance();
    input.ResetForTests();
    input.CreateTouchDevices(15);
    game->Start(0, 0);
    EXPECT_EQ(input.GetUIHook(), &ui.hook);
    while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
    Gantry::TouchInputDevice::GetCurrentDevice()->SetTouch(1, 1, 0.5f, 0.5f);
    game->Update(1.0f / 60.0f);
    EXPECT_GT(ui.hook.presses, 0);
    // The shell deletes the game right after its shut-down.
    game->Shutdown();
    scoped.reset();
    EXPECT_EQ(input.GetUIHook(), nullptr);
    input.ResetForTests();
}

// Without its parts or its UI the game says so and stays still.
TEST_F(GameWiringTest, AGameWithoutItsPartsDoesNotStart) {
    game->SetParts(nullptr);
    game->Start(0, 0);
    for (int i = 0; i < TunemoorGame::kLoadingStageCount + 2; ++i) game->Update(1.0f / 60.0f);
    game->Render(1.0f / 60.0f);
    EXPECT_FALSE(game->IsLoaded());
    EXPECT_TRUE(parts.log.empty());
    EXPECT_TRUE(ui.log.empty());
    game->Shutdown();
}

// A quit saves the game in play: a local one into the slot it was read
// from, an online one (its file name goes once the cloud has loaded it) once
// it holds a band; a state with neither is never written over a save.
// A new game, a load or a dropped save starts the player state over: the
// hub's tickers let go of the old game's songs while the model still holds
// them, then the model drops them from the charts. Once the game is gone a
// reset reaches neither.
TEST_F(GameWiringTest, APlayerStateStartingOverForgetsTheTickersThenTheChartedSongs) {
    StartLoaded();
    BandModel* model = BandModel::GetInstance();
    PlayerState* player = PlayerState::GetActive();
    ASSERT_NE(player, nullptr);
    auto* song = new SongRecord;
    song->id = 41;
    model->AdoptChartedSong(song);
    std::vector<size_t> chartedWhenTold;
    parts.onForgetTickers = [&] { chartedWhenTold.push_back(model->GetChartedSongs().size()); };
    player->Reset();
    EXPECT_EQ(chartedWhenTold, std::vector<size_t>{1u});
    EXPECT_TRUE(model->GetChartedSongs().empty());

    scoped.reset();
    chartedWhenTold.clear();
    auto* left = new SongRecord;
    model->AdoptChartedSong(left);
    player->Reset();
    EXPECT_TRUE(chartedWhenTold.empty());
    EXPECT_EQ(model->GetChartedSongs().size(), 1u);
    model->DropChartedSong(left);
    parts.onForgetTickers = nullptr;
}

TEST_F(GameWiringTest, AQuitSavesTheGameInPlay) {
    const struct {
        const char* name;
        bool online;
        const char* file;
        const char* band;
        size_t saves;
    } cases[] = {
        {"local slot", false, "tunemoor2.xml", "Local Heroes", 1},
        {"local, no slot chosen", false, "", "", 0},
        {"online band", true, "", "Cloud Nine", 1},
        {"online, nothing loaded", true, "", "", 0},
    };
    GameTesting::FakeCloudService cloud;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scoped.reset();  // the game object is one per process
        scoped = std::make_unique<AppTest::ScopedGame>(parts, ui, &AnswerNothing, "tunemoor-wiring-quit-");
        game = scoped->game;
        // The model holds the rules back end it was made with.
        LocalScriptServer::ResetForTests();
        BandModel::ResetForTests();
        GameServices::SetCloudService(c.online ? &cloud : nullptr);
        BalanceSettings* settings = BalanceSettings::GetInstance();
        const std::string backend = c.online ? SaveBackends::kOnline : SaveBackends::kLocal;
        settings->loadBackend = backend;
        settings->saveBackend = backend;
        ASSERT_EQ(SaveBackends::IsOnline(), c.online);
        game->Start(0, 0);
        while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
        LocalScriptServer* rules = LocalScriptServer::GetInstance();
        RulesTesting::RecordingStore store(rules->GetPlayer());
        RulesServices services = rules->GetServices();
        services.store = &store;
        rules->SetServices(services);
        rules->GetPlayer().saveFileName = c.file;
        rules->GetPlayer().bandName = c.band;
        game->Shutdown();
        EXPECT_EQ(store.saves.size(), c.saves);
        settings->loadBackend = SaveBackends::kOnline;
        settings->saveBackend = SaveBackends::kOnline;
        GameServices::SetCloudService(nullptr);
        LocalScriptServer::ResetForTests();
        BandModel::ResetForTests();
    }
}

// A quit writes the game once: a shut-down already made holds the last
// change and is not written again. Going to the background saves nothing.
TEST_F(GameWiringTest, AQuitSavesOnceAfterTheLastChange) {
    const struct {
        const char* name;
        bool background;
        bool frameAfter;
        int shutdowns;
        size_t saves;
    } cases[] = {
        {"quit", false, false, 1, 1},
        {"quit twice", false, false, 2, 1},
        {"background, then quit", true, false, 1, 1},
        {"background, a frame, then quit", true, true, 1, 1},
    };
    GameTesting::FakeCloudService cloud;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scoped.reset();
        scoped =
            std::make_unique<AppTest::ScopedGame>(parts, ui, &AnswerNothing, "tunemoor-wiring-quit-once-");
        game = scoped->game;
        LocalScriptServer::ResetForTests();
        BandModel::ResetForTests();
        GameServices::SetCloudService(&cloud);
        game->Start(0, 0);
        while (!game->IsLoaded()) game->Update(1.0f / 60.0f);
        LocalScriptServer* rules = LocalScriptServer::GetInstance();
        RulesTesting::RecordingStore store(rules->GetPlayer());
        RulesServices services = rules->GetServices();
        services.store = &store;
        rules->SetServices(services);
        rules->GetPlayer().bandName = "Cloud Nine";
        if (c.background) Gantry::ApplicationEvents::GetInstance().OnDidEnterBackground.Raise();
        EXPECT_TRUE(store.saves.empty());
        const size_t beforeFrame = store.saves.size();
        if (c.frameAfter) game->Update(1.0f / 60.0f);
        const size_t frameSaves = store.saves.size() - beforeFrame;
        for (int i = 0; i < c.shutdowns; ++i) game->Shutdown();
        EXPECT_EQ(store.saves.size() - frameSaves, c.saves);
        GameServices::SetCloudService(nullptr);
        LocalScriptServer::ResetForTests();
        BandModel::ResetForTests();
    }
}

TEST_F(GameWiringTest, AnalyticsReadTheRunningGameUntilItGoes) {
    AnalyticsReporter::ResetForTests();
    game->Start(0, 0);
    // The model's phase is its state flags: a song in production is counted.
    BandModel::GetInstance()->SetPhase(0x40);
    const int32_t songs = static_cast<int32_t>(BandModel::GetInstance()->GetSongs().size());
    EXPECT_EQ(AnalyticsReporter::GetInstance().GetSongNumber(), songs);
    EXPECT_EQ(AnalyticsReporter::GetInstance().GetChartLevel(), 0);  // never charted
    TunemoorGame::DestroyForTests();
    game = TunemoorGame::GetInstance();
    // Without the game the reporter reads a game where nothing runs.
    EXPECT_EQ(AnalyticsReporter::GetInstance().GetSongNumber(), 1);
    BandModel::ResetForTests();
    AnalyticsReporter::ResetForTests();
}

std::string WiringUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(GameWiringTest, SharesGoToTheNamedProvidersOnly) {
    ui.translations = {{"POST_MESSAGE_TWITTER", "Hear {0} by {1}"},
                       {"POST_MESSAGE_FACEBOOK", "{0} rocks"},
                       {"POST_MESSAGE_URL", "https://tunemoor.example"},
                       {"POST_MESSAGE_BYLINE", "Made in Tunemoor"}};
    SongRecord song;
    song.name = "Moor Song";
    game->PostToFacebook(&song, nullptr);  // no provider: nothing happens
    AppTest::RecordingSocial facebook("Provider_Facebook"), twitter("Provider_Twitter");
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ISocialService>(&twitter);
    Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ISocialService>(&facebook);
    game->PostToFacebook(&song, nullptr);
    game->PostToTwitter(&song, "Other Name");
    const std::string band = WiringUpper(GetPlayerBandName());

    ASSERT_EQ(facebook.posts.size(), 1u);
    const Gantry::SocialPost& f = facebook.posts[0];
    EXPECT_EQ(f.message, "<Not Used>");
    EXPECT_EQ(f.link, "https://tunemoor.example");
    EXPECT_FALSE(f.picture.empty());
    EXPECT_EQ(f.name, "MOOR SONG");
    EXPECT_EQ(f.caption, band + " rocks");
    EXPECT_EQ(f.description, "Made in Tunemoor");
    ASSERT_EQ(twitter.posts.size(), 1u);
    EXPECT_EQ(twitter.posts[0].message, "Hear OTHER NAME by " + band);
    EXPECT_EQ(twitter.posts[0].link, "https://tunemoor.example");
    EXPECT_EQ(twitter.posts[0].caption, "<Not Used>");
    Gantry::ServiceManager::ResetForTests();
}

TEST(SocialServiceTest, AServiceThatCannotPostAnswersNotDoneOnce) {
    struct Silent : Gantry::ISocialService {
    } service;
    std::vector<int32_t> results;
    struct Sink {
        std::vector<int32_t>* results;
        void On(int32_t r) { results->push_back(r); }
    } sink{&results};
    service.Post(Gantry::SocialPost{}, Gantry::SocialCallback(&sink, &Sink::On));
    service.Post(Gantry::SocialPost{}, Gantry::SocialCallback());  // no callback: nothing to tell
    EXPECT_EQ(results, std::vector<int32_t>{Gantry::kSocialNotDone});
}

class RecordingEntry : public DownscaledTextureEntry {
public:
    RecordingEntry(std::vector<std::string>& log, const char* name, bool done)
        : log_(log), name_(name), done_(done) {}

protected:
    bool GenerateLines(bool finish) override {
        log_.push_back(name_ + (finish ? " finish" : " step"));
        return done_;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool done_;
};

TEST_F(GameWiringTest, ClearTextureCacheFinishesOnlyAReadyStartedFirstEntry) {
    const struct {
        bool ready, started, done;
        size_t left;
        bool ran;
    } rows[] = {
        {false, true, true, 2, false},
        {true, false, true, 2, false},
        {true, true, false, 2, true},  // the step did not finish: kept
        {true, true, true, 1, true},
    };
    for (const auto& row : rows) {
        DownscaledTextureCache::ResetForTests();
        std::vector<std::string> log;
        DownscaledTextureCache& cache = DownscaledTextureCache::Instance();
        auto first = std::make_unique<RecordingEntry>(log, "first", row.done);
        first->SetReady(row.ready);
        if (row.started) first->RunStep(false);
        cache.Add(std::move(first));
        cache.Add(std::make_unique<RecordingEntry>(log, "second", true));
        log.clear();
        game->ClearTextureCache();
        EXPECT_EQ(cache.GetCount(), row.left);
        EXPECT_EQ(log, row.ran ? std::vector<std::string>{"first finish"} : std::vector<std::string>{});
    }
    DownscaledTextureCache::ResetForTests();
    game->ClearTextureCache();  // empty: nothing to do
    EXPECT_EQ(DownscaledTextureCache::Instance().GetCount(), 0u);
}

}  // namespace
}  // namespace Tunemoor
