// The input manager: owns the devices, updates them once per frame and loads
// the bindings files that name what their events trigger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/input/InputDevice.h"

namespace Gantry {

class TouchInputDevice;

// What the UI layer offers the input manager: it sees every event first.
class InputUIHook {
public:
    virtual ~InputUIHook();
    virtual void BeginInput() {}
    // True when the UI consumed the event; the bindings then never see it.
    virtual bool HandleInputEvent(const InputEvent& event) = 0;
    virtual bool EndInput() { return false; }
};

class InputManager {
public:
    static InputManager& GetInstance();

    // The touch device the platform view feeds, then the one-button pointer
    // device over it. The mask is accepted for the callers' sake and unused.
    void CreateTouchDevices(uint32_t deviceMask);
    // Takes ownership; the device's post-creation hook runs at once.
    void AddDevice(std::unique_ptr<InputDevice> device);

    bool LoadBindings(const char* fileName);
    // The same over a file already in memory; ownerKey names it for RemoveBindings.
    void LoadBindingsData(const char* data, size_t size, uint32_t ownerKey);

    void AddBinding(const std::vector<uint32_t>& codes, uint32_t kindMask, const InputBindingPtr& binding);
    void SetBindingHandler(uint32_t bindingId, const InputHandler& handler);
    void RemoveBindings(uint32_t ownerKey);

    void Update(float dt);
    void ResetDevices();

    // Hands a value to every device's ReceiveValue; nothing calls it.
    virtual void ForwardToDevices(int32_t value);

    void SetUIHook(InputUIHook* hook) { m_uiHook = hook; }
    InputUIHook* GetUIHook() const { return m_uiHook; }
    bool OfferToUI(const InputEvent& event) {
        return m_uiHook != nullptr && m_uiHook->HandleInputEvent(event);
    }

    // Maps pointer and mouse-axis values to UI pixels: min x, min y, max x, max y.
    void SetPointerRange(float minX, float minY, float maxX, float maxY);
    const float* GetPointerRange() const { return m_pointerRange; }

    const std::vector<std::unique_ptr<InputDevice>>& GetDevices() const { return m_devices; }
    const std::vector<TouchInputDevice*>& GetTouchDevices() const { return m_touchDevices; }

    // Drops every device and the UI hook so a test starts from nothing.
    void ResetForTests();

private:
    InputManager();
    virtual ~InputManager();

    bool m_loadingBindings = false;
    bool m_dispatching = false;
    std::vector<std::unique_ptr<InputDevice>> m_devices;
    std::vector<TouchInputDevice*> m_touchDevices;
    float m_pointerRange[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    InputUIHook* m_uiHook = nullptr;
};

}  // namespace Gantry
