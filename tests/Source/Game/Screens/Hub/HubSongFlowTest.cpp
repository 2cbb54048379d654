// The hub following a song over the real back end, its notice queue and its
// song slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Source/Game/AnalyticsReporter.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Screens/Common/ScreenIds.h"
#include "Source/Game/Screens/Hub/PendingScreen.h"
#include "Source/Game/Screens/Hub/SongSlot.h"
#include "Source/Game/Screens/HubScreens.h"
#include "Source/Game/State/SaveHost.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/ui/Component.h"
#include "tests/Source/Game/ModelSaveHost.h"
#include "tests/Source/Game/Screens/Common/ScreenHarness.h"

namespace Tunemoor::ScreenTesting {

namespace {

// Takes the hub through a song by pressing buttons, closing child screens and stepping time, then
// checks what came of it: scripts sent to the back end, the model's phase, sounds, animations and
// posted events. HubFlow prepares a hub with a formed band and loaded content lists, and empties
// the script and event records so that counts start from zero. After the full run from the record
// button to the release, the tests take up cancelled settings, a reset, a reload in mid-song, the
// notice queue and the song slot. Closing a screen is often what moves the flow on, and some steps
// wait until it has finished sliding out.
constexpr const char* kRecordButton = ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
constexpr const char* kMatchIcon = ".mainscreen@GameControls.Mp3Slot.Mp3.Mp3Contents.MatchIcon";
constexpr const char* kProgressBar = ".mainscreen@GameControls.Mp3Slot.Mp3.Mp3Contents.ProgressBar";
constexpr const char* kBanner = ".mainscreen@Achievement";
constexpr const char* kResultsNext = ".SongComplete.CenterAnchor@FloatingContainer@NextButton";

class HubFlow : public ScreenHarness {
protected:
    void SetUp() override {
        ScreenHarness::SetUp();
        StartHub(Makers());
        hub->GetChild(HubChild::Start)->Close();
        ASSERT_TRUE(FormBandAndWaitForHud());
        server->SetStat("tutorial", 13);
        // The completion is empty and the genres are read on the next line, so the lists have to
        // be in the model by the time this call returns.
        model->RequestContentLists(BandModel::ListsCompletion());
        ASSERT_FALSE(model->GetGenres().empty());
        scripts.clear();
        posted.clear();
    }

    // Virtual so that a derived fixture can swap a child screen. SetUp makes the call because, in
    // C++, one made from this class's constructor would not reach the override.
    virtual std::array<HubChildMaker, kHubChildCount> Makers() const { return GetHubChildMakers(); }
    UIController* Child(HubChild child) { return hub->GetChild(child); }

    // Steps the song's clock, closing each assign screen the hub opens,
    // until the phase comes; false at the cap.
    bool RunSongUntil(uint32_t phase) {
        for (int i = 0; i < kStepCap; ++i) {
            if (model->GetPhase() == phase) return true;
            if (Child(HubChild::AssignMusicians)->IsOpen()) Child(HubChild::AssignMusicians)->Close();
            // Close to the end, frame by frame, so the phase is seen as it comes.
            Step(model->GetPhase() == kPhasePolishingDone ? kFrame : 0.5f);
        }
        // This failure does not stop the test by itself; it records which phase the song was stuck
        // in. Callers wrap the helper in ASSERT_TRUE to stop there.
        ADD_FAILURE() << "phase " << phase << " never came; at " << model->GetPhase();
        return false;
    }

    float Width(const char* path) const { return Find(path)->FindProperty<float>("width")->GetValue(); }

    // The second text gets its own "_post" ending, so an event named after it cannot be counted as
    // one named after the first. Without a hold argument the notice is ready at once.
    HubNotice Notice(int32_t kind, const std::string& text1, int32_t value1 = 0,
                     int32_t hold = kNoticeReady) {
        HubNotice n;
        n.kind = kind;
        n.text1 = text1;
        n.text2 = text1 + "_post";
        n.value1 = value1;
        n.hold = hold;
        return n;
    }
};

TEST_F(HubFlow, ASongFromTheRecordButtonToItsRelease) {
    Press(kRecordButton);
    UIController* settings = Child(HubChild::SongSettings);
    ASSERT_TRUE(settings->IsOpen());
    EXPECT_EQ(CountScript("add_song"), 0);

    settings->Close();
    // Nothing went to the back end while the settings were open. Their close sends both calls and
    // opens the assign screen, whose own close then sends the phases and starts the writing.
    EXPECT_EQ(CountScript("add_song"), 1);
    EXPECT_EQ(CountScript("set_song_settings"), 1);
    ASSERT_TRUE(Child(HubChild::AssignMusicians)->IsOpen());
    EXPECT_EQ(CountScript("song_record_phases"), 0);
    Child(HubChild::AssignMusicians)->Close();
    EXPECT_EQ(CountScript("song_record_phases"), 1);
    ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseWriting));
    const float match = model->GetCurrentSong()->genreStyleMatch;
    Step();
    // The score is not fixed by the test, so the expected animation is worked out from it. Both
    // limits are exclusive: exactly 0.75 or 0.25 gives the plain "pop".
    EXPECT_TRUE(IsPlaying(kMatchIcon, match > 0.75f ? "popHappy" : match < 0.25f ? "popSad" : "pop"));

    ASSERT_TRUE(RunSongUntil(kPhaseSongFinished));
    // One call was counted after the first assign screen. RunSongUntil closes the later ones on
    // the way, and the total is checked as a lower bound.
    EXPECT_GE(CountScript("song_record_phases"), 3);
    EXPECT_EQ(Text(".mainscreen@StingerText"), "SONG COMPLETE!");
    EXPECT_EQ(audio.CountSound(106), model->GetCurrentSong()->genreStyleMatch >= 0.25f ? 1 : 0);

    // The post-completion call waits 1.5 s, then the results open.
    Step(1.4f);
    EXPECT_EQ(CountScript("song_complete_post"), 0);
    // Brings the wait to 1.4 + 0.2 = 1.6 s, just past the 1.5 s delay that the check before found
    // still running.
    Step(0.2f);
    EXPECT_EQ(CountScript("song_complete_post"), 1);
    UIController* complete = Child(HubChild::SongComplete);
    ASSERT_TRUE(complete->IsOpen());

    complete->Close();
    // Close() only starts the slide out. The charts are looked for once the results have gone, and
    // the release is sent only after the charts have closed in turn.
    ASSERT_TRUE(StepUntilClosed(complete));
    UIController* charts = Child(HubChild::SongCharts);
    ASSERT_TRUE(charts->IsOpen());
    EXPECT_EQ(CountScript("song_released"), 0);
    charts->Close();
    ASSERT_TRUE(StepUntilClosed(charts));
    EXPECT_EQ(CountScript("song_released"), 1);
}

// "SONG COMPLETE!" with a score of at least a quarter: the crowd cheers and
// the room's passing effects go 3 s later; below it, neither.
TEST_F(HubFlow, AGoodSongCheersAndClearsTheRoomsEffectsLater) {
    SongRecord* song = ReleaseSongThroughScripts("Cheered");
    ASSERT_NE(song, nullptr);
    struct Case {
        float score;
        bool cheered;
    };
    // The values 0.24 and 0.25 sit on either side of the limit, which itself counts as a cheer.
    // The recorders are emptied in each round, since they would otherwise still hold the round
    // before.
    for (const Case& c : {Case{0.24f, false}, Case{0.25f, true}, Case{0.9f, true}}) {
        SCOPED_TRACE(c.score);
        audio.sounds.clear();
        studio.effectRemovals.clear();
        song->genreStyleMatch = c.score;
        hub->GetSongFlow().StartSongCompleteSequence();
        EXPECT_EQ(audio.CountSound(106), c.cheered ? 1 : 0);
        // The recorder keeps the delay of each removal asked for, so this checks the number of
        // requests as well as the delay: one of 3 s, or an empty list for none.
        EXPECT_EQ(studio.effectRemovals, c.cheered ? std::vector<float>{3.0f} : std::vector<float>{});
    }
}

// Resuming the notices clears the room's passing effects at once, then lets
// the notices held for it through.
TEST_F(HubFlow, ResumingNoticesClearsTheRoomsEffectsThenReleasesTheHeld) {
    Listen("resumed");
    hub->AddNotice(Notice(kNoticeEvent, "resumed", 0, kNoticeHeldForResume));
    StepFrames(3);
    EXPECT_EQ(CountPosted("resumed"), 0);
    EXPECT_TRUE(studio.effectRemovals.empty());
    hub->ResumeNotices();
    // Checked before another frame is stepped: the removal, with a delay of 0, is asked for inside
    // ResumeNotices(), while the held notice is posted in the frames after it.
    EXPECT_EQ(studio.effectRemovals, std::vector<float>{0.0f});
    StepFrames(2);
    EXPECT_EQ(CountPosted("resumed"), 1);
}

// A settings screen whose choice the test sets.
class ChosenSettings : public PendingScreen, public ISongSettingsScreen {
public:
    ChosenSettings() : PendingScreen(kScreenSongSettings, "SongSettings") {}
    bool WasCancelled() const override { return cancelled; }
    SongSettingsChoice GetChoice() const override { return choice; }
    // Static because the hub is handed a maker and the test never holds the screen it builds. The
    // values carry over from one round to the next, so both are set before each opening.
    static inline bool cancelled = false;
    static inline SongSettingsChoice choice;
};

class HubFlowChosenSettings : public HubFlow {
protected:
    std::array<HubChildMaker, kHubChildCount> Makers() const override {
        auto makers = GetHubChildMakers();
        // Only the settings entry is replaced; the other children keep their usual makers. The
        // array is indexed by the HubChild value.
        makers[static_cast<size_t>(HubChild::SongSettings)] = [] {
            return std::unique_ptr<UIController>(std::make_unique<ChosenSettings>());
        };
        return makers;
    }
};

TEST_F(HubFlowChosenSettings, ACancelledOrUnansweredSongSettingsOpensNothing) {
    struct Case {
        bool cancelled;
        const char* genre;
        int addSongCalls;
    };
    // A cancel sends nothing. An unknown genre does send both calls, but gets no answer, so the
    // assign screen stays shut in either case.
    for (const Case& c : {Case{true, "", 0}, Case{false, "NoSuchGenre", 1}}) {
        SCOPED_TRACE(c.cancelled);
        scripts.clear();
        model->SetPhase(kPhaseIdle);
        ChosenSettings::cancelled = c.cancelled;
        ChosenSettings::choice = {"Song", c.genre, "NoSuchStyle", ""};
        hub->OpenChild(Child(HubChild::SongSettings));
        Child(HubChild::SongSettings)->Close();
        EXPECT_EQ(CountScript("add_song"), c.addSongCalls);
        EXPECT_EQ(CountScript("set_song_settings"), c.addSongCalls);
        EXPECT_FALSE(Child(HubChild::AssignMusicians)->IsOpen());
        EXPECT_FALSE(hub->HasOpenChild());
        if (c.cancelled) {
            // The settings slid the HUD out: a cancel brings it back.
            EXPECT_TRUE(IsPlaying(".mainscreen@GameControls", "slideIn"));
        } else {
            // Settings the back end does not answer leave the song at them.
            EXPECT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseSongSettings));
        }
    }
}

TEST_F(HubFlow, AResetDuringTheResultsSkipsTheCharts) {
    // Closing the results normally leads to the charts, as in the full run above, so a reset has
    // to suppress that step.
    hub->OpenChild(Child(HubChild::SongComplete));
    hub->ResetHub();
    // The results slide out as any close of theirs does.
    ASSERT_TRUE(StepUntilClosed(Child(HubChild::SongComplete)));
    EXPECT_FALSE(Child(HubChild::SongCharts)->IsOpen());
    // The skip is for that one closing only.
    hub->OpenChild(Child(HubChild::SongComplete));
    // An ordinary close this time. A skip still in force after the reset would keep the charts
    // shut and fail the last check.
    Child(HubChild::SongComplete)->Close();
    ASSERT_TRUE(StepUntilClosed(Child(HubChild::SongComplete)));
    EXPECT_TRUE(Child(HubChild::SongCharts)->IsOpen());
}

// A reload (a cloud conflict) while a song is under way: the model lets go
// of the song as the load begins, and the hub's reset then closes the song's
// screens. The step each of them starts, and the post-completion call still
// due, find the old song gone: nothing of it is sent, a song the save charts
// stays charted once, and the game goes on.
TEST_F(HubFlow, AReloadMidSongSendsNothingOfTheOldSong) {
    enum Under { kPostCallDue, kResults, kCharts, kAssign };
    const struct {
        const char* name;
        Under under;
        bool savedChartedSong;
        // The script that the interrupted step would send if it still followed the old song. It is
        // null for the charted song, where the chart list is what counts.
        const char* script;
    } cases[] = {
        {"the post-completion call still due", kPostCallDue, false, "song_complete_post"},
        {"the results open, Next pressed as the load starts", kResults, false, "set_song_name"},
        {"the charts open", kCharts, false, "song_released"},
        {"the charts open over a charted song", kCharts, true, nullptr},
        {"the assign screen open", kAssign, false, "song_record_phases"},
    };
    GameTesting::ModelSaveHost host;
    GameServices::SetSaveHost(&host);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SongRecord* charted = c.savedChartedSong ? ReleaseSongThroughScripts("Saved Song") : nullptr;
        // The save is written before the new song is added, so loading slot 2 brings back a state
        // without that song. A song released just above is already in the save.
        server->SaveAs(LocalScriptServer::SaveSlotFileName(2).c_str());
        server->GetPlayer().saveFileName.clear();
        model->SetPhase(kPhaseIdle);
        model->AddSong(BandModel::SongCompletion());
        ASSERT_NE(model->GetCurrentSong(), nullptr);
        UIController* open = nullptr;
        if (c.under == kPostCallDue) {
            hub->GetSongFlow().StartSongCompleteSequence();
        } else if (c.under == kResults) {
            hub->GetSongFlow().StartSongCompleteSequence();
            open = Child(HubChild::SongComplete);
            // The results open only after the post-completion delay, and their Next button is
            // enabled later still. The press below needs it enabled, so the wait is on the button
            // and not just on the screen.
            for (int i = 0; i < kStepCap && !IsEnabled(kResultsNext); ++i) Step(0.05f);
            ASSERT_TRUE(IsEnabled(kResultsNext));
        } else {
            if (c.under == kAssign) {
                // Settings the back end accepts are needed here: the answer moves the song to the
                // assign phase, which the next line requires.
                model->SetSongSettings("Old Song", "Self publish", "Rock", model->GetLyricalStyles()[0].name,
                                       BandModel::SongCompletion());
                ASSERT_EQ(model->GetPhase(), static_cast<uint32_t>(kPhaseAssignWriters));
            }
            open = Child(c.under == kCharts ? HubChild::SongCharts : HubChild::AssignMusicians);
            // The hub may have opened the screen by itself after the settings, so it is opened by
            // hand only when it is not up yet.
            if (!open->IsOpen()) hub->OpenChild(open);
            ASSERT_TRUE(open->IsOpen());
        }
        // Half a second is less than the 1.5 s delay, so in the first case the post-completion
        // call still has about a second to run when the load begins.
        Step(0.5f);
        // Preparing the case sends scripts of its own. Clearing them here means that the count
        // below covers only what is sent from the load onwards.
        scripts.clear();
        model->LoadGame(2, 0);
        if (c.under == kResults) Press(kResultsNext);
        if (open != nullptr) ASSERT_TRUE(StepUntilClosed(open));
        // A whole delay is stepped, plus 60 frames, so a call left over from the old song would
        // have come due before the checks.
        Step(HubSongFlow::kSongCompletePostDelay);
        StepFrames(60);
        EXPECT_FALSE(Child(HubChild::SongComplete)->IsOpen());
        if (c.script != nullptr) EXPECT_EQ(CountScript(c.script), 0);
        for (const SongRecord* song : model->GetChartedSongs())
            EXPECT_EQ(std::count(model->GetChartedSongs().begin(), model->GetChartedSongs().end(), song), 1)
                << "\"" << song->name << "\" is charted twice";
        // The loop above passes without checking anything when the list is empty, so this makes
        // sure that the saved song came back. The old pointer is only compared with null, as the
        // load may have replaced the record.
        if (charted != nullptr) EXPECT_FALSE(model->GetChartedSongs().empty());
    }
    GameServices::SetSaveHost(nullptr);
}

// Records the achievements the banner reports to analytics.
struct AchievementReports {
    AchievementReports() {
        AnalyticsReporter::GetInstance().EnableSending();
        Gantry::EventDispatcher::GetInstance().Subscribe("achievement", this, &AchievementReports::OnEvent);
    }
    // The subscription holds this object's address, so it has to end with the object. The reporter
    // is shared beyond this test, hence the reset of the sending switched on above.
    ~AchievementReports() {
        Gantry::EventDispatcher::GetInstance().Unsubscribe("achievement", this, &AchievementReports::OnEvent);
        AnalyticsReporter::ResetForTests();
    }
    void OnEvent(const Gantry::NamedEvent& event) {
        names.push_back(event.GetString("achievement_name").CStr());
    }
    std::vector<std::string> names;
};

TEST_F(HubFlow, TheSecondAchievementWaitsForTheBannersPulse) {
    AchievementReports reports;
    // For an entry notice, value1 says where it goes: this constant sends it to the banner,
    // whereas an index from 0 to 4 picks a slot in the model's table.
    hub->AddNotice(Notice(kNoticeEntry, "First", kNoticeAchievementBanner));
    hub->AddNotice(Notice(kNoticeEntry, "Second", kNoticeAchievementBanner));
    Step();
    EXPECT_EQ(Text(kBanner + std::string(".AchSlider.AchievementTitle")), "First");
    EXPECT_EQ(audio.CountSound(164), 1);
    EXPECT_EQ(reports.names, std::vector<std::string>{"First"});
    StepFrames(10);
    // The first notice left the queue when it was shown, so the one still counted is "Second",
    // waiting behind the banner.
    EXPECT_EQ(hub->GetSongFlow().GetNotices().GetNotices().size(), 1u);
    ASSERT_TRUE(StepUntilAnimationEnded(kBanner, "Pulse"));
    StepFrames(2);
    EXPECT_EQ(Text(kBanner + std::string(".AchSlider.AchievementTitle")), "Second");
    EXPECT_TRUE(hub->GetSongFlow().GetNotices().GetNotices().empty());
    EXPECT_EQ(reports.names, (std::vector<std::string>{"First", "Second"}));
}

// The banner's "Pulse" ending frees the queue, not the banner going still.
TEST_F(HubFlow, OnlyTheEndOfThePulseLetsTheNextBannerIn) {
    hub->AddNotice(Notice(kNoticeEntry, "First", kNoticeAchievementBanner));
    hub->AddNotice(Notice(kNoticeEntry, "Second", kNoticeAchievementBanner));
    Step();
    // Halts the pulse before its end. The banner is now still, yet it counts as showing until
    // "Pulse" is played again below and runs to its end.
    Find(kBanner)->StopAllAnimations(true);
    StepFrames(3);
    EXPECT_EQ(Text(kBanner + std::string(".AchSlider.AchievementTitle")), "First");
    EXPECT_TRUE(hub->GetSongFlow().GetNotices().IsAchievementShowing());
    Find(kBanner)->PlayAnimation("Pulse", true);
    ASSERT_TRUE(StepUntilAnimationEnded(kBanner, "Pulse"));
    StepFrames(2);
    EXPECT_EQ(Text(kBanner + std::string(".AchSlider.AchievementTitle")), "Second");
}

TEST_F(HubFlow, AHeldNoticeLetsOthersPassUntilTheChartsClose) {
    Listen("held");
    Listen("ready");
    // Queued ahead of "ready", so a queue that only ever looked at its front entry would be stuck
    // here.
    hub->AddNotice(Notice(kNoticeEvent, "held", 0, kNoticeHeldForCharts));
    hub->AddNotice(Notice(kNoticeEvent, "ready"));
    StepFrames(3);
    EXPECT_EQ(posted, std::vector<std::string>{"ready"});
    StepFrames(3);
    EXPECT_EQ(CountPosted("held"), 0);
    hub->OpenChild(Child(HubChild::SongCharts));
    Child(HubChild::SongCharts)->Close();
    EXPECT_EQ(CountPosted("held"), 0) << "the charts are still hiding";
    ASSERT_TRUE(StepUntilClosed(Child(HubChild::SongCharts)));
    StepFrames(3);
    EXPECT_EQ(CountPosted("held"), 1);
}

// The model's table of text-and-value pairs has five entries; a notice for
// any other is dropped and the queue moves on.
TEST_F(HubFlow, AnEntryNoticeOutsideTheModelsTableIsDropped) {
    Listen("next");
    struct Case {
        int32_t index;
        bool stored;
    };
    for (const Case& c :
         {Case{0, true}, Case{4, true}, Case{5, false}, Case{-2, false}, Case{1000000, false}}) {
        SCOPED_TRACE(c.index);
        posted.clear();
        // The two valid slots are blanked in each round, so a stored entry cannot pass on what an
        // earlier round left there.
        model->SetQuestSlot(0, "", 0);
        model->SetQuestSlot(4, "", 0);
        HubNotice entry = Notice(kNoticeEntry, "quest_key", c.index);
        entry.value2 = 77;
        hub->AddNotice(entry);
        hub->AddNotice(Notice(kNoticeEvent, "next"));
        StepFrames(2);
        EXPECT_EQ(CountPosted("next"), 1);
        // A dropped index has no slot to read. For those cases the proof is that "next", queued
        // behind the entry, was still posted within two frames.
        if (c.stored) {
            EXPECT_EQ(model->GetQuestSlot(c.index).name, "quest_key");
            EXPECT_EQ(model->GetQuestSlot(c.index).value, 77);
        }
    }
}

TEST_F(HubFlow, SalesResultsWaitWhileTheSalesScreenIsOpen) {
    UIController* sales = Child(HubChild::SongSalesComplete);
    hub->OpenChild(sales);
    HubNotice release = Notice(kNoticeRelease, "labelUnlocked", 0);
    Listen("labelUnlocked");
    hub->AddNotice(release);
    // Clears every pause bit, so that a pause cannot be what holds the notice back. Only the open
    // sales screen is left as the reason.
    model->Unpause(~0u);
    StepFrames(3);
    EXPECT_EQ(CountPosted("labelUnlocked"), 0);
    sales->Close();
    StepFrames(2);
    EXPECT_EQ(CountPosted("labelUnlocked"), 1);
}

TEST_F(HubFlow, SongSlotBarAndMatchIcon) {
    auto* slot = dynamic_cast<Mp3Slot*>(Child(HubChild::Mp3Slot));
    ASSERT_NE(slot, nullptr);
    struct Bar {
        uint32_t phase;
        float fraction;
        float width;
    };
    // Writing fills the bar from 0 to 52 and polishing from 160 to 209. Recording covers the
    // stretch between, so its half is 52 + 108 / 2 = 106. A phase with no stretch of its own gives
    // 0 whatever the fraction: 0.9 of assigning writers shows nothing.
    for (const Bar& b : {Bar{kPhaseWriting, 0.5f, 26.0f}, Bar{kPhaseWriting, 1.0f, 52.0f},
                         Bar{kPhaseRecording, 0.5f, 106.0f}, Bar{kPhasePolishing, 0.0f, 160.0f},
                         Bar{kPhasePolishing, 1.0f, 209.0f}, Bar{kPhaseAssignWriters, 0.9f, 0.0f}}) {
        slot->SetPhaseProgress(b.phase, b.fraction);
        EXPECT_FLOAT_EQ(Width(kProgressBar), b.width) << b.phase << " " << b.fraction;
    }
    struct Match {
        float score;
        const char* pop;
    };
    for (const Match& m :
         {Match{0.76f, "popHappy"}, Match{0.75f, "pop"}, Match{0.25f, "pop"}, Match{0.2f, "popSad"}}) {
        SCOPED_TRACE(m.score);
        // Stops the pop of the round before, which might still be playing and be taken for this
        // round's.
        Find(kMatchIcon)->StopAllAnimations(true);
        slot->ShowMatch(m.score);
        Step();
        EXPECT_TRUE(IsPlaying(kMatchIcon, m.pop));
    }
    // A raised slot stays through a hide and comes back down without replaying "show".
    slot->ShowRaised();
    StepFrames(20);
    slot->Hide();
    const char* player = ".mainscreen@GameControls.Mp3Slot.Mp3";
    EXPECT_FALSE(IsPlaying(player, "hide"));
    // Show() on a raised slot only lowers it: the raised mark goes, and as the slot never hid,
    // there is no entrance to play.
    slot->Show();
    EXPECT_FALSE(IsPlaying(player, "show"));
    EXPECT_FALSE(slot->IsRaised());
}

}  // namespace

}  // namespace Tunemoor::ScreenTesting
