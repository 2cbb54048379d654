// Chart positions, chart steps and random events in the game model.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

namespace {

using ModelTesting::ModelFixture;

// The chart's own rule, trying every choice in turn; kept here to hold the
// model's search against it.
bool BruteForce(const std::vector<int32_t>& shown, const std::vector<int32_t>& current,
                std::vector<int32_t>& out) {
    const size_t n = shown.size();
    for (uint64_t j = 0; j < (uint64_t{1} << n); ++j) {
        std::set<int32_t> used;
        std::vector<int32_t> pick(n);
        bool ok = true;
        for (size_t k = 0; k < n && ok; ++k) {
            pick[k] = (j >> k) & 1 ? current[k] : shown[k];
            ok = used.insert(pick[k]).second;
        }
        if (ok) {
            out = pick;
            return true;
        }
    }
    return false;
}

TEST(ChartPositions, SameChoiceAsTryingEveryCombination) {
    std::mt19937 random(1234);
    int found = 0, missing = 0;
    for (int round = 0; round < 3000; ++round) {
        const size_t n = 1 + random() % 10;
        const int32_t spread = 2 + static_cast<int32_t>(random() % 12);
        std::vector<int32_t> shown(n), current(n), sizes(n, 40);
        for (size_t k = 0; k < n; ++k) {
            shown[k] = 1 + static_cast<int32_t>(random() % spread);
            current[k] = 1 + static_cast<int32_t>(random() % spread);
        }
        std::vector<int32_t> expected;
        const std::vector<int32_t> got = ChooseDistinctChartPositions(shown, current, sizes);
        ASSERT_EQ(got.size(), n);
        std::set<int32_t> distinct(got.begin(), got.end());
        EXPECT_EQ(distinct.size(), n) << "round " << round;
        if (BruteForce(shown, current, expected)) {
            ++found;
            EXPECT_EQ(got, expected) << "round " << round;
        } else {
            ++missing;
            for (int32_t p : got) {
                EXPECT_GE(p, 1);
                EXPECT_LE(p, 40);
            }
        }
    }
    EXPECT_GT(found, 100);
    EXPECT_GT(missing, 100);
}

TEST(ChartPositions, ManySongsStayDistinctWithoutOverflow) {
    // 40 songs all wanting position 3 with distinct fallbacks, and 64 songs
    // on one 100-place chart all wanting 50.
    std::vector<int32_t> shown(40, 3), current(40), sizes(40, 100);
    for (int k = 0; k < 40; ++k) current[k] = 10 + k;
    std::vector<int32_t> got = ChooseDistinctChartPositions(shown, current, sizes);
    EXPECT_EQ(got[39], 3);  // the last song keeps its shown place
    for (int k = 0; k < 39; ++k) EXPECT_EQ(got[k], 10 + k);

    shown.assign(64, 50);
    current.assign(64, 50);
    sizes.assign(64, 100);
    got = ChooseDistinctChartPositions(shown, current, sizes);
    EXPECT_EQ(std::set<int32_t>(got.begin(), got.end()).size(), 64u);
    EXPECT_EQ(got[0], 50);
}

SongRecord* Chart(ModelFixture& f, char type, int32_t target, int32_t current) {
    auto* song = new SongRecord;
    song->chartType = type;
    song->targetPosition = target;
    song->currentPosition = current;
    song->chartHighestPosition = 100;
    song->releaseTime = 55.0f;
    f.model->AdoptChartedSong(song);
    return song;
}

// The hub's reset closes the screens that show a song after the model's
// reset let go of the songs: what the model let go of stays readable.
TEST(SongRecords, StayReadableAfterTheModelLetsGoOfThem) {
    ModelFixture f;
    SongRecord* held = Chart(f, 'L', 5, 5);
    held->name = "Held";
    SongRecord* dropped = Chart(f, 'N', 7, 7);
    dropped->name = "Dropped";
    f.model->DropChartedSong(dropped);
    f.model->Reset();
    EXPECT_TRUE(f.model->GetChartedSongs().empty());
    EXPECT_TRUE(f.model->GetSongs().empty());
    EXPECT_EQ(f.model->GetCurrentSong(), nullptr);
    EXPECT_EQ(held->name, "Held");
    EXPECT_EQ(held->chartType, 'L');
    EXPECT_EQ(dropped->name, "Dropped");
}

TEST(ChartStep, CollisionsBestPositionsAndInternationalScores) {
    ModelFixture f;
    SongRecord* a = Chart(f, 'I', 12, 20);
    SongRecord* b = Chart(f, 'N', 12, 30);
    f.model->StepCharts(0.05f);
    // Both show 12: the first song keeps its old place.
    EXPECT_EQ(a->currentPosition, 20);
    EXPECT_EQ(b->currentPosition, 12);
    EXPECT_EQ(a->chartHighestPosition, 20);
    EXPECT_TRUE(f.leaderboard.scores.empty());  // a's place did not change

    b->targetPosition = 30;
    a->targetPosition = 11;
    f.model->StepCharts(0.05f);
    EXPECT_EQ(a->currentPosition, 11);
    EXPECT_EQ(b->currentPosition, 30);
    ASSERT_EQ(f.leaderboard.scores.size(), 1u);
    EXPECT_EQ(f.leaderboard.scores[0], (std::pair<std::string, int64_t>{"INTERNATIONAL_CHARTS", 11}));
    const size_t posted = f.leaderboard.scores.size();
    f.model->StepCharts(0.05f);
    EXPECT_EQ(f.leaderboard.scores.size(), posted);
    EXPECT_NEAR(a->timeAtHighestPosition, 0.05f, 1e-5);
}

// Chart scores and the band's fame go to the first leaderboard service
// registered only (the online service registers before Game Center).
TEST(ChartStep, ChartScoresAndFameReachTheFirstLeaderboard) {
    // Declared first: they outlive the fixture, which resets the manager.
    ModelTesting::RecordingLeaderboard second("GameCenter"), disabled("Disabled");
    ModelFixture f;
    second.SetEnabled(true);
    auto& services = Gantry::ServiceManager::GetInstance();
    services.RegisterService<Gantry::ILeaderboardService>(&disabled);
    services.RegisterService<Gantry::ILeaderboardService>(&second);

    std::map<std::string, int32_t> drained;
    f.server->TakePendingRewards(drained);
    f.server->SetStat("fame", 1234);
    f.model->ApplyPendingRewards();
    SongRecord* a = Chart(f, 'I', 11, 20);
    f.model->StepCharts(0.05f);
    ASSERT_EQ(a->currentPosition, 11);

    const std::vector<std::pair<std::string, int64_t>> expected{{"FANS", 1234}, {"INTERNATIONAL_CHARTS", 11}};
    EXPECT_EQ(f.leaderboard.scores, expected);
    EXPECT_TRUE(second.scores.empty());
    EXPECT_TRUE(disabled.scores.empty());
}

TEST(ChartStep, EventsFireOnTimeAndViralOnesNeedTheFlag) {
    ModelFixture f;
    SongRecord* song = Chart(f, 'L', 20, 20);
    song->events.push_back(ChartEvent(8, 1.0f));
    song->events.push_back(ChartEvent(0, 2.0f));
    for (int i = 0; i < 60; ++i) f.model->StepCharts(0.05f);
    EXPECT_EQ(song->events[0].triggered, 0);
    EXPECT_EQ(f.hub.pendingCounter, 0);
    ASSERT_EQ(song->events[1].triggered, 1);
    // Fired with an empty band: nobody is named, nothing breaks.
    ASSERT_EQ(f.hub.chartEvents.size(), 1u);
    EXPECT_EQ(f.hub.chartEventMusicians[0], nullptr);
    EXPECT_FLOAT_EQ(song->releaseTime, 60.0f);
    EXPECT_EQ(song->currentPosition, 19);

    song->promoted = 1;
    f.model->StepCharts(0.05f);
    EXPECT_EQ(song->events[0].triggered, 1);
    EXPECT_EQ(f.hub.pendingCounter, 1);
}

// A song read back from a save carries its debut and the place it stood,
// not the place the charts steer it to: it goes on around its debut and
// does not jump to number one (trophy, promotion and all) on its next step.
TEST(ChartStep, ASavedSongGoesOnFromItsDebut) {
    const struct {
        const char* what;
        int32_t debut;
        int32_t current;
        int32_t expected;
    } cases[] = {
        {"debut and place kept", 39, 37, 39},
        {"no debut: the place it stood", 0, 25, 25},
        {"neither: the chart's foot", 0, 0, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFixture f;
        auto* song = new SongRecord;
        song->chartType = 'L';
        song->chartDebutPosition = c.debut;
        song->currentPosition = c.current;
        song->chartHighestPosition = c.current > 0 ? c.current : 100;
        song->releaseTime = 55.0f;
        song->week = 10.0f;
        f.model->AdoptChartedSong(song);
        for (int i = 0; i < 40; ++i) f.model->StepCharts(0.05f);
        EXPECT_EQ(song->currentPosition, c.expected);
        EXPECT_GT(song->chartHighestPosition, 1) << "the saved song reached number one";
    }
}

TEST(ChartStep, FinishedSongsLeaveOnlyWhenIdleAfterTheTutorial) {
    ModelFixture f;
    SongRecord* song = Chart(f, 'L', 5, 5);
    song->week = song->releaseTime;
    struct Left {
        int count = 0;
        void On(SongRecord*, BandModel*, intptr_t) { ++count; }
    } left;
    f.model->OnSongLeftCharts.AddListener(&left, &Left::On);
    f.model->SetPhase(16);
    f.server->SetStat("tutorial", 6);
    f.model->StepCharts(0.05f);
    EXPECT_EQ(f.model->GetChartedSongs().size(), 1u);
    f.server->SetStat("tutorial", 7);
    f.model->StepCharts(0.05f);
    EXPECT_EQ(f.model->GetChartedSongs().size(), 0u);
    EXPECT_EQ(left.count, 1);
}

// A finished song waits at its best place while the next song is made, and
// every second it waits there is one more day at that place on the sales
// results: three minutes of recording after its run reads as 185 days.
TEST(ChartStep, AFinishedSongWaitingToLeaveKeepsCountingItsDaysAtTheTop) {
    ModelFixture f;
    SongRecord* song = Chart(f, 'L', 37, 40);
    f.server->SetStat("tutorial", 7);
    f.model->SetPhase(16);
    f.model->StepCharts(0.5f);
    ASSERT_EQ(song->chartHighestPosition, 37);
    ASSERT_FLOAT_EQ(song->timeAtHighestPosition, 0.0f);
    song->week = song->releaseTime;
    f.model->SetPhase(128);
    for (int second = 0; second < 185; ++second) f.model->StepCharts(1.0f);
    EXPECT_EQ(f.model->GetChartedSongs().size(), 1u);
    EXPECT_FLOAT_EQ(song->timeAtHighestPosition, 185.0f);
    f.model->SetPhase(16);
    f.model->StepCharts(0.25f);
    EXPECT_TRUE(f.model->GetChartedSongs().empty());
    EXPECT_FLOAT_EQ(song->timeAtHighestPosition, 185.25f);
}

TEST(ChartStep, RandomEventNamesABandMember) {
    ModelFixture f;
    BandModelTestAccess::AddBandHandle(*f.model, "Zeke Zodiac", 3);
    SongRecord* song = Chart(f, 'L', 20, 20);
    ChartEvent good(6, 0.0f);
    f.model->ShowRandomEvent(good, *song);
    ASSERT_EQ(f.hub.chartEvents.size(), 1u);
    EXPECT_EQ(f.hub.chartEvents[0].rfind("good_event_", 0), 0u);
    ASSERT_NE(f.hub.chartEventMusicians[0], nullptr);
    EXPECT_EQ(f.hub.chartEventMusicians[0]->name, "Zeke Zodiac");
    ChartEvent other(3, 0.0f);
    f.model->ShowRandomEvent(other, *song);
    EXPECT_EQ(other.applied, 1);
    EXPECT_EQ(f.hub.chartEvents.size(), 1u);
}

}  // namespace

}  // namespace Tunemoor
