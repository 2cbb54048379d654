// The returning player's reward: free energy drinks after a long absence,
// free coins after a shorter one. OK grants what the back end's statistics
// still hold, hands it to the hub's counters and slides the popup out.
#pragma once

#include <memory>
#include <string>

#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;

class RetentionRewards : public UIController {
public:
    static constexpr const char* kScreen = "RetentionRewards";
    static constexpr const char* kDrinksStat = "long_retention_reward";
    static constexpr const char* kCoinsStat = "short_retention_reward";

    RetentionRewards();
    static std::unique_ptr<UIController> Create();

    void Unload() override;
    int OnOpened() override;
    // The OK button: grants, then slides out.
    bool Close() override;
    void Build() override;
    std::string GetScreenFileName() const override { return kScreen; }

private:
    void OnPopupAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name,
                                  bool& handled);
    void OnOkPressed(ComponentButtonPush* button);
};

}  // namespace Tunemoor
