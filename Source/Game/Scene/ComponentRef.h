// A pointer to a UI component that becomes null when the component is
// destroyed. Components are owned by their parents, not counted, so game
// code that keeps one across frames holds it through this.
#pragma once

#include <cstddef>

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentRef {
public:
    ComponentRef() = default;
    explicit ComponentRef(Gantry::Component* component) { Set(component); }
    ComponentRef(const ComponentRef& other) { Set(other.component_); }
    ComponentRef& operator=(const ComponentRef& other) {
        Set(other.component_);
        return *this;
    }
    ~ComponentRef() { Set(nullptr); }

    void Set(Gantry::Component* component);
    Gantry::Component* Get() const { return component_; }
    explicit operator bool() const { return component_ != nullptr; }

    // Called as a component is destroyed; also installs itself in the UI
    // manager on first use.
    static void OnComponentDestroyed(Gantry::Component* component);
    // Listeners told after the references are cleared (the adapter registry).
    using DeathListener = void (*)(Gantry::Component* component);
    static void AddDeathListener(DeathListener listener);

private:
    Gantry::Component* component_ = nullptr;
};

}  // namespace Tunemoor
