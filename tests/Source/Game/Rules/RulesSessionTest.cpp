// A session through the rules back end alone, saved to a real file and read
// back; the packed song texts of the save.
#include <gtest/gtest.h>

#include "Source/Game/RulesRandom.h"
#include "Source/Game/State/SaveCodecs.h"
#include "tests/Source/Game/RulesFakes.h"
#include "tests/Source/Game/SaveFixture.h"

namespace Tunemoor {

namespace {

class RulesSession : public GameTesting::SaveFixture {};

TEST_F(RulesSession, ScriptedSessionSavesAndLoadsBack) {
    LocalScriptServer server;
    RulesServices services;  // no store given: the player state's own files
    server.SetServices(services);
    // Seeded before Initialise, so random draws from start-up onwards repeat from run to run.
    Tunemoor::SeedRulesRandom(11);
    server.Initialise();
    // Holds a two-byte UTF-8 letter along with quotes, angle brackets and an ampersand, which XML
    // must escape. The name has to come back unchanged after the load.
    server.GetPlayer().bandName = "Caf\xC3\xA9 \"<&>\"";

    // Sums up the replies of the whole session. Each one must also hold a result node, so an
    // answer without content fails even when its error flag is 0.
    struct Replies {
        int count = 0, errors = 0;
        void On(const ScriptReply& r) {
            ++count;
            errors += r.errorFlag;
            EXPECT_TRUE(r.document->select_node("/reply/scripts/run/result")) << r.text;
        }
    } replies;
    ScriptReplyTarget target;
    // The target keeps the address of the local object, which must therefore outlive every
    // RunScript call that uses the target.
    target.delegate.AssignMethod(&replies, &Replies::On);
    const char* const noArgs[] = {"energy_poll", "get_starter_candidates"};
    for (const char* name : noArgs) EXPECT_TRUE(server.RunScript(name, "", target));
    // The four names become the whole band, which is why its size is checked as 4 below.
    EXPECT_TRUE(server.RunScript("choose_starter_band",
                                 "{\"name1\":\"Goliath Hairjaw\",\"name2\":\"Zeke Zodiac\",\"name3\":\"Con "
                                 "Kwest\",\"name4\":\"Cass Single\"}\n",
                                 target));
    for (const char* name :
         {"list_lyrical_styles", "list_genres", "list_record_labels", "list_training_types", "list_songs",
          "energy_poll", "pause_game", "unpause_game"})
        EXPECT_TRUE(server.RunScript(name, "", target));
    EXPECT_TRUE(server.RunScript("increment_stat", "{\"challenge\":false,\"delta\":250,\"stat\":\"cash\"}\n",
                                 target));
    // 2 scripts without arguments, 1 band choice, 8 more from the list and 1 increment make 12.
    // The count is read straight after the calls, so the replies arrive while RunScript runs.
    EXPECT_EQ(replies.count, 12);
    EXPECT_EQ(replies.errors, 0);
    ASSERT_EQ(server.GetPlayer().band.size(), 4u);
    EXPECT_EQ(server.GetStat("cash"), 250);

    server.SaveNow();
    // Loading goes into a fresh PlayerState, so a value can match the server's just by having
    // passed through the file.
    PlayerState loaded;
    PlayerSaveFile loadedFile(loaded);
    loadedFile.Load("");
    // An empty load message is the sign of success; otherwise its text is printed with the
    // failure.
    EXPECT_TRUE(loadedFile.GetLoadMessage().empty()) << loadedFile.GetLoadMessage();
    const PlayerState& saved = server.GetPlayer();
    EXPECT_EQ(loaded.bandName, saved.bandName);
    ASSERT_EQ(loaded.band.size(), saved.band.size());
    // Compared index by index, so the order of the band must survive the save as well as its
    // members.
    for (size_t i = 0; i < saved.band.size(); ++i) {
        EXPECT_EQ(loaded.band[i]->name, saved.band[i]->name);
        EXPECT_EQ(loaded.band[i]->creativity, saved.band[i]->creativity);
        EXPECT_EQ(loaded.band[i]->polish, saved.band[i]->polish);
        EXPECT_EQ(loaded.band[i]->spriteId, saved.band[i]->spriteId);
    }
    for (const char* stat : {"cash", "default_band", "ac_num_musos", "unlock_genre_hip_hop"})
        EXPECT_EQ(loaded.GetStat(stat), saved.GetStat(stat)) << stat;
    // A load also creates the tracked statistics a new game starts at 0.
    for (const auto& stat : saved.stats) EXPECT_EQ(loaded.GetStat(stat.first), stat.second) << stat.first;
    for (const auto& stat : loaded.stats) {
        // Tested with count, which does not create an entry. A statistic found just in the loaded
        // state is accepted if it is 0, and any other value there is a failure.
        const bool extra = saved.stats.count(stat.first) == 0;
        EXPECT_TRUE(!extra || stat.second == 0) << stat.first;
    }
}

TEST(PackedSongs, GoldenTexts) {
    SongListEntry e;
    e.id = 7;
    // Label, genre and style are taken by list position, 3, 12 and 5, because the packed text
    // holds these numbers instead of the names.
    e.label = LabelAt(3);
    e.genre = GenreAt(12)->name;
    e.style = ThemeAt(5);
    e.sales = 1500;
    e.fame = -20;
    e.cash = 0;
    e.chartHighest = 4;
    e.chartCurrent = 9;
    e.timeAtHighest = 0;
    e.chartType = 1;
    e.quality = 37;
    e.critical = 1;
    e.trophy = 0;
    e.genreThemeRating = 2;
    e.name = "abc";
    const std::string packed = PackSongRecord(e);
    // Fields have fixed widths and no separators, so neighbours can touch: " 312" is label 3 then
    // genre 12, and "3712" is quality 37, critical 1, rating 2. The name comes last and fills the
    // rest, here from offset 50.
    EXPECT_EQ(packed, "0007 312 5    1500     -20       0  4  9  01  3712abc");
    EXPECT_EQ(packed.size(), 53u);

    // The second argument selects the save form the text was written in, and with it the offsets
    // of the fields.
    PlayerSong back = UnpackSongRecord(packed, 4);
    EXPECT_EQ(back.id, 7);
    EXPECT_EQ(back.label, e.label);
    EXPECT_EQ(back.genre, e.genre);
    EXPECT_EQ(back.style, e.style);
    EXPECT_EQ(back.sales, 1500);
    EXPECT_EQ(back.fame, -20);
    EXPECT_EQ(back.chartHighest, 4);
    EXPECT_EQ(back.chartCurrent, 9);
    EXPECT_EQ(back.chartType, 1);
    EXPECT_EQ(back.quality, 37);
    EXPECT_EQ(back.critical, 1);
    EXPECT_EQ(back.trophy, 0);
    EXPECT_EQ(back.genreThemeRating, 2);
    EXPECT_EQ(back.name, "abc");

    // The older form has no current chart position. It lacks the three characters "  9", so the
    // length is 53 - 3 = 50.
    const std::string old = "0007 312 5    1500     -20       0  4  01  3712abc";
    EXPECT_EQ(old.size(), 50u);
    // Read as form 2. With the offsets of form 4, the fields after the highest position would be
    // taken three characters too far along.
    PlayerSong fromOld = UnpackSongRecord(old, 2);
    EXPECT_EQ(fromOld.id, 7);
    EXPECT_EQ(fromOld.genre, e.genre);
    EXPECT_EQ(fromOld.sales, 1500);
    EXPECT_EQ(fromOld.fame, -20);
    EXPECT_EQ(fromOld.chartHighest, 4);
    EXPECT_EQ(fromOld.chartType, 1);
    EXPECT_EQ(fromOld.quality, 37);
    EXPECT_EQ(fromOld.critical, 1);
    EXPECT_EQ(fromOld.genreThemeRating, 2);
    EXPECT_EQ(fromOld.name, "abc");
}

}  // namespace

}  // namespace Tunemoor
