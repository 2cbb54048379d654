/*
 * Turns an event's name into a 32-bit key and keeps one listener list per key. Subscribing creates
 * the list on demand, while unsubscribing and dispatching only look it up.
 */
#include "engine/core/events/EventDispatcher.h"

#include <cstring>

#include "engine/core/events/NamedEvent.h"
#include "engine/core/text/HashName.h"

namespace Gantry {

namespace {
EventDispatcher* g_instance = nullptr;
}

EventDispatcher& EventDispatcher::GetInstance() {
    if (g_instance == nullptr) g_instance = new EventDispatcher();
    return *g_instance;
}

void EventDispatcher::ResetForTests() {
    delete g_instance;
    g_instance = nullptr;
}

// A null name gets key 0 for subscribing and dispatching alike.
uint32_t EventDispatcher::Key(const char* eventName) {
    return eventName != nullptr ? HashNameN(eventName, std::strlen(eventName)) : 0;
}

void EventDispatcher::Subscribe(const char* eventName, const NamedEventDelegate& listener) {
    events_[Key(eventName)].AddListener(listener);
}

void EventDispatcher::Unsubscribe(const char* eventName, const NamedEventDelegate& listener) {
    auto it = events_.find(Key(eventName));
    if (it != events_.end()) it->second.RemoveListener(listener);
}

void EventDispatcher::Dispatch(const NamedEvent& event) {
    auto it = events_.find(Key(event.GetName()));
    // Map nodes stay put, so a listener may subscribe to a new name meanwhile.
    if (it != events_.end()) it->second.Raise(event);
}

}  // namespace Gantry
