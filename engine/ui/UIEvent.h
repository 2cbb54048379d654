// Component events: the commands a screen file attaches run first, and only
// when they run to the end are the code listeners called.
#pragma once

#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/ui/ComponentDefinition.h"

namespace Gantry {

class Component;

// Runs a command list with its flow keywords "else", "endif" and "exit".
// 1 when the list ran to its end, 0 when it stopped.
int RunCommandList(const EventCommandList& commands, Component* context);

class UICommandList {
public:
    UICommandList() = default;
    UICommandList(const UICommandList&) = delete;
    UICommandList& operator=(const UICommandList&) = delete;
    virtual ~UICommandList() = default;

    // Whether the firing may go on to the listeners.
    virtual bool RunCommands() { return RunCommandList(commands_, owner_) == 1; }

    void AppendCommand(const EventCommand& command) { commands_.push_back(command); }
    const EventCommandList& GetCommands() const { return commands_; }
    Component* GetOwner() const { return owner_; }
    void SetOwner(Component* owner) { owner_ = owner; }

protected:
    EventCommandList commands_;
    Component* owner_ = nullptr;
};

template <typename... Args>
class UIEvent : public UICommandList {
public:
    using Listener = Delegate<void(Args...)>;

    bool Fire(Args... args) {
        if (!RunCommands()) return false;
        listeners_.Raise(args...);
        return true;
    }

    void AddListener(const Listener& listener) { listeners_.AddListener(listener); }
    template <typename Object, typename Method>
    void AddListener(Object* object, Method method) {
        listeners_.AddListener(Listener(object, method));
    }
    void RemoveListener(const Listener& listener) { listeners_.RemoveListener(listener); }
    template <typename Object, typename Method>
    void RemoveListener(Object* object, Method method) {
        listeners_.RemoveListener(Listener(object, method));
    }
    uint32_t GetListenerCount() const { return listeners_.GetListenerCount(); }
    // Safe while the event fires: the entries go when the firing ends.
    void ClearListeners() { listeners_.ClearListeners(); }

private:
    Event<Listener> listeners_;
};

}  // namespace Gantry
