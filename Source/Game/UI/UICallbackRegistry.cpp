/*
 * Keeps named lists of callbacks in one instance, created on first use. Add ignores empty
 * callbacks, so GetCount counts only ones that can run; Invoke runs the callback it is given and
 * does not look in the table.
 */
#include "Source/Game/UI/UICallbackRegistry.h"

#include <memory>

namespace Tunemoor {

namespace {
std::unique_ptr<UICallbackRegistry>& Slot() {
    static std::unique_ptr<UICallbackRegistry> registry;
    return registry;
}
}  // namespace

UICallbackRegistry& UICallbackRegistry::GetInstance() {
    if (!Slot()) Slot() = std::make_unique<UICallbackRegistry>();
    return *Slot();
}

// References obtained earlier from GetInstance dangle after this; the next GetInstance call makes
// an empty registry.
void UICallbackRegistry::ResetForTests() {
    Slot().reset();
}

void UICallbackRegistry::Invoke(const Callback& callback) {
    if (callback) callback();
}

void UICallbackRegistry::Add(const std::string& name, const Callback& callback) {
    if (callback) callbacks_[name].push_back(callback);
}

size_t UICallbackRegistry::GetCount(const std::string& name) const {
    // Uses find because operator[] would add an empty entry for an unknown name.
    auto it = callbacks_.find(name);
    return it != callbacks_.end() ? it->second.size() : 0;
}

}  // namespace Tunemoor
