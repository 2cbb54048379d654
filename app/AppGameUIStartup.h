// The game UI start-up as the binary runs it: the engine's and game core's
// steps, plus what only the application supplies: the sample strings'
// language, the UI's default textures, the game's component types and the
// game object's viewport.
#pragma once

#include "Source/Game/UI/GameUIStartup.h"

namespace Tunemoor {

class AppGameUIStartup : public GameUIStartupSteps {
public:
    // The only language the sample strings ship; every device language reads it.
    static constexpr const char* kFallbackLanguage = "english_us";

    void InitUIManager(const Gantry::UISettings& settings, const char* activeSku) override;
    void SetScreenSize(int32_t width, int32_t height) override;
};

// The game's component types, as the UI manager registers them at each start.
void RegisterAppComponentTypes();

}  // namespace Tunemoor
