// The song in progress and its reply elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "Source/Game/Rules/SongWork.h"
#include "Source/Game/RulesRandom.h"
#include "engine/core/math/MathUtil.h"

namespace Tunemoor {

namespace {

// Tests for the song being made: the text of its result element, the way points reach a phase slot
// and are added up, and what odd float totals become as whole points. Each test resets its own
// SongWork, fills slots and challenges by hand and reads them back through free functions. Slots
// hold the points of the phases; challenges hold solo points, which reach a slot through the role
// the two share.
TEST(SongWork, NewSongResult) {
    SongWork song;
    // Added before Reset, so the missing challenges element in the expected text shows that Reset
    // empties the list.
    song.challenges.push_back({});
    song.Reset();
    EXPECT_EQ(song.chartHighest, -1);
    EXPECT_EQ(song.chartDebut, -1);
    EXPECT_EQ(song.chartCurrent, -1);
    for (const PhaseSlot& slot : song.slots) EXPECT_EQ(slot.role, nullptr);
    std::string out;
    WriteSongResult(out, song);
    // The whole text is compared, so the order and the mixed spelling of the attributes
    // (chart_debut beside chartCurrent) are fixed here too.
    EXPECT_EQ(
        out,
        "<result name=\"\" genre=\"\" style=\"\" label=\"\" glmatch=\"1\" chart_debut=\"-1\" "
        "chart_highest=\"-1\" "
        "chartCurrent=\"-1\" chart_type=\"L\" units_sold=\"0\" fame=\"0\" label_bonus_awarded=\"0\" "
        "critical_bonus_awarded=\"0\" secret1=\"0\" secret2=\"0\" secret3=\"0\" id=\"0\" isCritical=\"0\" "
        "attributeBoost=\"0\" repeat=\"0\"></result>");
}

TEST(SongWork, PhasesAndChallengesInTheResult) {
    SongWork song;
    song.Reset();
    // A role in slot 1 alone gives no phases element. Once slot 0 has a role as well, further
    // down, both slots are written.
    song.slots[1].role = "singer";
    std::string out;
    WriteSongResult(out, song);
    EXPECT_EQ(out.find("<phases>"), std::string::npos);

    song.name = "A & B";
    song.slots[0].role = "writing";
    // Fractions are cut toward zero in the element: 12.9 is written as 12 and -1.5 as -1.
    song.slots[0].creativity = 12.9f;
    song.slots[0].lyrics = -1.5f;
    song.slots[0].startEnergy = 6;
    song.challenges.push_back({0, 12.5f, nullptr, "singer"});
    // Emptied so that the searches below see the second result alone.
    out.clear();
    WriteSongResult(out, song);
    EXPECT_NE(out.find("<result name=\"A &amp; B\" "), std::string::npos);
    EXPECT_NE(
        out.find("<phases><value name=\"writing\" cr=\"12\" ly=\"-1\" me=\"0\" po=\"0\" rh=\"0\" "
                 "start_energy=\"6\" /><value name=\"singer\" cr=\"0\" ly=\"0\" me=\"0\" po=\"0\" rh=\"0\" "
                 "start_energy=\"0\" /></phases><challenges><value complete =\"true\" state=\"OK\" "
                 "stat=\"polish\" quality=\"12.50\" /></challenges></result>"),
        std::string::npos);
    // Kind 0 is named "polish" but counts as lyrics.
    SongTotals totals = SongAttributeTotals(song);
    // The expected 11 is built from parts cut before adding: lyrics -1.5 counts as -1 and the
    // solo's 12.5 as 12.
    EXPECT_FLOAT_EQ(totals.lyrics, -1.0f + 12.0f);
    EXPECT_FLOAT_EQ(totals.polish, 0.0f);
    EXPECT_FLOAT_EQ(totals.creativity, 12.0f);
}

TEST(SongWork, PointsAndLookups) {
    const GenreRecord* rock = FindGenre("Rock");
    ASSERT_NE(rock, nullptr);
    SongWork song;
    song.Reset();
    MusicianRecord m;
    m.name = "Zeke Zodiac";
    m.creativity = m.lyrics = m.melody = m.rhythm = m.polish = 10;
    // The slot points into the genre table, and the role taken from there is the "singer" that the
    // lookups below ask for.
    song.slots[2].definition = &rock->slots[2];
    song.slots[2].role = rock->slots[2].role;
    // Set to 1 so that the check for 0 proves that the contribution resets it.
    song.slots[2].drinkGiven = 1;
    // A fixed seed makes the draws repeat. The checks still compare fields with each other instead
    // of with literal points.
    Tunemoor::SeedRulesRandom(3);
    ApplyPhaseContribution(song.slots[2], &m, 2.0f);
    EXPECT_EQ(song.slots[2].musician, &m);
    EXPECT_EQ(song.slots[2].drinkGiven, 0);
    EXPECT_FLOAT_EQ(song.slots[2].total, song.slots[2].creativity + song.slots[2].lyrics +
                                             song.slots[2].melody + song.slots[2].polish +
                                             song.slots[2].rhythm);
    EXPECT_EQ(FindPhaseMusician(song, "singer"), &m);
    // Roles are matched with their case: "Singer" does not find "singer".
    EXPECT_EQ(FindPhaseSlot(song, "Singer"), nullptr);
    EXPECT_TRUE(IsSingingOnSong(song, "Zeke Zodiac"));
    EXPECT_TRUE(IsMusicianOnSong(song, "Zeke Zodiac"));
    EXPECT_FALSE(IsMusicianOnSong(song, "Con Kwest"));

    song.challenges.push_back({1, 4.6f, &m, "singer"});
    const float sum = SumSongPoints(song);
    EXPECT_FLOAT_EQ(sum, song.slots[2].total + 4.6f);
    // The slot's total is cut first, then the solo is added and the sum cut again. A total of 10.9
    // with a solo of 4.6 gives 10 + 4.6 = 14.6, so 14, where adding first would give 15.
    EXPECT_EQ(SongPointsForSlot(song.slots[2], song),
              static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(song.slots[2].total)) + 4.6f));
    // Doubling the sum exactly needs both the slots and the solos to be scaled.
    ScaleSongPoints(song, 2.0f);
    EXPECT_FLOAT_EQ(SumSongPoints(song), sum * 2.0f);

    song.genre = rock;
    song.label = &GetLabelTable()[0];
    song.style = "Love";
    song.id = 7;
    SongListEntry e = MakeSongListEntry(song);
    EXPECT_EQ(e.genre, "Rock");
    EXPECT_EQ(e.label, "Self publish");
    EXPECT_EQ(e.style, "Love");
    EXPECT_EQ(e.id, 7);
    // Quality is a sixth of all points, cut to a whole number: 100 points would give 16.
    EXPECT_EQ(e.quality, static_cast<int32_t>(SumSongPoints(song) / 6.0f));
    EXPECT_EQ(e.genreThemeRating, GetGenreThemeRating("Rock", "Love"));
}

// Points restored from a save may be any float; the slot's whole points stay
// in range instead of converting out of it.
TEST(SongWork, SlotPointsOutOfRangeAreHeld) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One slot total, one solo and the points expected of them. 2147483520 is the largest float
    // below 2^31, so there the total fits and just the sum leaves the range. A solo that is not a
    // number turns the whole result into 0, even beside 10.9.
    struct Case {
        float total;
        float solo;
        int32_t points;
    } cases[] = {
        {1e30f, 0.0f, INT32_MAX},
        {-1e30f, 0.0f, INT32_MIN},
        {nan, 0.0f, 0},
        {inf, 0.0f, INT32_MAX},
        {-inf, 0.0f, INT32_MIN},
        {2147483520.0f, 1e9f, INT32_MAX},
        {-2147483520.0f, -1e9f, INT32_MIN},
        {10.9f, nan, 0},
        {10.9f, -3.5f, 6},
        {-7.9f, 0.0f, -7},
    };
    for (const Case& c : cases) {
        SongWork song;
        song.Reset();
        song.slots[0].role = "singer";
        song.slots[0].total = c.total;
        // Creativity gets the same value, so the attribute totals are tried with it too. The solo
        // is of kind 0 and goes to lyrics, leaving creativity alone.
        song.slots[0].creativity = c.total;
        song.challenges.push_back({0, c.solo, nullptr, "singer"});
        EXPECT_EQ(SongPointsForSlot(song.slots[0], song), c.points) << c.total << " + " << c.solo;
        const SongTotals totals = SongAttributeTotals(song);
        EXPECT_EQ(totals.creativity, static_cast<float>(Gantry::TruncToInt32(c.total))) << c.total;
    }
}

}  // namespace

}  // namespace Tunemoor
