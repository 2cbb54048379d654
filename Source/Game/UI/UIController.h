// The base of every game screen and popup controller: builds its screen once
// and takes part in the tree of open controllers, whose push and two-step
// close run the parent's hooks in a fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tunemoor {

class UIController {
public:
    explicit UIController(uint32_t screenIdCode) : screenIdCode_(screenIdCode) {}
    // Screens are destroyed through base pointers by their owners.
    virtual ~UIController() = default;
    UIController(const UIController&) = delete;
    UIController& operator=(const UIController&) = delete;

    virtual void Unload() {}
    virtual int OnOpened() = 0;
    virtual void Update(float dt);
    virtual int PushChild(UIController* child);
    virtual bool Close();
    virtual bool FinishClose();
    virtual bool RequestClose() { return Close(); }
    virtual void OnChildOpening(UIController*) {}
    virtual void ReservedHook() {}
    virtual void OnChildClosing(UIController*) {}
    virtual void OnChildClosed(UIController*) {}
    // A screen that closes leaves its open children under it; a child that
    // cannot be reached once its parent is gone is told here.
    virtual void OnParentClosed() {}
    virtual std::string GetName() const { return "Undefined"; }
    virtual void Build() = 0;
    // The screen file the controller shows, empty when none. Most controllers
    // answer "Undefined" from GetName, so the hub looks for queued unloads
    // of this name too.
    virtual std::string GetScreenFileName() const { return std::string(); }

    void EnsureBuilt();
    void CloseAllChildren();
    bool HasNoChildren() const { return children_.empty(); }

    uint32_t GetScreenIdCode() const { return screenIdCode_; }
    // A screen may change another's code for one push (the hub reads it then).
    void SetScreenIdCode(uint32_t code) { screenIdCode_ = code; }
    bool IsBuilt() const { return built_; }
    void SetBuilt(bool built) { built_ = built; }
    bool IsOpen() const { return open_; }
    bool IsClosing() const { return closing_; }
    UIController* GetParent() const { return parent_; }
    UIController* GetPreviousParent() const { return previousParent_; }
    const std::vector<UIController*>& GetChildren() const { return children_; }

    // Moves on whenever the controller opens, closes or drops its screen.
    // Delayed calls and sequence callbacks remember the generation they were
    // made under and are dropped once it has moved on (ControllerCallGuard).
    uint32_t GetOpeningGeneration() const { return openingGeneration_; }
    void AdvanceOpeningGeneration() { ++openingGeneration_; }

private:
    uint32_t screenIdCode_;
    bool built_ = false;
    UIController* parent_ = nullptr;
    UIController* previousParent_ = nullptr;
    bool open_ = false;
    std::vector<UIController*> children_;
    bool closing_ = false;
    uint32_t openingGeneration_ = 0;
};

// What a pending call keeps of the controller it calls into: the controller
// and the generation it was made under.
class ControllerCallGuard {
public:
    ControllerCallGuard() = default;
    explicit ControllerCallGuard(const UIController* controller)
        : controller_(controller), generation_(controller ? controller->GetOpeningGeneration() : 0) {}
    // True when there is no controller to guard or it has not moved on.
    bool IsCurrent() const { return !controller_ || controller_->GetOpeningGeneration() == generation_; }
    bool IsSet() const { return controller_ != nullptr; }

private:
    const UIController* controller_ = nullptr;
    uint32_t generation_ = 0;
};

}  // namespace Tunemoor
