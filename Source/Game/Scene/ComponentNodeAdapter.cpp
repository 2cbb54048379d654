/*
 * Lets scene actions drive a UI component by mapping a node's scale, position, rotation, opacity
 * and visibility onto the component's named properties. A registry finds the adapter already made
 * for a component, so animations started from different places share one set of actions. The
 * registry holds weak pointers and does not keep an adapter alive. When a component is destroyed,
 * ComponentRef clears the adapter's pointer first and then calls the listener here, which stops
 * the actions.
 */
#include "Source/Game/Scene/ComponentNodeAdapter.h"

#include <cstring>
#include <map>

#include "Source/Game/Scene/Actions.h"
#include "Source/Game/Scene/EaseActions.h"
#include "engine/core/math/Colour.h"
#include "engine/core/memory/WeakPtr.h"
#include "engine/ui/Component.h"

namespace Tunemoor {

using Gantry::Component;
using Gantry::SmartPtr;

namespace {

// Never deleted, so a component destroyed while the program exits can still be looked up here.
std::map<Component*, Gantry::WeakPtr<ComponentNodeAdapter>>& Registry() {
    static auto* registry = new std::map<Component*, Gantry::WeakPtr<ComponentNodeAdapter>>();
    return *registry;
}

// A dead component and a missing property both give the fallback, so getters return a defined
// value after the component is gone.
template <typename T>
T Read(Component* component, const char* name, const T& fallback) {
    if (component == nullptr) return fallback;
    Gantry::BindableProperty<T>* property = component->FindProperty<T>(name);
    return property != nullptr ? property->GetValue() : fallback;
}

constexpr Gantry::Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

}  // namespace

ComponentNodeAdapter::ComponentNodeAdapter(Component* component) : component_(component) {}
ComponentNodeAdapter::~ComponentNodeAdapter() = default;

// The caller must hold the result, since the registry keeps only a weak pointer. Adding the
// listener on each call is harmless because AddDeathListener skips duplicates.
SmartPtr<ComponentNodeAdapter> ComponentNodeAdapter::GetForComponent(Component* component) {
    if (component == nullptr) return nullptr;
    ComponentRef::AddDeathListener(&ComponentNodeAdapter::OnComponentDied);
    auto& registry = Registry();
    auto it = registry.find(component);
    if (it != registry.end()) {
        if (SmartPtr<ComponentNodeAdapter> live = it->second.Lock()) return live;
        // An expired entry has to go first: emplace leaves an existing key as it is, and the new
        // adapter would not be registered.
        registry.erase(it);
    }
    SmartPtr<ComponentNodeAdapter> adapter(new ComponentNodeAdapter(component));
    registry.emplace(component, Gantry::WeakPtr<ComponentNodeAdapter>(adapter));
    return adapter;
}

void ComponentNodeAdapter::OnComponentDied(Component* component) {
    // A dying component's adapter must not touch it again: stop its actions
    // (which may release the adapter) and forget it.
    auto& registry = Registry();
    auto it = registry.find(component);
    if (it == registry.end()) return;
    // The strong pointer keeps the adapter alive until StopAllActions has returned, even when its
    // actions held the last other reference.
    SmartPtr<ComponentNodeAdapter> adapter = it->second.Lock();
    registry.erase(it);
    if (adapter) adapter->StopAllActions();
}

void ComponentNodeAdapter::StopAnimationsOfScreen(const char* screenName) {
    auto& registry = Registry();
    // Adapters are collected first and stopped afterwards, because stopping actions may release
    // objects and change the registry during the loop.
    std::vector<SmartPtr<ComponentNodeAdapter>> toStop;
    for (auto& [component, weak] : registry) {
        SmartPtr<ComponentNodeAdapter> adapter = weak.Lock();
        if (!adapter || adapter->GetComponent() == nullptr) continue;
        Component* screen = adapter->GetComponent()->FindOwningScreen();
        if (screen != nullptr && std::strcmp(screen->GetId().CStr(), screenName) == 0)
            toStop.push_back(adapter);
    }
    for (auto& adapter : toStop) adapter->StopAllActions();
    // Releasing these pointers before the sweep lets adapters held only by this list die, so that
    // their entries are erased too.
    toStop.clear();
    std::erase_if(registry, [](auto& entry) { return !entry.second.Lock(); });
}

size_t ComponentNodeAdapter::GetLiveCount() {
    size_t count = 0;
    for (auto& [component, weak] : Registry()) count += weak.Lock() ? 1 : 0;
    return count;
}

// Reports the x scale alone. After SetScaleX(2) on a unit-scale component this gives 2 while y is
// still 1.
float ComponentNodeAdapter::GetScale() const {
    return GetScaleX();
}
float ComponentNodeAdapter::GetScaleX() const {
    return Read(component_.Get(), "scale", kUnitScale).x;
}
float ComponentNodeAdapter::GetScaleY() const {
    return Read(component_.Get(), "scale", kUnitScale).y;
}

void ComponentNodeAdapter::SetScale(float scale) {
    if (Component* c = component_.Get()) c->SetProperty("scale", Gantry::Vector3{scale, scale, scale});
}

void ComponentNodeAdapter::SetScaleX(float scale) {
    if (Component* c = component_.Get()) {
        // The whole vector is read back so that y and z keep their values.
        Gantry::Vector3 v = Read(c, "scale", kUnitScale);
        v.x = scale;
        c->SetProperty("scale", v);
    }
}

void ComponentNodeAdapter::SetScaleY(float scale) {
    if (Component* c = component_.Get()) {
        Gantry::Vector3 v = Read(c, "scale", kUnitScale);
        v.y = scale;
        c->SetProperty("scale", v);
    }
}

Gantry::Vector2 ComponentNodeAdapter::GetPosition() const {
    const Gantry::Vector3 p = Read(component_.Get(), "position", Gantry::Vector3{});
    return {p.x, p.y};
}

void ComponentNodeAdapter::SetPosition(const Gantry::Vector2& position) {
    if (Component* c = component_.Get())
        c->SetProperty("position", Gantry::Vector3{position.x, position.y, 0.0f});
}

void ComponentNodeAdapter::SetVisible(bool visible) {
    if (Component* c = component_.Get()) c->SetProperty("enabled", visible);
}

void ComponentNodeAdapter::SetOpacity(uint8_t opacity) {
    // Stored even without a component. GetOpacity returns this value, so an alpha written straight
    // to the component's colour does not show there.
    opacity_ = opacity;
    if (Component* c = component_.Get()) {
        Gantry::Colour colour = Read(c, "colour", Gantry::Colour(255, 255, 255, 255));
        colour.a = opacity;
        c->SetProperty("colour", colour);
    }
}

float ComponentNodeAdapter::GetRotation() const {
    return Read(component_.Get(), "rotation", Gantry::Rotation{}).z;
}

void ComponentNodeAdapter::SetRotation(float degrees) {
    if (Component* c = component_.Get()) {
        Gantry::Rotation r = Read(c, "rotation", Gantry::Rotation{});
        r.z = degrees;
        c->SetProperty("rotation", r);
    }
}

// Restarts from a known state: an interrupted shake could have left the component turned, and the
// zero scale keeps it unseen during the delay. Running actions of the adapter, a jiggle included,
// are stopped. Returns null for a null component.
Action* AnimateComponentPopIn(Component* component, float delay) {
    SmartPtr<ComponentNodeAdapter> adapter = ComponentNodeAdapter::GetForComponent(component);
    if (!adapter) return nullptr;
    adapter->StopAllActions();
    adapter->SetScale(0.0f);
    adapter->SetRotation(0.0f);
    // A typed null that closes the argument lists of Sequence and Spawn.
    TimedAction* none = nullptr;
    TimedAction* action =
        Sequence::Create(DelayTime::Create(delay),
                         Spawn::Create(PlaySoundAction::Create(ComponentNodeAdapter::kWobbleSound),
                                       EaseElasticOut::Create(ScaleTo::Create(0.85f, 1.0f)),
                                       RotationShake::Create(0.56f, 14.0f, 0.285f), none),
                         none);
    return adapter->RunAction(action);
}

Action* AnimateComponentJiggle(Component* component, float delay) {
    if (component == nullptr) return nullptr;
    SmartPtr<ComponentNodeAdapter> adapter = ComponentNodeAdapter::GetForComponent(component);
    // Repeated calls do not stack shakes or sounds. The delay of the later call is ignored, and
    // other actions of the adapter keep running.
    if (Action* running = adapter->GetActionByTag(ComponentNodeAdapter::kJiggleTag)) return running;
    TimedAction* none = nullptr;
    TimedAction* action =
        Sequence::Create(DelayTime::Create(delay),
                         Spawn::Create(PlaySoundAction::Create(ComponentNodeAdapter::kWobbleSound),
                                       Shake::Create(0.85f, {0.2f, 0.2f}, 0.285f),
                                       RotationShake::Create(0.56f, -14.0f, 0.285f), none),
                         none);
    return adapter->RunActionWithTag(action, ComponentNodeAdapter::kJiggleTag);
}

}  // namespace Tunemoor
