// The frames the band, assign, award and solo screens name by code are drawn
// on a sheet the loading stages read, so none of those screens shows an empty
// texture for a badge, plate, booster or icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Source/App/LoadingSheets.h"
#include "Source/Game/Screens/AssignMusicians.h"
#include "Source/Game/Screens/AwardPopup.h"
#include "Source/Game/Screens/ChallengeScreen.h"

namespace {

// Frame names of the sheet sources whose sheet a loading stage reads.
std::set<std::string> LoadedFrames() {
    std::set<std::string> frames;
    for (const auto& entry : std::filesystem::directory_iterator(TUNEMOOR_SOURCE_DIR "/data/sheets")) {
        std::ifstream in(entry.path());
        std::set<std::string> names;
        bool loaded = false;
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string keyword, name;
            words >> keyword >> name;
            if (keyword == "sheet")
                for (const char* sheet : Tunemoor::kLoadingSpriteSheets) loaded = loaded || name == sheet;
            if (keyword == "frame") names.insert(name);
        }
        if (loaded) frames.insert(names.begin(), names.end());
    }
    return frames;
}

TEST(BandScreenFrames, EveryFrameTheScreensNameIsOnALoadedSheet) {
    const std::set<std::string> frames = LoadedFrames();
    ASSERT_FALSE(frames.empty());
    auto expectDrawn = [&frames](const std::string& frame) { EXPECT_EQ(frames.count(frame), 1u) << frame; };

    for (uint32_t job = 1; job <= Tunemoor::AssignMusicians::kJobPolish; job <<= 1)
        expectDrawn("badge_" + Tunemoor::AssignMusicians::JobName(job) + ".png");
    for (uint32_t role = 2; role <= 0x100; role <<= 1) {
        const char* badge = Tunemoor::ChallengeScreen::BadgeFor(role);
        ASSERT_NE(badge, nullptr) << role;
        expectDrawn(badge);
    }
    for (const char* plate : {"lyrics", "creativity", "melody", "rythem", "polish", "neutral"})
        expectDrawn(std::string("rec_numberslot_") + plate + ".png");
    for (const char* key : {"boostfanletter", "boosttributevideo", "booststalkerfan", "boostmaginterview",
                            "boosttabloidscandal", "boostpaparazzi", "boostmemberinmovie", "boostcoverband"}) {
        const Tunemoor::AwardRow* row = Tunemoor::FindAwardRow(key);
        ASSERT_NE(row, nullptr) << key;
        expectDrawn(row->icon);
    }
    for (const char* frame : {"silhouette.png", "ss_awards_silhouette.png", "ss_awards_silver.png",
                              "ss_awards_gold.png", "icon_lyrics.png", "icon_creativity.png", "icon_melody.png",
                              "icon_rhythm.png", "icon_polish.png", "solo_sparkle_1.png", "solo_sparkle_2.png",
                              "solo_sparkle_3.png"})
        expectDrawn(frame);
}

}  // namespace
