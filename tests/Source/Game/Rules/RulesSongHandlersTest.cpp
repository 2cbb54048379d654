// Song creation scripts: a new song, its settings and its name.
#include <gtest/gtest.h>

#include <string>

#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

using RulesTesting::RulesFixture;

namespace {

// The count may be at most 6, the number of names; a larger one would read past the array.
void AddBand(LocalScriptServer& server, int count) {
    const char* names[] = {"Zeke Zodiac",     "Con Kwest",   "Tiny Huge",
                           "Goliath Hairjaw", "Mimi Shriek", "Cass Single"};
    for (int i = 0; i < count; ++i) server.GetPlayer().band.push_back(NewMusicianRecord(names[i]));
}

// A slot is in use when its role pointer is set; a musician is not needed for that.
int UsedSlots(const SongWork& song) {
    int n = 0;
    for (const PhaseSlot& slot : song.slots) n += slot.role != nullptr;
    return n;
}

TEST(RulesSongHandlers, AddSongTakesTheNextIdAndResetsTheInspiradoRun) {
    RulesFixture f;
    f.server->GetPlayer().songs.resize(5);
    f.server->SetStat("ac_inspirado_350", 120);
    auto r = f.Run("add_song");
    EXPECT_EQ(r.errorFlag, 0);
    // The id is the number of songs the player has, 5, one past the highest index in use.
    EXPECT_EQ(f.server->GetSongWork().id, 5);
    // -1 stands for no debut yet; the place is chosen when the song is completed.
    EXPECT_EQ(f.server->GetSongWork().chartDebut, -1);
    EXPECT_EQ(f.server->GetStat("ac_inspirado_350"), 0);
    f.server->SetStat("ac_inspirado_350", 350);
    f.Run("add_song");
    // An unfinished run of 120 is lost with a new song, but once it has reached 350 it is kept.
    EXPECT_EQ(f.server->GetStat("ac_inspirado_350"), 350);
}

TEST(RulesSongHandlers, SettingsPreparePhasesByDeskAndBand) {
    // The rows fit two fixed phases plus one for each band member, up to 3 + desk. Four members at
    // desk 0 give 2 + 3 = 5, six at desk 2 give 2 + 5 = 7, and an empty band still gets 2.
    const struct { int desk, band, slots; } rows[] = {{0, 4, 5}, {2, 6, 7}, {0, 1, 3}, {0, 0, 2}};
    for (const auto& row : rows) {
        RulesFixture f;
        AddBand(*f.server, row.band);
        f.server->SetStat("mixingdesk", row.desk);
        f.Run("add_song");
        // The genre is sent in lower case and accepted, so its lookup ignores case.
        auto r = f.Run(
            "set_song_settings",
            R"({"name":"Tune","genre":"rock","record_label":"Split Lip Records","lyrical_style":"Love"})");
        EXPECT_EQ(r.errorFlag, 0);
        const SongWork& song = f.server->GetSongWork();
        EXPECT_EQ(UsedSlots(song), row.slots) << row.desk << " " << row.band;
        EXPECT_STREQ(song.slots[0].role, "writing");
        EXPECT_STREQ(song.slots[1].role, "polish");
        EXPECT_EQ(song.name, "Tune");
        ASSERT_NE(song.label, nullptr);
    }
}

TEST(RulesSongHandlers, FourthChartIsKeptByTheSongOnly) {
    RulesFixture f;
    // Set before the song is begun, since the song takes its chart from this statistic. Afterwards
    // the song holds 3 while the statistic is lowered to 2.
    f.server->SetStat("chart_type", 3);
    f.Run("add_song");
    f.Run("set_song_settings",
          R"({"name":"A","genre":"Rock","record_label":"nobody","lyrical_style":"Boasting"})");
    EXPECT_EQ(f.server->GetSongWork().chartType, 3);
    EXPECT_EQ(f.server->GetStat("chart_type"), 2);
    EXPECT_EQ(f.server->GetSongWork().label, nullptr);  // unknown label: none
}

TEST(RulesSongHandlers, UnknownGenreOrStyleIsNotAnsweredAndChangesNothing) {
    RulesFixture f;
    AddBand(*f.server, 3);
    f.Run("add_song");
    f.Run("set_song_settings", R"({"name":"Kept","genre":"Rock","record_label":"","lyrical_style":"Love"})");
    // A copy, not a reference; a reference would compare the song with itself and the checks below
    // could not fail.
    const SongWork before = f.server->GetSongWork();
    // A misspelt genre, a misspelt style, and neither given. In each case the valid new name must
    // be refused too, so the arguments are checked before anything is written.
    for (const char* args : {R"({"name":"X","genre":"Rok","lyrical_style":"Love"})",
                             R"({"name":"X","genre":"Rock","lyrical_style":"Lov"})", R"({"name":"X"})"}) {
        auto r = f.Run("set_song_settings", args);
        EXPECT_TRUE(r.handled) << args;
        EXPECT_EQ(r.replies, 0) << args;
        EXPECT_EQ(f.server->GetSongWork().name, "Kept");
        EXPECT_EQ(f.server->GetSongWork().genre, before.genre);
        EXPECT_EQ(f.server->GetSongWork().style, before.style);
        EXPECT_EQ(UsedSlots(f.server->GetSongWork()), UsedSlots(before));
    }
    // The name can be changed on its own, without genre or style, and the song is still usable
    // after the refused settings.
    auto r = f.Run("set_song_name", R"({"name":"Renamed"})");
    EXPECT_EQ(r.errorFlag, 0);
    EXPECT_EQ(f.server->GetSongWork().name, "Renamed");
}

}  // namespace

}  // namespace Tunemoor
