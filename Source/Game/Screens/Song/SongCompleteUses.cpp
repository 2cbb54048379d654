/*
 * Lists the component paths, component types and animations that the song results screen relies
 * on, as rows for a lint to check. The rows are built once, on the first call, by joining short
 * suffixes to the panel's path: a written-out block comes first, then loops add the rows for the
 * attribute labels and the line-up slots. Callers receive their own copy of the finished list. A
 * component or animation renamed in the screen has to be renamed here too.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Song/SongComplete.h"

namespace Tunemoor {

namespace {

constexpr const char* kSongCompleteUsesScreen = "SongComplete";
constexpr const char* kSongCompleteUsesRoot = ".SongComplete";
constexpr const char* kSongCompleteUsesPanel = ".SongComplete.CenterAnchor@FloatingContainer";

}  // namespace

// The first call runs the lambda and keeps its result; later calls only copy it. The list holds 62
// rows: 21 written out, five attribute texts, and six rows for each of the six slots.
std::vector<ScreenUse> GetSongCompleteUses() {
    static const std::vector<ScreenUse> uses = [] {
        const std::string p = kSongCompleteUsesPanel;
        const std::string clipper = p + "@Clipper";
        // A row reads screen, path, component type, animation; a null animation names the
        // component alone. A component with several animations takes one row for each, as the
        // clipper does with four. Paths joined here go through KeptUsePath, while the fixed ones
        // are passed as they are.
        std::vector<ScreenUse> u = {
            {kSongCompleteUsesScreen, kSongCompleteUsesRoot, "ComponentVisual", "slideOut"},
            {kSongCompleteUsesScreen, ".SongComplete@Shines", "ComponentVisual", "continueShine"},
            {kSongCompleteUsesScreen, kSongCompleteUsesPanel, "ComponentVisual", "slideIn"},
            {kSongCompleteUsesScreen, kSongCompleteUsesPanel, "ComponentVisual", "open"},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@NextButton"), "ComponentButtonPush", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@PostToTwitterButton"), "ComponentButtonPush",
             nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@PostToFaceBookButton"),
             "ComponentPostToFaceBookButton", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(clipper), "ComponentVisual", "move_0"},
            {kSongCompleteUsesScreen, KeptUsePath(clipper), "ComponentVisual", "showGenreLyrics"},
            {kSongCompleteUsesScreen, KeptUsePath(clipper), "ComponentVisual", "showNameEntry"},
            {kSongCompleteUsesScreen, KeptUsePath(clipper), "ComponentVisual", "fadeOut"},
            {kSongCompleteUsesScreen, KeptUsePath(clipper + "@MatchText"), "ComponentText", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(clipper + "@MatchIcon"), "ComponentTexture", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(clipper + "@MatchIcon2"), "ComponentTexture", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@ResultsArea"), "ComponentVisual", "showResults"},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@RandomButton"), "ComponentButtonPush", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@NameSongTextInput"), "ComponentTextInput", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@ResultsBonus"), "ComponentVisual", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@TitleRelease"), "ComponentVisual", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@ChartIcon"), "ComponentTexture", nullptr},
            {kSongCompleteUsesScreen, KeptUsePath(p + "@BandLayout"), "ComponentVisual", "reveal"},
        };
        // The name sits in the middle of the path, so "Lyrics" gives the panel's path followed by
        // "@AttributeLabels.Lyrics@Text".
        for (const char* a : {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"})
            u.push_back({kSongCompleteUsesScreen, KeptUsePath(p + "@AttributeLabels." + a + "@Text"),
                         "ComponentRollingText", nullptr});
        // Same names and order as the header's Slot enum. Of the three badges, only Badge1 also
        // has its icon listed.
        for (const char* s : {"@Singer", "@Spare1", "@Spare2", "@Spare3", "@Spare4", "@Drummer"}) {
            const std::string slot = p + s;
            u.push_back({kSongCompleteUsesScreen, KeptUsePath(slot), "ComponentVisual", "reveal"});
            u.push_back({kSongCompleteUsesScreen, KeptUsePath(slot + ".Pose"), "ComponentTexture", nullptr});
            u.push_back({kSongCompleteUsesScreen, KeptUsePath(slot + "@Badge1"), "ComponentVisual", nullptr});
            u.push_back(
                {kSongCompleteUsesScreen, KeptUsePath(slot + "@Badge1.Icon"), "ComponentTexture", nullptr});
            u.push_back({kSongCompleteUsesScreen, KeptUsePath(slot + "@Badge2"), "ComponentVisual", nullptr});
            u.push_back({kSongCompleteUsesScreen, KeptUsePath(slot + "@Badge3"), "ComponentVisual", nullptr});
        }
        return u;
    }();
    return uses;
}

}  // namespace Tunemoor
