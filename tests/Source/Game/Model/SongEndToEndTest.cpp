// One song from first idea to royalties through the back end alone, seeded:
// every number is checked against the rules' formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Source/Game/RulesRandom.h"
#include "Source/Game/State/SongRecord.h"
#include "tests/Source/Game/RulesSongFixture.h"

namespace Tunemoor {

using namespace RulesTesting;

namespace {

std::string Phase(const MusicianRecord* m, const char* role) {
    return std::string(R"({"musician_id_1":")") + std::to_string(m->spriteId) + R"(","phase_1":")" + role +
           R"("})";
}

TEST(SongEndToEnd, SeededSongFromIdeaToRoyalties) {
    RulesFixture f;
    PlayerState& player = f.server->GetPlayer();
    Tunemoor::SeedRulesRandom(2024);
    for (const char* name : {"Zeke Zodiac", "Con Kwest", "Tiny Huge"})
        player.band.push_back(NewMusicianRecord(name));
    // Two earlier songs, so this one is the third and starts royalties.
    for (int i = 0; i < 2; ++i) {
        PlayerSong earlier;
        earlier.id = i;
        earlier.genre = "Blues";
        earlier.style = "Cars";
        player.songs.push_back(earlier);
    }
    f.server->SetStat("ac_number_songs", 2);
    f.server->SetStat("fame", 1000);
    const char* style = StyleWithRating("Rock", 3);
    ASSERT_NE(style, nullptr);

    ASSERT_EQ(f.Run("add_song").errorFlag, 0);
    const std::string settings = std::string(R"({"genre":"Rock","lyrical_style":")") + style +
                                 R"(","name":"Idea","record_label":"Rock Monster Records"})";
    ASSERT_EQ(f.Run("set_song_settings", settings.c_str()).errorFlag, 0);
    ASSERT_EQ(f.Run("set_song_name", R"({"name":"Seeded Hit"})").errorFlag, 0);
    SongWork& song = f.server->GetSongWork();
    EXPECT_EQ(song.id, 2);

    // Five phases (desk 1, three musicians), recorded and closed one work phase at a time.
    const struct {
        const char* role;
        int musician;
    } phases[] = {{"writing", 0}, {"singer", 2}, {"guitar", 0}, {"bass", 1}, {"polish", 1}};
    for (const auto& p : phases) {
        ASSERT_EQ(f.Run("song_record_phases", Phase(player.band[p.musician], p.role).c_str()).errorFlag, 0)
            << p.role;
        ASSERT_EQ(f.Run("song_complete_phases", (std::string(R"({"phase_1":")") + p.role + "\"}").c_str())
                      .errorFlag,
                  0);
    }
    EXPECT_EQ(f.songModel.pending.size(), 5u);
    for (const PhaseSlot& slot : song.slots) {
        if (slot.role) {
            EXPECT_NE(slot.musician, nullptr) << slot.role;
        }
    }

    // Scoring. A fresh, perfectly matched song: 2 or 3 good events, points x 1.05.
    const float before = SumSongPoints(song);
    auto post = f.Run("song_complete_post");
    ASSERT_EQ(post.errorFlag, 0);
    const float points = SumSongPoints(song);
    EXPECT_NEAR(points, before * 1.05f, 0.01f);
    const int32_t units = static_cast<int32_t>(5.0f * (points / 6.0f) * (points / 6.0f));
    // Fame from 1000 fame: f x (sqrt(u^2 + F^2) - F), three songs keep 3/10 of it.
    const double fameRaw = std::floor(std::sqrt(double(units) * units + 1e6) - 1000.0);
    const int32_t fame = static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(fameRaw)) * 0.3f);
    EXPECT_NEAR(ResultInt(post.text, "fame"), fame, 1);
    // Debut on the local curve; hype moves the units by its slope, not the debut.
    const int32_t debut = std::min(player.ChartPositionForSales(units, 0), 40);
    EXPECT_EQ(ResultInt(post.text, "chart_debut"), debut == 1 ? 2 : debut);
    // A debut held back from number one adds one more good event.
    const int hype = static_cast<int>(f.songModel.events.size()) - (debut == 1 ? 1 : 0);
    ASSERT_TRUE(hype == 2 || hype == 3) << hype;
    for (const ChartEvent& e : f.songModel.events) EXPECT_EQ(e.type, 1);
    int32_t hyped = units, ignored = 0;
    player.ClimbChart(0, hyped, ignored, hype);
    EXPECT_GT(hyped, units);
    // Label: Rock Monster favours Rock; 1.1 when a Rock musician plays.
    bool rockPlayer = false;
    for (const PhaseSlot& slot : song.slots)
        rockPlayer = rockPlayer ||
                     (slot.musician && std::strcmp(GetSuperGenre(slot.musician->genre.c_str()), "Rock") == 0);
    const double label = rockPlayer ? 1.1 : 1.05;
    const int32_t labelled = static_cast<int32_t>(label * hyped);
    EXPECT_EQ(ResultInt(post.text, "label_bonus_awarded"), static_cast<int32_t>((label - 1.0) * hyped));
    const int32_t sold = static_cast<int32_t>(1.1f * static_cast<float>(labelled));
    EXPECT_EQ(ResultInt(post.text, "units_sold"), sold);
    EXPECT_EQ(ResultInt(post.text, "isCritical"), 0);  // only from the fifth song
    EXPECT_EQ(song.unitsSold, std::max(sold, 10));
    EXPECT_EQ(song.fame, ResultInt(post.text, "fame") + 1);

    // Release files it; the chart run ends at 12; the sales pay for it.
    ASSERT_EQ(f.Run("song_released").errorFlag, 0);
    ASSERT_EQ(player.songs.size(), 3u);
    EXPECT_EQ(player.songs[2].sales, song.unitsSold);
    EXPECT_EQ(player.songs[2].name, "Seeded Hit");
    SongRecord record;
    record.id = 2;
    record.name = "Seeded Hit";
    record.chartHighestPosition = 12;
    record.currentPosition = 30;
    f.server->UpdateSongChart(record);
    EXPECT_EQ(player.songs[2].chartHighest, 12);

    const int32_t fameBefore = f.server->GetStat("fame");
    ASSERT_EQ(f.Run("song_sales_finished", R"({"index":2})").errorFlag, 0);
    const int32_t cash = static_cast<int32_t>(0.55f * static_cast<float>(song.unitsSold));
    EXPECT_EQ(f.server->GetStat("cash"), cash);
    EXPECT_EQ(f.server->GetStat("fame"), fameBefore + song.fame);
    EXPECT_EQ(f.server->GetStat("royalties_active"), 1);
    ASSERT_EQ(player.royalties.size(), 1u);
    const int32_t payment = static_cast<int32_t>(std::floor(0.45 * song.unitsSold / 10.0 + 1e-4));
    EXPECT_EQ(player.royalties[0].amount, payment);

    // The live royalty timer pays one instalment after 80 s.
    f.server->SetRoyaltiesActive(1);
    EXPECT_EQ(f.server->UpdateRoyalties(79.0f), nullptr);
    ASSERT_NE(f.server->UpdateRoyalties(2.0f), nullptr);
    EXPECT_EQ(f.server->GetStat("cash"), cash + payment);
    EXPECT_EQ(player.royalties[0].paymentsLeft, 9);
}

}  // namespace

}  // namespace Tunemoor
