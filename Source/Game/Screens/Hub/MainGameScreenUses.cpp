/*
 * Builds the list of components and animations that the hub uses from two screens, for a lint to
 * read. A row gives a screen, a component path, a component type and an animation name, with
 * nullptr where the row asks for no animation. A fixed table comes first, then loops append the
 * rows that follow a pattern. Rows hold plain character pointers, so path strings put together at
 * run time are stored in two static vectors that outlast the returned list.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Hub/HubPaths.h"

namespace Tunemoor {

namespace {

// The first column of a row is this name or kMain. A row belongs under the screen that holds its
// component, so a component moved between screens needs its rows moved too.
constexpr const char* kHud = "PlayerAttributes";
constexpr const char* kMain = "mainscreen";

// Indexed paths are built once and kept, so the lint's pointers stay valid.
const char* Indexed(const ComponentPath& base, int index) {
    // The vector is shared by all calls and is not deleted, so no destructor at program exit can
    // take the strings away while a row still points at them.
    static std::vector<std::string>* kept = new std::vector<std::string>();
    // Growing the vector moves its strings, and a short string may keep its characters inside
    // itself, so pointers already handed out rely on the size staying within this reserve. One
    // call of GetMainGameScreenUses adds 25 strings. Once the capacity is there, repeating the
    // reserve does nothing.
    kept->reserve(64);
    // The index is appended as plain decimal with no separator, so the base path must already end
    // in whatever comes before the digit: a base of ".Row.Item_" with index 3 gives ".Row.Item_3".
    // Asking again for the same pair stores a second copy.
    kept->push_back(base.GetPath() + std::to_string(index));
    return kept->back().c_str();
}

}  // namespace

// A path may appear in several rows, one for each animation, so it can't serve as a unique key for
// the result.
std::vector<ScreenUse> GetMainGameScreenUses() {
    using namespace HubPaths;
    // A component with two animations takes two rows, as with menuSliderIn and menuSliderOut. The
    // one path written out as a literal needs no storage here, since literals live as long as the
    // program.
    std::vector<ScreenUse> uses = {
        {kHud, PlayerAttributes.GetPath().c_str(), "Component", "menuSliderIn"},
        {kHud, PlayerAttributes.GetPath().c_str(), "Component", "menuSliderOut"},
        {kHud, Buckets.GetPath().c_str(), "ComponentVisual", "slideIn"},
        {kHud, Buckets.GetPath().c_str(), "ComponentVisual", "slideOut"},
        {kHud, CashText.GetPath().c_str(), "ComponentRollingText", nullptr},
        {kHud, FameText.GetPath().c_str(), "ComponentRollingText", nullptr},
        {kHud, InspiradoText.GetPath().c_str(), "ComponentText", nullptr},
        {kHud, DrinkText.GetPath().c_str(), "ComponentText", nullptr},
        {kHud, RoyaltyText.GetPath().c_str(), "ComponentText", nullptr},
        {kHud, RoyaltiesArea.GetPath().c_str(), "ComponentVisual", "pulseRoyalties"},
        {kHud, CashButton.GetPath().c_str(), "ComponentVisual", "pulseRoyalties"},
        {kHud, CashButton.GetPath().c_str(), "ComponentVisual", "Rays"},
        {kHud, CashPlus.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, InspiradoPlus.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, DrinkPlus.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, FanHintFilter.GetPath().c_str(), "ComponentButtonPush", nullptr},
        {kHud, FansHintPane.GetPath().c_str(), "ComponentVisual", "fadeIn"},
        {kHud, FansHintPane.GetPath().c_str(), "ComponentVisual", "slideInOverlay"},
        {kHud, FansHintPane.GetPath().c_str(), "ComponentVisual", "slideOutOverlay"},
        {kHud, FanHintText.GetPath().c_str(), "ComponentText", nullptr},
        {kHud, CashDoubler.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, InspiradoDoubler.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, Collectibles.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, CoinArea.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, FameArea.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, InspiradoArea.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, DrinksArea.GetPath().c_str(), "ComponentVisual", nullptr},
        {kHud, SpotlightsLocator.GetPath().c_str(), "ComponentVisual", "slideInLights"},
        {kHud, SpotlightsLocator.GetPath().c_str(), "ComponentVisual", "slideInLightsOn"},
        {kHud, SpotlightsLocator.GetPath().c_str(), "ComponentVisual", "slideOutLights"},
        {kHud, ".PlayerAttributes.Spotlights.SpotlightsLocator.Slider", "ComponentVisual", "slideInLights"},

        {kMain, MainScreen.GetPath().c_str(), "Component", "menuSliderIn"},
        {kMain, MainScreen.GetPath().c_str(), "Component", "menuSliderOut"},
        {kMain, StingerText.GetPath().c_str(), "ComponentText", "pulse"},
        {kMain, DebugBuildNumberText.GetPath().c_str(), "ComponentText", nullptr},
        {kMain, LoadingSpinner.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, HomeButtonTab.GetPath().c_str(), "ComponentVisual", "slideIn"},
        {kMain, HomeButtonTab.GetPath().c_str(), "ComponentVisual", "slideOut"},
        {kMain, HomeButtonPush.GetPath().c_str(), "ComponentButtonPush", nullptr},
        {kMain, SongCompleteText.GetPath().c_str(), "ComponentText", nullptr},
        {kMain, Achievement.GetPath().c_str(), "ComponentVisual", "slideIn"},
        {kMain, Achievement.GetPath().c_str(), "ComponentVisual", "Pulse"},
        {kMain, Mp3.GetPath().c_str(), "ComponentVisual", "show"},
        {kMain, Mp3.GetPath().c_str(), "ComponentVisual", "hide"},
        {kMain, Mp3ProgressBar.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, Mp3MatchIcon.GetPath().c_str(), "ComponentVisual", "popHappy"},
        {kMain, Mp3MatchIcon.GetPath().c_str(), "ComponentVisual", "pop"},
        {kMain, Mp3MatchIcon.GetPath().c_str(), "ComponentVisual", "popSad"},
        {kMain, AchievementTitle.GetPath().c_str(), "ComponentText", nullptr},
        {kMain, AchievementDesc.GetPath().c_str(), "ComponentText", nullptr},
        {kMain, DebugTestPost.GetPath().c_str(), "ComponentText", nullptr},
        {kMain, SliderContainer.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, SalesTickersArea.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, HideTickersHack.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, HideTickersPush.GetPath().c_str(), "ComponentButtonPush", nullptr},
        {kMain, NumberOneScreen.GetPath().c_str(), "ComponentVisual", "slideIn"},
        {kMain, NumberOneScreen.GetPath().c_str(), "ComponentVisual", "slideOut"},
        {kMain, NumberOneClickFilter.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, NumberOneChartImage.GetPath().c_str(), "ComponentTexture", nullptr},
        {kMain, Blackout.GetPath().c_str(), "ComponentVisual", "fadeInBlackout"},
        {kMain, Blackout.GetPath().c_str(), "ComponentVisual", "fadeOutBlackout"},
        {kMain, GameControls.GetPath().c_str(), "ComponentVisual", "slideIn"},
        {kMain, GameControls.GetPath().c_str(), "ComponentVisual", "slideOut"},
        {kMain, QuestsButtonSlot.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, StoreButton.GetPath().c_str(), "ComponentButtonPush", "pulse"},
        {kMain, StoreNewItemArea.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, SoloPlus.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, Mp3Slot.GetPath().c_str(), "ComponentVisual", "hide"},
        {kMain, Mp3Contents.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, SliderMenu.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, SliderHomeButton.GetPath().c_str(), "ComponentButtonPush", nullptr},
        {kMain, SoundButton.GetPath().c_str(), "ComponentButtonPush", "Muted"},
        {kMain, SoundButton.GetPath().c_str(), "ComponentButtonPush", "Unmuted"},
        {kMain, MusicButton.GetPath().c_str(), "ComponentButtonPush", "Muted"},
        {kMain, MusicButton.GetPath().c_str(), "ComponentButtonPush", "Unmuted"},
        {kMain, DismissHack.GetPath().c_str(), "ComponentVisual", nullptr},
        {kMain, DrinkActionScreen.GetPath().c_str(), "ComponentVisual", nullptr},
    };
    // Four counters with three animations each give 12 rows. CashButton also has rows in the table
    // for pulseRoyalties and Rays, so an animation shared by all four belongs here and one of its
    // own belongs there.
    for (ComponentPath* counter : {&FameButton, &CashButton, &InspiradoButton, &DrinkCounter})
        for (const char* animation : {"wobble", "slideIn", "slideOut"})
            uses.push_back({kHud, counter->GetPath().c_str(), "ComponentVisual", animation});
    // Each of the seven buttons adds two rows, one for itself and one for its placeholder, so a
    // button added to this list must have a Ghost component next to it in the screen.
    for (ComponentPath* button : {&RecordButton, &InfoButton, &StoreButton, &QuestsButton, &SoloButton,
                                  &TrainingButton, &DrinkButton}) {
        // This row asks for the button without an animation. StoreButton's pulse is a separate row
        // in the table, as the other buttons in this list have no such row.
        uses.push_back({kMain, button->GetPath().c_str(), "ComponentButtonPush", nullptr});
        // The slot's greyed placeholder beside each button.
        static std::vector<std::string>* ghosts = new std::vector<std::string>();
        // The same rule as in Indexed: the pointers rely on the strings not being moved by growth.
        // One call adds seven strings, so a longer button list needs this number looked at again.
        ghosts->reserve(16);
        const std::string& path = button->GetPath();
        // Swaps the last dotted part of the path for Ghost, which makes it a sibling of the
        // button: ".Menu.Slot.Button" becomes ".Menu.Slot.Ghost". With no dot in the path, rfind
        // gives npos, substr keeps the whole path, and Ghost would name a child instead.
        ghosts->push_back(path.substr(0, path.rfind('.')) + ".Ghost");
        uses.push_back({kMain, ghosts->back().c_str(), "ComponentVisual", nullptr});
    }
    // Indices run from 0 to 4, and each pass adds five rows, 25 in all. Raising the bound also
    // raises the number of strings that Indexed stores, which has to fit its reserve.
    for (int i = 0; i < 5; ++i) {
        uses.push_back({kMain, Indexed(SongAttribute_, i), "ComponentText", nullptr});
        // The icon is asked for as a texture that has a pop animation, while the text row above it
        // names no animation.
        uses.push_back({kMain, Indexed(SongAttributeIcon_, i), "ComponentTexture", "pop"});
        uses.push_back({kMain, Indexed(SongRays_, i), "ComponentVisual", "wobble"});
        uses.push_back({kMain, Indexed(SongBoostText_, i), "ComponentText", nullptr});
        uses.push_back({kMain, Indexed(SliderHomeButton_, i), "ComponentButtonPush", nullptr});
    }
    // One component has to carry all eight animations, including the three numbered pairs of
    // slides.
    for (const char* animation :
         {"slideIn", "slideOut", "slideIn2", "slideOut2", "slideIn3", "slideOut3", "goViral", "glow"})
        uses.push_back({kMain, SalesTickerPrototype.GetPath().c_str(), "ComponentVisual", animation});
    // These add to the table's hide row for the same slot, so Mp3Slot ends up with four
    // animations.
    for (const char* animation : {"popIn", "popOut", "popRaised"})
        uses.push_back({kMain, Mp3Slot.GetPath().c_str(), "ComponentVisual", animation});
    return uses;
}

}  // namespace Tunemoor
