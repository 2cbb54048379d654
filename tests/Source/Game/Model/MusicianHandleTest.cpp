/*
 * Checks how role names, role flags and activity codes convert into one another, and how a
 * musician handle turns its name into a record, levels, skill scores and a start energy. A flag
 * word carries a part in its low bits, with higher bits for practice and for the second or third
 * player of that part. A handle holds a name rather than a record, so its getters depend on the
 * player state that is active when they are called. The fixture therefore installs its own player,
 * while the start energy test lets a back end supply one.
 */
#include <gtest/gtest.h>

#include <set>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

namespace {

TEST(MusicianRoleFlags, ParseFollowsTheSuffixRules) {
    // The suffix 2 adds 0x20000 and 3 adds 0x40000, each taken off once, with 2 tried first. So
    // "guitar32" loses both digits and gives 0x20000 + 0x40000 + 0x4, while "guitar23" loses only
    // the 3, and the "guitar2" left over matches no part. Case is ignored and a longer word such
    // as "Guitarist" still matches, but "practice" lacks the underscore that the practice bit
    // needs.
    struct Case {
        const char* name;
        uint32_t flag;
    } cases[] = {
        {"singer2", 0x20002},
        {"prac_guitar", 0x10004},
        {"keys3", 0x40020},
        {"drumming", 0x10},
        {"any", 0x8000},
        {"prac_singing", 0x10000},
        {"guitar32", 0x60004},
        {"guitar23", 0x40000},
        {"2", 0},
        {"", 0},
        {"Guitarist", 0x4},
        {"nothing", 0},
        {"rec_spa", 0x480000},
        {"DECKS", 0x8},
        {"practice", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MusicianRoleFlags::Parse(c.name), c.flag) << c.name;
}

TEST(MusicianRoleFlags, ParseListSplitsAtCommasWithoutTrimming) {
    std::set<uint32_t> flags;
    // The empty item and " keys", whose leading space spoils the match, both parse to 0, so four
    // items leave three flags in the set.
    MusicianRoleFlags::ParseList("Singer,,guitar2, keys", flags);
    EXPECT_EQ(flags, (std::set<uint32_t>{0x2, 0x20004, 0}));
    flags.clear();
    std::string longList;
    // Forty repeats collapse to one flag, and the last item has no comma after it, so the tail of
    // a long list must still be read.
    for (int i = 0; i < 40; ++i) longList += "drums,";
    longList += "bass";
    MusicianRoleFlags::ParseList(longList, flags);
    EXPECT_EQ(flags, (std::set<uint32_t>{0x10, 0x100}));
}

TEST(MusicianRoleFlags, NameTablesAndInsertionOfUnknownFlags) {
    // Naming and parsing are not inverses: 0x10002 is named "prac_singing", yet parsing that name
    // gives only 0x10000. A flag absent from the table asked yields an empty string, as 0x10004
    // does among the part names.
    EXPECT_EQ(MusicianRoleFlags::NameOf(0x10002), "prac_singing");
    EXPECT_EQ(MusicianRoleFlags::NameOf(0x40080), "rapper3");
    EXPECT_EQ(MusicianRoleFlags::PartNameOf(0x1), "writer");
    EXPECT_EQ(MusicianRoleFlags::PartNameOf(0x40002), "vocals");
    EXPECT_EQ(MusicianRoleFlags::NameOf(0x12345), "");
    EXPECT_EQ(MusicianRoleFlags::PartNameOf(0x10004), "");
}

TEST(MusicianRoleFlags, ActivityCodesMapBothWays) {
    const std::pair<int32_t, uint32_t> practice[] = {{8, 0x10004},  {9, 0x10020},  {10, 0x10010},
                                                     {11, 0x10100}, {12, 0x10002}, {13, 0x10040},
                                                     {14, 0x10008}};
    for (auto [activity, flag] : practice) {
        EXPECT_EQ(MusicianStateToActivity(flag), activity);
        EXPECT_EQ(ActivityToMusicianState(activity), flag);
    }
    // These values stand for themselves in both directions instead of going through the practice
    // table.
    for (uint32_t same : {0u, 0x280000u, 0x480000u}) {
        EXPECT_EQ(MusicianStateToActivity(same), static_cast<int32_t>(same));
        EXPECT_EQ(ActivityToMusicianState(static_cast<int32_t>(same)), same);
    }
    // Activity 1 is a catch-all for states without a code of their own, so it cannot be turned
    // back into a flag and gives 0.
    EXPECT_EQ(MusicianStateToActivity(0x10000), 1);
    EXPECT_EQ(MusicianStateToActivity(0x2), 1);
    EXPECT_EQ(ActivityToMusicianState(1), 0u);
    EXPECT_EQ(ActivityToMusicianState(15), 0u);
}

class MusicianHandleTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerState::SetActive(&player); }
    // The active player is a raw pointer to the fixture's member, so it is cleared before that
    // member is destroyed.
    void TearDown() override { PlayerState::SetActive(nullptr); }

    // Gives all five attributes one value and returns the record, so a test can change it later
    // and see the handle follow.
    MusicianRecord* Own(const char* name, int32_t value) {
        auto* m = new MusicianRecord();
        m->name = name;
        m->creativity = m->rhythm = m->melody = m->lyrics = m->polish = value;
        player.band.push_back(m);
        return m;
    }

    PlayerState player;
};

TEST_F(MusicianHandleTest, RecordIsTheOwnedOneElseTheTemplate) {
    MusicianHandle handle;
    handle.name = "Fugu Tetsuo";
    // The same handle answers differently once the player owns a musician of that name: the lookup
    // is made on each call and the band comes before the templates.
    EXPECT_EQ(handle.GetRecord(), FindMusicianTemplate("Fugu Tetsuo"));
    MusicianRecord* own = Own("Fugu Tetsuo", 50);
    EXPECT_EQ(handle.GetRecord(), own);
    handle.name = "Nobody";
    // A name found in neither place gives a null record, and the level getter must cope with that
    // by returning 0.
    EXPECT_EQ(handle.GetRecord(), nullptr);
    EXPECT_EQ(handle.GetLyricsLevel(), 0);
    EXPECT_EQ(handle.stateCode, 0xFFFFFFFFu);
}

TEST_F(MusicianHandleTest, LevelsTruncateTowardZero) {
    MusicianRecord* m = Own("Test", 0);
    MusicianHandle handle;
    handle.name = "Test";
    // The rows fit (value + 9) / 10 in integer arithmetic: 10 gives 19 / 10 = 1, 11 gives 20 / 10
    // = 2, and -5 gives 4 / 10 = 0.
    const std::pair<int32_t, int32_t> levels[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {-5, 0}, {199, 20}};
    for (auto [value, level] : levels) {
        m->creativity = m->rhythm = m->melody = m->lyrics = m->polish = value;
        EXPECT_EQ(handle.GetCreativityLevel(), level) << value;
        EXPECT_EQ(handle.GetPolishLevel(), level) << value;
    }
    // Five different values pin the output order: lyrics, creativity, melody, rhythm, polish.
    m->lyrics = 1;
    m->creativity = 2;
    m->melody = 3;
    m->rhythm = 4;
    m->polish = 5;
    int32_t attrs[5];
    handle.GetAttributes(attrs);
    EXPECT_EQ(std::vector<int32_t>(attrs, attrs + 5), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(GetMaxMusicianEnergy(), 7.0f);
}

TEST_F(MusicianHandleTest, GenreSkillScore) {
    Own("Even", 37);
    MusicianHandle handle;
    handle.name = "Even";
    // The score is a weighted mean, so a musician with 37 in every attribute must score 37 in each
    // slot of each genre, whatever the weights.
    for (int g = 0; g < GetGenreCount(); ++g) {
        for (const RoleSlot& s : GetGenreTable()[g].slots)
            EXPECT_NEAR(GetGenreSkillScore(GetGenreTable()[g].name, handle, s.role), 37.0f, 1e-3f);
    }
    // Genre names are case sensitive, and a role the genre has no slot for is refused. The answer
    // is -1 because 0 is a possible score.
    EXPECT_EQ(GetGenreSkillScore("rock", handle, "singer"), -1.0f);
    EXPECT_EQ(GetGenreSkillScore("Rock", handle, "guitar3"), -1.0f);
    EXPECT_NE(GetGenreSkillScore("Metal", handle, "guitar3"), -1.0f);

    MusicianRecord* writer = Own("Writer", 0);
    writer->lyrics = 100;
    handle.name = "Writer";
    // With only lyrics at 100, the score shows that attribute's share: weight 2 out of a total of
    // 3.8, about 52.6.
    EXPECT_NEAR(GetGenreSkillScore("Rock", handle, "writing"), 200.0f / 3.8f, 1e-3f);
    // Given rows of the skill view.
    writer->lyrics = 0;
    writer->polish = 100;
    EXPECT_NEAR(GetGenreSkillScore("Stadium Rock", handle, "singer"), 70.0f / 4.1f, 1e-3f);
    EXPECT_NEAR(GetGenreSkillScore("Urban", handle, "bass"), 70.0f / 3.1f, 1e-3f);
    handle.name = "Nobody";
    EXPECT_EQ(GetGenreSkillScore("Rock", handle, "writing"), -1.0f);
}

// The start energy comes from the part the musician plays in the song the
// back end is building; a musician with no part, or no record, starts at 0.
TEST(MusicianHandleStartEnergy, IsThePartOfTheSongBeingMade) {
    LocalScriptServer server;  // its player state becomes the active one
    MusicianRecord* singer = NewMusicianRecord("Fugu Tetsuo");
    MusicianRecord* idle = NewMusicianRecord("Zeke Zodiac");
    server.GetPlayer().band.push_back(singer);
    server.GetPlayer().band.push_back(idle);
    SongWork& song = server.GetSongWork();
    song.slots[2].musician = singer;
    song.slots[2].startEnergy = 5;

    MusicianHandle handle;
    handle.name = "Fugu Tetsuo";
    EXPECT_EQ(handle.GetStartEnergy(), 5);
    handle.name = "Zeke Zodiac";
    EXPECT_EQ(handle.GetStartEnergy(), 0);
    handle.name = "Nobody";
    EXPECT_EQ(handle.GetStartEnergy(), 0);
    // The slot keeps its start energy of 5, but with no musician in it the handle no longer
    // matches and gets 0.
    song.slots[2].musician = nullptr;
    handle.name = "Fugu Tetsuo";
    EXPECT_EQ(handle.GetStartEnergy(), 0);
}

}  // namespace

}  // namespace Tunemoor
