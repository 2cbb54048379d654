/*
 * Lists what the energy drink action uses of its screens, as rows for the lint. Seven fixed rows
 * come first, then three for each of the six areas and one for each of the three front sprites, 28
 * in all.
 */
#include <string>

#include "Source/Game/Screens/HubPaths.h"
#include "Source/Game/Screens/ScreenUses.h"

namespace Tunemoor {

namespace {

constexpr const char* kMain = "mainscreen";
constexpr const char* kHud = "PlayerAttributes";
constexpr int kAreas = 6;
constexpr int kProps = 3;

// Paths built once and kept, so the lint's pointers stay valid.
const char* Kept(const std::string& path) {
    static std::vector<std::string>* kept = new std::vector<std::string>();
    kept->reserve(64);
    kept->push_back(path);
    return kept->back().c_str();
}

}  // namespace

std::vector<ScreenUse> GetDrinkActionUses() {
    const std::string root = HubPaths::DrinkActionScreen.GetPath();
    const std::string blackout = root + ".Blackout";
    // A row has room for one animation, so a component that plays two is listed twice. A null
    // animation leaves only the class to check.
    std::vector<ScreenUse> uses = {
        {kMain, Kept(root), "ComponentVisual", "slideIn"},
        {kMain, Kept(root), "ComponentVisual", "slideOut"},
        {kMain, Kept(blackout), "ComponentVisual", nullptr},
        {kMain, Kept(blackout + ".Clickable"), "ComponentButtonPush", nullptr},
        {kMain, Kept(HubPaths::HomeButtonPush.GetPath()), "ComponentButtonPush", nullptr},
        {kHud, Kept(HubPaths::DrinkCounter.GetPath()), "ComponentVisual", "startDrinkAction"},
        {kHud, Kept(HubPaths::DrinkCounter.GetPath()), "ComponentVisual", "finishDrinkAction"},
    };
    for (int i = 0; i < kAreas; ++i) {
        // For i = 2 this gives musoArea_2 under the blackout, the sprite inside it, and
        // ComponentGameLayerSpriteBack_2, which sits beside the area rather than in it.
        const std::string area = blackout + ".musoArea_" + std::to_string(i);
        uses.push_back({kMain, Kept(area), "ComponentButtonPush", nullptr});
        uses.push_back({kMain, Kept(area + ".ComponentGameLayerSprite"), "ComponentGameLayerSprite", nullptr});
        uses.push_back({kMain, Kept(blackout + ".ComponentGameLayerSpriteBack_" + std::to_string(i)),
                        "ComponentGameLayerSprite", nullptr});
    }
    // The front sprites have their own numbering, 0 to 2, which is not tied to the areas.
    for (int i = 0; i < kProps; ++i)
        uses.push_back({kMain, Kept(blackout + ".ComponentGameLayerSpriteFront_" + std::to_string(i)),
                        "ComponentGameLayerSprite", nullptr});
    return uses;
}

}  // namespace Tunemoor
