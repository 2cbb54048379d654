// The game's player state through the online provider: saved to the slot
// user's cloud documents, synchronised to the stand-in, and loaded again by a
// fresh start that keeps nothing of the client's local files.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "OrbwireAPI/Public/Client.h"
#include "Source/Game/State/PlayerCloudSave.h"
#include "Source/Game/State/PlayerState.h"
#include "providers/Provider_Orbwire/CloudTestSupport.h"
#include "tests/Source/Game/SaveFixture.h"

namespace {

using OrbwireProviderTesting::CloudTest;
using Tunemoor::PlayerState;
namespace GameServices = Tunemoor::GameServices;

// The save tests' comparison and cloud fakes, without their file-system
// set-up.
class RichState final : public Tunemoor::GameTesting::SaveFixture {
public:
    using SaveFixture::ExpectSameState;
    void TestBody() override {}
    Tunemoor::GameTesting::ScopedCloud& Fakes() { return cloud; }
};

constexpr const char* kSavedCurrencies[] = {"cash", "inspirado", "energy_drinks"};

class GameCloudSaveTest : public CloudTest {
protected:
    void SetUp() override {
        rich = std::make_unique<RichState>();
        CloudTest::SetUp();
        if (HasFatalFailure()) return;
        // The provider's user and documents; the fakes keep only the active-song host.
        ASSERT_NE(GameServices::GetPrimaryUser(), &rich->Fakes().user);
        ASSERT_NE(GameServices::GetCloudService(), &rich->Fakes().cloud);
        GameServices::SetBankService(nullptr);
        Tunemoor::SetLoadedCloudVersion(0);
        saved.Initialise();
        saved.Reset();
        Tunemoor::GameTesting::FillRichState(saved, 300, rich->Fakes().host.active);
    }
    // The service's clock stands still: the load finds no time passed since the save.
    void BeforeStart() override { ASSERT_NE(standin->Control(R"({"clock":1800000000})"), ""); }
    void TearDown() override {
        Tunemoor::SetLoadedCloudVersion(0);
        CloudTest::TearDown();
        rich.reset();
    }

    // Saves, sends the sync point and waits until the stand-in holds the save.
    void SaveAndSync() {
        // The save stamps the service's time: wait for the clock's first answer,
        // which may come after the login on a loaded machine.
        ASSERT_TRUE(Pump([] { return Tunemoor::GetServerTime() != 0; }));
        Tunemoor::PlayerCloudSave(saved).Save(true);
        ASSERT_TRUE(Pump([&] { return StandinHolds("\"version\":4"); }));
    }
    bool StandinHolds(const std::string& part) {
        return standin->Control(R"({"readCloudObjects":true})").find(part) != std::string::npos;
    }

    // A new start of the provider; with wipe, the client's local files are
    // gone too. The user store keeps the account.
    void Restart(bool wipe = true) {
        Gantry::ServiceManager::ResetForTests();
        // The client's files live in the "save" folder of the save mount.
        if (wipe) std::filesystem::remove_all(SavePath("save"));
        StartOnline(1);
        LoadKinds();
        ASSERT_TRUE(Pump([&] { return SlotsLoggedIn(1) && LibraryUserOf(0) != nullptr; }));
        user = SlotUser(0);
        cloud = GetOrbwireProvider()->GetCloudService();
        GameServices::SetBankService(nullptr);
    }

    // Loads into a fresh state once the cloud save has come back.
    void LoadInto(PlayerState& loaded) {
        // As the game does before a cloud load: a sync point, then wait for the documents.
        Gantry::NamedEvent("syncpoint").Send();
        ASSERT_TRUE(Pump([&] {
            Gantry::IServiceData* save = cloud->GetDocument(user, "save");
            return save != nullptr && save->GetMember("version").AsInt(0) == 4;
        }));
        rich->Fakes().host.ClearActive();
        Tunemoor::SetLoadedCloudVersion(0);
        loaded.Initialise();
        loaded.Reset();
        // The save file's load: the cloud documents, then what follows from them.
        Tunemoor::PlayerSaveFile(loaded).Load("");
    }

    void ExpectEqual(PlayerState& loaded, const std::vector<Tunemoor::SongRecord*>& activeSaved) {
        // Currencies live in the bank, which this test leaves out.
        for (const char* currency : kSavedCurrencies) {
            saved.stats.erase(currency);
            loaded.stats.erase(currency);
        }
        EXPECT_EQ(saved.stats["timestamp"], 1800000000);
        rich->ExpectSameState(saved, loaded, true, activeSaved, rich->Fakes().host.active);
    }

    std::unique_ptr<RichState> rich;
    PlayerState saved;
};

TEST_F(GameCloudSaveTest, ThreeHundredSongsGoToTheStandinAndComeBackToAFreshStart) {
    SaveAndSync();
    for (const char* document :
         {"\"save\"", "\"save2\"", "\"songs1\"", "\"songs2\"", "\"attrs\"", "\"buys\""})
        EXPECT_TRUE(StandinHolds(document)) << document;
    EXPECT_TRUE(StandinHolds("s0300"));
    std::vector<Tunemoor::SongRecord*> active;
    for (Tunemoor::SongRecord* song : rich->Fakes().host.active)
        active.push_back(new Tunemoor::SongRecord(*song));

    Restart();
    PlayerState loaded;
    LoadInto(loaded);
    ExpectEqual(loaded, active);
    for (Tunemoor::SongRecord* song : active) delete song;
}

TEST_F(GameCloudSaveTest, AnOfflineSaveSurvivesAKilledProcessAndOneSyncDeliversIt) {
    // The offline save stamps the service's time it last heard: wait for the
    // clock's first answer before the service goes away (it may come after
    // the login on a loaded machine).
    ASSERT_TRUE(Pump([] { return Tunemoor::GetServerTime() != 0; }));
    standin->Stop();
    std::vector<Tunemoor::SongRecord*> active;
    for (Tunemoor::SongRecord* song : rich->Fakes().host.active)
        active.push_back(new Tunemoor::SongRecord(*song));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The game saves with the service away; once its commits have the
        // documents on disk, the process is killed outright.
        close(pipeFds[0]);
        Tunemoor::PlayerCloudSave(saved).Save(true);
        const char saved = 1;
        if (write(pipeFds[1], &saved, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(pipeFds[1]);
    char byte = 0;
    ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
    close(pipeFds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // What the child's save stamped.
    saved.stats["timestamp"] = 1800000000;

    // The restart finds the save on the device and sends it once the service is back.
    Restart(false);
    ASSERT_TRUE(standin->Start());
    setenv("TUNEMOOR_ORBWIRE_UNIVERSE", standin->GetUniverse().c_str(), 1);
    EXPECT_FALSE(StandinHolds("\"version\":4"));
    // As the game's next cloud load or save does: its documents opened, then
    // the sync point.
    for (const char* document : {"save", "save2", "vip", "attrs", "asongs", "buys"})
        ASSERT_NE(cloud->GetDocument(user, document), nullptr) << document;
    for (int32_t n = 1; cloud->GetDocument(user, ("songs" + std::to_string(n)).c_str()) != nullptr; ++n) {
    }
    Gantry::NamedEvent("syncpoint").Send();
    ASSERT_TRUE(Pump([&] { return StandinHolds("\"version\":4") && StandinHolds("s0300"); }));
    EXPECT_EQ(CountCalls("game", "sync"), 1);

    // And a fresh device loads it back equal.
    Restart();
    PlayerState loaded;
    LoadInto(loaded);
    ExpectEqual(loaded, active);
    for (Tunemoor::SongRecord* song : active) delete song;
}

}  // namespace
