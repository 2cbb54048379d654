#include "engine/core/events/EventDispatcher.h"

#include <cstring>

#include "engine/core/events/NamedEvent.h"
#include "engine/core/text/HashName.h"

namespace Gantry {

namespace {
EventDispatcher* g_instance = nullptr;
}

EventDispatcher& EventDispatcher::Instance() {
    if (g_instance == nullptr) g_instance = new EventDispatcher();
    return *g_instance;
}

void EventDispatcher::ResetInstance() {
    delete g_instance;
    g_instance = nullptr;
}

uint32_t EventDispatcher::Key(const char* eventName) {
    return eventName != nullptr ? HashNameN(eventName, std::strlen(eventName)) : 0;
}

void EventDispatcher::Subscribe(const char* eventName, const NamedEventDelegate& listener) {
    m_events[Key(eventName)].AddListener(listener);
}

void EventDispatcher::Unsubscribe(const char* eventName, const NamedEventDelegate& listener) {
    auto it = m_events.find(Key(eventName));
    if (it != m_events.end()) it->second.RemoveListener(listener);
}

void EventDispatcher::Dispatch(const NamedEvent& event) {
    auto it = m_events.find(Key(event.GetName()));
    if (it != m_events.end()) it->second.Raise(event);
}

}  // namespace Gantry
