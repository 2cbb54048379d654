// The band's phase machine, pause reasons and the model tick.
#include <cmath>

#include <json/value.h>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/BandPhases.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/ScriptNames.h"

namespace Tunemoor {

namespace {

// Drives a song through its phases and runs the model's tick. Tick updates the rules back end,
// moves the charts, collects what came in, then lets RunPhaseClock time the current phase unless a
// pause reason stops the clock. A work phase that falls due is reported to the scripts and ended
// through SetPhase, which frees musicians, keeps tutorial and analytics in step and raises
// OnPhaseChanged. Pause reasons are bits in pauseReasons_, so several callers can hold the game at
// once and it resumes when the last bit goes.
uint8_t g_fastMode = 0;

// The tutorial's first solo: due with the second song's recording, then
// prompted until the player opens a solo.
constexpr int32_t kTutorialSoloDue = 4;
constexpr int32_t kTutorialSoloPrompted = 5;

// A length of 0 ends its phase on the first tick. A negative setting (they
// come from the online settings) would widen to a length past any game and
// the phase would never end: it takes the default.
uint64_t Seconds(int32_t value, int32_t fallback) {
    return static_cast<uint64_t>(value >= 0 ? value : fallback);
}

}  // namespace

bool BandModel::IsFastMode() const {
    return g_fastMode != 0;
}

// The flag changes no phase length itself: RunPhaseClock hands it to phases_.Run. The rebuild
// reads the balance settings afresh.
bool BandModel::OnFastModeBinding() {
    g_fastMode = g_fastMode ? 0 : 1;
    RebuildPhaseDurations();
    return true;
}

// The settings are numbered in song order, each work phase followed by its done phase (0 writing,
// 1 writing done, 2 recording and so on), while the calls below take the work phases first. The
// second number counts only for a negative setting: -1 for the recording gives 18, but 0 stays 0.
void BandModel::RebuildPhaseDurations() {
    const BalanceSettings& b = *BalanceSettings::GetInstance();
    phases_.SetDurationOf(kPhaseWriting, Seconds(b.gamePhaseDurations0, 8));
    phases_.SetDurationOf(kPhaseRecording, Seconds(b.gamePhaseDurations2, 18));
    phases_.SetDurationOf(kPhasePolishing, Seconds(b.gamePhaseDurations4, 8));
    phases_.SetDurationOf(kPhaseWritingDone, Seconds(b.gamePhaseDurations1, 2));
    phases_.SetDurationOf(kPhaseRecordingDone, Seconds(b.gamePhaseDurations3, 2));
    phases_.SetDurationOf(kPhasePolishingDone, Seconds(b.gamePhaseDurations5, 4));
    phases_.SetDurationOf(kPhaseSolo, Seconds(b.gamePhaseDurations6, 8));
}

// kPhaseAdvance ends the current phase and moves to the one after it; any other value starts that
// phase directly, without the clean-up done for an ending phase.
void BandModel::SetPhase(uint32_t value) {
    // Has to be worked out before Advance() below, which replaces the phase it looks at.
    const bool soloOver = value == kPhaseAdvance && phases_.GetPhase() == kPhaseSoloDone;
    if (value != kPhaseAdvance) {
        phases_.Start(value);
    } else {
        const uint32_t ending = phases_.GetPhase();
        if (seams_.studio) seams_.studio->OnPhaseEnded(ending);
        if (ending == kPhaseAssignWriters) {
            // Practice stops when the writing starts.
            for (MusicianHandle* h : bandView_) {
                if (h->stateCode & kRolePractice) SetMusicianState(h, kRoleIdle);
            }
            if (seams_.studio) seams_.studio->UpdateInstrumentProps(nullptr);
        } else if (IsWorkDonePhase(ending)) {
            // Parts are kept through the work phase and its done phase and cleared here, so
            // SendSongCompletePhases can still read them from stateCode when the work falls due.
            for (MusicianHandle* h : bandView_) {
                if (h->stateCode & kRoleAllParts) SetMusicianState(h, kRoleIdle);
            }
        }
        phases_.Advance();
        // Lifted only after the advance, so the studio's input is decided with the solo phases
        // already behind.
        if (ending == kPhaseSoloDone) Unpause(kPauseSolo);
    }
    const uint32_t phase = phases_.GetPhase();

    const int32_t tutorial = GetStat("tutorial");
    if (tutorial == 3 && phase == kPhaseWritingDone) EventBus::GetInstance()->Post("EndWriting", 0);

    AnalyticsReporter& analytics = AnalyticsReporter::GetInstance();
    switch (phase) {
        case kPhaseIdle:
            analytics.SetActivity("idle", "");
            break;
        case kPhaseSolo:
            analytics.SetActivity("solo", "");
            break;
        case kPhaseAssignWriters:
        case kPhaseAssignRecording:
        case kPhaseAssignPolisher:
            analytics.SetActivity(phase == kPhaseAssignWriters     ? "writing"
                                  : phase == kPhaseAssignRecording ? "recording"
                                                                   : "polishing",
                                  "");
            // Opened when musicians are being assigned and flushed in the matching done phase
            // below; both ends must use the same number, 2.
            analytics.BeginInspiradoTransaction(GetStat("inspirado"), 2);
            break;
        case kPhaseWritingDone:
        case kPhaseRecordingDone:
        case kPhasePolishingDone:
            analytics.FlushInspiradoTransaction(2);
            break;
        default:
            break;
    }

    // Coming back from a solo resumes a recording already under way, so the check for a tired
    // musician is not repeated then. If several qualify, the last one in bandView_ is named.
    if (IsWorkPhase(phase) && phases_.GetPreviousPhase() != kPhaseSoloDone) {
        MusicianHandle* tired = nullptr;
        for (MusicianHandle* h : bandView_) {
            const MusicianRecord* r = h->GetRecord();
            if (r && r->state == 1 && server_->GetSongPartValue(r) == 0) tired = h;
        }
        if (tired) {
            if (tutorial == 13) {
                // The hint needs its musician before the event that shows it is posted. Moving the
                // step on afterwards (13 to 14, then 14 to 15) limits each message to one showing.
                if (seams_.hints) seams_.hints->SetMusician(tired);
                EventBus::GetInstance()->Post("noEnergyRecord", 0);
                SetStat("tutorial", 14);
            } else if (tutorial == 14) {
                if (seams_.hints) seams_.hints->SetMusician(tired);
                EventBus::GetInstance()->Post("noEnergyRecord2", 0);
                SetStat("tutorial", 15);
            }
        }
    }

    phases_.TakeDuration(GetStat("tutorial") == 3);
    analytics.SetBreadcrumb("riffbook_state", static_cast<int32_t>(phase));
    OnPhaseChanged.Raise(phase, phases_.GetPreviousPhase(), this, 0);
    // The solo game is over: the hub cleans up after it.
    if (soloOver && seams_.hub != nullptr) seams_.hub->CleanUpAfterSolo();
}

bool BandModel::StudioTakesTouches() const {
    const int32_t tutorial = GetStat("tutorial");
    // The two solo reasons are masked out: with only those set the room stays usable, while one
    // further reason closes it. Tutorial steps 10 and 11 keep it open whatever the reasons.
    return tutorial == 10 || tutorial == 11 || (pauseReasons_ & ~(kPauseSolo | kPauseSoloPrompt)) == 0;
}

// Reasons are bits, not counts: pausing twice for one reason is undone by a single Unpause. The
// script hears only of the change from no reason to the first.
void BandModel::Pause(uint32_t reasons) {
    if (pauseReasons_ == 0) {
        SendRewardsOnly(ScriptNames::kPauseGame, std::string(), 0, false);
        const int32_t tutorial = GetStat("tutorial");
        const bool roomStaysOpen =
            reasons == kPauseSolo || reasons == kPauseSoloPrompt || tutorial == 10 || tutorial == 11;
        if (!roomStaysOpen && seams_.studio) seams_.studio->SetInputEnabled(false);
    }
    pauseReasons_ |= reasons;
}

void BandModel::Unpause(uint32_t reasons) {
    const uint32_t before = pauseReasons_;
    pauseReasons_ &= ~reasons;
    // Without the test of the old value, an Unpause on a running game would send the script an
    // unpause that has no pause before it.
    if (before != 0 && pauseReasons_ == 0)
        SendRewardsOnly(ScriptNames::kUnpauseGame, std::string(), 0, false);
    // Decided again on each call, even when reasons remain: if a solo reason is the only one left,
    // the room opens although the game is still paused.
    if (seams_.studio) seams_.studio->SetInputEnabled(StudioTakesTouches());
}

// Undoes the chart hold, the screen entry and the pause together. While the tutorial step is still
// kTutorialSoloPrompted, a recording past its mark makes RunPhaseClock prompt and pause again on
// its next run.
void BandModel::DropSoloPromptHold() {
    chartHoldReasons &= ~kChartHoldSoloPrompt;
    RemoveOpenScreens(kPauseSoloPrompt);
    if (pauseReasons_ & kPauseSoloPrompt) Unpause(kPauseSoloPrompt);
    rePromptTimer_ = 0.0f;
}

void BandModel::Tick(float dt) {
    server_->Update(dt);

    if (chartHoldReasons == 0 && (GetPhase() == kPhaseIdle || IsWorkPhase(GetPhase()))) StepCharts(dt);

    bool changed = !server_->IsTimersHeld() && UpdateRoyalties(dt);
    // The call stands left of the || so that it runs on each tick; the other way round, a royalty
    // change would skip the deliveries. The hire line below follows the same rule.
    changed = RunDeliveries(dt) || changed;
    changed = UpdateHireAnnouncements(dt) || changed;
    // What the back end handed over may change what the studio shows (an
    // import's prop arriving while another screen is open).
    if (changed) OnChanged.Raise(this, 0);

    if ((pauseReasons_ & kClockStoppingPauses) == 0) {
        // The comparison is exact: a second pause reason stops the timer where it is, and the
        // prompt is repeated only when the solo prompt alone holds the game.
        RunPhaseClock(dt);
    } else if (pauseReasons_ == kPauseSoloPrompt && GetStat("tutorial") == kTutorialSoloPrompted) {
        rePromptTimer_ += dt;
        if (rePromptTimer_ > kSoloRePromptSeconds) {
            rePromptTimer_ = 0.0f;
            EventBus::GetInstance()->Post("FirstSoloPrompt", 0);
        }
    }

    if (GetStat("ac_idle") < 300) {
        // Measures one unbroken stretch: leaving the idle phase or pausing sets it back to 0. The
        // stat gets whole seconds, so 299.9 is written as 299, and from 300 on this block is
        // skipped.
        idleAccumulator_ = (GetPhase() == kPhaseIdle && pauseReasons_ == 0) ? idleAccumulator_ + dt : 0.0f;
        server_->SetAchievementStat("ac_idle", static_cast<int32_t>(idleAccumulator_));
    }
}

void BandModel::RunPhaseClock(float dt) {
    // Run returns the elapsed time from before this step; comparing it with the threshold below
    // shows whether the mark was crossed on this very tick.
    const float before = phases_.Run(dt, g_fastMode != 0);

    if (phases_.IsDue()) {
        if (IsWorkPhase(GetPhase())) {
            // Sent while the model is still in the work phase; the done phase begins only after
            // the report. A due phase that is neither work nor work done is not ended here.
            SendSongCompletePhases();
            SetPhase(kPhaseAdvance);
        } else if (IsWorkDonePhase(GetPhase())) {
            SetPhase(kPhaseAdvance);
        }
    }

    const int32_t tutorial = GetStat("tutorial");
    if (tutorial == 3 && GetPhase() == kPhaseWriting && phases_.GetElapsed() >= 0.5f)
        EventBus::GetInstance()->Post("LookPoints", 0);

    // A quarter of the set recording length: 18 seconds put the mark at 4.5.
    const float threshold = static_cast<float>(phases_.GetDurationOf(kPhaseRecording)) * 0.25f;
    if (GetPhase() == kPhaseRecording && phases_.GetElapsed() >= threshold) {
        if (tutorial == 3 && before < threshold && seams_.studio) {
            MusicianHandle* top = nullptr;
            uint32_t role = 0;
            if (seams_.studio->FindTopContributor(top, role) && top) {
                if (seams_.hints) {
                    seams_.hints->SetMusician(top);
                    seams_.hints->SetText(MusicianRoleFlags::NameOf(role));
                }
                EventBus::GetInstance()->Post("RecordingFeedback", 0);
            }
        }
        // The first solo's step: due when the recording reaches the mark,
        // and again when a restart cut the prompt short (the step was kept
        // in the save, the prompt's hold was not, and without it the
        // tutorial's road to the solo is lost).
        const int32_t step = GetStat("tutorial");
        // Once the prompt is up, the step is kTutorialSoloPrompted and the pause bit is set, so
        // neither half of this test holds and Tick's timer takes over the repeats.
        if (step == kTutorialSoloDue ||
            (step == kTutorialSoloPrompted && (pauseReasons_ & kPauseSoloPrompt) == 0)) {
            EventBus::GetInstance()->Post("FirstSoloPrompt", 0);
            chartHoldReasons |= kChartHoldSoloPrompt;
            Pause(kPauseSoloPrompt);
            SetStat("tutorial", kTutorialSoloPrompted);
        }
    }
}

// Needs a current song. Members are numbered from 1 without gaps because n grows only for those
// taken: if the first of three is skipped, the others go out as musician_id_1 and musician_id_2.
// With nobody taken, no call is made.
void BandModel::SendSongCompletePhases() {
    Json::Value args(Json::objectValue);
    args["index"] = currentSong_->id;
    int n = 0;
    for (MusicianHandle* h : bandView_) {
        const MusicianRecord* r = h->GetRecord();
        if (!r || r->state != 1) continue;
        ++n;
        std::string role = MusicianRoleFlags::NameOf(h->stateCode);
        if (role == "write") role = "writing";
        args["musician_id_" + std::to_string(n)] = std::to_string(h->id);
        args["phase_" + std::to_string(n)] = role;
    }
    if (n == 0) return;
    Call(ScriptNames::kSongCompletePhases, WriteScriptArguments(args),
         [this](const ScriptReply& reply) { OnPhaseCompleteReply(reply); });
}

void BandModel::OnPhaseCompleteReply(const ScriptReply& reply) {
    ReadSongResults(reply, *currentSong_, "phase complete");
    ApplyPendingRewards();
}

// Holds one due entry in hireTimer_ until the hub can announce it; no further entry is taken while
// one waits. The result tells Tick whether an entry was taken on this tick, not whether it was
// announced.
bool BandModel::UpdateHireAnnouncements(float dt) {
    IMainGameScreen* hub = seams_.hub;
    bool handed = false;
    if (!hireTimer_ && hub && hub->IsHubIdle()) {
        if (const HireEntry* due = server_->UpdateHires(dt)) {
            hireTimer_ = *due;
            handed = true;
        }
    }
    if (!hireTimer_) return handed;
    // A held announcement waits for the hub to be free to say it.
    const bool ready = seams_.hints && seams_.hints->IsReady();
    if (!ready || !hub || hub->IsStartScreenOpen() || GetPhase() < kPhaseIdle || hub->IsPopupShowing())
        return handed;
    const intptr_t top = hub->GetTopController();
    // With another controller on top, the event goes out only if no hint is queued. The held entry
    // is dropped either way, and OnHireTimerExpired is raised even without the event.
    const bool post = top == 0 || seams_.hints->CountQueued() == 0;
    if (hireTimer_->countdown <= 0.0f) {
        hireTimer_.reset();
        server_->UpdateHires(dt);
        if (post) EventBus::GetInstance()->Post("hire_timer_expired", top);
        OnHireTimerExpired.Raise(this, 0);
    } else {
        hireTimer_.reset();
        if (post) EventBus::GetInstance()->Post("hire_timer_remainder", top);
    }
    return handed;
}

}  // namespace Tunemoor
