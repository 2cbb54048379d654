// The game's share of the elapsed-time catch-up: the back end's timed sales
// count down by the time the player was away.
#include <gtest/gtest.h>

#include <climits>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/PlayerState.h"
#include "tests/Source/Game/FakeServices.h"
#include "tests/Source/Game/ModelSaveHost.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {
namespace {

constexpr const char* kSale = "inap_drinks_01_sale";
constexpr int32_t kHourMs = 3600000;

class SaveHostElapsedTime : public ::testing::Test {
protected:
    SaveHostElapsedTime() {
        LocalScriptServer::ResetForTests();
        RulesServices services = Server().GetServices();
        services.hints = &hints;
        Server().SetServices(services);
        Server().Initialise();
    }
    ~SaveHostElapsedTime() override {
        GameServices::SetSaveHost(nullptr);
        LocalScriptServer::ResetForTests();
    }
    static LocalScriptServer& Server() { return *LocalScriptServer::GetInstance(); }

    RulesTesting::RecordingHints hints;
    GameTesting::ModelSaveHost host;
};

TEST_F(SaveHostElapsedTime, TimedSalesCountDownByTheAbsence) {
    const struct {
        int64_t seconds;
        int32_t before;
        int32_t after;
        bool warned;
    } rows[] = {
        {600, kHourMs, kHourMs - 600000, false},
        {0, kHourMs, kHourMs, false},
        {-30, kHourMs, kHourMs, false},  // a clock set back changes nothing
        {3000, kHourMs, 600000, false},
        {3001, kHourMs, 599000, true},           // into the last ten minutes: the offer warns
        {int64_t{1} << 40, INT32_MAX, 0, true},  // longer than any sale: ended, no overflow
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        hints.warnings.clear();
        Server().SetStat(kSale, row.before);
        host.ApplyElapsedTime(row.seconds);
        EXPECT_EQ(Server().GetStat(kSale), row.after);
        EXPECT_EQ(hints.warnings.size(), row.warned ? 1u : 0u);
    }
}

TEST_F(SaveHostElapsedTime, PlayerCatchUpReachesTheHost) {
    GameTesting::ScopedTimeService time;
    time.time = 1707566400;
    GameServices::SetSaveHost(&host);
    PlayerState& player = Server().GetPlayer();
    Server().SetStat(kSale, kHourMs);
    player.stats["timestamp"] = static_cast<int32_t>(time.time - 900);
    player.CatchUpElapsedTime();
    EXPECT_EQ(Server().GetStat(kSale), kHourMs - 900000);
}

}  // namespace
}  // namespace Tunemoor
