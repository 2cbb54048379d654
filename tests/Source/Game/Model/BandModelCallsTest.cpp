// The game model's script calls: argument texts and completion statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/value.h>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/BandPhases.h"
#include "tests/Source/Game/ModelFakes.h"

namespace Tunemoor {

namespace {

using ModelTesting::ModelFixture;

// A call's argument text read back as JSON.
Json::Value ParseArgs(const std::string& text) {
    Json::Value args;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &args, &errors)) << text;
    return args;
}

struct SongStatus {
    int calls = 0;
    int status = -1;
    SongRecord* song = nullptr;
    intptr_t context = 0;
    void On(intptr_t c, SongRecord* s, BandModel*, int st) {
        ++calls;
        context = c;
        song = s;
        status = st;
    }
};

TEST(ScriptArguments, CompactSortedTextWithNewline) {
    EXPECT_EQ(WriteScriptArguments(Json::Value(Json::objectValue)), "");
    EXPECT_EQ(WriteScriptArguments(Json::Value()), "");
    Json::Value v(Json::objectValue);
    v["stat"] = "cash";
    v["delta"] = -3;
    v["challenge"] = true;
    v["musician_id"] = std::to_string(7);
    v["name"] = "Caf\xC3\xA9 \"x\"";
    EXPECT_EQ(
        WriteScriptArguments(v),
        "{\"challenge\":true,\"delta\":-3,\"musician_id\":\"7\",\"name\":\"Caf\xC3\xA9 \\\"x\\\"\",\"stat\":"
        "\"cash\"}\n");
}

TEST(BandModelCalls, SongSettingsArgumentsAndStatuses) {
    ModelFixture f;
    SongStatus status;
    const BandModel::SongCompletion done(&status, &SongStatus::On);

    // Settings before a song exists: refused for the phase.
    f.model->SetSongSettings("A", "Self publish", "Rock", ThemeAt(0), done, 77);
    EXPECT_EQ(status.status, kModelStatusWrongPhase);
    EXPECT_EQ(status.context, 77);
    EXPECT_EQ(f.CountSent("set_song_settings"), 0);

    f.model->AddSong(done);
    EXPECT_EQ(status.status, kModelStatusOk);
    ASSERT_NE(status.song, nullptr);
    EXPECT_EQ(f.model->GetPhase(), 32u);
    EXPECT_EQ(f.sent.back().script, "add_song");
    EXPECT_EQ(f.sent.back().args, "");

    f.model->SetSongSettings("My Song", "Self publish", "Rock", ThemeAt(0), done, 5);
    EXPECT_EQ(f.sent.back().args, std::string("{\"board\":\"4-track\",\"genre\":\"Rock\",\"index\":0,"
                                              "\"lyrical_style\":\"") +
                                      ThemeAt(0) +
                                      "\",\"name\":\"My Song\",\"record_label\":\"Self publish\"}\n");
    EXPECT_EQ(status.status, kModelStatusOk);
    EXPECT_EQ(f.model->GetPhase(), 64u);
    EXPECT_EQ(f.model->GetCurrentSong()->name, "My Song");
    EXPECT_EQ(f.model->GetCurrentSong()->genre, "Rock");
    // Songs are matched by genre and theme, never by their name.
    EXPECT_EQ(f.model->CountSongsMatching("Rock", ThemeAt(0)), 1);
    EXPECT_EQ(f.model->CountSongsMatching("My Song", ThemeAt(0)), 0);

    // The back end does not answer an unknown genre: no reply, no
    // completion, and the phase stays.
    ModelTesting::BusRecorder bus{"serverError"};
    f.model->SetPhase(32);
    status = SongStatus();
    f.model->SetSongSettings("B", "Self publish", "No Such Genre", ThemeAt(0), done, 0);
    EXPECT_EQ(f.sent.back().script, "set_song_settings");
    EXPECT_EQ(status.calls, 0);
    EXPECT_EQ(bus.Count("serverError"), 0);
    EXPECT_EQ(f.hub.returns, 0);
    EXPECT_EQ(f.model->GetPhase(), 32u);
}

// A call the back end does not answer calls no completion: the caller hears
// nothing, as it would from a reply that never came.
TEST(BandModelCalls, UnansweredCallsCallNoCompletion) {
    ModelFixture f;
    // An unknown script and one the back end takes without replying: neither
    // is answered, and the caller sees that.
    for (const char* script : {"no_such_script", "song_complete_recording"}) {
        int replies = 0;
        testing::internal::CaptureStdout();
        const bool answered =
            BandModelTestAccess::Call(*f.model, script, "", [&](const ScriptReply&) { ++replies; });
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(answered) << script;
        EXPECT_EQ(replies, 0) << script;
    }

    // A training of a musician the player does not own.
    struct Train {
        int status = -1, ok = -1;
        void On(int o, MusicianHandle*, BandModel*, int s) {
            ok = o;
            status = s;
        }
    } train;
    MusicianHandle stranger;
    stranger.id = 4242;
    f.model->Train(&stranger, "Sing in the Shower", BandModel::TrainCompletion(&train, &Train::On));
    EXPECT_EQ(train.status, -1);
    EXPECT_EQ(f.sent.back().args, "{\"action\":\"Sing in the Shower\",\"musician_id\":\"4242\"}\n");

    // Song steps in the wrong phase are refused without a call.
    SongStatus status;
    const size_t before = f.sent.size();
    f.model->RecordSongPhases({}, BandModel::SongCompletion(&status, &SongStatus::On));
    EXPECT_EQ(status.status, kModelStatusWrongPhase);
    EXPECT_EQ(f.sent.size(), before);

    // Recording phases with a musician the player does not own.
    SongStatus song;
    f.model->AddSong(BandModel::SongCompletion(&song, &SongStatus::On));
    f.model->SetSongSettings("A", "Self publish", "Rock", ThemeAt(0),
                             BandModel::SongCompletion(&song, &SongStatus::On));
    ASSERT_EQ(f.model->GetPhase(), 64u);
    song = SongStatus();
    f.model->RecordSongPhases({{1u, &stranger}}, BandModel::SongCompletion(&song, &SongStatus::On));
    EXPECT_EQ(f.sent.back().script, "song_record_phases");
    EXPECT_EQ(song.calls, 0);
    EXPECT_EQ(f.model->GetPhase(), 64u);
}

TEST(BandModelCalls, ContentListsCompleteOnceWithSortedLists) {
    ModelFixture f;
    struct Lists {
        int calls = 0, status = -1;
        void On(intptr_t, BandModel*, int s) {
            ++calls;
            status = s;
        }
    } lists;
    f.model->RequestContentLists(BandModel::ListsCompletion(&lists, &Lists::On));
    EXPECT_EQ(lists.calls, 1);
    EXPECT_EQ(lists.status, kModelStatusOk);

    const auto& genres = f.model->GetGenres();
    ASSERT_FALSE(genres.empty());
    for (size_t i = 1; i < genres.size(); ++i) {
        const auto& a = genres[i - 1];
        const auto& b = genres[i];
        EXPECT_TRUE(a.group < b.group || (a.group == b.group && a.name <= b.name)) << a.name << " " << b.name;
    }
    const auto& labels = f.model->GetRecordLabels();
    ASSERT_FALSE(labels.empty());
    bool seenLocked = false;
    for (const auto& l : labels) {
        EXPECT_FALSE(seenLocked && l.unlocked) << l.name;
        seenLocked = seenLocked || !l.unlocked;
    }
    EXPECT_FALSE(f.model->GetLyricalStyles().empty());
    EXPECT_EQ(f.model->FindLabel("Self publish").name, "Self publish");
    EXPECT_EQ(f.model->FindLabel("Nobody's Label").name, "");
}

TEST(BandModelCalls, GenreAndLabelSortsAreStable) {
    ModelFixture f;
    BandModelTestAccess::ReadLabels(
        *f.model,
        "<reply><scripts><run status=\"ok\"><result>"
        "<value name=\"B\" is_unlocked=\"0\"/><value name=\"A\" is_unlocked=\"1\"/>"
        "<value name=\"C\" is_unlocked=\"2\"/><value name=\"D\" is_unlocked=\"1\"/>"
        "</result></run></scripts></reply>");
    std::string order;
    for (const auto& l : f.model->GetRecordLabels()) order += l.name;
    EXPECT_EQ(order, "ADBC");

    BandModelTestAccess::ReadGenres(
        *f.model,
        "<reply><scripts><run status=\"ok\"><result>"
        "<value idx=\"0\" name=\"x\" group=\"b\"/><value idx=\"1\" name=\"y\" group=\"a\"/>"
        "<value idx=\"2\" name=\"Y\" group=\"a\"/><value idx=\"3\" name=\"y\" group=\"a\"/>"
        "</result></run></scripts></reply>");
    std::vector<int32_t> indexes;
    for (const auto& g : f.model->GetGenres()) indexes.push_back(g.index);
    EXPECT_EQ(indexes, (std::vector<int32_t>{2, 1, 3, 0}));
}

// A listed song without a number takes the count of songs already held
// (the song being made among them); a numbered one keeps its number.
TEST(BandModelCalls, AnUnnumberedListedSongTakesTheCountOfSongs) {
    ModelFixture f;
    SongStatus status;
    f.model->AddSong(BandModel::SongCompletion(&status, &SongStatus::On));
    ASSERT_NE(status.song, nullptr);
    BandModelTestAccess::ReadSongs(*f.model,
                                   "<reply><scripts><run status=\"ok\"><result>"
                                   "<value name=\"A\"/><value id=\"7\" name=\"B\"/><value name=\"C\"/>"
                                   "</result></run></scripts></reply>");
    std::vector<std::pair<std::string, int32_t>> listed;
    for (const SongRecord* song : f.model->GetSongs())
        if (song != status.song) listed.emplace_back(song->name, song->id);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int32_t>>{{"A", 1}, {"B", 7}, {"C", 3}}));
    EXPECT_EQ(f.model->GetCurrentSong(), status.song);
}

// The song settings' match icon asks how many songs share a genre and a
// style; a song named after a genre must not count. The chart screen asks
// which songs are on the charts and orders them by place.
TEST(BandModelCalls, SongQueriesMatchGenreAndStyleAndKnowTheCharts) {
    ModelFixture f;
    const struct {
        const char* name;
        const char* genre;
        const char* style;
    } songs[] = {{"Dance", "Rock", "Love"}, {"B", "Rock", "Love"}, {"C", "Rock", "Loss"}};
    std::vector<SongRecord*> made;
    for (const auto& row : songs) {
        SongStatus status;
        f.model->SetPhase(kPhaseIdle);
        f.model->AddSong(BandModel::SongCompletion(&status, &SongStatus::On));
        ASSERT_NE(status.song, nullptr);
        status.song->name = row.name;
        status.song->genre = row.genre;
        status.song->style = row.style;
        made.push_back(status.song);
    }
    EXPECT_EQ(f.model->CountSongsMatching("Rock", "Love"), 2);
    EXPECT_EQ(f.model->CountSongsMatching("Rock", "Loss"), 1);
    EXPECT_EQ(f.model->CountSongsMatching("Dance", "Love"), 0);
    EXPECT_EQ(f.model->CountSongsMatching("Rock", "Partying"), 0);

    auto* high = new SongRecord;
    auto* low = new SongRecord;
    high->currentPosition = 3;
    low->currentPosition = 17;
    f.model->AdoptChartedSong(low);
    f.model->AdoptChartedSong(high);
    EXPECT_TRUE(IsSongCharting(high));
    EXPECT_FALSE(IsSongCharting(made[0]));
    EXPECT_FALSE(IsSongCharting(nullptr));
    std::vector<SongRecord*> order = f.model->GetChartedSongs();
    std::stable_sort(order.begin(), order.end(), CompareSongsByCurrentChart);
    EXPECT_EQ(order, (std::vector<SongRecord*>{high, low}));
}

// A part's gains are whole numbers of any size the reply gives: each is held
// to the 32-bit range (NaN gives 0), and so are the song's totals.
TEST(BandModelCalls, SongResultGainsStayInRange) {
    ModelFixture f;
    struct Case {
        const char* gain;
        int32_t part;
        int32_t total;  // the gain in two parts
    } cases[] = {
        {"12.9", 12, 24},
        {"-7.9", -7, -14},
        {"1e30", INT32_MAX, INT32_MAX},
        {"-1e30", INT32_MIN, INT32_MIN},
        {"nan", 0, 0},
        {"inf", INT32_MAX, INT32_MAX},
        {"2147483647.5", INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        const std::string g = c.gain;
        const std::string reply =
            "<reply><scripts><run status=\"ok\"><result name=\"Tune\"><phases>"
            "<value name=\"singer\" start_energy=\"1\" ly=\"" +
            g + "\" cr=\"" + g + "\" me=\"" + g + "\" rh=\"" + g + "\" po=\"" + g +
            "\"/>"
            "<value name=\"guitar\" start_energy=\"1\" ly=\"" +
            g + "\" cr=\"" + g + "\" me=\"" + g + "\" rh=\"" + g + "\" po=\"" + g +
            "\"/>"
            "</phases></result></run></scripts></reply>";
        SongRecord song;
        BandModelTestAccess::ReadSongResults(*f.model, reply.c_str(), song);
        ASSERT_EQ(song.phaseAttributes.size(), 2u) << c.gain;
        for (const auto& [role, gains] : song.phaseAttributes)
            for (int32_t gain : gains) EXPECT_EQ(gain, c.part) << c.gain;
        for (int32_t total : song.attributeTotals) EXPECT_EQ(total, c.total) << c.gain;
    }
}

// When a work phase ends the back end hears the current song and, in band
// order, every member working on it with the part it plays ("write" is
// "writing"); the last phase's workers, set idle since, are not listed.
TEST(BandModelCalls, AWorkPhaseEndsWithTheSongAndItsWorkersInBandOrder) {
    ModelFixture f;
    for (const char* name : {"Zeke Zodiac", "Con Kwest", "Tiny Huge"})
        f.server->GetPlayer().band.push_back(NewMusicianRecord(name));
    f.model->PollEnergy();
    const std::vector<MusicianHandle*> band = f.model->GetBand();
    ASSERT_EQ(band.size(), 3u);
    f.model->AddSong(BandModel::SongCompletion());
    f.model->SetSongSettings("A", "Self publish", "Rock", ThemeAt(0), BandModel::SongCompletion());
    ASSERT_EQ(f.model->GetPhase(), kPhaseAssignWriters);
    const int32_t songId = f.model->GetCurrentSong()->id;

    // Runs the phase to its end; the arguments of the one call it sent.
    auto runPhase = [&](uint32_t workPhase) {
        const size_t before = f.sent.size();
        for (int i = 0; i < 1000 && f.model->GetPhase() == workPhase; ++i) f.model->Tick(0.05f);
        EXPECT_NE(f.model->GetPhase(), workPhase);
        std::vector<Json::Value> calls;
        for (size_t i = before; i < f.sent.size(); ++i) {
            if (f.sent[i].script == "song_complete_phases") calls.push_back(ParseArgs(f.sent[i].args));
        }
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? Json::Value() : calls[0];
    };
    auto expected = [&](std::initializer_list<std::pair<const MusicianHandle*, const char*>> workers) {
        Json::Value v(Json::objectValue);
        v["index"] = songId;
        int n = 0;
        for (const auto& [h, part] : workers) {
            ++n;
            v["musician_id_" + std::to_string(n)] = std::to_string(h->id);
            v["phase_" + std::to_string(n)] = part;
        }
        return v;
    };

    // The last member writes.
    f.model->RecordSongPhases({{kRoleWrite, band[2]}}, BandModel::SongCompletion());
    ASSERT_EQ(f.model->GetPhase(), kPhaseWriting);
    EXPECT_EQ(runPhase(kPhaseWriting), expected({{band[2], "writing"}}));

    // Two parts, handed over against band order.
    for (int i = 0; i < 1000 && f.model->GetPhase() != kPhaseAssignRecording; ++i) f.model->Tick(0.05f);
    ASSERT_EQ(f.model->GetPhase(), kPhaseAssignRecording);
    std::set<uint32_t> roles;
    f.model->GetPhaseRoles(roles);
    ASSERT_GE(roles.size(), 2u);
    const uint32_t first = *roles.begin(), second = *std::next(roles.begin());
    f.model->RecordSongPhases({{first, band[1]}, {second, band[0]}}, BandModel::SongCompletion());
    ASSERT_EQ(f.model->GetPhase(), kPhaseRecording);
    const std::string firstName = MusicianRoleFlags::NameOf(first),
                      secondName = MusicianRoleFlags::NameOf(second);
    EXPECT_EQ(runPhase(kPhaseRecording),
              expected({{band[0], secondName.c_str()}, {band[1], firstName.c_str()}}));
}

// The recording's roles asked for with no song in the studio are none.
TEST(BandModelCalls, RecordingRolesWithoutASongAreNone) {
    ModelFixture f;
    f.model->SetPhase(kPhaseAssignRecording);
    std::set<uint32_t> roles{kRoleWrite};
    f.model->GetPhaseRoles(roles);
    EXPECT_TRUE(roles.empty());
}

// An assignment without a musician is left out of the call, which numbers
// the rest without a gap.
TEST(BandModelCalls, AnAssignmentWithoutAMusicianIsLeftOut) {
    ModelFixture f;
    f.server->GetPlayer().band.push_back(NewMusicianRecord("Zeke Zodiac"));
    f.model->PollEnergy();
    ASSERT_EQ(f.model->GetBand().size(), 1u);
    MusicianHandle* writer = f.model->GetBand()[0];
    f.model->AddSong(BandModel::SongCompletion());
    f.model->SetSongSettings("A", "Self publish", "Rock", ThemeAt(0), BandModel::SongCompletion());
    ASSERT_EQ(f.model->GetPhase(), kPhaseAssignWriters);
    f.model->RecordSongPhases({{kRoleWrite, nullptr}, {kRoleWrite, writer}}, BandModel::SongCompletion());
    ASSERT_EQ(f.sent.back().script, "song_record_phases");
    const Json::Value args = ParseArgs(f.sent.back().args);
    EXPECT_EQ(args["musician_id_1"].asString(), std::to_string(writer->id));
    EXPECT_EQ(args["phase_1"].asString(), "writing");
    EXPECT_FALSE(args.isMember("musician_id_2"));
    EXPECT_EQ(f.model->GetPhase(), kPhaseWriting);
}

}  // namespace

}  // namespace Tunemoor
