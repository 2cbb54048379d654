/*
 * Supplies the song settings screen's list of layout paths, component types and animations as
 * plain data. Three groups make it up: the main container with its lists and prototypes, the label
 * information overlay, and the unlock hint. One function assembles them once, and every call
 * returns a fresh copy in the same order. Nothing here looks a component up, so the list has to be
 * edited by hand whenever the screen starts or stops using one.
 */
#include <string>

#include "Source/Game/Screens/SongSettings.h"

namespace Tunemoor {

namespace {

constexpr const char* kScreen = "SongSettings";
constexpr const char* kRoot = ".SongSettings";
// Base of the buttons, the three lists, the match icons and the item prototypes; moving the
// container in the layout means changing this one string.
constexpr const char* kContainer = ".SongSettings@FloatingContainer";
constexpr const char* kOverlay = ".SongSettings.CenterAnchor@LabelInfoOverlay";
constexpr const char* kHint = ".SongSettings.CenterAnchor@LabelUnlockHint";

// Paths built once and kept, so the lint's pointers stay valid.
const char* Kept(const std::string& path) {
    static auto* kept = new std::vector<std::string>();
    kept->push_back(path);
    return kept->back().c_str();
}

}  // namespace

std::vector<ScreenUse> GetSongSettingsUses() {
    // The trailing () calls the lambda on the spot, so uses holds its result and not the lambda.
    // This lets the vector be filled by loops and still be const afterwards.
    static const std::vector<ScreenUse> uses = [] {
        const std::string c = kContainer;
        const std::string label = c + "@LabelPrototype";
        const std::string info = std::string(kOverlay) + ".LabelInfo";
        // The same animation name on different components needs separate entries: slideInOverlay
        // appears for the root, the overlay and the hint. Null in the last place marks a component
        // listed without an animation.
        std::vector<ScreenUse> u = {
            {kScreen, kRoot, "ComponentVisual", "fadeIn"},
            {kScreen, kRoot, "ComponentVisual", "slideOut"},
            {kScreen, kRoot, "ComponentVisual", "slideOutCancel"},
            {kScreen, kRoot, "ComponentVisual", "slideInOverlay"},
            {kScreen, kRoot, "ComponentVisual", "slideOutOverlay"},
            {kScreen, ".SongSettings@Shines", "ComponentVisual", "continueShine"},
            {kScreen, kContainer, "ComponentVisual", "fadeIn"},
            {kScreen, Kept(c + "@NextButton"), "ComponentButtonPush", "hideButton"},
            {kScreen, Kept(c + "@NextButton.ComponentCappedSprite"), "ComponentTexture", nullptr},
            {kScreen, Kept(c + "@BackButton"), "ComponentButtonPush", nullptr},
            {kScreen, Kept(c + "@GenreList"), "ComponentVEKList", nullptr},
            {kScreen, Kept(c + "@LyricsList"), "ComponentVEKList", nullptr},
            {kScreen, Kept(c + "@LabelList"), "ComponentVEKList", nullptr},
            {kScreen, Kept(c + "@MatchIcon"), "ComponentTexture", "showGenreLyricsMatch"},
            {kScreen, Kept(c + "@MatchHiddenIcon"), "ComponentTexture", "showGenreLyricsMatch"},
            {kScreen, Kept(label), "ComponentVEKListItem", nullptr},
            {kScreen, Kept(label + ".Background"), "ComponentVisual", nullptr},
            {kScreen, Kept(label + ".Label"), "ComponentText", nullptr},
            {kScreen, Kept(label + ".LabelIcon"), "ComponentTexture", nullptr},
            {kScreen, Kept(label + ".Padlock"), "ComponentVisual", "pulse"},
            {kScreen, Kept(label + ".InfoTex"), "ComponentVisual", nullptr},
            {kScreen, Kept(label + ".UnlockProgress"), "ComponentVEKProgressBar2", nullptr},
            {kScreen, Kept(label + ".New"), "ComponentVisual", nullptr},
            {kScreen, Kept(label + ".LabelName"), "ComponentText", nullptr},
            {kScreen, kOverlay, "ComponentVisual", "slideInOverlay"},
            {kScreen, Kept(std::string(kOverlay) + ".blackout"), "ComponentButtonPush", nullptr},
            {kScreen, Kept(std::string(kOverlay) + "@LabelCharacter"), "ComponentTexture", nullptr},
            {kScreen, Kept(info + ".LabelName"), "ComponentText", nullptr},
            {kScreen, Kept(info + ".BonusesArea"), "ComponentVisual", nullptr},
            {kScreen, kHint, "ComponentVisual", "fadeIn"},
            {kScreen, kHint, "ComponentVisual", "slideInOverlay"},
            {kScreen, kHint, "ComponentVisual", "slideOutOverlay"},
            {kScreen, kHint, "ComponentVisual", "slideOutCancel"},
            {kScreen, Kept(std::string(kHint) + ".Filter"), "ComponentButtonPush", nullptr},
            {kScreen, Kept(std::string(kHint) + "@LabelUnlockHintText"), "ComponentText", nullptr},
        };
        for (const char* prototype : {"@GenrePrototype", "@LyricsPrototype"}) {
            const std::string p = c + prototype;
            u.push_back({kScreen, Kept(p), "ComponentVisual", nullptr});
            u.push_back({kScreen, Kept(p + ".Label"), "ComponentText", nullptr});
            u.push_back({kScreen, Kept(p + ".New"), "ComponentVisual", nullptr});
            u.push_back({kScreen, Kept(p + ".Background"), "ComponentVisual", nullptr});
            u.push_back({kScreen, Kept(p + ".Icon"), "ComponentTexture", nullptr});
        }
        // Runs for 0 and 1, adding a bio text, its bullet and a bonus text each time. The bonus
        // lies one level deeper, under BonusesArea, which has its own entry above.
        for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i);
            u.push_back({kScreen, Kept(info + ".LabelBio_" + n), "ComponentText", nullptr});
            u.push_back({kScreen, Kept(info + ".LabelBioBullet_" + n), "ComponentVisual", nullptr});
            u.push_back({kScreen, Kept(info + ".BonusesArea.Bonus_" + n), "ComponentText", nullptr});
        }
        // Returning the local by name lets the compiler build it in place or move it, so the
        // strings and entries aren't copied at this step; the copy comes at the return below.
        return u;
    }();
    return uses;
}

}  // namespace Tunemoor
