/*
 * Lists the components and animations of the assign screen as a flat table of ScreenUse entries.
 * Each entry gives the screen, a component path, a component type and an animation name, or null
 * where no animation is listed. The fixed entries come first, then the rows generated from the
 * attribute names and the slot numbers, all appended to one vector that is returned by value.
 * Paths joined at run time are temporaries, so they go through KeptUsePath, while whole literals
 * are passed directly.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

namespace {

constexpr const char* kScreen = "AssignMusicians";
constexpr const char* kRoot = ".AssignMusicians";
constexpr const char* kContainer = ".AssignMusicians.CenterAnchor.FloatingContainer";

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
        {kScreen, KeptUsePath(container + "@AssignMusiciansTitle"), "ComponentText", nullptr},
        {kScreen, KeptUsePath(container + "@NextButton"), "ComponentButtonPush", "hideButton"},
        {kScreen, KeptUsePath(container + "@NextButton.Text"), "ComponentText", nullptr},
        {kScreen, KeptUsePath(container + "@EnergyDrinkButton"), "ComponentButtonPush", nullptr},
        {kScreen, KeptUsePath(container + "@EnergyDrinkButton.EnergyDrinkText"), "ComponentText", nullptr},
        {kScreen, KeptUsePath(container + "@EnergyDrinkButton.Plus"), "ComponentVisual", nullptr},
        {kScreen, KeptUsePath(container + "@PointingHand"), "ComponentVisual", nullptr},
        {kScreen, ".AssignMusicians.CenterAnchor.DrinksHighlight", "ComponentVisual", nullptr},
        {kScreen, ".AssignMusicians.CenterAnchor.DrinksHighlight.Blackout", "ComponentVisual", nullptr},
        {kScreen, ".AssignMusicians@Shines", "ComponentVisual", "continueShine"},
    };
    // These names build both the label row and each slot's attribute paths, so renaming one here
    // changes 1 label path and 24 slot paths.
    const char* const attributes[] = {"Lyrics", "Creativity", "Melody", "Rhythm", "Polish"};
    for (const char* a : attributes)
        uses.push_back({kScreen, KeptUsePath(container + "@AttributeLabels." + a + ".Background"),
                        "ComponentVisual", nullptr});
    // The bound equals kSlotCount in AssignMusicians and has to follow it. Each pass adds 28
    // entries: 7 for the slot, 20 for its attributes and 1 drink target. With the 18 fixed entries
    // and 5 labels the table holds 18 + 5 + 6 * 28 = 191.
    for (int i = 0; i < 6; ++i) {
        const std::string slot = container + "@MusicianSlots." + std::to_string(i);
        uses.push_back({kScreen, KeptUsePath(slot), "ComponentVisual", nullptr});
        uses.push_back({kScreen, KeptUsePath(slot + "@Image.Muso"), "ComponentTexture", nullptr});
        uses.push_back({kScreen, KeptUsePath(slot + ".InstrumentDragDropZone"),
                        "ComponentMusicianDragDropArea", nullptr});
        uses.push_back({kScreen, KeptUsePath(slot + ".InstrumentPlaceholder"), "ComponentVisual", nullptr});
        uses.push_back({kScreen, KeptUsePath(slot + "@EnergyBar"), "ComponentEnergyBar", nullptr});
        uses.push_back({kScreen, KeptUsePath(slot + ".Background"), "ComponentVisual", nullptr});
        uses.push_back({kScreen, KeptUsePath(slot + ".Attributes"), "ComponentVisual", nullptr});
        for (const char* a : attributes) {
            const std::string attribute = slot + ".Attributes." + a;
            uses.push_back({kScreen, KeptUsePath(attribute), "ComponentVisual", nullptr});
            uses.push_back({kScreen, KeptUsePath(attribute + ".Text"), "ComponentText", nullptr});
            uses.push_back({kScreen, KeptUsePath(attribute + ".Background"), "ComponentTexture", nullptr});
            uses.push_back({kScreen, KeptUsePath(attribute + ".Name"), "ComponentText", nullptr});
        }
        // The drink targets sit beside the floating container, not inside the slots; only the
        // shared number ties a target to its slot.
        uses.push_back({kScreen,
                        KeptUsePath(".AssignMusicians.CenterAnchor.DrinksHighlight." + std::to_string(i)),
                        "ComponentButtonPush", nullptr});
    }
    return uses;
}

}  // namespace Tunemoor
