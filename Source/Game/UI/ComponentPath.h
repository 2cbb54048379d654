// Handles through which screens reach the components of their screen files:
// a path in the UI manager's syntax and the component it resolved to. Every
// handle is registered so that removing a screen forgets what led into it.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/ComponentRef.h"

namespace Gantry {
class Component;
class ComponentVisual;
class ComponentButton;
class ComponentText;
class ComponentTexture;
class ComponentTextInput;
}  // namespace Gantry

namespace Tunemoor {

class ComponentButtonHover;

class ComponentPath {
public:
    explicit ComponentPath(const char* path);
    ComponentPath(const ComponentPath& other);
    ComponentPath& operator=(const ComponentPath& other);
    ~ComponentPath();

    static ComponentPath ComponentPathWithSuffix(const ComponentPath& base, const char* suffix);
    static ComponentPath ComponentPathWithIndex(const ComponentPath& base, int index);

    // The cached component, else the UI manager's answer (cached when found).
    // The cache turns null when the component is destroyed by any path.
    Gantry::Component* Resolve();
    // Typed views: null when the component is not of that class.
    Gantry::ComponentVisual* ResolveVisual();
    Gantry::ComponentButton* ResolveButton();
    Gantry::ComponentText* ResolveText();
    Gantry::ComponentTexture* ResolveTexture();
    Gantry::ComponentTextInput* ResolveTextInput();
    Tunemoor::ComponentButtonHover* ResolveButtonHover();
    template <typename T>
    T* ResolveAs() {
        Gantry::Component* component = Resolve();
        return component != nullptr && IsOfType(component, T::StaticTypeInfo().typeId)
                   ? static_cast<T*>(component)
                   : nullptr;
    }

    bool Exists() const;
    bool ScreenExists() const;
    void EnsureScreenLoaded() const;
    bool IsCached() const { return static_cast<bool>(cached_); }
    const std::string& GetPath() const { return path_; }

    // Forgets every cached component that lies in the named screen.
    static void FlushScreen(const char* screenName);
    static size_t GetRegisteredCount();
    static const ComponentPath* GetRegistered(size_t index);

private:
    static bool IsOfType(Gantry::Component* component, uint32_t typeId);

    std::string path_;
    ComponentRef cached_;
};

// Greys a component out (alpha 100) or back in, and switches its input.
void SetComponentEnabledLook(Gantry::ComponentVisual* component, bool enabled);

}  // namespace Tunemoor
