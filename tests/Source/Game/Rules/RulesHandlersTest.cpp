// Golden replies of the setup, catalogue, query and statistics scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Source/Game/Content/SongTitles.h"
#include "Source/Game/RulesRandom.h"
#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

using RulesTesting::RulesFixture;

namespace {

// Runs server scripts by name with JSON arguments and compares the XML reply text, along with the
// stats, band, songs and saves left behind, against exact values. A test builds a fresh
// RulesFixture, prepares the player through f.server, calls f.Run and then checks both the reply
// and the server, so no stat or musician carries over between tests. The first pair of wrappers
// serves replies whose content sits inside a plain result element. The bare pair stops at the run
// element, because those scripts put their answer in attributes of result itself.
const std::string kOpen = "<reply><scripts><run status=\"ok\"><result>";
const std::string kClose = "</result></run></scripts></reply>";
const std::string kOpenBare = "<reply><scripts><run status=\"ok\">";
const std::string kCloseBare = "</run></scripts></reply>";

// Moves on by one character after a hit, not by the length of the match, so overlapping matches
// count too: "aa" is found twice in "aaa". Callers pass a trailing blank or an attribute start, as
// in "<value ", to keep plain "<value>" list elements out of the count.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The band holds the very pointer that is returned, so a test can go on changing the record
// through it and the next script sees the change. The pointer is good only until the band is
// dropped, which deletes the records.
MusicianRecord* AddBandMusician(LocalScriptServer& server, const char* name, float energy, int state) {
    MusicianRecord* m = NewMusicianRecord(name);
    m->energy = energy;
    m->state = state;
    server.GetPlayer().band.push_back(m);
    return m;
}

TEST(RulesHandlers, EnergyPollAndPauseReportTheBand) {
    RulesFixture f;
    // The three rows cover the number formats of the reply. Energy loses its fraction without
    // rounding, so 6.9 gives 6 and 3.5 gives 3, and the state is printed in decimal, so 0x280000
    // becomes 2621440.
    AddBandMusician(*f.server, "Zeke Zodiac", 6.9f, 0);
    AddBandMusician(*f.server, "Con Kwest", 0.0f, 1);
    AddBandMusician(*f.server, "Tiny Huge", 3.5f, 0x280000);
    // The first two ids are read back from the records, while the expected text has a literal 1
    // for the third musician.
    const int z = f.server->GetPlayer().band[0]->spriteId;
    const int c = f.server->GetPlayer().band[1]->spriteId;
    char expected[512];
    std::snprintf(expected, sizeof(expected),
                  "%s<value id=\"%i\" en=\"6\" st=\"0\" /><value id=\"%i\" en=\"0\" st=\"1\" />"
                  "<value id=\"1\" en=\"3\" st=\"2621440\" />%s",
                  kOpen.c_str(), z, c, kClose.c_str());
    EXPECT_EQ(f.Run("energy_poll").text, expected);
    // Pausing answers with the same band list as the poll. The two checks after it make sure that
    // neither script queues a reward or writes a save as a side effect.
    EXPECT_EQ(f.Run("pause_game").text, expected);
    EXPECT_TRUE(f.server->GetPendingRewards().empty());
    EXPECT_TRUE(f.store.saves.empty());

    // Time has to pass before unpausing, or the mark could not be told from a starting value of
    // zero. After 2.5 seconds the script must leave exactly that time as the resume mark.
    f.server->Update(2.5f);
    auto r = f.Run("unpause_game");
    EXPECT_EQ(r.text, kOpen + kClose);
    EXPECT_EQ(r.resultName, "result");
    EXPECT_FLOAT_EQ(f.server->GetResumeMark(), 2.5f);
}

TEST(RulesHandlers, StarterCandidatesListTheTenTemplates) {
    RulesFixture f;
    auto r = f.Run("get_starter_candidates");
    EXPECT_EQ(Count(r.text, "<value "), 10);
    // Sprite, gender and genre are taken from the template, so editing those in the content does
    // not break this test. What it pins is the attribute order and that this template comes first.
    // The null check has to precede the reads below.
    const MusicianRecord* first = FindMusicianTemplate("Goliath Hairjaw");
    ASSERT_NE(first, nullptr);
    const std::string firstValue = "<value name=\"Goliath Hairjaw\" sprite=\"" + first->sprite +
                                   "\" gender=\"" + first->gender + "\" genre=\"" + first->genre + "\" />";
    EXPECT_EQ(r.text.substr(0, kOpen.size() + firstValue.size()), kOpen + firstValue);
    // "$" is kept as it is.
    EXPECT_NE(r.text.find("name=\"Goldy $ilver\""), std::string::npos);
}

TEST(RulesHandlers, ChooseStarterBandOnceThenEmpty) {
    RulesFixture f;
    // Three names match templates and the fourth does not. An unknown name still fills its place
    // with a fallback musician, so the band has four members.
    auto r = f.Run("choose_starter_band",
                   "{\"name1\":\"Zeke Zodiac\",\"name2\":\"Con Kwest\",\"name3\":\"Cass "
                   "Single\",\"name4\":\"Nobody\"}\n");
    EXPECT_EQ(r.text, kOpen + kClose);
    const auto& band = f.server->GetPlayer().band;
    ASSERT_EQ(band.size(), 4u);
    EXPECT_EQ(band[0]->name, "Zeke Zodiac");
    EXPECT_EQ(band[1]->name, "Con Kwest");
    EXPECT_EQ(band[2]->name, "Cass Single");
    EXPECT_EQ(band[3]->name, "Tiny Huge");  // the fallback template
    EXPECT_EQ(f.server->GetStat("default_band"), 1);
    EXPECT_EQ(f.server->GetStat("ac_num_musos"), 4);
    ASSERT_EQ(f.store.saves.size(), 1u);
    EXPECT_EQ(f.store.saves[0].first, 1);

    // The first call left "default_band" at 1, so this one hires nobody, even though the name is
    // valid. It still drops the four musicians already there, answers with an empty result and
    // saves again.
    r = f.Run("choose_starter_band", "{\"name1\":\"Zeke Zodiac\"}\n");
    EXPECT_EQ(r.text, kOpen + kClose);
    EXPECT_TRUE(f.server->GetPlayer().band.empty());
    EXPECT_EQ(f.server->GetStat("default_band"), 1);
    EXPECT_EQ(f.store.saves.size(), 2u);
}

TEST(RulesHandlers, SetTutorialFlag) {
    RulesFixture f;
    f.server->SetStat("tutorial", 9);
    // For "tutorial" the flag replaces the old value: 9 becomes 5, where combining the bits would
    // have given 13.
    auto r = f.Run("set_tutorial_flag", "{\"flag\":5,\"stat\":\"tutorial\"}\n");
    EXPECT_EQ(r.text,
              kOpenBare + "<result old_value=\"9\" new_value=\"5\" stat=\"tutorial\" />" + kCloseBare);
    EXPECT_EQ(r.resultName, "result");
    f.server->SetStat("tutorial2", 3);
    // Here the bits are combined: 3 | 4 is 7.
    r = f.Run("set_tutorial_flag", "{\"flag\":4,\"stat\":\"tutorial2\"}\n");
    EXPECT_EQ(r.text,
              kOpenBare + "<result old_value=\"3\" new_value=\"7\" stat=\"tutorial2\" />" + kCloseBare);
    // The reply reports the stat that was named, which stays at 0, while the flag lands in
    // "tutorial2": 7 | 8 gives the 15 checked below.
    r = f.Run("set_tutorial_flag", "{\"flag\":8,\"stat\":\"other\"}\n");
    EXPECT_EQ(r.text, kOpenBare + "<result old_value=\"0\" new_value=\"0\" stat=\"other\" />" + kCloseBare);
    EXPECT_EQ(f.server->GetStat("tutorial2"), 15);
}

// Any stat name but "tutorial", the empty one too, ORs the flag into
// "tutorial2"; a fraction counts by its whole part; without a number in
// range nothing is overwritten.
TEST(RulesHandlers, SetTutorialFlagEdges) {
    // Both numbers are the values expected after the run, which starts from 9 and 3. A row that
    // ORs 16 therefore ends at 3 | 16 = 19, the fraction 1.5 stores 1, and a row showing 9 and 3
    // left both stats alone. The flag of 99999999999 does not fit in 32 bits.
    struct Case {
        const char* args;
        int32_t tutorial;
        int32_t tutorial2;
    } cases[] = {
        {"{\"flag\":16,\"stat\":\"\"}\n", 9, 19},
        {"{\"flag\":16}\n", 9, 19},
        {"{\"flag\":16,\"stat\":7}\n", 9, 19},
        {"{\"stat\":\"tutorial\"}\n", 9, 3},
        {"{\"flag\":\"5\",\"stat\":\"tutorial\"}\n", 9, 3},
        {"{\"flag\":1.5,\"stat\":\"tutorial\"}\n", 1, 3},
        {"{\"flag\":99999999999,\"stat\":\"tutorial2\"}\n", 9, 3},
    };
    for (const Case& c : cases) {
        // A new server per row keeps a flag set by one row from showing up in the next.
        RulesFixture f;
        f.server->SetStat("tutorial", 9);
        f.server->SetStat("tutorial2", 3);
        auto r = f.Run("set_tutorial_flag", c.args);
        EXPECT_EQ(r.status, "ok") << c.args;
        EXPECT_EQ(r.resultName, "result") << c.args;
        EXPECT_EQ(f.server->GetStat("tutorial"), c.tutorial) << c.args;
        EXPECT_EQ(f.server->GetStat("tutorial2"), c.tutorial2) << c.args;
    }
}

// Choosing again, or deleting the loaded slot, mid-song deletes the records
// the song in progress points at: the song forgets them, and closing its
// phases reads no freed record.
TEST(RulesHandlers, DroppingTheBandMidSongLeavesNoDanglingMusician) {
    // The two ways to lose the band share one scenario. The lambdas capture nothing, which lets
    // them convert to a plain function pointer. A failed ASSERT inside one returns from the lambda
    // only, and the test body carries on.
    struct Case {
        const char* name;
        void (*drop)(RulesFixture&);
    } cases[] = {
        {"choose again",
         [](RulesFixture& f) {
             // With the stat still at 1 the script would only empty the band. Setting it back to 0
             // lets it choose a new musician as well, so the old records go while a new one
             // arrives.
             f.server->SetStat("default_band", 0);
             ASSERT_EQ(f.Run("choose_starter_band", "{\"name1\":\"Kiki Steelcap\"}\n").status, "ok");
         }},
        {"delete the loaded slot",
         [](RulesFixture& f) {
             // The file has to exist and be the player's current save file before slot 2 counts as
             // loaded. Deleting the slot then has to empty the band too.
             f.server->SaveAs("tunemoor2.xml");
             f.server->GetPlayer().saveFileName = "tunemoor2.xml";
             ASSERT_TRUE(f.server->IsSaveSlotLoaded(2));
             f.server->DeleteSaveSlot(2);
             ASSERT_TRUE(f.server->GetPlayer().band.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesFixture f;
        ASSERT_EQ(f.Run("choose_starter_band",
                        "{\"name1\":\"Zeke Zodiac\",\"name2\":\"Con Kwest\",\"name3\":\"Cass Single\","
                        "\"name4\":\"Mimi Shriek\"}\n")
                      .status,
                  "ok");
        // After the drop this pointer refers to a deleted record. It may be used up to that point
        // only, which is why the later check asks for the musician by a literal name.
        const MusicianRecord* writer = f.server->GetPlayer().band[0];
        f.server->SetStat("mixingdesk", 0);
        f.Run("add_song");
        f.Run("set_song_settings",
              R"({"name":"Tune","genre":"Rock","record_label":"Self publish","lyrical_style":"Love"})");
        const std::string args =
            R"({"musician_id_1":")" + std::to_string(writer->spriteId) + R"(","phase_1":"writing"})";
        ASSERT_EQ(f.Run("song_record_phases", args.c_str()).status, "ok");
        // Gives the song a second reference to the writer, in its list of challenge results,
        // besides the one in the phase slot. The two checks that follow prove both are in place,
        // so the null checks after the drop mean something.
        f.server->RecordSoloResult(0, 5.0f, 0, writer->name);
        ASSERT_EQ(f.server->GetSongWork().slots[0].musician, writer);
        ASSERT_EQ(f.server->GetSongWork().challenges.size(), 1u);

        c.drop(f);
        const SongWork& song = f.server->GetSongWork();
        for (const PhaseSlot& slot : song.slots) EXPECT_EQ(slot.musician, nullptr);
        // The solo result itself survives with its 5 points. Only its link to the musician is
        // cleared.
        ASSERT_EQ(song.challenges.size(), 1u);
        EXPECT_EQ(song.challenges[0].musician, nullptr);
        EXPECT_EQ(song.challenges[0].points, 5.0f);
        EXPECT_FALSE(IsMusicianOnSong(song, "Zeke Zodiac"));
        // Closing the phase now works on a slot without a musician and must still answer normally.
        auto r = f.Run("song_complete_phases", R"({"phase_1":"writing"})");
        EXPECT_EQ(r.status, "ok");
    }
}

TEST(RulesHandlers, LyricalStylesFollowUnlocks) {
    RulesFixture f;
    auto r = f.Run("list_lyrical_styles");
    // Partying, Rebellion, Loss and Love are unlocked in a new game.
    EXPECT_EQ(Count(r.text, "<val name="), 4);
    EXPECT_NE(r.text.find("<val name=\"Love\"/>"), std::string::npos);
    for (auto& stat : f.server->GetPlayer().stats) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Values are changed in place and no stat is added.
        if (stat.first.rfind("unlock_lyrics_", 0) == 0) stat.second = 0;
    }
    EXPECT_EQ(f.Run("list_lyrical_styles").text, kOpen + kClose);
}

TEST(RulesHandlers, GenresWithTheirThreePhaseLists) {
    RulesFixture f;
    for (auto& stat : f.server->GetPlayer().stats) {
        if (stat.first.rfind("unlock_genre_", 0) == 0) stat.second = 0;
    }
    f.server->SetStat("unlock_genre_pop", 1);
    auto r = f.Run("list_genres");
    // The test set only pop to 1, yet hip hop reads 1 after the run, so two genres are listed.
    // Each has phase lists of 6, 7 and 8 entries, 21 in all, which makes the 42 quality scales
    // counted below.
    EXPECT_EQ(f.server->GetStat("unlock_genre_hip_hop"), 1);
    EXPECT_EQ(Count(r.text, "<value group="), 2);
    EXPECT_EQ(Count(r.text, "<quality_scale "), 42);
    EXPECT_NE(r.text.find("<value group=\"Urban\" idx=\"" + std::to_string(GenreIndexOf("Hip Hop")) +
                          "\" name=\"Hip Hop\"><phases><value><value energy_cost=\"0\" name=\"writing\">"),
              std::string::npos);

    f.server->SetStat("unlock_genre_rock", 1);
    r = f.Run("list_genres");
    EXPECT_NE(
        r.text.find(
            "<value energy_cost=\"0\" name=\"writing\"><quality_scale creativity=\"0.700000\" "
            "lyrics=\"2.000000\" melody=\"0.400000\" polish=\"0.200000\" rhythm=\"0.500000\" /></value>"),
        std::string::npos);
    Gantry::XmlDocument doc;
    ASSERT_TRUE(doc.Parse(r.text.c_str()));
    // The lists and the phases inside them are both named "value", so the loops below walk one
    // level at a time. If the path finds nothing, pugixml returns an empty node, the loops do not
    // run and the size checks fail instead of crashing.
    pugi::xml_node phases = doc.select_node("/reply/scripts/run/result/value[@name='Rock']/phases").node();
    int sizes[3] = {0, 0, 0}, i = 0;
    for (pugi::xml_node list : phases.children("value")) {
        // The node is not needed, only the number of steps; the cast to void keeps the unused
        // variable from raising a warning.
        for (pugi::xml_node v : list.children("value")) (void)v, ++sizes[i];
        ++i;
    }
    EXPECT_EQ(sizes[0], 6);
    EXPECT_EQ(sizes[1], 7);
    EXPECT_EQ(sizes[2], 8);
}

TEST(RulesHandlers, RecordLabels) {
    RulesFixture f;
    // Progress is a ratio, here 3 / 7 = 0.428571. Metal gets a high total but a locked genre, to
    // show that the total alone does not bring its label into the list.
    f.server->SetStat("total_rock", 3);
    f.server->SetStat("total_metal", 50);
    f.server->SetStat("unlock_genre_metal", 0);
    auto r = f.Run("list_record_labels");
    EXPECT_EQ(
        r.text.find(kOpen + "<value name=\"Self publish\" is_unlocked=\"1\" unlock_progress=\"0.000000\" "
                            "supergenre=\"\"/>"),
        0u);
    EXPECT_NE(
        r.text.find("<value name=\"Rock Monster Records\" is_unlocked=\"0\" unlock_progress=\"0.428571\" "
                    "supergenre=\"rock\"/>"),
        std::string::npos);
    // No metal genre is unlocked, so its label is left out.
    EXPECT_EQ(r.text.find("Shadow Forged Metal"), std::string::npos);
    // 14 / 7 gives 2.000000: the progress is not capped at 1 once the label is unlocked.
    f.server->SetStat("total_rock", 14);
    r = f.Run("list_record_labels");
    EXPECT_NE(r.text.find("name=\"Rock Monster Records\" is_unlocked=\"1\" unlock_progress=\"2.000000\""),
              std::string::npos);
    // Quests that unlock nothing set a statistic named "None": the label
    // without a progress statistic still shows none.
    f.server->SetStatIfHigher("None", 1);
    r = f.Run("list_record_labels");
    EXPECT_EQ(
        r.text.find(kOpen + "<value name=\"Self publish\" is_unlocked=\"1\" unlock_progress=\"0.000000\" "
                            "supergenre=\"\"/>"),
        0u);
}

TEST(RulesHandlers, TrainingTypesAreAllListed) {
    RulesFixture f;
    auto r = f.Run("list_training_types");
    // The blanks around "=" are part of the reply text, so the search string needs them as well.
    // Twenty entries run from id 0 to id 19.
    EXPECT_EQ(Count(r.text, "<value name = "), 20);
    EXPECT_EQ(
        r.text.find(kOpen +
                    "<value name = \"Sing in the Shower\" id=\"0\" cost=\"5000\" energy_cost=\"3\" "
                    "cr=\"0\" ly=\"1\" me=\"0\" rh=\"0\" po=\"0\" animation = \"_training_singing\" />"),
        0u);
    EXPECT_NE(r.text.find(" id=\"19\" "), std::string::npos);
}

TEST(RulesHandlers, ListSongs) {
    RulesFixture f;
    EXPECT_EQ(f.Run("list_songs").text, kOpen + kClose);
    SongListEntry s;
    s.name = "abc";
    s.genre = "Rock";
    s.label = "Self publish";
    s.style = "Love";
    // The numbers that appear in the reply differ from one another, except that chart type 1 is
    // written as the letter N, so two swapped attributes would show.
    s.sales = 1500;
    s.chartHighest = 4;
    s.chartCurrent = 9;
    s.chartType = 1;
    s.genreThemeRating = 2;
    s.fame = -20;
    s.critical = 1;
    f.server->GetPlayer().songs.push_back(s);
    EXPECT_EQ(f.Run("list_songs").text,
              kOpen +
                  "<value name= \"abc\" genre=\"Rock\" record_label=\"Self publish\" lyrical_style=\"Love\" "
                  "units_sold=\"1500\" chart_highest=\"4\" chart_current=\"9\" chart_type=\"N\" "
                  "genre_lyrics_mult=\"2\" "
                  "fame=\"-20\" crit=\"1\" />" +
                  kClose);
}

TEST(RulesHandlers, PurchasesMusoAndPlayerInfo) {
    RulesFixture f;
    EXPECT_EQ(f.Run("get_purchases").text, kOpenBare + "<result />" + kCloseBare);
    // Inserted in reverse order and with different amounts: the reply lists the names sorted and
    // writes 1 for both, even for the item owned three times.
    f.server->GetPlayer().purchases["b_item"] = 1;
    f.server->GetPlayer().purchases["a_item"] = 3;
    EXPECT_EQ(f.Run("get_purchases").text, kOpenBare + "<result a_item=\"1\" b_item=\"1\" />" + kCloseBare);
    // A saved name that is no attribute name would leave a reply that does
    // not parse (or add attributes of its own): it is not listed.
    f.server->GetPlayer().purchases["x=\"0\" y"] = 1;
    f.server->GetPlayer().purchases["odd name"] = 1;
    auto listed = f.Run("get_purchases");
    EXPECT_EQ(listed.status, "ok");
    // Parsed on its own, so that a malformed reply is reported as such and not just as a text
    // difference.
    pugi::xml_document parsed;
    EXPECT_TRUE(parsed.load_string(listed.text.c_str())) << "the reply does not parse";
    EXPECT_EQ(listed.text, kOpenBare + "<result a_item=\"1\" b_item=\"1\" />" + kCloseBare);

    MusicianRecord* m = AddBandMusician(*f.server, "Zeke Zodiac", 7.0f, 0);
    // Writing and polish tie at 4, and the reply names writing.
    m->roleCounts[kRoleCountWriting] = 4;
    m->roleCounts[kRoleCountPolish] = 4;
    const std::string args = "{\"id\":\"" + std::to_string(m->spriteId) + "\"}\n";
    // A number reads as its text.
    EXPECT_EQ(f.Run("get_muso_info", ("{\"id\":" + std::to_string(m->spriteId) + "}").c_str()).text,
              kOpenBare + "<result fave=\"writing\" gender=\"" + m->gender + "\" genre=\"" + m->genre +
                  "\" />" + kCloseBare);
    EXPECT_EQ(f.Run("get_muso_info", args.c_str()).text, kOpenBare + "<result fave=\"writing\" gender=\"" +
                                                             m->gender + "\" genre=\"" + m->genre + "\" />" +
                                                             kCloseBare);

    // Without songs both records read 1000 and have empty names.
    const std::string empty = kOpenBare +
                              "<result fave_label=\"\" fave_genre=\"\" fave_style=\"\" high_chart=\"1000\" "
                              "high_chart_name=\"\" high_sales=\"1000\" high_sales_name=\"\" />" +
                              kCloseBare;
    // The shorter prefix covers genres, labels and lyrics together. Styles unlocked in a new game
    // would otherwise show up as favourites.
    for (auto& stat : f.server->GetPlayer().stats) {
        if (stat.first.rfind("unlock_", 0) == 0) stat.second = 0;
    }
    EXPECT_EQ(f.Run("get_player_info").text, empty);
    SongListEntry a, b;
    // For charts the lower position is better, so 3 beats 12, while for sales the higher number
    // wins. The better song comes second, so simply taking the first one would fail.
    a.name = "A";
    a.chartHighest = 12;
    a.sales = 900;
    b.name = "B";
    b.chartHighest = 3;
    b.sales = 5000;
    f.server->GetPlayer().songs = {a, b};
    f.server->SetStat("unlock_genre_rock", 3);
    f.server->SetStat("unlock_label_self_publish", 2);
    f.server->SetStat("unlock_lyrics_love", 1);
    EXPECT_EQ(
        f.Run("get_player_info").text,
        kOpenBare +
            "<result fave_label=\"Self publish\" fave_genre=\"Rock\" fave_style=\"Love\" high_chart=\"3\" "
            "high_chart_name=\"B\" high_sales=\"5000\" high_sales_name=\"B\" />" +
            kCloseBare);
}

// Whole replies, byte for byte, as the callers have always read them: the
// texts may be built differently, never come out differently.
TEST(RulesHandlers, WholeRepliesKeepEveryByte) {
    RulesFixture f;
    for (auto& stat : f.server->GetPlayer().stats) {
        if (stat.first.rfind("unlock_genre_", 0) == 0) stat.second = 0;
    }
    f.server->SetStat("unlock_genre_rock", 1);
    // The order matters: the three lists of a genre are the first 6, 7 and 8 entries of this one
    // array, joined below.
    const std::string phase[8] = {
        R"(<value energy_cost="0" name="writing"><quality_scale creativity="0.700000" lyrics="2.000000" )"
        R"(melody="0.400000" polish="0.200000" rhythm="0.500000" /></value>)",
        R"(<value energy_cost="0" name="polish"><quality_scale creativity="0.400000" lyrics="0.400000" )"
        R"(melody="0.300000" polish="0.700000" rhythm="0.400000" /></value>)",
        R"(<value energy_cost="0" name="singer"><quality_scale creativity="0.500000" lyrics="0.800000" )"
        R"(melody="0.700000" polish="0.500000" rhythm="0.200000" /></value>)",
        R"(<value energy_cost="0" name="guitar"><quality_scale creativity="0.500000" lyrics="0.000000" )"
        R"(melody="0.600000" polish="1.000000" rhythm="0.600000" /></value>)",
        R"(<value energy_cost="0" name="bass"><quality_scale creativity="0.700000" lyrics="0.000000" )"
        R"(melody="0.400000" polish="0.400000" rhythm="0.800000" /></value>)",
        R"(<value energy_cost="0" name="drums"><quality_scale creativity="0.600000" lyrics="0.000000" )"
        R"(melody="0.100000" polish="0.500000" rhythm="0.900000" /></value>)",
        R"(<value energy_cost="0" name="guitar2"><quality_scale creativity="0.800000" lyrics="0.000000" )"
        R"(melody="0.600000" polish="0.500000" rhythm="0.600000" /></value>)",
        R"(<value energy_cost="0" name="keys"><quality_scale creativity="0.600000" lyrics="0.000000" )"
        R"(melody="0.600000" polish="0.700000" rhythm="0.400000" /></value>)",
    };
    std::string genres = kOpen + R"(<value group="Rock" idx="0" name="Rock"><phases>)";
    for (int n : {6, 7, 8}) {
        genres += "<value>";
        for (int p = 0; p < n; ++p) genres += phase[p];
        genres += "</value>";
    }
    genres += "</phases></value>" + kClose;
    EXPECT_EQ(f.Run("list_genres").text, genres);

    f.server->SetStat("total_rock", 3);
    EXPECT_EQ(f.Run("list_record_labels").text,
              kOpen +
                  R"(<value name="Self publish" is_unlocked="1" unlock_progress="0.000000" supergenre=""/>)"
                  R"(<value name="Rock Monster Records" is_unlocked="0" unlock_progress="0.428571" )"
                  R"(supergenre="rock"/>)" +
                  kClose);

    const MusicianRecord* a = AddBandMusician(*f.server, "Zeke Zodiac", 6.9f, 3);
    // Energy can be below zero. Cutting the fraction off -0.5 must print "0", neither "-0" nor
    // "-1".
    const MusicianRecord* b = AddBandMusician(*f.server, "Con Kwest", -0.5f, 0);
    EXPECT_EQ(f.Run("energy_poll").text,
              kOpen + "<value id=\"" + std::to_string(a->spriteId) + "\" en=\"6\" st=\"3\" /><value id=\"" +
                  std::to_string(b->spriteId) + "\" en=\"0\" st=\"0\" />" + kClose);

    // The two name echoes keep their blanks around "=".
    EXPECT_EQ(f.Run("public_check", R"({"name":"Big & \"Loud\""})").text,
              kOpenBare + R"(<result name = "Big &amp; &quot;Loud&quot;" />)" + kCloseBare);
    // The title is random, so it is drawn once here and the same seed is set again right before
    // the script runs. Any other draw between that seeding and the script's own would change the
    // title. The emptiness check keeps two blank titles from passing as a match.
    Tunemoor::SeedRulesRandom(11);
    const std::string title = SongTitleGenerator("rock", "love");
    ASSERT_FALSE(title.empty());
    Tunemoor::SeedRulesRandom(11);
    EXPECT_EQ(f.Run("get_random_song_name", R"({"genre":"Rock","style":"Love"})").text,
              kOpenBare + "<result name = \"" + title + "\" />" + kCloseBare);
}

TEST(RulesHandlers, IncrementStat) {
    RulesFixture f;
    f.server->SetStat("inspirado", 50);
    // A negative delta lowers the stat from 50 to 10, and the 40 spent is added as a positive
    // amount to "ac_inspirado_350".
    auto r = f.Run("increment_stat", "{\"challenge\":false,\"delta\":-40,\"stat\":\"inspirado\"}\n");
    EXPECT_EQ(r.text, kOpen + kClose);
    EXPECT_EQ(f.server->GetStat("inspirado"), 10);
    EXPECT_EQ(f.server->GetStat("ac_inspirado_350"), 40);
    // A quest statistic moves only while its quest is active.
    f.Run("increment_stat", "{\"challenge\":true,\"delta\":2,\"stat\":\"quest_zeke_solos\"}\n");
    EXPECT_EQ(f.server->GetStat("quest_zeke_solos"), 0);
    // This quest lives on the stack and the player only points at it. It is destroyed before the
    // fixture, which was declared earlier, so the slot has to be cleared at the end of the test.
    QuestRecord quest;
    quest.statistic = "quest_zeke_solos";
    quest.target = 2;
    f.server->GetPlayer().challengeSlots[1] = &quest;
    // The name differs from the quest's statistic in letter case only, and the increment still
    // counts.
    f.Run("increment_stat", "{\"challenge\":true,\"delta\":2,\"stat\":\"QUEST_zeke_solos\"}\n");
    EXPECT_EQ(f.server->GetStat("QUEST_zeke_solos"), 2);
    f.server->GetPlayer().challengeSlots[1] = nullptr;
}

}  // namespace

}  // namespace Tunemoor
