#include "Source/Game/Screens/Hub/ContextualMenu.h"

namespace Tunemoor {

std::vector<ScreenUse> GetContextualMenuUses() {
    constexpr const char* kMenu = "ContextualMenu";
    constexpr const char* kPrototype = ".ContextualMenu.ContextOptionPrototype";
    std::vector<ScreenUse> uses = {
        {kMenu, ".ContextualMenu", "Component", nullptr},
        // The fades: played from the root, they run on the screen visual,
        // whose colour the panel, the name and the options take.
        {kMenu, ".ContextualMenu.ContextualScreen", "ComponentVisual", "FadeIn"},
        {kMenu, ".ContextualMenu.ContextualScreen", "ComponentVisual", "FadeOut"},
        {kMenu, ".ContextualMenu.ContextualScreen.Menu", "ComponentVisual", nullptr},
        {kMenu, ".ContextualMenu.ContextualScreen.Menu@MusicianName", "ComponentText", nullptr},
        {kMenu, ".ContextualMenu.ContextOptionPrototype.button", "ComponentButtonPush", nullptr},
        {kMenu, ".ContextualMenu.ContextOptionPrototype.button.text", "ComponentText", nullptr},
        {kMenu, ".ContextualMenu.ContextOptionPrototype.button.plus", "ComponentTexture", nullptr},
    };
    for (const char* animation : {"Left", "Right", "FarLeft2", "Right2", "FarRight2"})
        uses.push_back({kMenu, kPrototype, "ComponentVisual", animation});
    return uses;
}

}  // namespace Tunemoor
