/*
 * Keeps a device's bindings and carries its events to them. The Send methods build an InputEvent,
 * add its class bit and pass it to DispatchEvent, which asks the UI first and then calls the
 * bindings listed under the event's code and kinds. The map by id and the lists by code point to
 * the same InputBinding objects, so a handler set by id takes effect in every list at once.
 * AddBinding and RemoveBindings must change both together.
 */
#include "engine/platform/input/InputDevice.h"

#include <algorithm>

#include "engine/platform/input/InputManager.h"

namespace Gantry {

InputBinding::InputBinding(const InputHandler& handler, uint32_t id, uint32_t ownerKey)
    : m_id(id), m_owners{ownerKey}, m_handler(handler) {}

int32_t InputBinding::Invoke(InputEvent* event) {
    if (m_handler.IsEmpty()) return 0;
    return m_handler.Invoke(event);
}

void InputBinding::SetHandler(const InputHandler& handler) {
    m_handler = handler;
}

InputDevice::InputDevice() = default;
InputDevice::~InputDevice() = default;

// The first binding with an id is the one that stays; a later one with the same id only passes on
// its owners, and its own handler is dropped. The call is repeated for each code and each device,
// so m_mergedInto stops the owners from being added again. If file A and then file B declare one
// id, the kept binding ends with owners {A, B}, however many codes B lists.
void InputDevice::AddBinding(uint32_t code, uint32_t kindMask, const InputBindingPtr& binding) {
    if (!binding) return;
    InputBindingPtr held;
    auto found = m_bindingsById.find(binding->GetId());
    if (found != m_bindingsById.end()) {
        held = found->second;
        // Every device sees the same declaration; its owners count once.
        if (held.Get() != binding.Get() && binding->m_mergedInto != held.Get()) {
            const std::vector<uint32_t>& owners = binding->GetOwners();
            held->GetOwners().insert(held->GetOwners().end(), owners.begin(), owners.end());
            binding->m_mergedInto = held.Get();
        }
    } else {
        held = binding;
        m_bindingsById.emplace(binding->GetId(), binding);
    }
    // Creates the code's empty lists on first use. What goes into them is the kept binding, not
    // the one passed in, so that SetBindingHandler reaches it.
    KindLists& lists = m_listenersByCode[code];
    for (int bit = 0; bit < kKindBits; ++bit)
        if (kindMask & (1u << bit)) lists[bit].push_back(held);
}

// An id this device does not hold is ignored and not remembered, so a handler has to be set after
// its binding was added.
void InputDevice::SetBindingHandler(uint32_t id, const InputHandler& handler) {
    auto found = m_bindingsById.find(id);
    if (found != m_bindingsById.end()) found->second->SetHandler(handler);
}

void InputDevice::RemoveBindings(uint32_t ownerKey) {
    for (auto it = m_bindingsById.begin(); it != m_bindingsById.end();) {
        InputBinding* binding = it->second.Get();
        if (ownerKey != 0) {
            std::vector<uint32_t>& owners = binding->GetOwners();
            owners.erase(std::remove(owners.begin(), owners.end(), ownerKey), owners.end());
            // The owner list is shared between devices. The first device erases the key; the next
            // finds it already gone and still removes the binding, because it tests for an empty
            // list, not for an erased key.
            if (!owners.empty()) {
                ++it;
                continue;
            }
        }
        // The lists hold references too, so they are cleared while the map entry still keeps the
        // binding alive for the comparison.
        for (auto& [code, lists] : m_listenersByCode)
            for (auto& list : lists)
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [binding](const InputBindingPtr& p) { return p.Get() == binding; }),
                           list.end());
        it = m_bindingsById.erase(it);
    }
}

// Gives 1 when the UI took the event, otherwise the answer of the last binding called, or 0 if
// there was none. No answer stops the loop, and a binding listed under two kinds of the same event
// is called twice.
int32_t InputDevice::DispatchEvent(InputEvent& event) {
    if (InputManager::GetInstance().OfferToUI(event)) return 1;
    auto found = m_listenersByCode.find(event.GetInputCode());
    if (found == m_listenersByCode.end()) return 0;
    int32_t result = 0;
    for (int bit = 0; bit < kKindBits; ++bit) {
        if (!(event.type & (1u << bit))) continue;
        // By index, holding each binding: a handler may change the lists.
        const std::vector<InputBindingPtr>& list = found->second[bit];
        for (size_t i = 0; i < list.size(); ++i) {
            InputBindingPtr binding = list[i];
            result = binding->Invoke(&event);
        }
    }
    return result;
}

void InputDevice::SendButtonEvent(uint32_t code, uint32_t kinds, float value, uint32_t timeStamp,
                                  uint32_t extra) {
    InputEvent event;
    event.type = kinds | kInputButton;
    event.code = code;
    event.value = value;
    event.timeStamp = timeStamp;
    event.extra = extra;
    DispatchEvent(event);
}

void InputDevice::SendAxisEvent(uint32_t code, uint32_t kinds, float value, float delta, uint32_t timeStamp,
                                uint32_t extra) {
    InputEvent event;
    event.type = kinds | kInputAxis;
    // Cut to 8 bits, which still holds every code the bindings file can name, the highest being
    // 219.
    event.code = code & 0xFFu;
    event.value = value;
    event.delta = delta;
    event.timeStamp = timeStamp;
    event.extra = extra & 0xFFFFu;
    DispatchEvent(event);
}

// The code stays 0; GetInputCode answers 219 from the class bit alone, so bindings on "Pointer"
// are found.
void InputDevice::SendPointerEvent(const TouchRecord* touch, uint32_t touchId, uint32_t kinds,
                                   uint32_t timeStamp) {
    InputEvent event;
    event.type = kinds | kInputPointer;
    event.touch = touch;
    event.touchId = touchId;
    event.timeStamp = timeStamp;
    DispatchEvent(event);
}

const InputBinding* InputDevice::FindBinding(uint32_t id) const {
    auto found = m_bindingsById.find(id);
    return found == m_bindingsById.end() ? nullptr : found->second.Get();
}

// The result points into the device's own list, so later additions and removals show through it.
const std::vector<InputBindingPtr>* InputDevice::GetListeners(uint32_t code, int kindBit) const {
    auto found = m_listenersByCode.find(code);
    if (found == m_listenersByCode.end() || kindBit < 0 || kindBit >= kKindBits) return nullptr;
    return &found->second[kindBit];
}

}  // namespace Gantry
