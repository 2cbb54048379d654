// What the game object asks of the UI manager: screens by name, the loading
// bar, the connection screen, the frame's update and draw, the translations.
// UIManagerGameUI is the real one; tests record.
#pragma once

#include <cstdint>
#include <string>

namespace Gantry {
class InputUIHook;
}

namespace Tunemoor {

class GameUI {
public:
    virtual ~GameUI() = default;
    virtual void DisplayScreen(const char* name) = 0;
    virtual void ReleaseScreen(const char* name) = 0;
    // False when the bar component is not there (the bar is then not moved).
    virtual bool SetLoadingBarWidth(float width) = 0;
    // False when the component is not there.
    virtual bool SetConnectionScreenEnabled(bool enabled) = 0;
    // Enabled with its "spin" animation, unless already active and enabled.
    virtual void ShowConnectionScreen() = 0;
    virtual void Update(float dt) = 0;
    virtual void Draw(int32_t layer) = 0;
    // Loads the translations table and hands it to the UI; start-up option
    // 0; the "Custom" command registered.
    virtual void StartTranslations() = 0;
    // The key's text; false when the key is missing.
    virtual bool FindTranslation(const char* key, std::string* text) = 0;
    // What sees every touch before the input bindings: without it no tap
    // ever reaches a button.
    virtual Gantry::InputUIHook* GetInputHook() = 0;
};

}  // namespace Tunemoor
