// Recording scripts: musicians into phases, phases closed.
#include <gtest/gtest.h>

#include <string>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/RulesRandom.h"
#include "tests/Source/Game/RulesSongFixture.h"

namespace Tunemoor {

using RulesTesting::ActiveQuests;
using RulesTesting::RulesFixture;

namespace {

MusicianRecord* Hire(LocalScriptServer& server, const char* name) {
    MusicianRecord* m = NewMusicianRecord(name);
    server.GetPlayer().band.push_back(m);
    return m;
}

// A Rock song with the writing, polish, singer, guitar and bass phases.
void StartRockSong(RulesFixture& f) {
    f.server->SetStat("mixingdesk", 0);
    f.Run("add_song");
    auto r = f.Run("set_song_settings",
                   R"({"name":"Tune","genre":"Rock","record_label":"Self publish","lyrical_style":"Love"})");
    ASSERT_EQ(r.errorFlag, 0);
}

std::string IdOf(const MusicianRecord* m) {
    return std::to_string(m->spriteId);
}

TEST(RulesRecording, RecordPhasesFillsSlotsTakesEnergyAndHandsOnInspirado) {
    RulesFixture f;
    MusicianRecord* a = Hire(*f.server, "Zeke Zodiac");
    MusicianRecord* b = Hire(*f.server, "Con Kwest");
    Hire(*f.server, "Tiny Huge");
    StartRockSong(f);
    a->energy = 0.5f;
    b->energy = 3.0f;
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_billy_inspirado"});
    f.server->SetStat("guitar_power", 3);
    const std::string args = R"({"musician_id_1":")" + IdOf(a) + R"(","musician_id_2":")" + IdOf(b) +
                             R"(","phase_1":"writing","phase_2":"guitar"})";
    auto r = f.Run("song_record_phases", args.c_str());
    ASSERT_EQ(r.errorFlag, 0) << r.text;
    EXPECT_EQ(r.resultName, "result");
    const SongWork& song = f.server->GetSongWork();
    EXPECT_EQ(song.slots[0].musician, a);
    EXPECT_EQ(song.slots[0].startEnergy, 0);
    EXPECT_EQ(song.slots[3].musician, b);  // "guitar" is the fourth Rock phase
    EXPECT_EQ(song.slots[3].startEnergy, 3);
    // Energy has no lower bound: 0.5 less a phase's 1 is -0.5.
    EXPECT_EQ(a->energy, -0.5f);
    EXPECT_EQ(b->energy, 2.0f);
    EXPECT_EQ(a->state, 1);
    EXPECT_EQ(f.server->GetStat("musiciansplaying"), 1);
    // One draw for the first phase, from "inspiradoWrite" 3: 2 to 5, added once.
    ASSERT_EQ(f.songModel.pending.size(), 1u);
    EXPECT_GE(f.songModel.pending[0], 2);
    EXPECT_LE(f.songModel.pending[0], 5);
    EXPECT_EQ(f.server->GetStat("quest_billy_inspirado"), f.songModel.pending[0]);
}

TEST(RulesRecording, PowerOfTheRoleScalesThePoints) {
    // The same seed gives the same five draws, so only the factor differs.
    const struct {
        int power;
        float factor;
    } rows[] = {{1, 1.0f}, {0, 0.9f}, {3, 1.2f}};
    float base = 0.0f;
    for (const auto& row : rows) {
        RulesFixture f;
        MusicianRecord* m = Hire(*f.server, "Zeke Zodiac");
        m->creativity = m->lyrics = m->melody = m->rhythm = m->polish = 100;
        Hire(*f.server, "Con Kwest");
        Hire(*f.server, "Tiny Huge");
        StartRockSong(f);
        f.server->SetStat("guitar_power", row.power);
        Tunemoor::SeedRulesRandom(11);
        const std::string args = R"({"musician_id_1":")" + IdOf(m) + R"(","phase_1":"guitar"})";
        ASSERT_EQ(f.Run("song_record_phases", args.c_str()).errorFlag, 0);
        const float total = f.server->GetSongWork().slots[3].total;
        if (row.power == 1) base = total;
        if (base != 0.0f) {
            EXPECT_NEAR(total / base, row.factor, 1e-4f) << row.power;
        }
    }
}

TEST(RulesRecording, UnknownPhaseOrMusicianIsNotAnsweredAndChangesNothing) {
    RulesFixture f;
    MusicianRecord* m = Hire(*f.server, "Zeke Zodiac");
    Hire(*f.server, "Con Kwest");
    StartRockSong(f);
    m->energy = 5.0f;
    const std::string id = IdOf(m);
    const std::string cases[] = {
        R"({"musician_id_1":")" + id + R"(","phase_1":"drums"})",  // not a prepared phase
        R"({"musician_id_1":"999","phase_1":"writing"})",          // nobody owns it
        R"({"musician_id_1":")" + id + R"(","phase_1":""})",       // the first entry is always read
        R"({"musician_id_1":")" + id +
            R"(","phase_1":"writing","phase_2":"singer"})",  // second musician missing
    };
    for (const std::string& args : cases) {
        auto r = f.Run("song_record_phases", args.c_str());
        EXPECT_TRUE(r.handled) << args;
        EXPECT_EQ(r.replies, 0) << args;
        EXPECT_EQ(m->energy, 5.0f) << args;
        EXPECT_EQ(m->state, 0) << args;
        EXPECT_EQ(f.server->GetSongWork().slots[0].musician, nullptr) << args;
        EXPECT_EQ(f.server->GetStat("musiciansplaying"), 0) << args;
        EXPECT_TRUE(f.songModel.pending.empty()) << args;
    }
    // A phase the song was not prepared with has no slot to close.
    EXPECT_EQ(f.Run("song_complete_phases", R"({"phase_1":"horns"})").replies, 0);
}

// A prepared phase nobody played is closed like the others: penalised, its
// drink counted, and no quest credited to a musician it does not have.
TEST(RulesRecording, CompletePhasesClosesAPhaseNobodyPlayed) {
    RulesFixture f;
    MusicianRecord* m = Hire(*f.server, "Zeke Zodiac");
    Hire(*f.server, "Con Kwest");
    Hire(*f.server, "Tiny Huge");
    StartRockSong(f);
    m->energy = 7.0f;
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_billy_auteur", "quest_willie_drinks"});
    f.server->SetStat("quest_billy_auteur", 1);
    ASSERT_EQ(
        f.Run("song_record_phases", (R"({"musician_id_1":")" + IdOf(m) + R"(","phase_1":"polish"})").c_str())
            .errorFlag,
        0);
    SongWork& song = f.server->GetSongWork();
    for (PhaseSlot& slot : song.slots) slot.drinkGiven = 1;
    song.slots[0].total = 50.0f;  // "writing": prepared, never played
    auto r = f.Run("song_complete_phases", R"({"phase_1":"writing","phase_2":"guitar","phase_3":"singer"})");
    EXPECT_EQ(r.replies, 1);
    EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(f.server->GetStat("musiciansplaying"), 0);
    EXPECT_EQ(song.slots[0].total, 0.0f);                    // start energy 0, "zeroPenalty" 0
    EXPECT_EQ(f.server->GetStat("quest_willie_drinks"), 1);  // three drinks, "mixingdesk" 0
    // The guitar phase nobody played is not the (missing) writer's.
    EXPECT_EQ(f.server->GetStat("quest_billy_auteur"), 0);
}

TEST(RulesRecording, CompletePhasesPenalisesAPhaseStartedWithoutEnergy) {
    RulesFixture f;
    MusicianRecord* tired = Hire(*f.server, "Zeke Zodiac");
    MusicianRecord* fresh = Hire(*f.server, "Con Kwest");
    Hire(*f.server, "Tiny Huge");
    StartRockSong(f);
    tired->energy = 0.5f;
    fresh->energy = 4.0f;
    const std::string args = R"({"musician_id_1":")" + IdOf(tired) + R"(","musician_id_2":")" + IdOf(fresh) +
                             R"(","phase_1":"writing","phase_2":"polish"})";
    ASSERT_EQ(f.Run("song_record_phases", args.c_str()).errorFlag, 0);
    const float freshTotal = f.server->GetSongWork().slots[1].total;
    auto r = f.Run("song_complete_phases", R"({"phase_1":"writing","phase_2":"polish"})");
    ASSERT_EQ(r.errorFlag, 0);
    const SongWork& song = f.server->GetSongWork();
    EXPECT_EQ(song.slots[0].total, 0.0f);  // "zeroPenalty" 0
    EXPECT_EQ(song.slots[0].melody, 0.0f);
    EXPECT_EQ(song.slots[1].total, freshTotal);
    EXPECT_EQ(f.server->GetStat("musiciansplaying"), 0);
}

TEST(RulesRecording, CompletePhasesQuests) {
    RulesFixture f;
    MusicianRecord* m = Hire(*f.server, "Zeke Zodiac");
    Hire(*f.server, "Con Kwest");
    Hire(*f.server, "Tiny Huge");
    StartRockSong(f);
    m->energy = 7.0f;
    ActiveQuests quests;
    quests.Activate(f.server->GetPlayer(), {"quest_billy_auteur", "quest_willie_drinks"});
    // One musician writes, plays and polishes, in that order.
    const std::string id = IdOf(m);
    for (const char* phase : {"writing", "guitar", "polish"}) {
        const std::string args = R"({"musician_id_1":")" + id + R"(","phase_1":")" + phase + R"("})";
        ASSERT_EQ(f.Run("song_record_phases", args.c_str()).errorFlag, 0);
    }
    // Drinks in two of three phases with "mixingdesk" 0 are below 3.
    SongWork& song = f.server->GetSongWork();
    song.slots[0].drinkGiven = 1;
    song.slots[3].drinkGiven = 1;
    ASSERT_EQ(f.Run("song_complete_phases", R"({"phase_1":"writing","phase_2":"guitar","phase_3":"polish"})")
                  .errorFlag,
              0);
    EXPECT_EQ(f.server->GetStat("quest_billy_auteur"), 3);
    EXPECT_EQ(f.server->GetStat("quest_willie_drinks"), 0);
    song.slots[1].drinkGiven = 1;
    f.server->SetStat("quest_billy_auteur", 0);
    ASSERT_EQ(f.Run("song_complete_phases", R"({"phase_1":"polish","phase_2":"writing","phase_3":"guitar"})")
                  .errorFlag,
              0);
    EXPECT_EQ(f.server->GetStat("quest_billy_auteur"), 2);  // out of order: not yet done
    EXPECT_EQ(f.server->GetStat("quest_willie_drinks"), 1);
}

}  // namespace

}  // namespace Tunemoor
