// Pending rewards, band level, the phase machine, pauses and the tick.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandPhases.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

namespace {

using ModelTesting::ModelFixture;

void Drain(LocalScriptServer* server) {
    std::map<std::string, int32_t> taken;
    server->TakePendingRewards(taken);
}

struct CurrencyLog {
    std::vector<uint32_t> bits;
    void On(uint32_t b, BandModel*, intptr_t) { bits.push_back(b); }
};

struct PhaseLog {
    std::vector<std::pair<uint32_t, uint32_t>> changes;
    void On(uint32_t phase, uint32_t previous, BandModel*, intptr_t) { changes.push_back({phase, previous}); }
};

TEST(BandModelRewards, PendingRewardsSetBitsSoundsScoresAndSkins) {
    ModelFixture f;
    CurrencyLog log;
    f.model->OnCurrencyChanged.AddListener(&log, &CurrencyLog::On);
    Drain(f.server);

    f.server->SetStat("cash", 900);
    f.server->SetStat("guitar_skin", 2);
    f.model->ApplyPendingRewards();
    EXPECT_EQ(log.bits, (std::vector<uint32_t>{18}));
    EXPECT_EQ(f.audio.sounds, (std::vector<int32_t>{8}));
    EXPECT_EQ(f.studio.levels["guitar"], 2);

    f.server->SetStat("fame", 1234);
    f.server->SetStat("inspirado", 3);
    f.server->SetStat("energy_drinks", 9);
    f.model->ApplyPendingRewards();
    EXPECT_EQ(log.bits.back(), 1u | 4u | 8u);
    ASSERT_EQ(f.leaderboard.scores.size(), 1u);
    EXPECT_EQ(f.leaderboard.scores[0], (std::pair<std::string, int64_t>{"FANS", 1234}));

    // Nothing pending: nothing fired.
    f.model->ApplyPendingRewards();
    EXPECT_EQ(log.bits.size(), 2u);

    // Only an unlock amount of exactly 1 refreshes the content lists.
    f.sent.clear();
    f.server->SetStat("unlock_genre_rock", 2);
    f.model->ApplyPendingRewards();
    EXPECT_EQ(f.CountSent("list_genres"), 0);
    f.server->SetStat("unlock_lyrics_model_test", 1);
    f.model->ApplyPendingRewards();
    EXPECT_EQ(f.CountSent("list_genres"), 1);
    EXPECT_EQ(f.CountSent("list_record_labels"), 1);
}

TEST(BandModelRewards, BandLevelTableAndFirstEvaluation) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},    {5, 0},    {6, 1},    {11, 1},   {12, 2},
                                                 {197, 32}, {198, 33}, {203, 33}, {204, 33}, {5000, 33}};
    for (const auto& [score, level] : cases) EXPECT_EQ(BandModel::LevelForScore(score), level) << score;

    ModelFixture f;
    struct Levels {
        std::vector<std::pair<int32_t, bool>> seen;
        void On(int32_t level, bool first) { seen.push_back({level, first}); }
    } levels;
    f.model->OnBandLevelChanged.AddListener(&levels, &Levels::On);
    EXPECT_TRUE(f.model->UpdateBandLevel());
    EXPECT_FALSE(f.model->UpdateBandLevel());
    ASSERT_EQ(levels.seen.size(), 1u);
    EXPECT_TRUE(levels.seen[0].second);
    EXPECT_EQ(f.model->GetBandTitles().size(), 34u);
    EXPECT_STREQ(f.model->GetBandTitles()[33].title, "Myth");
}

TEST(BandModelRewards, LabelUnlockPromptsOncePerBit) {
    ModelFixture f;
    SongRecord song;
    song.genre = "Punk";
    f.server->SetStat("tutorial3", 0);
    f.server->SetStat("total_punk", 5);
    f.model->ShowLabelUnlockPrompt(song);
    EXPECT_TRUE(f.hub.popups.empty());

    f.server->SetStat("total_punk", 4);
    f.model->ShowLabelUnlockPrompt(song);
    ASSERT_EQ(f.hub.popups.size(), 1u);
    EXPECT_EQ(f.hub.popups[0].kind, 4);
    EXPECT_EQ(f.hub.popups[0].text, "splitliprecordsAboutToUnlock");
    EXPECT_EQ(f.hub.popups[0].secondText, "");
    f.model->ShowLabelUnlockPrompt(song);
    EXPECT_EQ(f.hub.popups.size(), 1u);

    f.server->SetStat("total_punk", 7);
    f.model->ShowLabelUnlockPrompt(song);
    ASSERT_EQ(f.hub.popups.size(), 2u);
    EXPECT_EQ(f.hub.popups[1].text, "splitliprecordsUnlocked");
    EXPECT_EQ(f.hub.popups[1].secondText, "Split Lip Records");
    EXPECT_EQ(f.model->GetStat("tutorial3"), 0x40001);
}

class BalanceGuard {
public:
    BalanceGuard() : saved_(*BalanceSettings::GetInstance()) {}
    ~BalanceGuard() { *BalanceSettings::GetInstance() = saved_; }

private:
    BalanceSettings saved_;
};

// A length of 0 ends its phase on the first tick; only a negative one, which
// would never end, takes the default.
TEST(BandModelPhases, ZeroDurationEndsOnTheFirstTickNegativeFallsBack) {
    BalanceGuard guard;
    BalanceSettings::GetInstance()->gamePhaseDurations0 = 0;
    BalanceSettings::GetInstance()->gamePhaseDurations1 = -4;
    ModelFixture f;
    // The work phases run on the song a recording made.
    f.model->AddSong(BandModel::SongCompletion());
    ASSERT_NE(f.model->GetCurrentSong(), nullptr);
    f.model->SetPhase(128);
    EXPECT_EQ(f.model->GetPhaseDuration(), 0u);
    f.model->Tick(0.05f);
    EXPECT_EQ(f.model->GetPhase(), 256u);
    EXPECT_EQ(f.model->GetPhaseDuration(), 2u);
    // Widened as it stands, -4 would be a length of 2^64 - 4 s: the song
    // would never get past this phase.
    for (int i = 0; i < 60; ++i) f.model->Tick(0.05f);
    EXPECT_EQ(f.model->GetPhase(), 512u) << "the writing-done phase never ended";
}

TEST(BandModelPhases, TimedPhasesRunInOrderAndWaitForThePlayer) {
    ModelFixture f;
    PhaseLog log;
    f.model->AddSong(BandModel::SongCompletion());
    f.model->OnPhaseChanged.AddListener(&log, &PhaseLog::On);
    f.model->SetPhase(128);
    for (int i = 0; i < 400; ++i) f.model->Tick(0.05f);
    // 8 s writing, 2 s writing done, then assigning waits for the player.
    EXPECT_EQ(f.model->GetPhase(), 512u);
    EXPECT_EQ(log.changes, (std::vector<std::pair<uint32_t, uint32_t>>{{128, 32}, {256, 128}, {512, 256}}));
    EXPECT_EQ(f.model->GetPhaseProgress(), f.model->GetPhaseElapsed() / 2.0f);

    // Song finished and any phase beyond it other than the solo ones waits.
    for (uint32_t phase : {0x8000u, 0x40000u}) {
        f.model->SetPhase(phase);
        for (int i = 0; i < 200; ++i) f.model->Tick(0.5f);
        EXPECT_EQ(f.model->GetPhase(), phase);
    }
}

TEST(BandModelPhases, FastModeTenTimesAsFast) {
    ModelFixture f;
    f.model->SetPhase(1024);
    f.model->Tick(0.1f);
    EXPECT_NEAR(f.model->GetPhaseElapsed(), 0.1f, 1e-5);
    EXPECT_TRUE(f.model->OnFastModeBinding());
    f.model->Tick(0.1f);
    EXPECT_NEAR(f.model->GetPhaseElapsed(), 1.1f, 1e-5);
    f.model->OnFastModeBinding();
    f.model->Tick(0.1f);
    EXPECT_NEAR(f.model->GetPhaseElapsed(), 1.2f, 1e-5);
}

TEST(BandModelPhases, PauseReasons) {
    ModelFixture f;
    f.model->Pause(4);
    f.model->Pause(8);
    EXPECT_EQ(f.CountSent("pause_game"), 1);
    EXPECT_FALSE(f.studio.inputEnabled);
    f.model->Unpause(4);
    EXPECT_EQ(f.CountSent("unpause_game"), 0);
    f.model->Unpause(8);
    EXPECT_EQ(f.CountSent("unpause_game"), 1);
    EXPECT_TRUE(f.studio.inputEnabled);

    // A solo keeps the clock and the studio; the solo prompt stops the clock only.
    f.model->SetPhase(1024);
    f.model->Pause(128);
    EXPECT_TRUE(f.studio.inputEnabled);
    f.model->Tick(0.5f);
    EXPECT_NEAR(f.model->GetPhaseElapsed(), 0.5f, 1e-5);
    f.model->Unpause(128);
    f.model->Pause(512);
    EXPECT_TRUE(f.studio.inputEnabled);
    f.model->Tick(0.5f);
    EXPECT_NEAR(f.model->GetPhaseElapsed(), 0.5f, 1e-5);
}

// The first solo's prompt holds the band and keeps the room open for the tap
// it asks for; it returns after twenty seconds of the band held by it alone.
// A screen opened over it stops that count without starting it afresh.
class PhasesSoloPromptCount : public GameEventListener {
public:
    void OnGameEvent(const GameEvent*) override { ++posts; }
    int posts = 0;
};

TEST(BandModelPhases, TheSoloPromptReturnsAfterTwentySecondsHeldAlone) {
    ModelFixture f;
    PhasesSoloPromptCount prompts;
    EventBus::GetInstance()->AddListener(&prompts, "FirstSoloPrompt");
    f.model->SetStat("tutorial", 5);
    f.model->SetPhase(kPhaseRecording);
    f.model->Pause(kPauseSoloPrompt);
    EXPECT_TRUE(f.studio.inputEnabled);
    f.model->Tick(15.0f);
    f.model->Pause(kPauseContextMenu);
    f.model->Tick(10.0f);
    f.model->Unpause(kPauseContextMenu);
    EXPECT_TRUE(f.studio.inputEnabled);
    EXPECT_EQ(prompts.posts, 0);
    f.model->Tick(4.0f);
    EXPECT_EQ(prompts.posts, 0);
    f.model->Tick(1.1f);
    EXPECT_EQ(prompts.posts, 1);
    f.model->Tick(20.5f);
    EXPECT_EQ(prompts.posts, 2);
    EventBus::GetInstance()->RemoveListener(&prompts);
}

// The first solo's step across a quit: the save keeps the step, not the
// prompt's holds. A game started again in the middle of the recording, past
// the prompt's mark, prompts again and holds the band and the charts; a
// recording short of the mark waits for it; a prompt still held is not
// doubled; a game dropped by a load lets go of the prompt it held, or the
// next game's clock stands.
TEST(BandModelPhases, TheFirstSoloPromptComesBackAfterARestart) {
    const struct {
        const char* what;
        int32_t step;
        bool held;
        float elapsed;
        int prompts;
    } cases[] = {
        {"due at the mark", 4, false, 4.6f, 1},
        {"short of the mark", 4, false, 2.0f, 0},
        {"prompted before a quit", 5, false, 4.6f, 1},
        {"prompted, quit short of the mark", 5, false, 2.0f, 0},
        {"prompt still up", 5, true, 4.6f, 0},
        {"past the solo", 6, false, 4.6f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelFixture f;
        PhasesSoloPromptCount prompts;
        EventBus::GetInstance()->AddListener(&prompts, "FirstSoloPrompt");
        f.model->SetStat("tutorial", c.step);
        f.model->AddSong(BandModel::SongCompletion());
        f.model->SetPhase(kPhaseRecording);
        if (c.held) {
            f.model->Pause(kPauseSoloPrompt);
            f.model->chartHoldReasons |= kChartHoldSoloPrompt;
        }
        f.model->Tick(c.elapsed);
        f.model->Tick(0.05f);
        EXPECT_EQ(prompts.posts, c.prompts);
        if (c.prompts > 0 || c.held) {
            EXPECT_EQ(f.model->GetStat("tutorial"), 5);
            EXPECT_EQ(f.model->GetPauseReasons(), static_cast<uint32_t>(kPauseSoloPrompt));
            EXPECT_EQ(f.model->chartHoldReasons, static_cast<uint32_t>(kChartHoldSoloPrompt));
            EXPECT_TRUE(f.studio.inputEnabled) << "the room must take the tap the prompt asks for";
            // A load drops this game: the next one is held by nothing. A
            // next game past the solo step is never prompted, so nothing
            // would ever lift a hold left over.
            f.model->Reset();
            EXPECT_EQ(f.model->GetPauseReasons(), 0u);
            EXPECT_EQ(f.model->chartHoldReasons, 0u);
            f.model->SetStat("tutorial", 6);
            f.model->AddSong(BandModel::SongCompletion());
            f.model->SetPhase(kPhaseRecording);
            f.model->Tick(100.0f);
            EXPECT_NE(f.model->GetPhase(), static_cast<uint32_t>(kPhaseRecording))
                << "the next game's clock stands";
        } else {
            EXPECT_EQ(f.model->GetPauseReasons(), 0u);
            EXPECT_EQ(f.model->chartHoldReasons, 0u);
        }
        EventBus::GetInstance()->RemoveListener(&prompts);
    }
}

// A handle whose state was never set has every bit, the practice and part
// bits among them: the end of its phase sets it idle like any other.
TEST(BandModelPhases, AnUnsetHandleIsSetIdleWhenItsPhaseEnds) {
    for (uint32_t phase : {kPhaseAssignWriters, kPhaseWritingDone}) {
        SCOPED_TRACE(phase);
        ModelFixture f;
        f.server->GetPlayer().band.push_back(NewMusicianRecord("Zeke Zodiac"));
        f.model->PollEnergy();
        ASSERT_EQ(f.model->GetBand().size(), 1u);
        MusicianHandle* h = f.model->GetBand()[0];
        h->stateCode = kRoleUnset;
        f.model->SetPhase(phase);
        f.model->SetPhase(kPhaseAdvance);
        EXPECT_EQ(h->stateCode, 0u);
    }
}

// A solo is for a musician playing or singing a part of the recording; a
// handle whose state was never set has those bits too.
TEST(BandModelPhases, WhoCanSolo) {
    const struct {
        uint32_t phase;
        uint32_t state;
        bool can;
    } cases[] = {
        {kPhaseRecording, kRoleGuitar, true},  {kPhaseRecording, kRoleBass, true},
        {kPhaseRecording, kRoleUnset, true},   {kPhaseRecording, kRoleIdle, false},
        {kPhaseRecording, kRolePolish, false}, {kPhaseRecording, kRoleWrite, false},
        {kPhaseWriting, kRoleGuitar, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << ", state " << c.state);
        ModelFixture f;
        MusicianHandle handle;
        handle.name = "Zeke Zodiac";
        handle.stateCode = c.state;
        f.model->SetPhase(c.phase);
        EXPECT_EQ(f.model->CanSolo(handle), c.can);
    }
}

// Reasons are bits: an unpause clears its bits whoever else set them, and one
// nobody set sends nothing.
TEST(BandModelPhases, PauseReasonsAreBits) {
    ModelFixture f;
    f.model->Pause(4);
    f.model->Pause(8);
    EXPECT_EQ(f.CountSent("pause_game"), 1);
    f.model->Unpause(4);
    EXPECT_EQ(f.CountSent("unpause_game"), 0);
    f.model->Unpause(8);
    EXPECT_EQ(f.CountSent("unpause_game"), 1);

    f.model->Pause(4);
    f.model->Pause(4);
    f.model->Unpause(4);
    EXPECT_EQ(f.model->GetPauseReasons(), 0u);
    EXPECT_EQ(f.CountSent("pause_game"), 2);
    EXPECT_EQ(f.CountSent("unpause_game"), 2);
    f.model->Unpause(4);
    EXPECT_EQ(f.CountSent("unpause_game"), 2);
}

// Only a solo or its prompt alone (or the tutorial's drink steps) leave the
// room open to touches. A pause of no reason locks it too; any unpause lets
// it go.
TEST(BandModelPhases, APauseLocksTheRoomUnlessASoloOrItsPromptAloneHoldsIt) {
    const struct {
        uint32_t reasons;
        int32_t tutorial;
        bool open;
    } cases[] = {
        {128, 0, true}, {512, 0, true}, {128 | 512, 0, false}, {4, 0, false},
        {4, 10, true},  {1, 11, true},  {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reasons << " at tutorial " << c.tutorial);
        ModelFixture f;
        f.model->SetStat("tutorial", c.tutorial);
        f.studio.inputEnabled = true;
        f.model->Pause(c.reasons);
        EXPECT_EQ(f.studio.inputEnabled, c.open);
        f.model->Unpause(c.reasons);
        EXPECT_TRUE(f.studio.inputEnabled);
    }
}

// Each phase the band enters is told to analytics: the activity it starts
// and the phase as the "riffbook_state" breadcrumb.
TEST(BandModelPhases, PhasesReportTheirActivityAndBreadcrumb) {
    const struct {
        uint32_t phase;
        const char* activity;
    } cases[] = {
        {kPhaseIdle, "idle"},
        {kPhaseSolo, "solo"},
        {kPhaseAssignWriters, "writing"},
        {kPhaseAssignRecording, "recording"},
        {kPhaseAssignPolisher, "polishing"},
        {kPhaseWriting, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        AnalyticsReporter::ResetForTests();
        ModelFixture f;
        f.model->SetPhase(c.phase);
        EXPECT_EQ(AnalyticsReporter::GetInstance().GetActivity(), c.activity);
        EXPECT_EQ(AnalyticsReporter::GetInstance().GetBreadcrumb("riffbook_state"),
                  static_cast<int32_t>(c.phase));
    }
    AnalyticsReporter::ResetForTests();
}

TEST(BandModelPhases, SoloInterruptsAndResumesTheWorkPhase) {
    ModelFixture f;
    f.model->SetPhase(1024);
    f.model->Tick(3.0f);
    f.model->Pause(128);
    f.model->SetPhase(0x10000);
    f.model->Tick(1.0f);
    const float soloElapsed = f.model->GetPhaseElapsed();
    f.model->SetPhase(0);
    EXPECT_EQ(f.model->GetPhase(), 0x20000u);
    EXPECT_EQ(f.model->GetPhaseElapsed(), soloElapsed);
    EXPECT_EQ(f.hub.soloCleanUps, 0) << "the points are still to collect";
    f.model->SetPhase(0);
    EXPECT_EQ(f.model->GetPhase(), 1024u);
    EXPECT_NEAR(f.model->GetPhaseElapsed(), 3.0f, 1e-5);
    EXPECT_EQ(f.model->GetPauseReasons(), 0u);
    EXPECT_EQ(f.hub.soloCleanUps, 1) << "the solo game is over: the hub cleans up";
    f.model->SetPhase(0);
    EXPECT_EQ(f.model->GetPhase(), 2048u);
    EXPECT_EQ(f.hub.soloCleanUps, 1);
}

TEST(BandModelPhases, TutorialWritingLastsLonger) {
    ModelFixture f;
    f.model->SetStat("tutorial", 3);
    f.model->SetPhase(128);
    EXPECT_EQ(f.model->GetPhaseDuration(), 12u);
}

}  // namespace

}  // namespace Tunemoor
