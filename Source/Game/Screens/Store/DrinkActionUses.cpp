/*
 * Builds the list of interface components the drink action works with: the screen, the path, the
 * component type and, where one is played, the animation. The fixed entries come first, then three
 * for each area and one for each prop, which makes 7 + 18 + 3 = 28. The path suffixes repeat those
 * in DrinkAction.cpp, so a renamed component must be changed in both places.
 */
#include <string>

#include "Source/Game/Screens/Common/ScreenUses.h"
#include "Source/Game/Screens/Hub/HubPaths.h"

namespace Tunemoor {

namespace {

constexpr const char* kMain = "mainscreen";
constexpr const char* kHud = "PlayerAttributes";
// These two counts repeat kAreaCount and kPropCount of DrinkActionScreen and must change together
// with them.
constexpr int kAreas = 6;
constexpr int kProps = 3;

}  // namespace

std::vector<ScreenUse> GetDrinkActionUses() {
    const std::string root = HubPaths::DrinkActionScreen.GetPath();
    const std::string blackout = root + ".Blackout";
    std::vector<ScreenUse> uses = {
        {kMain, KeptUsePath(root), "ComponentVisual", "slideIn"},
        {kMain, KeptUsePath(root), "ComponentVisual", "slideOut"},
        {kMain, KeptUsePath(blackout), "ComponentVisual", nullptr},
        {kMain, KeptUsePath(blackout + ".Clickable"), "ComponentButtonPush", nullptr},
        {kMain, KeptUsePath(HubPaths::HomeButtonPush.GetPath()), "ComponentButtonPush", nullptr},
        {kHud, KeptUsePath(HubPaths::DrinkCounter.GetPath()), "ComponentVisual", "startDrinkAction"},
        {kHud, KeptUsePath(HubPaths::DrinkCounter.GetPath()), "ComponentVisual", "finishDrinkAction"},
    };
    // An area brings three entries: its button, the figure inside it and the highlight, which lies
    // beside the area under the blackout.
    for (int i = 0; i < kAreas; ++i) {
        const std::string area = blackout + ".musoArea_" + std::to_string(i);
        uses.push_back({kMain, KeptUsePath(area), "ComponentButtonPush", nullptr});
        uses.push_back(
            {kMain, KeptUsePath(area + ".ComponentGameLayerSprite"), "ComponentGameLayerSprite", nullptr});
        uses.push_back({kMain, KeptUsePath(blackout + ".ComponentGameLayerSpriteBack_" + std::to_string(i)),
                        "ComponentGameLayerSprite", nullptr});
    }
    for (int i = 0; i < kProps; ++i)
        uses.push_back({kMain, KeptUsePath(blackout + ".ComponentGameLayerSpriteFront_" + std::to_string(i)),
                        "ComponentGameLayerSprite", nullptr});
    return uses;
}

}  // namespace Tunemoor
