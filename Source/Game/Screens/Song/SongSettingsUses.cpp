/*
 * Lists what the song settings screen relies on in its layout: each entry gives the screen, a
 * component path, the type named for that component and one animation, or null for none. The table
 * is built on the first call from a few path constants joined with suffixes, and later calls copy
 * the finished table. It works on strings alone and opens no layout, so a misspelt path or type
 * compiles and passes through here unnoticed.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Song/SongSettings.h"

namespace Tunemoor {

namespace {

// Repeats the text of SongSettings::kScreen by hand. Nothing ties the two together, so a renamed
// screen needs both changed, and the paths below too, since each spells the name out again.
constexpr const char* kSongSettingsUsesScreen = "SongSettings";
constexpr const char* kSongSettingsUsesRoot = ".SongSettings";
constexpr const char* kSongSettingsUsesContainer = ".SongSettings@FloatingContainer";
// The overlay and the hint sit under CenterAnchor, not under the container, so the paths of their
// parts start from these two constants and not from c.
constexpr const char* kOverlay = ".SongSettings.CenterAnchor@LabelInfoOverlay";
constexpr const char* kHint = ".SongSettings.CenterAnchor@LabelUnlockHint";

}  // namespace

std::vector<ScreenUse> GetSongSettingsUses() {
    // A function-local static: the lambda runs once, on the first call, and C++ makes concurrent
    // first callers wait for it. The strings inside die when the lambda returns, which is why
    // composed paths go through KeptUsePath, while the constants have static storage and go in
    // directly.
    static const std::vector<ScreenUse> uses = [] {
        // A std::string, because two char pointers can't be joined with +. Suffixes bring their
        // own '.' or '@', so label becomes ".SongSettings@FloatingContainer@LabelPrototype".
        const std::string c = kSongSettingsUsesContainer;
        const std::string label = c + "@LabelPrototype";
        const std::string info = std::string(kOverlay) + ".LabelInfo";
        // An entry holds one animation, so a component with several is listed once for each: the
        // root has five entries here and the hint four. This list gives 35 entries and the two
        // loops below add 16.
        std::vector<ScreenUse> u = {
            {kSongSettingsUsesScreen, kSongSettingsUsesRoot, "ComponentVisual", "fadeIn"},
            {kSongSettingsUsesScreen, kSongSettingsUsesRoot, "ComponentVisual", "slideOut"},
            {kSongSettingsUsesScreen, kSongSettingsUsesRoot, "ComponentVisual", "slideOutCancel"},
            {kSongSettingsUsesScreen, kSongSettingsUsesRoot, "ComponentVisual", "slideInOverlay"},
            {kSongSettingsUsesScreen, kSongSettingsUsesRoot, "ComponentVisual", "slideOutOverlay"},
            {kSongSettingsUsesScreen, ".SongSettings@Shines", "ComponentVisual", "continueShine"},
            {kSongSettingsUsesScreen, kSongSettingsUsesContainer, "ComponentVisual", "fadeIn"},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@NextButton"), "ComponentButtonPush", "hideButton"},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@NextButton.ComponentCappedSprite"),
             "ComponentTexture", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@BackButton"), "ComponentButtonPush", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@GenreList"), "ComponentVEKList", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@LyricsList"), "ComponentVEKList", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@LabelList"), "ComponentVEKList", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@MatchIcon"), "ComponentTexture",
             "showGenreLyricsMatch"},
            {kSongSettingsUsesScreen, KeptUsePath(c + "@MatchHiddenIcon"), "ComponentTexture",
             "showGenreLyricsMatch"},
            {kSongSettingsUsesScreen, KeptUsePath(label), "ComponentVEKListItem", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".Background"), "ComponentVisual", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".Label"), "ComponentText", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".LabelIcon"), "ComponentTexture", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".Padlock"), "ComponentVisual", "pulse"},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".InfoTex"), "ComponentVisual", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".UnlockProgress"), "ComponentVEKProgressBar2",
             nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".New"), "ComponentVisual", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(label + ".LabelName"), "ComponentText", nullptr},
            {kSongSettingsUsesScreen, kOverlay, "ComponentVisual", "slideInOverlay"},
            {kSongSettingsUsesScreen, KeptUsePath(std::string(kOverlay) + ".blackout"), "ComponentButtonPush",
             nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(std::string(kOverlay) + "@LabelCharacter"),
             "ComponentTexture", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(info + ".LabelName"), "ComponentText", nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(info + ".BonusesArea"), "ComponentVisual", nullptr},
            {kSongSettingsUsesScreen, kHint, "ComponentVisual", "fadeIn"},
            {kSongSettingsUsesScreen, kHint, "ComponentVisual", "slideInOverlay"},
            {kSongSettingsUsesScreen, kHint, "ComponentVisual", "slideOutOverlay"},
            {kSongSettingsUsesScreen, kHint, "ComponentVisual", "slideOutCancel"},
            {kSongSettingsUsesScreen, KeptUsePath(std::string(kHint) + ".Filter"), "ComponentButtonPush",
             nullptr},
            {kSongSettingsUsesScreen, KeptUsePath(std::string(kHint) + "@LabelUnlockHintText"),
             "ComponentText", nullptr},
        };
        // Both icon prototypes are listed with the same parts, so one loop writes five entries for
        // each. The label prototype stays out because it is listed as a ComponentVEKListItem and
        // with other parts, such as Padlock and UnlockProgress.
        for (const char* prototype : {"@GenrePrototype", "@LyricsPrototype"}) {
            const std::string p = c + prototype;
            u.push_back({kSongSettingsUsesScreen, KeptUsePath(p), "ComponentVisual", nullptr});
            u.push_back({kSongSettingsUsesScreen, KeptUsePath(p + ".Label"), "ComponentText", nullptr});
            u.push_back({kSongSettingsUsesScreen, KeptUsePath(p + ".New"), "ComponentVisual", nullptr});
            u.push_back(
                {kSongSettingsUsesScreen, KeptUsePath(p + ".Background"), "ComponentVisual", nullptr});
            u.push_back({kSongSettingsUsesScreen, KeptUsePath(p + ".Icon"), "ComponentTexture", nullptr});
        }
        // Numbered parts count from 0, so i = 1 gives LabelBio_1, LabelBioBullet_1 and Bonus_1.
        // The bound must match how many the layout numbers; one beyond it would not be listed.
        for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i);
            u.push_back(
                {kSongSettingsUsesScreen, KeptUsePath(info + ".LabelBio_" + n), "ComponentText", nullptr});
            u.push_back({kSongSettingsUsesScreen, KeptUsePath(info + ".LabelBioBullet_" + n),
                         "ComponentVisual", nullptr});
            u.push_back({kSongSettingsUsesScreen, KeptUsePath(info + ".BonusesArea.Bonus_" + n),
                         "ComponentText", nullptr});
        }
        return u;
    }();
    // Copied out, since a const static can't be moved from; a caller may sort or extend its own
    // vector without changing what the next caller gets.
    return uses;
}

}  // namespace Tunemoor
