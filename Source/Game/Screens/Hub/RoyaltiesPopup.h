// The royalties popup: welcomes the player back and turns the pending
// royalties into cash on COLLECT, or, once per player, explains royalties in
// two pages and then makes the first payment fall due. The hub queues it as a
// popup; the hub's close of it releases its pause.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Source/Game/Screens/Common/HubPartSeams.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentButtonPush;

class RoyaltiesPopup : public UIController, public IRoyaltiesScreen {
public:
    static constexpr const char* kScreen = "Royalties";

    RoyaltiesPopup();
    static std::unique_ptr<UIController> Create();

    void Unload() override;
    int OnOpened() override;
    bool Close() override;
    void Build() override;
    std::string GetScreenFileName() const override { return kScreen; }

    void SetIntroMode(bool intro) override { introMode_ = intro; }
    bool IsIntroMode() const { return introMode_; }
    void SetAmount(int32_t amount) { amount_ = amount; }
    void PrepareCollection(int32_t amount) override { SetAmount(amount); }
    int32_t GetAmount() const { return amount_; }
    // The popup is loaded, active and enabled: the hub queues no second collection.
    bool IsShowing() const override;

private:
    void OnAnimationFinished(Gantry::Component* component, const Gantry::AsciiString& name, bool& handled);
    void OnCollectPressed(ComponentButtonPush* button);
    // Leaves the hub and drops the screen.
    void Detach();

    bool introMode_ = false;
    bool secondPageShown_ = false;
    int32_t amount_ = 0;
    // Set from the press until the popup has gone: a second close collects nothing.
    bool closing_ = false;
};

}  // namespace Tunemoor
