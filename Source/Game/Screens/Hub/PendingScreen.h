// A plain hub child with no behaviour of its own: the hub puts one in for a
// child whose maker gives no controller. It carries the child's screen id and
// name, so the hub opens, pauses and queues it like any child, and shows its
// screen file when one is given. Closing finishes at
// once and drops the screen, which loads afresh at the next opening.
#pragma once

#include <string>

#include "Source/Game/UI/UIController.h"

namespace Tunemoor {

class PendingScreen : public UIController {
public:
    PendingScreen(uint32_t screenId, std::string controllerName, std::string screenFile = std::string());

    void Unload() override;
    int OnOpened() override;
    bool Close() override;
    void Build() override;
    std::string GetScreenFileName() const override { return screenFile_; }

    const std::string& GetControllerName() const { return controllerName_; }
    int GetBuildCount() const { return builds_; }
    int GetOpenCount() const { return opens_; }

private:
    std::string controllerName_;
    std::string screenFile_;
    int builds_ = 0;
    int opens_ = 0;
};

}  // namespace Tunemoor
