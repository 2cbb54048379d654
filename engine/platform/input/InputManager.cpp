/*
 * Holds the one list of input devices and passes each operation on to all of them. Loading a file
 * parses it into declarations, wraps each in an InputBinding without a handler and offers it to
 * every device; game code attaches handlers by id afterwards. Bindings and handlers reach only the
 * devices present at that moment, so devices are added first, then files loaded, then handlers
 * set. Update drives the devices, whose events come back through OfferToUI before any binding sees
 * them.
 */
#include "engine/platform/input/InputManager.h"

#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/input/InputBindings.h"
#include "engine/platform/input/TouchInput.h"

namespace Gantry {

InputUIHook::~InputUIHook() = default;

InputManager::InputManager() = default;
InputManager::~InputManager() = default;

InputManager& InputManager::GetInstance() {
    static InputManager instance;
    return instance;
}

void InputManager::AddDevice(std::unique_ptr<InputDevice> device) {
    if (!device) return;
    // The hook runs before the device joins the list, so the device cannot find itself through
    // GetDevices.
    device->OnCreated();
    m_devices.push_back(std::move(device));
}

void InputManager::CreateTouchDevices(uint32_t) {
    auto touch = std::make_unique<ThreadSafeTouchInputDevice>();
    // Taken before the move below empties the unique_ptr. m_devices owns the object; this pointer
    // and the one in m_touchDevices only borrow it.
    TouchInputDevice* touchDevice = touch.get();
    TouchInputDevice::SetCurrentDevice(touchDevice);
    m_touchDevices.push_back(touchDevice);
    AddDevice(std::move(touch));
    // Added after the touch device it reads from, so in each frame it is updated second.
    AddDevice(std::make_unique<TouchPointerDevice>(touchDevice));
}

bool InputManager::LoadBindings(const char* fileName) {
    // While this is set Update returns at once, so no event is dispatched over half-loaded lists.
    m_loadingBindings = true;
    GANTRY_ASSERT(!m_dispatching);  // never loaded from inside a handler
    bool loaded = false;
    if (FileExists(fileName)) {
        File file(fileName);
        if (file.ReadAll()) {
            // The hash of the file name becomes the owner key, so RemoveBindings needs the hash of
            // the same spelling.
            LoadBindingsData(reinterpret_cast<const char*>(file.GetData()), file.GetSize(),
                             HashName(fileName));
            // Says that the file was read, not that it declared anything.
            loaded = true;
        }
    }
    m_loadingBindings = false;
    return loaded;
}

void InputManager::LoadBindingsData(const char* data, size_t size, uint32_t ownerKey) {
    for (const BindingDeclaration& line : ParseBindings(data, size)) {
        // If the id is already known, the devices keep their earlier binding along with its
        // handler, so loading a second file does not detach game code.
        InputBindingPtr binding(new InputBinding(InputHandler(), line.id, ownerKey));
        AddBinding(line.codes, line.kinds, binding);
    }
}

void InputManager::AddBinding(const std::vector<uint32_t>& codes, uint32_t kindMask,
                              const InputBindingPtr& binding) {
    for (uint32_t code : codes)
        for (auto& device : m_devices) device->AddBinding(code, kindMask, binding);
}

void InputManager::SetBindingHandler(uint32_t bindingId, const InputHandler& handler) {
    for (auto& device : m_devices) device->SetBindingHandler(bindingId, handler);
}

void InputManager::RemoveBindings(uint32_t ownerKey) {
    for (auto& device : m_devices) device->RemoveBindings(ownerKey);
}

void InputManager::Update(float dt) {
    if (m_loadingBindings) return;
    // Lets LoadBindings assert that no handler calls it, since new bindings would change the lists
    // being walked.
    m_dispatching = true;
    if (m_uiHook) m_uiHook->BeginInput();
    for (auto& device : m_devices) device->Update(dt);
    if (m_uiHook) m_uiHook->EndInput();
    m_dispatching = false;
}

void InputManager::ForwardToDevices(int32_t value) {
    for (auto& device : m_devices) device->ReceiveValue(value);
}

void InputManager::ResetDevices() {
    for (auto& device : m_devices) device->Reset();
}

void InputManager::SetPointerRange(float minX, float minY, float maxX, float maxY) {
    m_pointerRange[0] = minX;
    m_pointerRange[1] = minY;
    m_pointerRange[2] = maxX;
    m_pointerRange[3] = maxY;
}

void InputManager::ResetForTests() {
    m_devices.clear();
    // These pointers borrow from m_devices and would dangle once it is cleared.
    m_touchDevices.clear();
    m_uiHook = nullptr;
    m_loadingBindings = m_dispatching = false;
    SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace Gantry
