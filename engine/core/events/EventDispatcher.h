// The process-wide table of named-event listeners, keyed by the name hash of
// the event's name (so names are case-insensitive). Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"

namespace Gantry {

class NamedEvent;

using NamedEventDelegate = Delegate1<void, const NamedEvent&>;

class EventDispatcher {
public:
    // Created on first use, never freed.
    static EventDispatcher& GetInstance();
    // Tests only: drops every listener list. Never while a dispatch runs.
    static void ResetForTests();

    // Listeners follow the firing rules of Event: added or removed during a
    // dispatch of that name, they take effect when it ends.
    void Subscribe(const char* eventName, const NamedEventDelegate& listener);
    template <typename Object, typename Method>
    void Subscribe(const char* eventName, Object* object, Method method) {
        Subscribe(eventName, NamedEventDelegate(object, method));
    }
    void Unsubscribe(const char* eventName, const NamedEventDelegate& listener);
    template <typename Object, typename Method>
    void Unsubscribe(const char* eventName, Object* object, Method method) {
        Unsubscribe(eventName, NamedEventDelegate(object, method));
    }

    // Nothing happens for a name without listeners.
    void Dispatch(const NamedEvent& event);

private:
    static uint32_t Key(const char* eventName);

    // Lists stay once made, even when empty.
    std::map<uint32_t, Event<NamedEventDelegate>> events_;
};

}  // namespace Gantry
