// Component events: the commands a screen file attaches run first, and only
// when they run to the end are the code listeners called.
#pragma once

#include <cstdint>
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
    // Takes another event's commands and listeners, after this one's own.
    void TakeSubscriptionsFrom(UIEvent& other) {
        commands_.insert(commands_.end(), other.commands_.begin(), other.commands_.end());
        other.commands_.clear();
        listeners_.AppendListenersFrom(other.listeners_);
        other.listeners_.ClearListeners();
    }

private:
    Event<Listener> listeners_;
};

// An event of every component, made only when something listens to it or a
// command is attached: most components never use most of their events. Until
// then it holds its owner, and firing it runs nothing and lets the firing go
// on, as an event with no commands and no listeners would.
template <typename... Args>
class LazyUIEvent {
public:
    using Made = UIEvent<Args...>;
    using Listener = typename Made::Listener;

    explicit LazyUIEvent(Component* owner) : slot_(reinterpret_cast<uintptr_t>(owner) | kOwnerTag) {}
    LazyUIEvent(const LazyUIEvent&) = delete;
    LazyUIEvent& operator=(const LazyUIEvent&) = delete;
    ~LazyUIEvent() { delete Get(); }

    // The event when it has been made, else null.
    Made* Get() const { return (slot_ & kOwnerTag) ? nullptr : reinterpret_cast<Made*>(slot_); }
    Made& Make() {
        if (Made* made = Get()) return *made;
        auto* made = new Made();
        made->SetOwner(reinterpret_cast<Component*>(slot_ & ~kOwnerTag));
        slot_ = reinterpret_cast<uintptr_t>(made);
        return *made;
    }

    bool Fire(Args... args) {
        Made* made = Get();
        return made ? made->Fire(args...) : true;
    }

    void AddListener(const Listener& listener) { Make().AddListener(listener); }
    template <typename Object, typename Method>
    void AddListener(Object* object, Method method) {
        Make().AddListener(object, method);
    }
    void RemoveListener(const Listener& listener) {
        if (Made* made = Get()) made->RemoveListener(listener);
    }
    template <typename Object, typename Method>
    void RemoveListener(Object* object, Method method) {
        if (Made* made = Get()) made->RemoveListener(object, method);
    }
    uint32_t GetListenerCount() const {
        const Made* made = Get();
        return made ? made->GetListenerCount() : 0;
    }
    void ClearListeners() {
        if (Made* made = Get()) made->ClearListeners();
    }

    void AppendCommand(const EventCommand& command) { Make().AppendCommand(command); }
    void TakeSubscriptionsFrom(LazyUIEvent& other) {
        if (Made* made = other.Get()) Make().TakeSubscriptionsFrom(*made);
    }
    const EventCommandList& GetCommands() const {
        static const EventCommandList kNone;
        const Made* made = Get();
        return made ? made->GetCommands() : kNone;
    }
    Component* GetOwner() const {
        const Made* made = Get();
        return made ? made->GetOwner() : reinterpret_cast<Component*>(slot_ & ~kOwnerTag);
    }

private:
    // Components are aligned beyond one byte, so the owner's low bit is free
    // to tell it from a made event's address.
    static constexpr uintptr_t kOwnerTag = 1;
    uintptr_t slot_;
};

}  // namespace Gantry
