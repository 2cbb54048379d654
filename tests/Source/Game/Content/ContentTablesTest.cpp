/*
 * Checks the fixed content tables and the lookups over them. Some tests pin single rows and the
 * answers for unknown names or indices; others walk whole tables and check rules that tie them
 * together, such as campaign candidates having a musician row. The ratings test fills its list
 * before reading it, and the achievement test works on its own player and row. Exact counts and
 * row numbers are pinned, so adding or moving content means changing the expected numbers here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Source/Game/Content/ContentTables.h"
#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

namespace {

// rfind with position 0 can match only at the start, so this is a case-sensitive prefix test:
// "singer" with a suffix still counts as a voice part.
bool IsVoicePart(const std::string& role) {
    return role.rfind("singer", 0) == 0 || role.rfind("rapper", 0) == 0;
}

TEST(ContentTables, LookupsCompareAsEachOperationSays) {
    // Musician names must match in case, whereas the genre, theme and label lookups below ignore
    // it. A trailing blank still makes a genre miss.
    EXPECT_EQ(FindMusicianTemplate("tiny huge"), nullptr);
    ASSERT_NE(FindMusicianTemplate("Tiny Huge"), nullptr);
    EXPECT_EQ(FindMusicianTemplate("Tiny Huge")->sprite, "_001");

    ASSERT_NE(FindGenre("rock"), nullptr);
    EXPECT_STREQ(FindGenre("rock")->name, "Rock");
    EXPECT_EQ(FindGenre("rock "), nullptr);
    ASSERT_NE(FindLyricalTheme("the night"), nullptr);
    EXPECT_STREQ(FindLyricalTheme("the night"), "The Night");
    ASSERT_NE(FindLabel("JELLY ROLL JAZZ"), nullptr);
    EXPECT_EQ(FindLabel("Flier With Phone Number"), nullptr);

    // A miss gives the same 0 as a real hit on row 0, so a caller cannot tell an unknown genre
    // from Rock by the index alone.
    EXPECT_EQ(GenreIndexOf("No Such Genre"), 0);
    EXPECT_EQ(GenreIndexOf("rock"), 0);  // exact: lower case misses and falls back to 0
    EXPECT_EQ(GenreIndexOf("Bollywood"), 46);
    EXPECT_EQ(ThemeIndexOf("Clothes"), 27);
    EXPECT_EQ(LabelIndexOf("Overfed Anthem Corp."), 9);
    EXPECT_STREQ(ThemeAt(18), "The Night");
    EXPECT_STREQ(GenreAt(9)->name, "Jazz");
    EXPECT_STREQ(LabelAt(0), "Self publish");
    // Indices from a damaged save fall back to row 0.
    EXPECT_STREQ(ThemeAt(28), "Love");
    EXPECT_STREQ(GenreAt(-1)->name, "Rock");
    EXPECT_STREQ(LabelAt(1000), "Self publish");
}

TEST(ContentTables, SpriteIdsAndMusicianNames) {
    EXPECT_EQ(SpriteIdOfMusician("Nobody"), "_000");
    EXPECT_EQ(SpriteIdOfMusician("Amber Velvets"), "_136");
    EXPECT_EQ(MusicianNameOfSpriteId("_136"), "Amber Velvets");
    EXPECT_EQ(MusicianNameOfSpriteId("_002"), "");

    std::set<std::string> sprites;
    const MusicianRecord* rows = GetMusicianTable();
    for (int i = 0; i < kMusicianCount; ++i) {
        const std::string& s = rows[i].sprite;
        ASSERT_EQ(s.size(), 4u) << rows[i].name;
        int n = std::stoi(s.substr(1));
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 136);
        // insert reports false for a value already present, so a sprite shared by two musicians
        // fails here; MusicianNameOfSpriteId could then name just one of them.
        EXPECT_TRUE(sprites.insert(s).second) << s;
        EXPECT_EQ(rows[i].spriteId, -1);
        EXPECT_NE(FindGenre(rows[i].genre.c_str()), nullptr) << rows[i].genre;
        EXPECT_TRUE(rows[i].gender == "M" || rows[i].gender == "F");
    }
}

TEST(ContentTables, CampaignAndPackMusiciansAreTableRowsEachOnce) {
    // One set serves both loops, so a musician may appear once across campaigns and packs
    // together, not merely once within each. The final 50 is 38 candidates plus 12 pack musicians.
    std::set<std::string> seen;
    const AuditionCampaign* campaigns = GetAuditionCampaignTable();
    int candidates = 0;
    for (int c = 0; c < GetAuditionCampaignCount(); ++c) {
        for (int i = 0; i < campaigns[c].candidateCount; ++i) {
            EXPECT_NE(FindMusicianTemplate(campaigns[c].candidates[i]), nullptr)
                << campaigns[c].candidates[i];
            EXPECT_TRUE(seen.insert(campaigns[c].candidates[i]).second);
            EXPECT_FALSE(IsCharacterPackMusician(campaigns[c].candidates[i]));
            ++candidates;
        }
    }
    EXPECT_EQ(candidates, 38);
    const CharacterPack* packs = GetCharacterPackTable();
    for (int p = 0; p < GetCharacterPackCount(); ++p) {
        for (int i = 0; i < kCharacterPackSize; ++i) {
            EXPECT_NE(FindMusicianTemplate(packs[p].musicians[i]), nullptr) << packs[p].musicians[i];
            EXPECT_TRUE(seen.insert(packs[p].musicians[i]).second);
        }
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_TRUE(IsCharacterPackMusician("Boney N"));
    EXPECT_FALSE(IsCharacterPackMusician("Tiny Huge"));
}

TEST(ContentTables, GenreWeightsKeepTheTableShape) {
    const GenreRecord* genres = GetGenreTable();
    int instrumentEntries = 0;
    int instrumentLyrics = 0;
    for (int g = 0; g < GetGenreCount(); ++g) {
        // Slots 0 and 1 are writing and polish in each genre; the performer loop below starts at 2
        // on the strength of this order.
        EXPECT_STREQ(genres[g].slots[0].role, "writing");
        EXPECT_STREQ(genres[g].slots[1].role, "polish");
        const float writingLyrics = genres[g].slots[0].lyrics;
        EXPECT_GE(writingLyrics, 1.0f) << genres[g].name;
        EXPECT_LE(writingLyrics, 2.0f) << genres[g].name;
        for (const RoleSlot& s : genres[g].slots) {
            const float w[5] = {s.creativity, s.melody, s.rhythm, s.lyrics, s.polish};
            float sum = 0.0f;
            for (float x : w) {
                EXPECT_GE(x, 0.0f);
                EXPECT_LE(x, 2.0f);
                sum += x;
            }
            // The small allowance keeps a row whose weights add up to 1.4 on paper from failing
            // when float rounding lands the sum slightly lower.
            EXPECT_GE(sum, 1.4f - 1e-5f) << genres[g].name << " " << s.role;
        }
        for (int i = 2; i < kGenreRoleSlots; ++i) {
            if (IsVoicePart(genres[g].slots[i].role)) continue;
            ++instrumentEntries;
            if (genres[g].slots[i].lyrics != 0.0f) ++instrumentLyrics;
        }
    }
    EXPECT_EQ(instrumentEntries, 219);
    EXPECT_EQ(instrumentLyrics, 17);

    const std::set<std::string> halfLyrics = {"Dance", "House",       "Latin",
                                              "Urban", "Speed Metal", "Death Metal"};
    const std::set<std::string> oneLyrics = {"Electronica", "Jazz", "Drum and Bass"};
    for (int g = 0; g < GetGenreCount(); ++g) {
        // The first set that holds the name decides: Dance gives 1.5, Jazz 1.0, and a genre in
        // neither set, such as Rock, 2.0. These values are exact in binary, so floats can be
        // compared with EXPECT_EQ.
        float expected = halfLyrics.count(genres[g].name)  ? 1.5f
                         : oneLyrics.count(genres[g].name) ? 1.0f
                                                           : 2.0f;
        EXPECT_EQ(genres[g].slots[0].lyrics, expected) << genres[g].name;
    }
}

TEST(ContentTables, RecordLabelsAndTrainings) {
    const LabelRecord* labels = GetLabelTable();
    EXPECT_STREQ(labels[6].statistic, "total_world music");
    EXPECT_EQ(labels[0].unlockCount, 0);
    const TrainingType* t = GetTrainingTable();
    EXPECT_STREQ(t[0].name, "Sing in the Shower");
    EXPECT_EQ(t[19].energyCost, 6);
    const AchievementRecord* a = GetAchievementTable();
    EXPECT_STREQ(a[40].id, "1041");
    EXPECT_EQ(a[39].threshold, 38);
}

TEST(ContentTables, SuperGenres) {
    EXPECT_STREQ(GetSuperGenre("Speed Metal"), "Metal");
    EXPECT_STREQ(GetSuperGenre("hip hop"), "Urban");
    // The whole name decides, not its beginning: Dub and Dub Step belong to different groups. A
    // doubled blank is not folded, and an unknown name gives the text "none", not null.
    EXPECT_STREQ(GetSuperGenre("Dub"), "World Music");
    EXPECT_STREQ(GetSuperGenre("Dub Step"), "Electronica");
    EXPECT_STREQ(GetSuperGenre("Hip  Hop"), "none");
}

TEST(ContentTables, GenreThemeRatings) {
    FillGenreThemeRatings();
    FillGenreThemeRatings();  // a second fill must not grow the list
    ASSERT_EQ(GenreThemeRatings().size(), 47u);
    EXPECT_EQ(GetGenreThemeRating("Metal", "Love"), 0);
    EXPECT_EQ(GetGenreThemeRating("Rock", "Love"), 3);
    EXPECT_EQ(GetGenreThemeRating("rock", "LOVE"), 3);
    EXPECT_EQ(GetGenreThemeRating("Pop", "Rebellion"), 0);
    EXPECT_EQ(GetGenreThemeRating("Jazz", "Crime"), 3);
    EXPECT_EQ(GetGenreThemeRating("Nope", "Love"), 0);
    EXPECT_EQ(GetGenreThemeRating("Rock", "Nope"), 0);
    for (const GenreThemeRow& row : GenreThemeRatings()) {
        for (int v : row) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 3);
        }
    }
    // Every genre of the genre table has a ratings row.
    for (int g = 0; g < GetGenreCount(); ++g) {
        // An unknown genre is rated 0, the same as a real zero, so one non-zero rating is what
        // proves that the genre has a row under this spelling.
        bool anyNonZero = false;
        for (int t = 0; t < kLyricalThemeCount; ++t)
            anyNonZero |= GetGenreThemeRating(GetGenreTable()[g].name, ThemeAt(t)) != 0;
        EXPECT_TRUE(anyNonZero) << GetGenreTable()[g].name;
    }
}

// Whole thresholds: a statistic short of the threshold is no progress.
TEST(ContentTables, AchievementProgressCountsWholeThresholdsClamped) {
    PlayerState player;
    AchievementRecord row = {"Agent", "ac_auditions", 6, "1002", 0.0f};
    player.stats["ac_auditions"] = 5;
    EXPECT_FALSE(RefreshAchievementProgress(player, row));
    EXPECT_EQ(row.progress, 0.0f);
    player.stats["ac_auditions"] = 6;
    EXPECT_TRUE(RefreshAchievementProgress(player, row));
    EXPECT_EQ(row.progress, 1.0f);
    // Progress stands at 1 from the step before, so this also shows that it is written back to 0.
    // In whole numbers -13 / 6 is -2 and is clamped to 0; 13 / 6 further down is 2 and is clamped
    // to 1.
    player.stats["ac_auditions"] = -13;
    EXPECT_FALSE(RefreshAchievementProgress(player, row));
    EXPECT_EQ(row.progress, 0.0f);
    player.stats["ac_auditions"] = 0;
    EXPECT_FALSE(RefreshAchievementProgress(player, row));
    EXPECT_EQ(row.progress, 0.0f);
    player.stats["ac_auditions"] = 13;
    EXPECT_TRUE(RefreshAchievementProgress(player, row));
    EXPECT_EQ(row.progress, 1.0f);
    // A zero threshold cannot be divided by, so the row must be reported as not reached.
    AchievementRecord zero = {"x", "ac_auditions", 0, "9", 0.5f};
    EXPECT_FALSE(RefreshAchievementProgress(player, zero));
}

}  // namespace

}  // namespace Tunemoor
