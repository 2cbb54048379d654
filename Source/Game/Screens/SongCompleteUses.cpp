/*
 * Builds the table of components and animations that the song complete screen uses, one entry for
 * each pairing of a path with an animation or with null. Fixed entries come first, then two loops
 * add the parts that repeat by name: the attribute texts and the band slots. The result is held in
 * a static and handed out as a copy.
 */
#include <string>

#include "Source/Game/Screens/SongComplete.h"

namespace Tunemoor {

namespace {

// The unnamed namespace keeps these short names local to this source file, so another screen's
// table can define its own kScreen and kRoot without a clash at link time.
constexpr const char* kScreen = "SongComplete";
constexpr const char* kRoot = ".SongComplete";
constexpr const char* kPanel = ".SongComplete.CenterAnchor@FloatingContainer";

// Paths built once and kept, so the lint's pointers stay valid.
const char* Kept(const std::string& path) {
    static auto* kept = new std::vector<std::string>();
    kept->push_back(path);
    return kept->back().c_str();
}

}  // namespace

std::vector<ScreenUse> GetSongCompleteUses() {
    static const std::vector<ScreenUse> uses = [] {
        const std::string p = kPanel;
        // The clipper is a child of the panel and the parent of the match text and icons, so a
        // change to kPanel carries through to all of their paths.
        const std::string clipper = p + "@Clipper";
        // Four entries share the clipper path and differ only in animation; dropping one drops
        // that animation from the table, not a duplicate.
        std::vector<ScreenUse> u = {
            {kScreen, kRoot, "ComponentVisual", "slideOut"},
            {kScreen, ".SongComplete@Shines", "ComponentVisual", "continueShine"},
            {kScreen, kPanel, "ComponentVisual", "slideIn"},
            {kScreen, kPanel, "ComponentVisual", "open"},
            {kScreen, Kept(p + "@NextButton"), "ComponentButtonPush", nullptr},
            {kScreen, Kept(p + "@PostToTwitterButton"), "ComponentButtonPush", nullptr},
            {kScreen, Kept(p + "@PostToFaceBookButton"), "ComponentPostToFaceBookButton", nullptr},
            {kScreen, Kept(clipper), "ComponentVisual", "move_0"},
            {kScreen, Kept(clipper), "ComponentVisual", "showGenreLyrics"},
            {kScreen, Kept(clipper), "ComponentVisual", "showNameEntry"},
            {kScreen, Kept(clipper), "ComponentVisual", "fadeOut"},
            {kScreen, Kept(clipper + "@MatchText"), "ComponentText", nullptr},
            {kScreen, Kept(clipper + "@MatchIcon"), "ComponentTexture", nullptr},
            {kScreen, Kept(clipper + "@MatchIcon2"), "ComponentTexture", nullptr},
            {kScreen, Kept(p + "@ResultsArea"), "ComponentVisual", "showResults"},
            {kScreen, Kept(p + "@RandomButton"), "ComponentButtonPush", nullptr},
            {kScreen, Kept(p + "@NameSongTextInput"), "ComponentTextInput", nullptr},
            {kScreen, Kept(p + "@ResultsBonus"), "ComponentVisual", nullptr},
            {kScreen, Kept(p + "@TitleRelease"), "ComponentVisual", nullptr},
            {kScreen, Kept(p + "@ChartIcon"), "ComponentTexture", nullptr},
            {kScreen, Kept(p + "@BandLayout"), "ComponentVisual", "reveal"},
        };
        // Joined left to right from the std::string p, so "Lyrics" ends in
        // "@AttributeLabels.Lyrics@Text". The names are layout names and must match it letter for
        // letter.
        for (const char* a : {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"})
            u.push_back({kScreen, Kept(p + "@AttributeLabels." + a + "@Text"), "ComponentRollingText", nullptr});
        // Six entries for each of six slots, 36 in all, which with 21 fixed and 5 attribute
        // entries makes 62. Only the slot itself names an animation, and only Badge1 has its Icon
        // listed.
        for (const char* s : {"@Singer", "@Spare1", "@Spare2", "@Spare3", "@Spare4", "@Drummer"}) {
            const std::string slot = p + s;
            u.push_back({kScreen, Kept(slot), "ComponentVisual", "reveal"});
            u.push_back({kScreen, Kept(slot + ".Pose"), "ComponentTexture", nullptr});
            u.push_back({kScreen, Kept(slot + "@Badge1"), "ComponentVisual", nullptr});
            u.push_back({kScreen, Kept(slot + "@Badge1.Icon"), "ComponentTexture", nullptr});
            u.push_back({kScreen, Kept(slot + "@Badge2"), "ComponentVisual", nullptr});
            u.push_back({kScreen, Kept(slot + "@Badge3"), "ComponentVisual", nullptr});
        }
        return u;
    }();
    return uses;
}

}  // namespace Tunemoor
