/*
 * Keeps a table from each watched component to the references pointing at it. When the UI manager
 * reports a component destroyed, the references are nulled and their entries dropped before the
 * listeners run, so a listener sees only cleared references.
 */
#include "Source/Game/Scene/ComponentRef.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/ui/UIManager.h"

namespace Tunemoor {

namespace {

// Never deleted, because references destroyed at program exit still unregister here.
std::unordered_multimap<Gantry::Component*, ComponentRef*>& Watched() {
    static auto* watched = new std::unordered_multimap<Gantry::Component*, ComponentRef*>();
    return *watched;
}

std::vector<ComponentRef::DeathListener>& Listeners() {
    static auto* listeners = new std::vector<ComponentRef::DeathListener>();
    return *listeners;
}

void InstallHook() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Gantry::UIManager::GetInstance().SetComponentDestroyedHook(&ComponentRef::OnComponentDestroyed);
}

}  // namespace

void ComponentRef::Set(Gantry::Component* component) {
    if (component_ == component) return;
    auto& watched = Watched();
    if (component_ != nullptr) {
        auto [first, last] = watched.equal_range(component_);
        for (auto it = first; it != last; ++it) {
            // Several references may watch the same component, so only this one's entry is
            // removed.
            if (it->second == this) {
                watched.erase(it);
                break;
            }
        }
    }
    component_ = component;
    if (component_ != nullptr) {
        InstallHook();
        watched.emplace(component_, this);
    }
}

void ComponentRef::OnComponentDestroyed(Gantry::Component* component) {
    auto& watched = Watched();
    auto [first, last] = watched.equal_range(component);
    // Writes the field directly: Set would erase entries from the table while this loop walks it.
    for (auto it = first; it != last; ++it) it->second->component_ = nullptr;
    watched.erase(component);
    // A listener may release objects that hold references; copy first.
    const std::vector<DeathListener> listeners = Listeners();
    for (DeathListener listener : listeners) listener(component);
}

// A listener already present is not added again, so callers may register repeatedly.
void ComponentRef::AddDeathListener(DeathListener listener) {
    InstallHook();
    auto& listeners = Listeners();
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

}  // namespace Tunemoor
