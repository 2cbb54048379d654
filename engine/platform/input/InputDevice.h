// Input devices and the named bindings they call. Every device holds the
// bindings by id and, per input code, one list of bindings per kind bit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/platform/input/InputEvent.h"

namespace Gantry {

using InputHandler = Delegate1<int32_t, InputEvent*>;

// A named binding: the handler that game code attaches by the binding's id
// (the name hash of its name), shared by every device that lists it.
class InputBinding : public virtual RefCountedBase {
public:
    InputBinding(const InputHandler& handler, uint32_t id, uint32_t ownerKey);

    // The handler's answer, or 0 while no handler is attached.
    int32_t Invoke(InputEvent* event);
    void SetHandler(const InputHandler& handler);

    uint32_t GetId() const { return m_id; }
    // Name hashes of the bindings files that declared it, one per declaring line.
    std::vector<uint32_t>& GetOwners() { return m_owners; }
    const std::vector<uint32_t>& GetOwners() const { return m_owners; }

private:
    friend class InputDevice;

    uint32_t m_id;
    std::vector<uint32_t> m_owners;
    InputHandler m_handler;
    // The binding of the same id that this one's owners were added to.
    const InputBinding* m_mergedInto = nullptr;
};

using InputBindingPtr = SmartPtr<InputBinding>;

class InputDevice {
public:
    static constexpr int kKindBits = 16;
    using KindLists = std::array<std::vector<InputBindingPtr>, kKindBits>;

    InputDevice();
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Called once right after the device is created.
    virtual void OnCreated() {}
    virtual void Update(float dt) = 0;
    virtual void ClearBindings() { RemoveBindings(0); }
    virtual void Reset() {}
    virtual int32_t GetDeviceType() const = 0;
    virtual void AddBinding(uint32_t code, uint32_t kindMask, const InputBindingPtr& binding);
    // A value the manager forwards to every device; no device uses it.
    virtual void ReceiveValue(int32_t) {}

    void SetBindingHandler(uint32_t id, const InputHandler& handler);
    // Drops owner key from every binding and removes those left without an
    // owner; key 0 removes every binding.
    void RemoveBindings(uint32_t ownerKey);
    // The UI sees the event first; what it does not consume goes to the
    // bindings listed for the event's code under each of its kind bits.
    int32_t DispatchEvent(InputEvent& event);

    void SendButtonEvent(uint32_t code, uint32_t kinds, float value, uint32_t timeStamp, uint32_t extra);
    void SendAxisEvent(uint32_t code, uint32_t kinds, float value, float delta, uint32_t timeStamp,
                       uint32_t extra);
    void SendPointerEvent(const TouchRecord* touch, uint32_t touchId, uint32_t kinds, uint32_t timeStamp);

    const InputBinding* FindBinding(uint32_t id) const;
    // The bindings listed for a code under one kind bit; null when the code has none.
    const std::vector<InputBindingPtr>* GetListeners(uint32_t code, int kindBit) const;

private:
    std::map<uint32_t, InputBindingPtr> m_bindingsById;
    std::map<uint32_t, KindLists> m_listenersByCode;
};

}  // namespace Gantry
