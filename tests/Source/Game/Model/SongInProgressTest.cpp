// The song being made across a restart: the model captures it with the
// rules' song, and a new game takes it up where it stood; a record it cannot
// take up is dropped with a log line and the band plays on.
#include <gtest/gtest.h>

#include "Source/Game/Rules/SongWorkRecord.h"
#include "Source/Game/State/SongInProgressRecord.h"
#include "tests/Source/Game/DebugCapture.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

namespace {

using ModelTesting::ModelFixture;

// Holds only the latest status, so one object can serve several calls in a row. It starts at -1 so
// that a completion that never ran does not look like a result.
struct SongInProgressStatus {
    int status = -1;
    void On(intptr_t, SongRecord*, BandModel*, int s) { status = s; }
};

const char* const kSongBand[] = {"Zeke Zodiac", "Con Kwest", "Tiny Huge"};

// The records go straight into the player's band, so PollEnergy has to run before the model's band
// is used: the tests index GetBand() right after this helper. Setting the idle phase last gives
// every game the same starting point.
void FormSongBand(ModelFixture& f) {
    for (const char* name : kSongBand) f.server->GetPlayer().band.push_back(NewMusicianRecord(name));
    f.model->PollEnergy();
    f.model->SetPhase(kPhaseIdle);
}

// Plain copies with no pointers into the game, so a state read from the first fixture can still be
// compared after that fixture is gone.
struct SongState {
    std::string reply;  // the rules' song as every song reply reads it
    uint32_t phase = 0;
    float elapsed = 0.0f;
    std::string writer;
};

// The writer is the band member whose part is kRoleWrite and whose record is in state 1. The name
// stays empty when nobody is writing, so a song restored without its musician at work shows up as
// a difference.
SongState ReadSongState(ModelFixture& f) {
    SongState s;
    s.reply = SongResultReply(f.server->GetSongWork());
    s.phase = f.model->GetPhase();
    s.elapsed = f.model->GetPhaseElapsed();
    for (const MusicianHandle* h : f.model->GetBand())
        if (h->stateCode == kRoleWrite && h->GetRecord()->state == 1) s.writer = h->name;
    return s;
}

// Two games run one after the other. The inner block plays and packs the song, then its fixture is
// destroyed. The second fixture resets the back end and the model, so only the packed text, the
// state read before and the energies cross over.
TEST(SongInProgress, ASongTakenUpByANewGameGoesOnWhereItStood) {
    std::string saved;
    SongState before;
    std::vector<float> energies;
    {
        ModelFixture f;
        FormSongBand(f);
        SongInProgressStatus status;
        const BandModel::SongCompletion done(&status, &SongInProgressStatus::On);
        f.model->AddSong(done);
        f.model->SetSongSettings("Kept Song", "Self publish", "Rock", ThemeAt(0), done);
        // GetBand()[1] is Con Kwest, the second name in kSongBand. The checks on the writer and on
        // the solo's musician depend on that order.
        f.model->RecordSongPhases({{kRoleWrite, f.model->GetBand()[1]}}, done);
        ASSERT_EQ(status.status, kModelStatusOk);
        ASSERT_EQ(f.model->GetPhase(), kPhaseWriting);
        f.model->Tick(2.0f);
        // A solo and an energy drink the record must carry too.
        SongWork& work = f.server->GetSongWork();
        // Written straight into the rules' song, past the model. The musician is a pointer to the
        // player's record here, while the song taken up later shows the same solo with the
        // musician's name.
        work.challenges.push_back({2, 6.5f, f.server->GetPlayer().band[1], "writing"});
        work.slots[0].drinkGiven = 1;
        // Read after the solo and the drink are added, so that the reply compared at the end
        // includes both.
        before = ReadSongState(f);
        ASSERT_EQ(before.writer, "Con Kwest");
        f.model->KeepSongInProgress(saved);
        ASSERT_FALSE(saved.empty());

        // A solo's phases keep the song in the work phase it interrupted.
        f.model->SetPhase(kPhaseSolo);
        // This second passes inside the solo and must not count for the writing: the captured
        // elapsed time still equals the one read before the solo began.
        f.model->Tick(1.0f);
        SongInProgressRecord duringSolo;
        ASSERT_TRUE(f.model->CaptureSongInProgress(duringSolo));
        EXPECT_EQ(duringSolo.phase, kPhaseWriting);
        EXPECT_FLOAT_EQ(duringSolo.elapsed, before.elapsed);
        // Taken last, so that the new game's musicians get the energy they had when this one
        // stopped.
        for (const MusicianRecord* m : f.server->GetPlayer().band) energies.push_back(m->energy);

        // Idle again, the model has no song to keep.
        f.model->SetPhase(kPhaseIdle);
        // Starts with text in it to show that keeping no song clears the string instead of leaving
        // an old record behind.
        std::string none = "old";
        f.model->KeepSongInProgress(none);
        EXPECT_EQ(none, "");
    }

    ModelFixture f;
    FormSongBand(f);
    PlayerState& player = f.server->GetPlayer();
    // The new band is built from fresh records, so the energies of the first game are put back by
    // hand before the song is taken up.
    for (size_t i = 0; i < energies.size(); ++i) player.band[i]->energy = energies[i];
    // The text and the pending flag are set together, standing for a loaded save. Taking the song
    // up uses the offer up, so HasSongToTakeUp is false right afterwards.
    player.songInProgress = saved;
    player.songInProgressPending = true;
    ASSERT_TRUE(f.model->HasSongToTakeUp());
    ASSERT_TRUE(f.model->TakeUpSongInProgress());
    EXPECT_FALSE(f.model->HasSongToTakeUp());
    const SongState after = ReadSongState(f);
    EXPECT_EQ(after.reply, before.reply);
    EXPECT_EQ(after.phase, kPhaseWriting);
    EXPECT_FLOAT_EQ(after.elapsed, before.elapsed);
    EXPECT_EQ(after.writer, "Con Kwest");
    ASSERT_NE(f.model->GetCurrentSong(), nullptr);
    EXPECT_EQ(f.model->GetCurrentSong()->name, "Kept Song");
    EXPECT_EQ(f.model->GetCurrentSong()->genre, "Rock");
    ASSERT_EQ(f.model->GetCurrentSong()->solos.size(), 1u);
    EXPECT_EQ(f.model->GetCurrentSong()->solos[0].musician, "Con Kwest");
    // Taken up, the song is the one saved, to the last field.
    std::string again;
    // Packing the song again and comparing whole texts also covers fields that neither the reply
    // nor the model's getters show.
    f.model->KeepSongInProgress(again);
    EXPECT_EQ(again, saved);

    // The writing runs out and closes its phase for the writer, as a song never stopped would.
    f.sent.clear();
    // At most 40 one-second ticks, so a phase that never ends fails the next check instead of
    // hanging the test. The list of sent calls was cleared just before, so the count below covers
    // only what these ticks send.
    for (int i = 0; i < 40 && f.model->GetPhase() == kPhaseWriting; ++i) f.model->Tick(1.0f);
    EXPECT_EQ(f.model->GetPhase(), kPhaseWritingDone);
    ASSERT_EQ(f.CountSent("song_complete_phases"), 1);
    EXPECT_NE(f.sent.front().args.find("\"phase_1\":\"writing\""), std::string::npos) << f.sent.front().args;
}

// Each case spoils one detail of a record that is otherwise good, then expects the same result: a
// log line naming the culprit, an idle model, an idle band and no song on either side.
TEST(SongInProgress, ARecordThatCannotBeTakenUpIsDroppedAndTheBandPlaysOn) {
    SongInProgressRecord good;
    good.phase = kPhaseWriting;
    good.name = "Lost";
    good.genre = "Rock";
    good.style = ThemeAt(0);
    good.slots = {{"writing", "Con Kwest", 1, 1, 1, 1, 1, 5, 7, 0}};
    good.members = {{"Con Kwest", kRoleWrite}};
    // Changes a copy of the good record and packs it, so no case carries over the damage of
    // another.
    auto with = [&](auto change) {
        SongInProgressRecord r = good;
        change(r);
        return PackSongInProgress(r);
    };
    const struct {
        const char* what;
        std::string text;
        // A part of the log text that shows the record was refused for this case's reason and not
        // for some other one.
        const char* said;
    } cases[] = {
        {"not a record", "{\"v\":1,", "not a record"},
        {"an unknown genre", with([](SongInProgressRecord& r) { r.genre = "Polka Metal"; }), "Polka Metal"},
        {"a part the genre lacks", with([](SongInProgressRecord& r) { r.slots[0].role = "kazoo"; }), "kazoo"},
        {"a musician the game lacks", with([](SongInProgressRecord& r) { r.slots[0].musician = "Nobody"; }),
         "Nobody"},
        {"a member not in the band",
         with([](SongInProgressRecord& r) { r.members[0].musician = "Tiny Huge"; }), "Tiny Huge"},
        {"a practice for a part", with([](SongInProgressRecord& r) { r.members[0].part = kRolePractice; }),
         "Con Kwest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built inside the loop, so each case starts with a new back end and a new model.
        ModelFixture f;
        for (const char* name : {"Zeke Zodiac", "Con Kwest"})
            f.server->GetPlayer().band.push_back(NewMusicianRecord(name));
        // Tiny Huge is the player's but sits in the VIP lounge.
        f.server->GetPlayer().vipLounge.push_back(NewMusicianRecord("Tiny Huge"));
        f.model->PollEnergy();
        f.model->SetPhase(kPhaseIdle);
        f.server->GetPlayer().songInProgress = c.text;
        f.server->GetPlayer().songInProgressPending = true;
        // Installed after the setup, so only lines logged while the song is taken up can satisfy
        // the checks.
        Testing::DebugCapture log;
        log.Install();
        EXPECT_FALSE(f.model->TakeUpSongInProgress());
        EXPECT_TRUE(log.Mentions("the song in progress could not be taken up again"));
        EXPECT_TRUE(log.Mentions(c.said)) << (log.Lines().empty() ? "" : log.Lines().back());
        log.Remove();
        EXPECT_EQ(f.model->GetPhase(), kPhaseIdle);
        EXPECT_EQ(f.model->GetCurrentSong(), nullptr);
        EXPECT_EQ(f.model->GetBand().size(), 2u);
        for (const MusicianHandle* h : f.model->GetBand()) EXPECT_EQ(h->GetRecord()->state, 0) << h->name;
        // The rules' song must be empty as well as the model's. A slot or genre left there would
        // outlive the refused record.
        EXPECT_EQ(f.server->GetSongWork().genre, nullptr);
        // The saved text is dropped too, so the same bad record is not tried again.
        EXPECT_EQ(f.server->GetPlayer().songInProgress, "");
        EXPECT_FALSE(f.model->HasSongToTakeUp());
    }
}

}  // namespace

}  // namespace Tunemoor
