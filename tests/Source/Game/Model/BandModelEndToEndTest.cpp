// The game model over the real rules back end, ticking at 0.05 s on a manual
// clock: a new game, a starter band, one song through every phase to the
// charts and its royalties, a training and an audition; the save it leaves
// loads back equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <pugixml.hpp>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/RulesRandom.h"
#include "tests/Source/Game/ModelFakes.h"
#include "tests/Source/Game/ModelSaveHost.h"
#include "tests/Source/Game/RichState.h"
#include "tests/Source/Game/SaveFixture.h"
#include "tests/testing/ManualClock.h"

namespace Tunemoor {

namespace {

using namespace ModelTesting;

constexpr float kStep = 0.05f;

struct EndToEndRecorder {
    std::vector<uint32_t> phases;
    std::vector<uint32_t> currencyBits;
    std::vector<int32_t> royalties;
    std::vector<int32_t> chartPositions;
    int charted = 0, left = 0;

    void OnPhase(uint32_t phase, uint32_t, BandModel*, intptr_t) { phases.push_back(phase); }
    void OnCurrency(uint32_t bits, BandModel*, intptr_t) { currencyBits.push_back(bits); }
    void OnRoyalties(const BandModel::RoyaltyPayment& p) { royalties.push_back(p.amount); }
    void OnCharted(const std::vector<SongRecord*>& songs, BandModel*, intptr_t) {
        charted += static_cast<int>(songs.size());
    }
    void OnLeft(SongRecord*, BandModel*, intptr_t) { ++left; }
};

struct Status {
    int calls = 0, status = -1;
    void OnSong(intptr_t, SongRecord*, BandModel*, int s) { Set(s); }
    void OnTrain(int, MusicianHandle*, BandModel*, int s) { Set(s); }
    void OnAudition(const std::vector<MusicianHandle*>&, BandModel*, int s) { Set(s); }
    void Set(int s) {
        ++calls;
        status = s;
    }
};

class ModelEndToEnd : public GameTesting::SaveFixture {
protected:
    void SetUp() override {
        GameTesting::SaveFixture::SetUp();
        EventBus::GetInstance()->ResetForTests();
        LocalScriptServer::ResetForTests();
        server = LocalScriptServer::GetInstance();
        server->SetServices(RulesServices());  // the player state's own files
        server->Initialise();
        Tunemoor::SeedRulesRandom(31);
        BandModel::ResetForTests();
        model = BandModel::GetInstance();
        BandModelSeams seams;
        seams.studio = &studio;
        seams.hub = &hub;
        seams.hints = &hints;
        seams.audio = &audio;
        model->SetSeams(seams);
        GameServices::SetSaveHost(&host);
        PlayerState::SetResetHook(&BandModelSaveHost::OnPlayerReset, nullptr);
        leaderboard.SetEnabled(true);
        Gantry::ServiceManager::GetInstance().RegisterService<Gantry::ILeaderboardService>(&leaderboard);
        model->OnPhaseChanged.AddListener(&rec, &EndToEndRecorder::OnPhase);
        model->OnCurrencyChanged.AddListener(&rec, &EndToEndRecorder::OnCurrency);
        model->OnRoyaltiesPaid.AddListener(&rec, &EndToEndRecorder::OnRoyalties);
        model->OnSongsCharted.AddListener(&rec, &EndToEndRecorder::OnCharted);
        model->OnSongLeftCharts.AddListener(&rec, &EndToEndRecorder::OnLeft);
    }
    void TearDown() override {
        Gantry::ServiceManager::ResetForTests();
        PlayerState::SetResetHook(nullptr, nullptr);
        GameServices::SetSaveHost(nullptr);
        BandModel::ResetForTests();
        LocalScriptServer::ResetForTests();
        EventBus::GetInstance()->ResetForTests();
        GameTesting::SaveFixture::TearDown();
    }

    // Ticks until the phase is reached; false after a minute of game time.
    bool TickUntil(uint32_t phase) {
        for (int i = 0; i < 1200 && model->GetPhase() != phase; ++i) Tick();
        return model->GetPhase() == phase;
    }
    void Tick() {
        clock.AdvanceSeconds(kStep);
        model->Tick(kStep);
        for (const SongRecord* s : model->GetChartedSongs()) {
            if (rec.chartPositions.empty() || rec.chartPositions.back() != s->currentPosition)
                rec.chartPositions.push_back(s->currentPosition);
        }
    }
    // Assigns band members, in band order, to every role the phase asks for.
    void Record(uint32_t phase) {
        std::set<uint32_t> roles;
        model->GetPhaseRoles(roles);
        ASSERT_FALSE(roles.empty()) << phase;
        std::vector<BandModel::Assignment> assignments;
        size_t next = 0;
        for (uint32_t role : roles)
            assignments.push_back({role, model->GetBand()[next++ % model->GetBand().size()]});
        Status s;
        model->RecordSongPhases(assignments, BandModel::SongCompletion(&s, &Status::OnSong));
        ASSERT_EQ(s.status, kModelStatusOk) << phase;
    }

    // A new game: the starter band is chosen on the hub.
    void ChooseStarterBand() {
        model->BeginPlay();
        EXPECT_EQ(model->GetPhase(), 4u);
        ASSERT_FALSE(model->GetStarterCandidates().empty());
        std::string args = "{";
        const auto& starters = model->GetStarterCandidates();
        for (size_t i = 0; i < 4 && i < starters.size(); ++i)
            args += (i ? "," : "") + std::string("\"name") + std::to_string(i + 1) + "\":\"" +
                    starters[i]->name + "\"";
        args += "}\n";
        ASSERT_TRUE(server->RunScript("choose_starter_band", args.c_str(), ScriptReplyTarget()));
        model->SetPhase(0);
        model->SetPhase(0);
        EXPECT_EQ(model->GetPhase(), 16u);
        model->PollEnergy();
        ASSERT_GE(model->GetBand().size(), 3u);
        model->RequestContentLists(BandModel::ListsCompletion());
        server->SetStat("tutorial", 7);
        server->SetStat("cash", 200000);
        // Two earlier songs: the third one starts royalties.
        for (int i = 0; i < 2; ++i) {
            PlayerSong earlier;
            earlier.id = i;
            earlier.name = "Earlier " + std::to_string(i);
            earlier.genre = "Blues";
            earlier.style = "Cars";
            server->GetPlayer().songs.push_back(earlier);
        }
        server->SetStat("ac_number_songs", 2);
    }

    Gantry::Testing::ScopedManualClock clock;
    LocalScriptServer* server = nullptr;
    BandModel* model = nullptr;
    RecordingStudio studio;
    RecordingHub hub;
    RecordingHintPrompts hints;
    RecordingAudio audio;
    RecordingLeaderboard leaderboard;
    GameTesting::ModelSaveHost host;
    EndToEndRecorder rec;
};

TEST_F(ModelEndToEnd, NewGameOneSongChartsRoyaltiesTrainingAuditionAndSave) {
    ASSERT_NO_FATAL_FAILURE(ChooseStarterBand());
    rec.phases.clear();

    // One song through every phase.
    Status s;
    model->AddSong(BandModel::SongCompletion(&s, &Status::OnSong));
    ASSERT_EQ(s.status, kModelStatusOk);
    model->SetSongSettings("Idea", "Self publish", "Rock", ThemeAt(0),
                           BandModel::SongCompletion(&s, &Status::OnSong));
    ASSERT_EQ(s.status, kModelStatusOk);
    ASSERT_EQ(model->GetPhase(), 64u);
    Record(64);
    ASSERT_TRUE(TickUntil(512));
    Record(512);
    ASSERT_TRUE(TickUntil(4096));
    Record(4096);
    ASSERT_TRUE(TickUntil(0x8000));
    model->CompleteSongPost(BandModel::SongCompletion(&s, &Status::OnSong));
    ASSERT_EQ(s.status, kModelStatusOk);
    EXPECT_EQ(rec.phases,
              (std::vector<uint32_t>{32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 0x4000, 0x8000, 16}));
    EXPECT_GT(model->GetCurrentSong()->totalUnitsSold, 0);
    // The debut the charts land on is the back end's.
    EXPECT_EQ(model->GetCurrentSong()->chartDebutPosition, server->GetSongWork().chartDebut);

    // Released: it runs its chart and leaves it.
    model->ReleaseSong(BandModel::SongCompletion(&s, &Status::OnSong));
    ASSERT_EQ(s.status, kModelStatusOk);
    EXPECT_EQ(rec.charted, 1);
    SongRecord* song = model->GetCurrentSong();
    for (int i = 0; i < 4000 && rec.left == 0; ++i) Tick();
    EXPECT_EQ(rec.left, 1);
    EXPECT_FALSE(rec.chartPositions.empty());
    EXPECT_GE(song->chartHighestPosition, 1);

    // Sales closed: cash with its sound, fame to the fans leaderboard;
    // royalties paid by the tick.
    const size_t soundsBefore = audio.sounds.size();
    model->FinishSongSales(song->id);
    EXPECT_GT(audio.sounds.size(), soundsBefore);
    EXPECT_EQ(audio.sounds.back(), 8);
    EXPECT_NE(std::find_if(leaderboard.scores.begin(), leaderboard.scores.end(),
                           [](const auto& p) { return p.first == "FANS"; }),
              leaderboard.scores.end());
    server->SetRoyaltiesActive(1);
    for (int i = 0; i < 2000 && rec.royalties.empty(); ++i) Tick();
    ASSERT_FALSE(rec.royalties.empty());
    EXPECT_GT(rec.royalties[0], 0);
    EXPECT_NE(std::find(rec.currencyBits.begin(), rec.currencyBits.end(), 2u), rec.currencyBits.end());

    // A training and an audition.
    MusicianHandle* trainee = model->GetBand()[0];
    const MusicianRecord before = *trainee->GetRecord();
    model->Train(trainee, "0", BandModel::TrainCompletion(&s, &Status::OnTrain));
    EXPECT_EQ(s.status, kModelStatusOk);
    const MusicianRecord* after = trainee->GetRecord();
    EXPECT_GT(after->lyrics + after->creativity + after->melody + after->rhythm + after->polish,
              before.lyrics + before.creativity + before.melody + before.rhythm + before.polish);
    model->StartAudition(0, BandModel::AuditionCompletion(&s, &Status::OnAudition));
    EXPECT_EQ(s.status, kModelStatusOk);

    // The save loads back equal.
    server->SaveNow();
    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    EXPECT_TRUE(loadedFile.GetLoadMessage().empty()) << loadedFile.GetLoadMessage();
    const PlayerState& saved = server->GetPlayer();
    ASSERT_EQ(loaded.band.size(), saved.band.size());
    for (size_t i = 0; i < saved.band.size(); ++i) {
        EXPECT_EQ(loaded.band[i]->name, saved.band[i]->name);
        EXPECT_EQ(loaded.band[i]->lyrics, saved.band[i]->lyrics);
    }
    ASSERT_EQ(loaded.songs.size(), saved.songs.size());
    EXPECT_EQ(loaded.songs.back().name, saved.songs.back().name);
    EXPECT_EQ(loaded.songs.back().chartHighest, saved.songs.back().chartHighest);
    for (const char* stat :
         {"cash", "fame", "inspirado", "energy_drinks", "ac_number_songs", "audition_type"})
        EXPECT_EQ(loaded.GetStat(stat), saved.GetStat(stat)) << stat;
}

// The song's writer also plays in it: a solo of theirs is played on their
// instrument, and counts for that instrument's quests.
TEST_F(ModelEndToEnd, AWritersSoloIsRecordedWithTheInstrumentTheyPlay) {
    ASSERT_NO_FATAL_FAILURE(ChooseStarterBand());
    Status s;
    model->AddSong(BandModel::SongCompletion(&s, &Status::OnSong));
    model->SetSongSettings("Idea", "Self publish", "Rock", ThemeAt(0),
                           BandModel::SongCompletion(&s, &Status::OnSong));
    // The writer (the first member) takes the guitar, the others the rest.
    bool guitarTaken = false;
    for (uint32_t phase : {64u, 512u, 4096u}) {
        ASSERT_TRUE(TickUntil(phase));
        std::set<uint32_t> roles;
        model->GetPhaseRoles(roles);
        if (!roles.count(kRoleGuitar)) {
            Record(phase);
            continue;
        }
        std::vector<BandModel::Assignment> assignments{{kRoleGuitar, model->GetBand()[0]}};
        size_t next = 1;
        for (uint32_t role : roles)
            if (role != kRoleGuitar) assignments.push_back({role, model->GetBand()[next++]});
        model->RecordSongPhases(assignments, BandModel::SongCompletion(&s, &Status::OnSong));
        ASSERT_EQ(s.status, kModelStatusOk);
        guitarTaken = true;
    }
    ASSERT_TRUE(guitarTaken);

    const SongWork& song = server->GetSongWork();
    const MusicianRecord* writer = model->GetBand()[0]->GetRecord();
    ASSERT_EQ(song.slots[0].musician, writer);
    QuestRecord quest;
    quest.statistic = "quest_song_guitar_solos";
    quest.target = 1000;
    server->GetPlayer().challengeSlots[0] = &quest;

    model->Progress().RecordSoloResult(1, 42.0f, 0, writer->name);
    server->GetPlayer().challengeSlots[0] = nullptr;
    ASSERT_EQ(song.challenges.size(), 1u);
    EXPECT_EQ(song.challenges[0].role, "guitar");
    EXPECT_EQ(server->GetStat("quest_song_guitar_solos"), 1);
}

// A saved game whose songs are still on the charts, read the way the game
// reads it: the game holds no reset hook, so a load over a game in play (a
// cloud refresh, or the read at Play after the start screen's) meets the
// records the hub already shows. Each song stays one record in the model's
// songs and charts, the load's state in it, and the charts hand the hub the
// records it has, so no song gets a second ticker. A save that lists a song
// twice (such saves were written) loads it once.
TEST_F(ModelEndToEnd, ASavedChartedSongIsOneRecordHoweverOftenItIsRead) {
    PlayerState::SetResetHook(nullptr, nullptr);
    std::vector<SongRecord*> active;
    GameTesting::FillRichState(server->GetPlayer(), 14, active);
    ASSERT_EQ(active.size(), 3u);
    for (SongRecord* song : active) host.AddActiveSong(song);
    server->GetPlayer().saveFileName = "tunemoor1.xml";
    server->SaveNow();
    // The second song's entry written once more, as the walk's save held it.
    {
        pugi::xml_document save;
        ASSERT_TRUE(save.load_file(Path("tunemoor1.xml").c_str()));
        pugi::xml_node twice = save.find_child_by_attribute("active_song", "id", "11");
        ASSERT_TRUE(twice);
        save.append_copy(twice);
        ASSERT_TRUE(save.save_file(Path("tunemoor1.xml").c_str(), "", pugi::format_raw));
    }
    const std::vector<SongRecord*> held = model->GetChartedSongs();
    held[1]->week = 0.0f;  // the load brings the saved week back

    struct Charted {
        std::vector<const SongRecord*> songs;
        void On(const std::vector<SongRecord*>& charted, BandModel*, intptr_t) {
            songs.assign(charted.begin(), charted.end());
        }
    } charted;
    model->OnSongsCharted.AddListener(&charted, &Charted::On);
    IPlayerStore* store = server->GetServices().store;
    ASSERT_NE(store, nullptr);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "a load over the game in play" : "the same save read again");
        store->LoadGame("tunemoor1.xml");
        EventBus::GetInstance()->UpdateDelayed(0.0f);  // a local slot is read on the next step
        const std::vector<SongRecord*>& songs = model->GetChartedSongs();
        ASSERT_EQ(songs.size(), 3u);
        for (size_t i = 0; i < songs.size(); ++i)
            EXPECT_EQ(songs[i], held[i]) << "a second record for song " << i;
        EXPECT_EQ(held[1]->week, 13.0f);
        EXPECT_EQ(std::vector<const SongRecord*>(held.begin(), held.end()), charted.songs);
    }
    model->OnSongsCharted.RemoveListener(&charted, &Charted::On);
}

// A local slot is read after LoadGame returns, on the next step of the
// delayed calls: the hub hears that the load started before the loaded game
// is set up, since it resets itself as a load starts. A second slot chosen
// before that step replaces the first. The refund check no back end answers
// is sent, printed as unhandled and gets no reply: no server error.
TEST_F(ModelEndToEnd, ALocalSlotLoadsAfterTheHubHeardItStart) {
    for (int slot : {2, 3}) {
        server->GetPlayer().bandName = "Slot " + std::to_string(slot);
        server->SaveAs(LocalScriptServer::SaveSlotFileName(slot).c_str());
    }
    server->GetPlayer().saveFileName.clear();
    server->GetPlayer().bandName.clear();
    ModelTesting::BusRecorder bus({"serverError"});
    testing::internal::CaptureStdout();
    model->LoadGame(2, 0);
    model->LoadGame(3, 0);
    EXPECT_EQ(server->GetPlayer().bandName, "");
    EXPECT_EQ(hub.loadSteps, (std::vector<std::string>{"started", "started"}));
    EventBus::GetInstance()->UpdateDelayed(0.0f);
    EventBus::GetInstance()->UpdateDelayed(0.0f);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server->GetPlayer().bandName, "Slot 3");
    EXPECT_EQ(hub.loadSteps, (std::vector<std::string>{"started", "started", "loaded"}));
    EXPECT_NE(printed.find("Unhandled script call: check_for_refund\n"), std::string::npos) << printed;
    EXPECT_EQ(bus.Count("serverError"), 0);
}

// The contacts' countdowns move only while the hub is idle and no notice
// is held; one that runs out is announced on the tick it is found, or once
// the popup in the way has gone.
TEST_F(ModelEndToEnd, HireCountdownsRunOnlyWhileTheHubIsIdle) {
    HireEntry entry(7, 0);
    entry.countdown = 3600.0f;
    server->GetPlayer().hires.push_back(entry);
    model->SetPhase(kPhaseIdle);
    model->Tick(kStep);
    const float running = server->GetHires().front().countdown;
    EXPECT_LT(running, 3600.0f);
    hub.hubIdle = false;
    for (int i = 0; i < 20; ++i) model->Tick(kStep);
    EXPECT_EQ(server->GetHires().front().countdown, running);
    hub.hubIdle = true;

    struct Expiries {
        int count = 0;
        void On(BandModel*, intptr_t) { ++count; }
    } expiries;
    model->OnHireTimerExpired.AddListener(&expiries, &Expiries::On);
    server->GetPlayer().hires.front().countdown = kStep / 2;
    hub.popupShowing = true;
    for (int i = 0; i < 5; ++i) model->Tick(kStep);
    EXPECT_EQ(expiries.count, 0) << "announced over a popup";
    ASSERT_EQ(server->GetHires().size(), 1u);
    EXPECT_EQ(server->GetHires().front().countdown, 0.0f);
    hub.popupShowing = false;
    model->Tick(kStep);
    EXPECT_EQ(expiries.count, 1);
    EXPECT_TRUE(server->GetHires().empty());

    HireEntry due(8, 0);
    due.countdown = kStep / 2;
    server->GetPlayer().hires.push_back(due);
    model->Tick(kStep);
    EXPECT_EQ(expiries.count, 2) << "the announcement waited a tick";
    model->OnHireTimerExpired.RemoveListener(&expiries, &Expiries::On);
}

// Every countdown the tick runs steps by the tick's own step, however far
// the clock moved: the contacts', the deliveries', the royalties' and the
// timed offers'.
TEST_F(ModelEndToEnd, CountdownsStepByTheTicksStep) {
    HireEntry hire(7, 0);
    hire.countdown = 3600.0f;
    server->GetPlayer().hires.push_back(hire);
    server->GetPlayer().imports.push_back(ImportEntry("drinks_pack", 3600, 2));
    RoyaltyEntry royalty("Song", 10);
    royalty.countdown = 3600.0f;
    server->GetPlayer().royalties.push_back(royalty);
    server->SetRoyaltiesActive(true);
    server->SetStat("inap_drinks_01_sale", 3600 * 1000);
    model->SetPhase(kPhaseIdle);
    clock.AdvanceSeconds(600.0f);
    model->Tick(kStep);
    EXPECT_NEAR(server->GetHires().front().countdown, 3600.0f - kStep, 0.001f);
    EXPECT_NEAR(server->GetPlayer().imports.front().countdown, 3600.0f - kStep, 0.001f);
    EXPECT_NEAR(server->GetPlayer().royalties.front().countdown, 3600.0f - kStep, 0.001f);
    EXPECT_EQ(server->GetStat("inap_drinks_01_sale"), static_cast<int32_t>((3600.0f - kStep) * 1000.0f));
}

// Across a restart the countdowns keep to the clock too: the save's time
// stamp takes the time the game was closed off them as it loads.
TEST_F(ModelEndToEnd, ARestartTakesTheTimeAwayOffTheCountdowns) {
    HireEntry hire(7, 0);
    hire.countdown = 3600.0f;
    server->GetPlayer().hires.push_back(hire);
    server->GetPlayer().imports.push_back(ImportEntry("drinks_pack", 3600, 2));
    server->GetPlayer().bandName = "Clockwork";
    server->SaveAs(LocalScriptServer::SaveSlotFileName(1).c_str());
    server->GetPlayer().hires.clear();
    server->GetPlayer().imports.clear();
    server->GetPlayer().saveFileName.clear();
    time.time += 600;  // the service's clock, which the save's time stamp is read from
    server->GetPlayer().bandName.clear();
    model->LoadGame(1, 0);
    EventBus::GetInstance()->UpdateDelayed(0.0f);  // a local slot is read on the next step
    ASSERT_EQ(server->GetPlayer().bandName, "Clockwork");
    ASSERT_EQ(server->GetHires().size(), 1u);
    EXPECT_NEAR(server->GetHires().front().countdown, 3000.0f, 1.0f);
    ASSERT_EQ(server->GetPlayer().imports.size(), 1u);
    EXPECT_NEAR(server->GetPlayer().imports.front().countdown, 3000.0f, 1.0f);
}

struct HireExpiries {
    int count = 0;
    void On(BandModel*, intptr_t) { ++count; }
};

TEST_F(ModelEndToEnd, ANewGameKeepsNoRoyaltyPayoutStoppedTimerOrHireNoticeOfTheLastOne) {
    server->SetPendingRoyalties(500);
    server->SetRoyaltiesActive(false);
    HireEntry entry(7, 0);
    entry.countdown = 0.01f;
    server->GetPlayer().hires.push_back(entry);
    model->SetPhase(kPhaseIdle);
    hints.ready = false;  // the expired hire's notice waits for the hints
    model->Tick(kStep);
    HireExpiries expiries;
    model->OnHireTimerExpired.AddListener(&expiries, &HireExpiries::On);

    server->GetPlayer().Reset();
    EXPECT_LE(server->GetPendingRoyalties(), 0);
    EXPECT_TRUE(server->IsRoyaltiesActive());
    hints.ready = true;
    model->Tick(kStep);
    EXPECT_EQ(expiries.count, 0);
    model->OnHireTimerExpired.RemoveListener(&expiries, &HireExpiries::On);
}

}  // namespace

}  // namespace Tunemoor
