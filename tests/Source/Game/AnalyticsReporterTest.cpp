/*
 * Checks the analytics reporter by recording the events it hands to the event dispatcher. The
 * fixture subscribes one handler to a list of event names and gives the reporter game state and a
 * player that a test can set. A test changes that state, calls the reporter and reads the recorded
 * events by index, so the order of the calls decides which index holds what. Events are held back
 * until sending is enabled, so the tests that look at event contents enable it first. The
 * reporter, the dispatcher and the active player are shared by the process, hence the resets
 * around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/events/EventDispatcher.h"

namespace Tunemoor {

namespace {

// The defaults describe an idle game: with the three times at -1 the session event reports "none"
// baking, and chart type 0 gives chart level 0. The fixed 4 and 9 come back as the session's
// "challenges" and "songs".
struct GameInfo : AnalyticsGameInfo {
    int32_t chartType = 0;
    int32_t position = 1000;
    int32_t songList = 0;
    uint32_t flags = 0;
    int32_t activeSongs = 0;
    float import = -1.0f, royalty = -1.0f, audition = -1.0f;
    int32_t GetBestChartType() const override { return chartType; }
    int32_t GetBestChartPosition() const override { return position; }
    int32_t GetChallengeCount() const override { return 4; }
    int32_t GetRecordedSongCount() const override { return 9; }
    int32_t GetSongListSize() const override { return songList; }
    uint32_t GetStateFlags() const override { return flags; }
    int32_t GetActiveSongCount() const override { return activeSongs; }
    float GetNextImportTime() const override { return import; }
    float GetRoyaltyTimeRemaining() const override { return royalty; }
    float GetAuditionTimeRemaining() const override { return audition; }
};

// Only these names are subscribed to. An event sent under a name that is not here never reaches
// the handler, and the size checks then come out short, so a newly tracked event needs its name
// added.
const char* const kEventNames[] = {
    "tutorial",    "virtualTransaction",    "Session",      "song_recorded", "hire", "virtual_purchase",
    "store_hurry", "notification_response", "energy_event", "chart_complete"};

// gtest builds a new fixture for each test, while the reporter lives on between them. That is why
// the game info and the player are handed over again in every SetUp.
class AnalyticsReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Events another test queued would be sent with this test's.
        AnalyticsReporter::ResetForTests();
        m_previous = PlayerState::GetActive();
        PlayerState::SetActive(&m_player);
        for (const char* name : kEventNames)
            Gantry::EventDispatcher::GetInstance().Subscribe(name, this, &AnalyticsReporterTest::OnEvent);
        reporter().SetGameInfo(&info);
    }
    void TearDown() override {
        AnalyticsReporter::ResetForTests();
        // The subscriptions point at this fixture, which is destroyed after the test; one left
        // behind would call the handler on a dead object.
        Gantry::EventDispatcher::ResetForTests();
        // The active player must not stay set to the member, which goes away with the fixture.
        PlayerState::SetActive(m_previous);
    }
    static AnalyticsReporter& reporter() { return AnalyticsReporter::GetInstance(); }

    void OnEvent(const Gantry::NamedEvent& event) { events.push_back(event); }
    std::string Arg(size_t i, const char* name) const { return events.at(i).GetString(name).CStr(); }
    // Tells an argument that is absent from one that is present but empty, which comparing the
    // text alone may not do.
    bool Has(size_t i, const char* name) const { return events.at(i).FindArgument(name) != nullptr; }

    GameInfo info;
    PlayerState m_player;
    PlayerState* m_previous = nullptr;
    std::vector<Gantry::NamedEvent> events;
};

// Of the four calls made before sending is enabled, only the tutorial step and the bark are
// queued; the story and phase calls add nothing. Enabling sends those two in call order, empties
// the queue and leaves the exit screen at 0.
TEST_F(AnalyticsReporterTest, EventsWaitUntilSendingIsEnabledThenGoInOrder) {
    reporter().exitScreen = 12;
    reporter().TrackTutorialStep("T000");
    reporter().TrackBillyBark(3);
    reporter().TrackStoryEvent("ignored");
    reporter().TrackPhaseEvent();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(reporter().GetQueuedCount(), 2u);

    reporter().EnableSending();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Arg(0, "event"), "T000");
    EXPECT_EQ(Arg(1, "event"), "billy_bark_3");
    EXPECT_EQ(reporter().exitScreen, 0);
    EXPECT_EQ(reporter().GetQueuedCount(), 0u);

    // Once sending is on, an event goes out during the call itself, with no second enabling.
    reporter().TrackStoreHurry("arcade_machine");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_STREQ(events[2].GetName(), "store_hurry");
}

// The expected levels fit a base for the chart type less the position: 90 - 12 = 78 for type 1 and
// 190 - 1 = 189 for type 2. The unknown type 7 has no base, so position 3 gives -3, while type 0
// gives 0 at either position.
TEST_F(AnalyticsReporterTest, ChartLevel) {
    struct Case {
        int32_t type, position, level;
    };
    for (const Case& c :
         {Case{1, 12, 78}, Case{2, 1, 189}, Case{0, 1000, 0}, Case{0, 40, 0}, Case{7, 3, -3}}) {
        info.chartType = c.type;
        info.position = c.position;
        EXPECT_EQ(reporter().GetChartLevel(), c.level) << c.type << "/" << c.position;
    }
}

TEST_F(AnalyticsReporterTest, EveryEventCarriesItsNamedArguments) {
    reporter().EnableSending();
    info.chartType = 1;
    info.position = 12;
    info.songList = 5;
    m_player.stats["analytics_song_training_count"] = 3;
    m_player.stats["analytics_song_hire_count"] = 2;

    reporter().TrackDrinkTransaction(10, 5, 0);
    reporter().TrackDrinkTransaction(10, -2, 5);
    // Kind 42 has no transaction name, so both the type and "subtype3" stay empty although the
    // change is negative.
    reporter().TrackDrinkTransaction(10, -2, 42);
    reporter().TrackCoinTransaction(100, -50, 3);
    reporter().TrackSongRecorded();
    reporter().TrackHire("Tiny Huge", 1);
    reporter().TrackHire("Tiny Huge", 0);
    reporter().TrackVirtualPurchase("psyche", "guitar");
    reporter().TrackNotificationResponse("come_back", 3600);
    reporter().TrackEnergyEvent(-2, 0);
    reporter().TrackChartComplete('U', 4, 1);
    reporter().TrackChartComplete('N', 0, 0);
    ASSERT_EQ(events.size(), 12u);

    EXPECT_EQ(Arg(0, "currency_type"), "energy_drink");
    EXPECT_EQ(Arg(0, "currency_change"), "5");
    EXPECT_EQ(Arg(0, "currency_balance_before"), "10");
    EXPECT_EQ(Arg(0, "chart_level"), "78");
    EXPECT_EQ(Arg(0, "transaction_type"), "purchased");
    EXPECT_TRUE(Has(0, "subtype3"));
    EXPECT_EQ(Arg(0, "subtype3"), "");
    EXPECT_EQ(Arg(1, "transaction_type"), "audition_hurry");
    EXPECT_EQ(Arg(1, "subtype3"), "spent");
    EXPECT_EQ(Arg(2, "transaction_type"), "");
    EXPECT_EQ(Arg(2, "subtype3"), "");

    EXPECT_EQ(Arg(3, "currency_type"), "coin");
    EXPECT_EQ(Arg(3, "transaction_type"), "spent");
    // Coin events leave this argument out altogether, where drink events carry it even when it is
    // empty.
    EXPECT_FALSE(Has(3, "subtype3"));

    EXPECT_STREQ(events[4].GetName(), "song_recorded");
    EXPECT_EQ(Arg(4, "song_id"), "6");  // nothing in production: the next song
    EXPECT_EQ(Arg(4, "trainings"), "3");
    EXPECT_EQ(Arg(4, "hires"), "2");
    // Recording a song uses up both counters: the event carries 3 and 2, then the stats go back to
    // 0 for the next song.
    EXPECT_EQ(m_player.GetStat("analytics_song_training_count"), 0);
    EXPECT_EQ(m_player.GetStat("analytics_song_hire_count"), 0);

    EXPECT_EQ(Arg(5, "musician_name"), "Tiny Huge");
    EXPECT_EQ(Arg(5, "hire_type"), "starter_band");
    EXPECT_EQ(Arg(6, "hire_type"), "band");
    EXPECT_EQ(Arg(7, "item_name"), "psyche");
    EXPECT_EQ(Arg(7, "category"), "guitar");
    EXPECT_EQ(Arg(7, "chart_level"), "78");
    EXPECT_EQ(Arg(8, "notification_name"), "come_back");
    EXPECT_EQ(Arg(8, "delay"), "3600");
    EXPECT_EQ(Arg(9, "type"), "training");
    EXPECT_EQ(Arg(9, "currency_change"), "-2");
    EXPECT_EQ(Arg(9, "event_type"), "spent");
    EXPECT_EQ(Arg(10, "chart_type"), "international");
    EXPECT_EQ(Arg(10, "training_count"), "4");
    EXPECT_EQ(Arg(10, "hire_count"), "1");
    EXPECT_EQ(Arg(11, "chart_type"), "national");

    // With this flag set the song number is the list size itself, 5; without it the event above
    // counted one further, 5 + 1 = 6.
    info.flags = 0x40;  // a song in production
    EXPECT_EQ(reporter().GetSongNumber(), 5);
}

// While a kind is open its changes are summed instead of sent: -5 and -10 leave as one event of
// -15. The balance before is the 100 of the first opening, since the second opening with 50 is
// ignored.
TEST_F(AnalyticsReporterTest, InspiradoTransactionsAccumulateWhileOpen) {
    reporter().EnableSending();
    reporter().BeginInspiradoTransaction(100, 4);
    reporter().BeginInspiradoTransaction(50, 4);  // already open: kept
    EXPECT_TRUE(reporter().IsInspiradoTransactionOpen(4));
    reporter().TrackInspiradoTransaction(100, -5, 4);
    reporter().TrackInspiradoTransaction(95, -10, 4);
    reporter().TrackInspiradoTransaction(85, 20, 2);  // another kind goes out at once
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Arg(0, "transaction_type"), "performance_reward");
    EXPECT_EQ(Arg(0, "subtype3"), "");

    reporter().FlushInspiradoTransaction(4);
    // The first flush closed the transaction, so this one sends nothing and the count below stays
    // at two.
    reporter().FlushInspiradoTransaction(4);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(reporter().IsInspiradoTransactionOpen(4));
    EXPECT_EQ(Arg(1, "currency_type"), "inspirado");
    EXPECT_EQ(Arg(1, "currency_balance_before"), "100");
    EXPECT_EQ(Arg(1, "currency_change"), "-15");
    EXPECT_EQ(Arg(1, "transaction_type"), "start_solo_cost");
    EXPECT_EQ(Arg(1, "subtype3"), "spent");
}

TEST_F(AnalyticsReporterTest, SessionDescribesWhatRuns) {
    reporter().EnableSending();
    // Set after sending is enabled, because the exit screen is back at 0 once enabling is done.
    reporter().exitScreen = 7;
    m_player.stats["session_count"] = 1;
    reporter().SendSessionEvent();
    // Two times running at once make the baking "multiple" instead of the name of either one.
    info.import = 30.0f;
    info.audition = 5.0f;
    info.activeSongs = 1;
    m_player.stats["session_count"] = 2;
    reporter().SendSessionEvent();
    // The audition time is still 5 from the step before, so clearing the import leaves auditions
    // as the only thing baking.
    info.import = -1.0f;
    info.activeSongs = 0;
    info.flags = 0x10000;
    reporter().SendSessionEvent();
    info.flags = 0x40;
    reporter().SendSessionEvent();
    ASSERT_EQ(events.size(), 4u);

    EXPECT_EQ(Arg(0, "baking"), "none");
    EXPECT_EQ(Arg(0, "session_type"), "first");
    EXPECT_EQ(Arg(0, "challenges"), "4");
    EXPECT_EQ(Arg(0, "songs"), "9");
    EXPECT_EQ(Arg(0, "exit_state"), "");
    EXPECT_EQ(Arg(0, "exit_screen"), "7");
    EXPECT_EQ(Arg(1, "baking"), "multiple");
    EXPECT_EQ(Arg(1, "session_type"), "ongoing");
    EXPECT_EQ(Arg(1, "exit_state"), "song_on_sale");
    EXPECT_EQ(Arg(2, "baking"), "auditions");
    EXPECT_EQ(Arg(2, "exit_state"), "challenge");
    EXPECT_EQ(Arg(3, "exit_state"), "recording");
}

}  // namespace

}  // namespace Tunemoor
