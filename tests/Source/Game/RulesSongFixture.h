// A song in progress with chosen points, for the scoring, release and sales
// scripts, and readers of the song result in a reply.
#pragma once

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <string>

#include "tests/Source/Game/RulesFakes.h"

namespace Tunemoor {

namespace RulesTesting {

// Keeps quest records alive while they sit in the player's slots.
struct ActiveQuests {
    QuestRecord records[3];
    void Activate(PlayerState& player, std::initializer_list<const char*> stats) {
        int i = 0;
        for (const char* stat : stats) {
            records[i].statistic = stat;
            player.challengeSlots[i] = &records[i];
            ++i;
        }
    }
};

// A lyrical theme whose match with the genre is `rating`.
inline const char* StyleWithRating(const char* genre, int rating) {
    FillGenreThemeRatings();  // filled by the first back end otherwise
    for (int i = 0; i < kLyricalThemeCount; ++i) {
        if (GetGenreThemeRating(genre, ThemeAt(i)) == rating) return ThemeAt(i);
    }
    return nullptr;
}

// A genre that has a lyrical theme matched at `rating`.
inline const char* GenreWithRating(int rating) {
    for (int g = 0; g < GetGenreCount(); ++g) {
        if (StyleWithRating(GenreAt(g)->name, rating)) return GenreAt(g)->name;
    }
    return nullptr;
}

// An integer attribute of the reply's song result.
inline int ResultInt(const std::string& replyText, const char* attribute) {
    pugi::xml_document doc;
    doc.load_string(replyText.c_str());
    return doc.select_node("/reply/scripts/run/result").node().attribute(attribute).as_int(-999);
}

// Sets up a song and gives its writer all of `points`; the other prepared
// phases stay unplayed.
inline void PrepareSong(RulesFixture& f, const char* genre, const char* style, const char* label,
                        float points) {
    ASSERT_NE(style, nullptr);
    PlayerState& player = f.server->GetPlayer();
    if (player.band.empty()) {
        for (const char* name : {"Zeke Zodiac", "Con Kwest", "Tiny Huge"})
            player.band.push_back(NewMusicianRecord(name));
    }
    f.Run("add_song");
    const std::string args = std::string(R"({"genre":")") + genre + R"(","lyrical_style":")" + style +
                             R"(","name":"Song","record_label":")" + label + R"("})";
    ASSERT_EQ(f.Run("set_song_settings", args.c_str()).errorFlag, 0) << args;
    PhaseSlot& writer = f.server->GetSongWork().slots[0];
    writer.musician = player.band[0];
    writer.total = points;
    writer.lyrics = points;
}

}  // namespace RulesTesting

}  // namespace Tunemoor
