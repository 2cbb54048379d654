// Time passed while the game was closed, and the live royalty and import
// countdowns, on a manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/Time.h"
#include "testing/ManualClock.h"
#include "tests/Source/Game/FakeServices.h"
#include "tests/Source/Game/RulesSongFixture.h"

namespace Tunemoor {

using namespace RulesTesting;

namespace {

// Members are destroyed in reverse order, so f goes before the clock and the time service it was
// built under; keep it declared last.
class ElapsedTime : public ::testing::Test {
protected:
    ElapsedTime() {
        clock.wallSeconds = 1707566400;  // 2024-02-10 12:00 UTC
        // Both sources of time are set to the same second, and before the fixture is built, so its
        // construction and Initialise already see them.
        time.time = clock.wallSeconds;
        f = std::make_unique<RulesFixture>();
        f->server->Initialise();
    }

    // Goes through f on each call and so follows a test that replaces f; a reference kept from
    // before would belong to the deleted fixture.
    PlayerState& Player() { return f->server->GetPlayer(); }
    // The band holds the raw pointer that is returned here, so a test can read the energy after
    // time was applied. A test that empties the band itself has to delete the record, as
    // ANegativeStampAppliesNoAbsence does.
    MusicianRecord* Hire(const char* name, float energy, int32_t state = 0) {
        MusicianRecord* m = NewMusicianRecord(name);
        m->energy = energy;
        m->state = state;
        Player().band.push_back(m);
        return m;
    }

    Gantry::Testing::ScopedManualClock clock;
    GameTesting::ScopedTimeService time;
    std::unique_ptr<RulesFixture> f;
};

// The two states share 0x080000 and differ in 0x400000 for the spa and 0x200000 for the arcade.
constexpr int32_t kElapsedSpa = 0x480000;
constexpr int32_t kElapsedArcade = 0x280000;

TEST_F(ElapsedTime, EnergyByRestingPlaceAndLevel) {
    // Rest adds whole points to the whole part of the energy, up to 7. Without a machine a point
    // takes 600 s, so 3.75 becomes 3 after 599 s and 4 after 600 s.
    const struct {
        // The fraction is cut towards zero, also below it: -1.5 counts as -1, and two points from
        // 1200 s make it 1.
        float energy;
        int32_t state;
        int32_t level;
        uint64_t seconds;
        float after;
        // Counts the points really gained in the arcade. 200 s at level 2 are worth 5, but from
        // 6.0 only 1 fits under the limit of 7, so the quest gets 1.
        int32_t arcadeQuest;
    } rows[] = {
        {3.75f, 0, 1, 599, 3.0f, 0},
        {3.75f, 0, 1, 600, 4.0f, 0},
        {2.5f, 0, 1, 864000, 7.0f, 0},
        {0.0f, kElapsedArcade, 2, 200, 5.0f, 5},
        {6.0f, kElapsedArcade, 2, 200, 7.0f, 1},
        {1.0f, kElapsedSpa, 3, 45, 3.0f, 0},
        // Below 0 after a song on empty: the whole part counts from there.
        {-1.5f, 0, 1, 599, -1.0f, 0},
        {-1.5f, 0, 1, 1200, 1.0f, 0},
        {-2.5f, kElapsedArcade, 3, 60, 1.0f, 3},
    };
    for (const auto& row : rows) {
        f = std::make_unique<RulesFixture>();
        ActiveQuests quests;
        quests.Activate(Player(), {"quest_billy_arcade"});
        MusicianRecord* m = Hire("Zeke Zodiac", row.energy, row.state);
        // Both machines get the row's level, so the musician's state alone decides which one
        // applies.
        Player().stats["recgamelevel"] = row.level;
        Player().stats["recspalevel"] = row.level;
        Player().ApplyElapsedTime(row.seconds);
        SCOPED_TRACE(testing::Message() << row.energy << " " << row.state << " " << row.seconds);
        EXPECT_EQ(m->energy, row.after);
        EXPECT_EQ(f->server->GetStat("quest_billy_arcade"), row.arcadeQuest);
    }
}

// The machines' seconds per point come from the online settings as given:
// 0 or less divides the time away by one second, not by zero.
TEST_F(ElapsedTime, AMachineRateOfZeroOrLessCountsAsOneSecond) {
    BalanceSettings* settings = BalanceSettings::GetInstance();
    // Level 1 uses the fields ending in 0. The settings are a shared instance, so the old values
    // go back before the checks; otherwise later tests would run with these rates.
    const float arcade = settings->gameRecTime0, spa = settings->spaRecTime0;
    settings->gameRecTime0 = 0.0f;
    settings->spaRecTime0 = -5.0f;
    MusicianRecord* gamer = Hire("Zeke Zodiac", 2.0f, kElapsedArcade);
    MusicianRecord* rester = Hire("Con Kwest", 1.0f, kElapsedSpa);
    Player().stats["recgamelevel"] = 1;
    Player().stats["recspalevel"] = 1;
    Player().ApplyElapsedTime(3);
    settings->gameRecTime0 = arcade;
    settings->spaRecTime0 = spa;
    EXPECT_EQ(gamer->energy, 5.0f);
    EXPECT_EQ(rester->energy, 4.0f);
}

TEST_F(ElapsedTime, AbsenceIsClampedToAWeek) {
    ActiveQuests quests;
    quests.Activate(Player(), {"quest_hemlock_spa"});
    Hire("Hemlock Newheart", 1.0f, kElapsedSpa);
    // A second guest for the same time: the quest total below holds one stay, so Zeke's seconds
    // are not added to Hemlock's.
    Hire("Zeke Zodiac", 1.0f, kElapsedSpa);
    Player().stats["recspalevel"] = 1;
    Player().ApplyElapsedTime(864000);  // ten days
    // This quest counts seconds, not points: 864000 is cut to 7 x 86400 = 604800.
    EXPECT_EQ(f->server->GetStat("quest_hemlock_spa"), 604800);
    EXPECT_EQ(f->server->GetStat("long_retention_reward"), 1);
    EXPECT_EQ(f->server->GetStat("short_retention_reward"), 0);
}

TEST_F(ElapsedTime, RetentionAndAuditionTimer) {
    // 180000 s are 50 hours and earn the short reward, 169200 s are 47 hours and earn none, and
    // 342001 s, a second over 95 hours, earn the long reward instead of the short one.
    const struct {
        uint64_t seconds;
        int32_t shortReward, longReward;
    } rows[] = {{180000, 1, 0}, {169200, 0, 0}, {342001, 0, 1}};
    for (const auto& row : rows) {
        f = std::make_unique<RulesFixture>();
        Player().stats["audition_type"] = 2;
        Player().stats["audition_timer"] = 1000;
        Player().ApplyElapsedTime(row.seconds);
        EXPECT_EQ(f->server->GetStat("short_retention_reward"), row.shortReward) << row.seconds;
        EXPECT_EQ(f->server->GetStat("long_retention_reward"), row.longReward) << row.seconds;
        // The timer is in milliseconds and the absence in seconds, and it runs on below zero:
        // 180000 s leave 1000 - 180000000 = -179999000.
        EXPECT_EQ(f->server->GetStat("audition_timer"), 1000 - static_cast<int32_t>(row.seconds) * 1000);
    }
    // Without a new fixture "audition_type" would still be 2 from the last row and the timer would
    // run.
    f = std::make_unique<RulesFixture>();
    Player().stats["audition_timer"] = 1000;  // no audition: "audition_type" is -1
    Player().ApplyElapsedTime(30);
    EXPECT_EQ(f->server->GetStat("audition_timer"), 1000);
}

TEST_F(ElapsedTime, DailyStreak) {
    const int32_t today = Gantry::GetDateTime(1).dayOfYear;
    const struct {
        int32_t lastDay;
        int32_t daysBefore;
        int32_t daysAfter;
    } rows[] = {
        {today - 1, 4, 5}, {today - 3, 9, 0}, {today - 3, 10, 10}, {today, 4, 4}, {today + 300, 4, 4}};
    // The streak goes by the day of the year, not by the 10 s applied. Yesterday turns 4 into 5; a
    // three-day gap clears 9 but leaves 10 standing; a stored day later than today, as after New
    // Year, changes nothing.
    for (const auto& row : rows) {
        Player().stats["last_day_logged_in"] = row.lastDay;
        Player().stats["ac_num_days"] = row.daysBefore;
        Player().ApplyElapsedTime(10);
        EXPECT_EQ(f->server->GetStat("ac_num_days"), row.daysAfter) << row.lastDay;
        EXPECT_EQ(f->server->GetStat("last_day_logged_in"), today);
    }
}

TEST_F(ElapsedTime, OfflineRoyaltiesWaitForCollection) {
    Player().royalties = {RoyaltyEntry("A", 100), RoyaltyEntry("B", 50)};
    Player().royalties[0].paymentsLeft = 2;
    f->server->SetRoyaltiesActive(1);
    Player().ApplyElapsedTime(250);  // three intervals of 80 s
    // "A" has only 2 payments left for the three intervals, so the sum is 2 x 100 + 3 x 50 = 350,
    // and "A" is dropped as spent.
    EXPECT_EQ(f->server->GetPendingRoyalties(), 350);
    EXPECT_EQ(f->server->IsRoyaltiesActive(), 0);
    ASSERT_EQ(Player().royalties.size(), 1u);
    EXPECT_EQ(Player().royalties[0].songName, "B");
    EXPECT_EQ(Player().royalties[0].paymentsLeft, 7);
    // While the payout waits, another absence pays nothing more.
    Player().ApplyElapsedTime(250);
    EXPECT_EQ(Player().royalties[0].paymentsLeft, 7);
    // Collecting moves the waiting sum into cash and switches the royalties, stopped since the
    // payout, on again.
    f->server->CollectPendingRoyalties();
    EXPECT_EQ(f->server->GetStat("cash"), 350);
    EXPECT_EQ(f->server->GetPendingRoyalties(), 0);
    EXPECT_EQ(f->server->IsRoyaltiesActive(), 1);
}

TEST_F(ElapsedTime, CatchUpAppliesTheTimeSinceTheStamp) {
    Player().royalties = {RoyaltyEntry("A", 100)};
    Player().imports = {ImportEntry("guitar2", 300, 1)};
    // 250 s hold three whole intervals of 80 s, which pay 300, and take the import from 300 to 50.
    Player().stats["timestamp"] = static_cast<int32_t>(time.time - 250);
    Player().CatchUpElapsedTime();
    EXPECT_EQ(f->server->GetPendingRoyalties(), 300);
    EXPECT_EQ(Player().imports[0].countdown, 50.0f);
    // The stamp is the save's to move.
    EXPECT_EQ(Player().GetStat("timestamp"), static_cast<int32_t>(time.time - 250));
}

// The stamp holds the low 32 bits of the time, widened signed and compared
// unsigned: a stamp written after January 2038, or a damaged negative one,
// is later than any time now, so no absence is applied.
TEST_F(ElapsedTime, ANegativeStampAppliesNoAbsence) {
    // Widened, -5 becomes a number just under 2^64. In the second row 2^31 + 500 turns negative in
    // 32 bits and so also ends up far above the current time.
    const struct {
        int64_t now;
        int32_t stamp;
    } rows[] = {
        {time.time, -5},
        // 500 s before now, both past 2038.
        {(int64_t{1} << 31) + 1000, static_cast<int32_t>(static_cast<uint32_t>((int64_t{1} << 31) + 500))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stamp);
        time.time = row.now;
        MusicianRecord* m = Hire("Zeke Zodiac", 1.0f);
        f->server->SetStat("long_retention_reward", 0);
        Player().stats["timestamp"] = row.stamp;
        Player().CatchUpElapsedTime();
        EXPECT_EQ(m->energy, 1.0f);
        EXPECT_EQ(f->server->GetStat("long_retention_reward"), 0);
        // Emptied before the delete, so the band never holds a pointer to freed memory and the
        // next row starts with nobody hired.
        Player().band.clear();
        delete m;
    }
}

TEST_F(ElapsedTime, UncollectedPayoutSurvivesASaveAndLoad) {
    Player().royalties = {RoyaltyEntry("A", 100)};
    Player().stats["timestamp"] = static_cast<int32_t>(time.time - 250);
    Player().CatchUpElapsedTime();
    ASSERT_EQ(f->server->GetPendingRoyalties(), 300);
    pugi::xml_document saved;
    // Saved while the payout still waits: the 300 has to travel in the document, since Initialise
    // and Reset follow before it is loaded.
    PlayerSaveFile(Player()).SaveToXml(saved);

    // Quit before the hub collected, start again from the save.
    f->server->Initialise();
    Player().Reset();
    PlayerSaveFile(Player()).LoadFromXml(saved);
    Player().CatchUpElapsedTime();
    EXPECT_EQ(f->server->GetPendingRoyalties(), 300);
    EXPECT_EQ(Player().royalties[0].paymentsLeft, 7);  // not paid again
    f->server->CollectPendingRoyalties();
    EXPECT_EQ(f->server->GetStat("cash"), 300);

    // Collected and saved: nothing waits after the next load.
    pugi::xml_document after;
    PlayerSaveFile(Player()).SaveToXml(after);
    Player().Reset();
    PlayerSaveFile(Player()).LoadFromXml(after);
    Player().CatchUpElapsedTime();
    EXPECT_LE(f->server->GetPendingRoyalties(), 0);
}

TEST_F(ElapsedTime, ImportsAndHiresCountDown) {
    Player().imports = {ImportEntry("a", 10, 0), ImportEntry("b", 0, 0), ImportEntry("c", 5, 0)};
    Player().hires = {HireEntry(1, 30), HireEntry(2, 30), HireEntry(3, 30)};
    // Overdue imports are queued a second apart in list order: "a" gets 1 and "c" gets 2, though
    // "c" ran out first. "b" already stood at 0 and takes no place in the queue.
    Player().AdvanceImports(20);
    EXPECT_EQ(Player().imports[0].countdown, 1.0f);
    EXPECT_EQ(Player().imports[1].countdown, 0.0f);
    EXPECT_EQ(Player().imports[2].countdown, 2.0f);
    Player().hires[1].countdown = 50;
    Player().hires[2].countdown = 70;
    Player().AdvanceHires(40);
    // Hires are not spaced out like imports but count on below zero: 30 - 40 = -10.
    EXPECT_EQ(Player().hires[0].countdown, -10.0f);
    EXPECT_EQ(Player().hires[1].countdown, 10.0f);
    EXPECT_EQ(Player().hires[2].countdown, 30.0f);
    Player().AdvanceHires(30);
    EXPECT_EQ(Player().hires[2].countdown, -1.0f);  // exactly 0 would read as empty

    // An item already on its way is refused with 0, and its running countdown is not replaced by
    // the new 99.
    EXPECT_EQ(Player().AddImport(ImportEntry("a", 99, 0)), 0);
    EXPECT_EQ(Player().imports[0].countdown, 1.0f);
    EXPECT_EQ(Player().AddImport(ImportEntry("d", 99, 0)), 1);
    // The argument is the musician's id, not an index; the second call finds nobody and returns 0.
    EXPECT_EQ(Player().RemoveHire(2), 1);
    EXPECT_EQ(Player().RemoveHire(2), 0);
    ASSERT_EQ(Player().hires.size(), 2u);
    EXPECT_EQ(Player().hires[1].musicianId, 3);
}

TEST_F(ElapsedTime, LiveRoyaltyStep) {
    Player().royalties = {RoyaltyEntry("A", 100), RoyaltyEntry("B", 40)};
    Player().royalties[0].paymentsLeft = 3;
    Player().royalties[1].paymentsLeft = 1;
    Player().royalties[0].countdown = 0.5f;
    // 320 is four whole intervals of 80 s; the half second left on the first countdown does not
    // shorten it.
    EXPECT_FLOAT_EQ(f->server->GetRoyaltyTimeRemaining(), 320.0f);
    f->server->SetRoyaltiesActive(0);
    EXPECT_EQ(f->server->UpdateRoyalties(5.0f), nullptr);
    EXPECT_EQ(Player().royalties[0].countdown, 0.5f);
    f->server->SetRoyaltiesActive(1);
    EXPECT_EQ(f->server->UpdateRoyalties(0.5f), nullptr);  // 0 is not below 0
    // The first entry's countdown brings the payment for both songs: at -0.1 they pay 100 + 40 in
    // one record.
    RoyaltyEntry* payout = f->server->UpdateRoyalties(0.1f);
    ASSERT_NE(payout, nullptr);
    EXPECT_EQ(payout->amount, 140);
    EXPECT_EQ(f->server->GetStat("cash"), 140);
    EXPECT_EQ(Player().royalties[0].paymentsLeft, 2);
    EXPECT_EQ(Player().royalties[1].paymentsLeft, 0);
    EXPECT_EQ(Player().royalties[0].countdown, 80.0f);
    EXPECT_EQ(f->store.saves.size(), 1u);
    // The returned record lives only until this next update, so payout must not be used after it.
    f->server->UpdateRoyalties(0.0f);
    ASSERT_EQ(Player().royalties.size(), 1u);  // the spent entry and the payout record are gone
    // Makes the next payment due at once. "A" pays 100 more, cash goes from 140 to 240, and one
    // payment of 100 remains for the last check.
    f->server->HurryNextRoyalty();
    ASSERT_NE(f->server->UpdateRoyalties(0.01f), nullptr);
    EXPECT_EQ(f->server->GetStat("cash"), 240);
    EXPECT_EQ(f->server->GetRoyaltyLeftForSong("A", 2223), 100);  // 2223 x 0.45 / 10 = 100 a payment
}

TEST_F(ElapsedTime, LiveImportStepDeliversOneAtATime) {
    EXPECT_EQ(f->server->GetNextImportTime(), -1.0f);
    Player().imports = {ImportEntry("a", 1, 0), ImportEntry("b", 1, 0), ImportEntry("c", 1, 0)};
    // All three are overdue after 2 s, but one is handed out and the others are set back to 1 and
    // 2 s.
    ImportEntry* due = f->server->UpdateImports(2.0f, 0);
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->item, "a");
    EXPECT_EQ(Player().imports[1].countdown, 1.0f);
    EXPECT_EQ(Player().imports[2].countdown, 2.0f);
    EXPECT_EQ(f->server->UpdateImports(1.0f, 1), nullptr);  // covered: "b" waits a second
    EXPECT_EQ(Player().imports.size(), 2u);
    EXPECT_EQ(Player().imports[0].countdown, 1.0f);
    // An import is due on reaching exactly 0, here 1 - 1, whereas a royalty has to fall below 0.
    due = f->server->UpdateImports(1.0f, 0);
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->item, "b");

    f->server->SetStat("energy_drinks", 10);
    Player().imports = {ImportEntry("x", 3600, 0)};
    EXPECT_TRUE(f->server->HurryImport("x", 0.0f));
    EXPECT_EQ(Player().imports[0].countdown, 0.0f);
    EXPECT_EQ(f->server->GetStat("energy_drinks"), 8);  // 1800 s a drink
    // An unknown item returns false and costs no drinks.
    EXPECT_FALSE(f->server->HurryImport("missing", 0.0f));
    EXPECT_EQ(f->server->GetStat("energy_drinks"), 8);

    // The drinks are taken whatever the balance: the shop checks it first.
    f->server->SetStat("energy_drinks", 1);
    Player().imports = {ImportEntry("x", 3600, 0)};
    EXPECT_TRUE(f->server->HurryImport("x", 0.0f));
    EXPECT_EQ(Player().imports[0].countdown, 0.0f);
    EXPECT_EQ(f->server->GetStat("energy_drinks"), -1);
}

}  // namespace

}  // namespace Tunemoor
