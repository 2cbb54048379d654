// Named queues of timed UI actions that screens play one after another:
// animations, showing and hiding, input switches, scene actions, sounds and
// callbacks. All sequences live in one registry, stepped once per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/ComponentRef.h"
#include "Source/Game/UI/UIController.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/memory/SmartPtr.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class SceneNode;

enum class UISequenceActionType : int32_t {
    PlayAnimation = 0,
    Enable = 1,
    Disable = 2,
    Callback = 3,
    RunSceneAction = 4,
    EnableInput = 5,
    DisableInput = 6,
    PlaySound = 7,
};

struct UISequenceAction {
    // Until the action has ended (types PlayAnimation and RunSceneAction).
    static constexpr float kUntilEnded = -1.0f;

    int32_t type = 0;
    // Cleared when the component is destroyed; the action then does nothing.
    ComponentRef component;
    Gantry::SmartPtr<SceneNode> sceneNode;
    std::string name;
    Gantry::Delegate0<void> callback;
    Gantry::SmartPtr<Action> sceneAction;
    int32_t soundId = -1;
    float time = 0.0f;
    float delay = 0.0f;
    bool performed = false;

    void SetComponent(Gantry::Component* c) { component.Set(c); }
};

class UISequence {
public:
    explicit UISequence(std::string name) : name_(std::move(name)) {}

    void Clear();
    // Appends an action and returns its index; fill it in through GetAction.
    // An index stays valid until the next Clear, unlike a reference, which
    // the next AddAction may move.
    size_t AddAction(UISequenceActionType type);
    size_t AddAction(int32_t type);
    UISequenceAction& GetAction(size_t index) { return actions_[index]; }
    void Start() { running_ = true; }
    void Update(float dt);
    static void UpdateAll(float dt);

    const std::string& GetName() const { return name_; }
    bool IsRunning() const { return running_; }
    size_t GetCurrentIndex() const { return current_; }
    size_t GetActionCount() const { return actions_.size(); }

private:
    void Perform(UISequenceAction& action);
    bool IsFinished(const UISequenceAction& action) const;

    std::string name_;
    std::vector<UISequenceAction> actions_;
    size_t current_ = 0;
    bool running_ = false;
    float timeSincePerformed_ = 0.0f;
    float timeWaited_ = 0.0f;
    // Bumped by Clear: an action whose callback refilled the queue must not
    // mark the new first action as performed.
    uint32_t generation_ = 0;
};

class UISequenceRegistry {
public:
    static UISequenceRegistry& GetInstance();

    UISequence* CreateSequence(const char* name);
    // Screens keep their sequences for the whole run. A component whose
    // screen is unloaded and loaded again (the login button) is made anew
    // each time, so its sequence goes with it, or the registry would grow by
    // one at every load. Clears the sequence now and frees it at the start
    // of the next update, so a sequence being stepped is never freed under
    // itself.
    void DestroySequence(UISequence* sequence);
    void UpdateAll(float dt);
    void OnScreenRemoved(Gantry::Component* screen);
    // Empties every sequence, letting go of the nodes and actions they hold.
    void ClearAll();

    size_t GetCount() const { return sequences_.size(); }

private:
    UISequenceRegistry() = default;

    std::vector<std::unique_ptr<UISequence>> sequences_;
    std::vector<UISequence*> retired_;
};

}  // namespace Tunemoor
