/*
 * Checks how a player's state starts and resets, how stat keys are formed, and how musician
 * records, server time and save-file deletion behave. The reset tests fill a PlayerState with
 * leftovers, call Reset and look at what remains. Some of what they touch is shared by the whole
 * process: the rules random generator, the loaded cloud version and the file system's list of
 * sources. The tests therefore seed the generator before relying on its numbers, and put the cloud
 * version and the source list back, since a later test in the same run sees whatever is left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/RulesRandom.h"
#include "Source/Game/State/PlayerSaveFile.h"
#include "Source/Game/State/PlayerState.h"
#include "engine/core/Time.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "testing/ManualClock.h"
#include "tests/Source/Game/FakeServices.h"

namespace Tunemoor {

namespace {

TEST(PlayerStateKeys, NameHelpers) {
    EXPECT_EQ(NameToKey("Drum and Bass"), "drum_and_bass");
    // The first two spaces become underscores and the third stays, so a key made from a name of
    // four words still holds a space.
    EXPECT_EQ(NameToKey("A b c d"), "a_b_c d");
    EXPECT_EQ(NameToKey("Rock"), "rock");
    std::string text = "World Music Now";
    // The string passed in is rewritten as well as returned, so a caller that needs the original
    // must copy it first.
    EXPECT_EQ(SpacesToUnderscoresLower(text), "world_music_now");
    EXPECT_EQ(text, "world_music_now");
    // The lookup accepts upper case, and a name without an entry gives 0 instead of failing.
    EXPECT_EQ(DefaultStatValue("AUDITION_TYPE"), -1);
    EXPECT_EQ(DefaultStatValue("_fame_max"), 2000000);
    EXPECT_EQ(DefaultStatValue("no_such_stat"), 0);
}

TEST(PlayerStateKeys, ShortStatKeys) {
    // A name of eight characters is its own key, while the nine of "timestamp" are replaced by a
    // hash of eight columns.
    EXPECT_EQ(ShortStatKey("tutorial"), "tutorial");
    char expected[16];
    std::snprintf(expected, sizeof(expected), "%8x", Gantry::HashNameN("timestamp", 9));
    EXPECT_EQ(ShortStatKey("timestamp"), expected);
    EXPECT_EQ(ShortStatKey("timestamp").size(), 8u);
    // A hash below 0x10000000 is padded with spaces, not zeros.
    std::string found;
    // If hashes spread evenly, about one name in 16 has a leading zero digit, so the search ends
    // long before its limit.
    for (int i = 0; i < 100000 && found.empty(); ++i) {
        std::string name = "stat_name_" + std::to_string(i);
        if (Gantry::HashNameN(name.c_str(), name.size()) < 0x10000000u) found = name;
    }
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(ShortStatKey(found)[0], ' ');
    // Cloud version 1 switches the hashed form to "0x" with no padding. The setting outlives this
    // test, hence the return to 0 at the end.
    SetLoadedCloudVersion(1);
    std::snprintf(expected, sizeof(expected), "0x%x", Gantry::HashNameN("timestamp", 9));
    EXPECT_EQ(ShortStatKey("timestamp"), expected);
    SetLoadedCloudVersion(0);
}

TEST(PlayerStateReset, NewGameHoldsTheStartingState) {
    // With the clock held still, the day that Reset stores and the day read again for the
    // comparison below cannot fall on either side of midnight.
    Gantry::Testing::ScopedManualClock clock;
    PlayerState player;
    player.Initialise();
    player.band.push_back(NewMusicianRecord("Tiny Huge"));
    player.songs.push_back(PlayerSong());
    player.bandName = "The Testers";
    player.stats["cash"] = 99;
    player.Reset();

    EXPECT_TRUE(player.band.empty());
    EXPECT_TRUE(player.songs.empty());
    EXPECT_TRUE(player.bandName.empty());
    // Comparing the whole map also catches a purchase that should not be there.
    EXPECT_EQ(player.purchases, (std::map<std::string, int32_t>{{"bass1", 1},
                                                                {"decks1", 1},
                                                                {"drums1", 1},
                                                                {"guitar1", 1},
                                                                {"keys1", 1},
                                                                {"mic1", 1},
                                                                {"trumpet1", 1}}));
    EXPECT_EQ(player.GetStat("tutorial"), 0);
    EXPECT_EQ(player.GetStat("cash"), 0);
    EXPECT_EQ(player.GetStat("audition_type"), -1);
    EXPECT_EQ(player.GetStat("quest_train_status"), -1);
    // These are two separate stats despite the similar spelling, one starting at 1 and the other
    // at 0.
    EXPECT_EQ(player.GetStat("regenpaused"), 1);
    EXPECT_EQ(player.GetStat("regen_paused"), 0);
    EXPECT_EQ(player.GetStat("creativity_solo"), 1);
    EXPECT_EQ(player.GetStat("guitar_power"), 1);
    EXPECT_EQ(player.GetStat("unlock_lyrics_love"), 1);
    EXPECT_EQ(player.GetStat("last_day_logged_in"), Gantry::GetDateTime(1).dayOfYear);
    EXPECT_EQ(player.vipListsDirty, true);
    // Tracked statistics exist with 0.
    EXPECT_EQ(player.stats.count("total_world music"), 1u);
    // Counting the key proves that the entry itself exists, which a value of 0 alone would not
    // show.
    EXPECT_EQ(player.stats.count("unlock_genre_drum_and_bass"), 1u);
    EXPECT_EQ(player.stats.count("unlock_label_jelly_roll_jazz"), 1u);
    EXPECT_EQ(player.stats.count("quest_song_labels"), 1u);
    EXPECT_EQ(player.stats.count("quest_goliath_inspirado"), 1u);
    EXPECT_EQ(player.trackedStats.count("cash"), 0u);
    EXPECT_EQ(player.trackedStats.at("tutorial"), "tutorial");
}

TEST(PlayerStateReset, ResetEmptiesSlotsThatPointIntoFreedMusicians) {
    PlayerState player;
    player.Initialise();
    MusicianRecord* m = NewMusicianRecord("Goliath Hairjaw");
    player.band.push_back(m);
    player.challengeSlots[0] = &GetChallengeQuestTable()[3];
    // This slot points inside the musician, whose memory goes with the band on Reset. Slot 0
    // points into the challenge table, which outlives the player, so it may stay.
    player.challengeSlots[1] = &m->challenges[0];
    player.Reset();
    EXPECT_EQ(player.challengeSlots[0], &GetChallengeQuestTable()[3]);
    EXPECT_EQ(player.challengeSlots[1], nullptr);
}

TEST(PlayerStateRecords, NewMusicianFromTemplate) {
    Tunemoor::SeedRulesRandom(7);
    // A name without a template falls back to Tiny Huge, and the record takes that name too.
    MusicianRecord* m = NewMusicianRecord("Nobody At All");
    EXPECT_EQ(m->name, "Tiny Huge");
    EXPECT_EQ(m->spriteId, 1);
    EXPECT_EQ(m->energy, 7.0f);
    // Tiny Huge: creativity 10, rhythm 4, melody 8, lyrics 7, polish 3.
    EXPECT_GE(m->creativity, 91);
    // A template rating r becomes (r - 1) * 10 + 1 plus a draw from 0 to 8, so 10 gives 91 to 99
    // and 4 gives 31 to 39.
    EXPECT_LE(m->creativity, 99);
    EXPECT_GE(m->rhythm, 31);
    EXPECT_LE(m->rhythm, 39);
    delete m;

    m = NewMusicianRecord("Amber Velvets");
    EXPECT_EQ(m->spriteId, 136);
    EXPECT_EQ(m->name, "Amber Velvets");
    delete m;

    // Draw order: creativity, lyrics, polish, melody, rhythm.
    Tunemoor::SeedRulesRandom(11);
    int draws[5];
    // Takes the first five numbers of the seed in advance. After seeding again, the new record
    // must use the same five in the same order, so an extra or swapped draw would fail here.
    for (int& d : draws) d = Tunemoor::RulesRand() % 9;
    Tunemoor::SeedRulesRandom(11);
    m = NewMusicianRecord("Mimi Shriek");  // 3, 3, 3, 3, 2
    EXPECT_EQ(m->creativity, draws[0] + 21);
    EXPECT_EQ(m->lyrics, draws[1] + 21);
    EXPECT_EQ(m->polish, draws[2] + 11);
    EXPECT_EQ(m->melody, draws[3] + 21);
    EXPECT_EQ(m->rhythm, draws[4] + 21);
    delete m;
}

TEST(PlayerStateRecords, SeedComesFromTheClock) {
    Gantry::Testing::ScopedManualClock clock;
    clock.wallSeconds = 1234567;
    PlayerState a;
    a.Initialise();
    int first = Tunemoor::RulesRand();
    PlayerState b;
    // The second Initialise seeds the shared generator again from the same clock second, so the
    // sequence starts over.
    b.Initialise();
    EXPECT_EQ(Tunemoor::RulesRand(), first);
}

TEST(PlayerStateRecords, ServerTimeNeedsAReadyService) {
    EXPECT_EQ(GetServerTime(), 0);
    GameTesting::ScopedTimeService time;
    time.time = 1800000000;
    EXPECT_EQ(GetServerTime(), 1800000000);
    // The service still holds its time, so the 0 comes from the status alone.
    time.status = 0;
    EXPECT_EQ(GetServerTime(), 0);
}

TEST(PlayerStateRecords, IsLoadedFrom) {
    PlayerState player;
    // No file is loaded yet, and an empty name must not count as a match with the empty
    // saveFileName.
    EXPECT_FALSE(player.IsLoadedFrom(""));
    player.saveFileName = "tunemoor1.xml";
    EXPECT_TRUE(player.IsLoadedFrom("tunemoor1.xml"));
    EXPECT_FALSE(player.IsLoadedFrom(""));
    EXPECT_FALSE(player.IsLoadedFrom("tunemoor2.xml"));
}

TEST(PlayerStateRecords, DeleteSaveFileLeavesAnEmptyFile) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tunemoor-saves-XXXXXX").string();
    // mkdtemp writes the real folder name over the X characters, so pattern is the actual path
    // from here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    auto* source = new Gantry::StdioFileSource;
    source->SetBasePath(pattern.c_str(), false);
    Gantry::FileSystem::GetInstance().Clear();
    Gantry::FileSystem::GetInstance().AddSource(source, 0, 5);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // delete below.
    std::ofstream(pattern + "/tunemoor2.xml") << "<user bandname=\"x\" nickname=\"y\"/>";

    PlayerState player;
    PlayerSaveFile saveFile(player);
    player.saveFileName = "tunemoor2.xml";
    saveFile.DeleteSaveFile("tunemoor3.xml");  // missing: nothing happens
    EXPECT_FALSE(std::filesystem::exists(pattern + "/tunemoor3.xml"));
    EXPECT_EQ(player.saveFileName, "tunemoor2.xml");
    saveFile.DeleteSaveFile("tunemoor2.xml");
    EXPECT_TRUE(player.saveFileName.empty());
    // file_size throws if the file is missing, so this also shows that the file is emptied and not
    // removed.
    EXPECT_EQ(std::filesystem::file_size(pattern + "/tunemoor2.xml"), 0u);

    // The source list belongs to a singleton and would otherwise keep pointing at the folder
    // removed next.
    Gantry::FileSystem::GetInstance().Clear();
    std::filesystem::remove_all(pattern);
}

}  // namespace

}  // namespace Tunemoor
