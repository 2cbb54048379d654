/*
 * Handles that find a UI component by its path and remember the result. Resolve searches on first
 * use and then answers from the cache, and the typed variants go through ResolveAs. Each handle
 * enters itself in one shared registry while it lives, which lets FlushScreen empty the caches
 * that point into a given screen.
 */
#include "Source/Game/UI/ComponentPath.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Source/Game/UI/ComponentButtonHover.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTextInput.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

using Gantry::Component;

namespace {

// Function-local so that handles built during static initialisation find it.
std::vector<ComponentPath*>& Registry() {
    // Allocated and never freed, so handles with static lifetime can still remove themselves while
    // the program shuts down.
    static auto* registry = new std::vector<ComponentPath*>();
    return *registry;
}

}  // namespace

ComponentPath::ComponentPath(const char* path) : path_(path != nullptr ? path : "") {
    Registry().push_back(this);
}

ComponentPath::ComponentPath(const ComponentPath& other) : path_(other.path_), cached_(other.cached_) {
    // A copy is a handle of its own and must be listed too, or FlushScreen would miss the cache it
    // has just taken over.
    Registry().push_back(this);
}

// Leaves the registry alone, because this handle has been listed since it was constructed.
ComponentPath& ComponentPath::operator=(const ComponentPath& other) {
    path_ = other.path_;
    cached_ = other.cached_;
    return *this;
}

ComponentPath::~ComponentPath() {
    auto& registry = Registry();
    auto it = std::find(registry.begin(), registry.end(), this);
    if (it != registry.end()) registry.erase(it);
}

ComponentPath ComponentPath::ComponentPathWithSuffix(const ComponentPath& base, const char* suffix) {
    return ComponentPath((base.path_ + (suffix != nullptr ? suffix : "")).c_str());
}

// Builds the path of a numbered sibling: base "Slot" with index 3 gives "Slot3", with no separator
// added.
ComponentPath ComponentPath::ComponentPathWithIndex(const ComponentPath& base, int index) {
    return ComponentPath((base.path_ + std::to_string(index)).c_str());
}

Component* ComponentPath::Resolve() {
    // A failed search leaves the cache empty, so a component that appears later is found by a
    // later call.
    if (!cached_) cached_.Set(Gantry::UIManager::GetInstance().FindComponent(path_.c_str()));
    return cached_.Get();
}

bool ComponentPath::IsOfType(Component* component, uint32_t typeId) {
    return component->IsA(typeId);
}

Gantry::ComponentVisual* ComponentPath::ResolveVisual() {
    return ResolveAs<Gantry::ComponentVisual>();
}
Gantry::ComponentButton* ComponentPath::ResolveButton() {
    return ResolveAs<Gantry::ComponentButton>();
}
Gantry::ComponentText* ComponentPath::ResolveText() {
    return ResolveAs<Gantry::ComponentText>();
}
Gantry::ComponentTexture* ComponentPath::ResolveTexture() {
    return ResolveAs<Gantry::ComponentTexture>();
}
Gantry::ComponentTextInput* ComponentPath::ResolveTextInput() {
    return ResolveAs<Gantry::ComponentTextInput>();
}
Tunemoor::ComponentButtonHover* ComponentPath::ResolveButtonHover() {
    return ResolveAs<Tunemoor::ComponentButtonHover>();
}

// A filled cache is enough here, while ScreenExists asks the UI manager each time.
bool ComponentPath::Exists() const {
    return cached_ || Gantry::UIManager::GetInstance().FindComponent(path_.c_str()) != nullptr;
}

bool ComponentPath::ScreenExists() const {
    return Gantry::UIManager::GetInstance().FindComponent(path_.c_str()) != nullptr;
}

void ComponentPath::EnsureScreenLoaded() const {
    // Passes the whole path as the screen's name, so this suits handles whose path names a screen.
    if (!ScreenExists()) Gantry::UIManager::GetInstance().DisplayScreen(path_.c_str());
}

void ComponentPath::FlushScreen(const char* screenName) {
    for (ComponentPath* handle : Registry()) {
        Component* component = handle->cached_.Get();
        if (component == nullptr) continue;
        Component* screen = component->FindOwningScreen();
        // A component without an owning screen is compared by its own id, which covers a handle
        // that points at the screen itself.
        const Component* named = screen != nullptr ? screen : component;
        if (std::strcmp(named->GetId().CStr(), screenName) == 0) handle->cached_.Set(nullptr);
    }
}

size_t ComponentPath::GetRegisteredCount() {
    return Registry().size();
}

// The index must be below GetRegisteredCount, and it may name another handle once one has been
// destroyed.
const ComponentPath* ComponentPath::GetRegistered(size_t index) {
    return Registry()[index];
}

void SetComponentEnabledLook(Gantry::ComponentVisual* component, bool enabled) {
    if (component == nullptr) return;
    // Replaces any tint with white; the disabled look is the same white at alpha 100 of 255, about
    // 39 percent.
    component->SetProperty("colour", Gantry::Colour(255, 255, 255, enabled ? 255 : 100));
    component->SetProperty("inputEnabled", enabled);
}

}  // namespace Tunemoor
