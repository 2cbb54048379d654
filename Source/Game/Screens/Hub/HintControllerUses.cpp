/*
 * Builds the list of widgets that the hint popup relies on in two screens, Hints and mainscreen.
 * Each row gives a screen name, a widget path, a component type and either one more name, such as
 * slideIn, or nullptr. Fixed rows come from one initialiser and numbered ones from two loops, and
 * every call builds a fresh vector.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/HintTable.h"

namespace Tunemoor {

namespace {

constexpr const char* kHints = "Hints";
constexpr const char* kHintControllerUsesMain = "mainscreen";
constexpr const char* kPanel = "Hints.ScreenAnchor.AssBoxPanel";

// The suffix brings its own leading dot, so ".HintText" gives
// Hints.ScreenAnchor.AssBoxPanel.HintText. The joined string is a temporary that is gone on
// return, so its own c_str() could not be handed back; the pointer has to come from KeptUsePath.
const char* InPanel(const char* suffix) {
    return KeptUsePath(std::string(kPanel) + suffix);
}

}  // namespace

std::vector<ScreenUse> GetHintControllerUses() {
    std::vector<ScreenUse> uses = {
        {kHints, "Hints", "Component", "slideIn"},
        {kHints, "Hints", "Component", "slideOut"},
        {kHints, "Hints", "Component", "slideOutPanel"},
        {kHints, kPanel, "ComponentVisual", "restore"},
        {kHints, kPanel, "ComponentVisual", "buyBasement"},
        {kHints, kPanel, "ComponentVisual", "buyDrinks"},
        {kHints, kPanel, "ComponentVisual", "recordZeroEnergy"},
        {kHints, kPanel, "ComponentVisual", "facebookPrompt"},
        {kHints, kPanel, "ComponentVisual", "popText"},
        {kHints, InPanel(".AssistantImage"), "ComponentTexture", nullptr},
        {kHints, InPanel(".AssistantShadow"), "ComponentVisual", nullptr},
        {kHints, InPanel(".HintText"), "ComponentText", nullptr},
        {kHints, InPanel(".HintImages"), "ComponentVisual", nullptr},
        {kHints, InPanel(".HintImages.Image1.Text"), "ComponentText", nullptr},
        {kHints, InPanel(".MainButton"), "ComponentButtonPush", nullptr},
        {kHints, InPanel(".SecondaryButton"), "ComponentButtonPush", nullptr},
        {kHints, InPanel(".SecondaryButton.Capsule.Icon"), "ComponentVisual", nullptr},
        {kHints, InPanel(".SecondaryButton.ButtonText"), "ComponentText", nullptr},
        {kHints, InPanel(".FaceBookButton"), "ComponentButtonPush", nullptr},
        {kHints, "Hints@SaleSticker", "ComponentVisual", nullptr},
        // The hub's buttons the hints point at.
        {kHintControllerUsesMain, kTargetRecordButton, "ComponentButtonPush", "hint"},
        {kHintControllerUsesMain, kTargetQuestsButton, "ComponentButtonPush", "hint"},
        {kHintControllerUsesMain, kTargetStoreButton, "ComponentButtonPush", "hint"},
        {kHintControllerUsesMain, ".mainscreen@GameControls@InfoButton", "ComponentVisual", nullptr},
    };
    // Counts from 1, so the paths end in Image1 to Image5. The temporary string behind c_str()
    // lives until push_back returns, and InPanel has copied it by then.
    for (int i = 1; i <= 5; ++i)
        uses.push_back({kHints, InPanel((".HintImages.Image" + std::to_string(i)).c_str()),
                        "ComponentTexture", nullptr});
    // Counts from 0, unlike the images: with kMarkerCount at 6 the sprites run from
    // GameLayerSprite_0 to GameLayerSprite_5.
    for (int i = 0; i < HintController::kMarkerCount; ++i)
        uses.push_back({kHints, KeptUsePath("Hints@GameLayerSprite_" + std::to_string(i)),
                        "ComponentGameLayerSprite", nullptr});
    return uses;
}

}  // namespace Tunemoor
