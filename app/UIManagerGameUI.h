// The game's UI seam over the engine's UI manager.
#pragma once

#include <memory>

#include "app/GameUI.h"
#include "engine/core/text/StringTable.h"

namespace Gantry {
class Component;
}  // namespace Gantry

namespace Tunemoor {

class UIManagerGameUI : public GameUI {
public:
    UIManagerGameUI();
    ~UIManagerGameUI() override;

    void DisplayScreen(const char* name) override;
    void ReleaseScreen(const char* name) override;
    bool SetLoadingBarWidth(float width) override;
    bool SetConnectionScreenEnabled(bool enabled) override;
    void ShowConnectionScreen() override;
    void Update(float dt) override;
    void Draw(int32_t layer) override;
    void StartTranslations() override;
    bool FindTranslation(const char* key, std::string* text) override;
    Gantry::InputUIHook* GetInputHook() override;

private:
    Gantry::Component* ConnectionScreen() const;

    bool barLooked_ = false;
    Gantry::Component* bar_ = nullptr;
    // The game's own texts, the UI's default table.
    Gantry::StringTable translations_;
};

}  // namespace Tunemoor
