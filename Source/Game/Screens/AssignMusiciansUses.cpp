/*
 * Lists what the musician assignment screen expects of its layout: component paths, the component
 * type wanted at each and, where one is named, an animation. Fixed entries come first, then loops
 * add the attribute labels and the six numbered slots, 155 entries in all. Each entry holds bare
 * character pointers, so paths put together at run time go through Kept, which owns their text.
 */
#include <string>

#include "Source/Game/Screens/ScreenUses.h"

namespace Tunemoor {

namespace {

constexpr const char* kScreen = "AssignMusicians";
constexpr const char* kRoot = ".AssignMusicians";
constexpr const char* kContainer = ".AssignMusicians.CenterAnchor.FloatingContainer";

// Paths built once and kept, so the lint's pointers stay valid.
const char* Kept(const std::string& path) {
    // The reserve matters: if the vector grew, a string short enough to be stored inside its own
    // object would move and leave earlier pointers dangling. One call of GetAssignMusiciansUses
    // keeps 144 paths, which fits in 256. The vector is not deleted, so the pointers last as long
    // as the program.
    static std::vector<std::string>* kept = [] {
        auto* v = new std::vector<std::string>();
        v->reserve(256);
        return v;
    }();
    kept->push_back(path);
    return kept->back().c_str();
}

}  // namespace

std::vector<ScreenUse> GetAssignMusiciansUses() {
    const std::string container = kContainer;
    std::vector<ScreenUse> uses = {
        {kScreen, kRoot, "ComponentVisual", "fadeOutContinue"},
        {kScreen, kRoot, "ComponentVisual", "drinkHighlight"},
        {kScreen, kRoot, "ComponentVisual", "drinkRemoveHighlight"},
        {kScreen, kRoot, "ComponentVisual", "hide"},
        {kScreen, kRoot, "ComponentVisual", "unhide"},
        {kScreen, ".AssignMusicians.Blackout", "ComponentVisual", nullptr},
        {kScreen, kContainer, "ComponentVisual", "fadeIn"},
        {kScreen, kContainer, "ComponentVisual", "fadeInLightOn"},
        {kScreen, Kept(container + "@AssignMusiciansTitle"), "ComponentText", nullptr},
        {kScreen, Kept(container + "@NextButton"), "ComponentButtonPush", "hideButton"},
        {kScreen, Kept(container + "@NextButton.Text"), "ComponentText", nullptr},
        {kScreen, Kept(container + "@EnergyDrinkButton"), "ComponentButtonPush", nullptr},
        {kScreen, Kept(container + "@EnergyDrinkButton.EnergyDrinkText"), "ComponentText", nullptr},
        {kScreen, Kept(container + "@EnergyDrinkButton.Plus"), "ComponentVisual", nullptr},
        {kScreen, Kept(container + "@PointingHand"), "ComponentVisual", nullptr},
        {kScreen, ".AssignMusicians.CenterAnchor.DrinksHighlight", "ComponentVisual", nullptr},
        {kScreen, ".AssignMusicians.CenterAnchor.DrinksHighlight.Blackout", "ComponentVisual", nullptr},
        {kScreen, ".AssignMusicians@Shines", "ComponentVisual", "continueShine"},
    };
    // The spelling must match the layout's component names, since these words become part of the
    // paths.
    const char* const attributes[] = {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"};
    for (const char* a : attributes)
        uses.push_back({kScreen, Kept(container + "@AttributeLabels." + a + ".Background"), "ComponentVisual", nullptr});
    // Each slot adds 22 entries: six parts of its own, three for each of the five attributes, and
    // its drink target.
    for (int i = 0; i < 6; ++i) {
        const std::string slot = container + "@MusicianSlots." + std::to_string(i);
        uses.push_back({kScreen, Kept(slot), "ComponentVisual", nullptr});
        uses.push_back({kScreen, Kept(slot + "@Image.Muso"), "ComponentTexture", nullptr});
        uses.push_back({kScreen, Kept(slot + ".InstrumentDragDropZone"), "ComponentMusicianDragDropArea", nullptr});
        uses.push_back({kScreen, Kept(slot + ".InstrumentPlaceholder"), "ComponentVisual", nullptr});
        uses.push_back({kScreen, Kept(slot + "@EnergyBar"), "ComponentEnergyBar", nullptr});
        uses.push_back({kScreen, Kept(slot + ".Background"), "ComponentVisual", nullptr});
        for (const char* a : attributes) {
            const std::string attribute = slot + ".Attributes." + a;
            uses.push_back({kScreen, Kept(attribute), "ComponentVisual", nullptr});
            uses.push_back({kScreen, Kept(attribute + ".Text"), "ComponentText", nullptr});
            uses.push_back({kScreen, Kept(attribute + ".Background"), "ComponentTexture", nullptr});
        }
        // The drink target shares the slot's number but sits under the highlight panel, outside
        // the slot's own subtree.
        uses.push_back({kScreen, Kept(".AssignMusicians.CenterAnchor.DrinksHighlight." + std::to_string(i)),
                        "ComponentButtonPush", nullptr});
    }
    return uses;
}

}  // namespace Tunemoor
