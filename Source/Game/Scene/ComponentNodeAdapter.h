// A scene node bound to one UI component: its transform accessors read and
// write the component's properties, so scene actions move, scale, turn, fade
// and hide the component. One adapter per component at a time.
#pragma once

#include "Source/Game/Scene/ComponentRef.h"
#include "Source/Game/Scene/SceneNode.h"

namespace Tunemoor {

class Action;

class ComponentNodeAdapter : public SceneNode {
public:
    static constexpr int32_t kJiggleTag = 1234234;
    static constexpr int32_t kWobbleSound = 163;

    // The live adapter of the component, or a new one.
    static Gantry::SmartPtr<ComponentNodeAdapter> GetForComponent(Gantry::Component* component);
    // Stops the actions of the adapters whose components lie in the named
    // screen, and forgets adapters that are gone.
    static void StopAnimationsOfScreen(const char* screenName);
    // Registered adapters still alive (tests).
    static size_t GetLiveCount();

    ~ComponentNodeAdapter() override;

    float GetScale() const override;
    void SetScale(float scale) override;
    float GetScaleX() const override;
    void SetScaleX(float scale) override;
    float GetScaleY() const override;
    void SetScaleY(float scale) override;
    Gantry::Vector2 GetPosition() const override;
    void SetPosition(const Gantry::Vector2& position) override;
    void SetVisible(bool visible) override;
    uint8_t GetOpacity() const override { return opacity_; }
    void SetOpacity(uint8_t opacity) override;
    float GetRotation() const override;
    void SetRotation(float degrees) override;

    Gantry::Component* GetComponent() const { return component_.Get(); }

private:
    explicit ComponentNodeAdapter(Gantry::Component* component);
    static void OnComponentDied(Gantry::Component* component);

    // Turns null when the component is destroyed; every accessor then does nothing.
    ComponentRef component_;
};

// Scale 0 at once; after the delay, the wobble sound, an elastic scale to 1
// and a damped rotation shake.
Action* AnimateComponentPopIn(Gantry::Component* component, float delay);
// A scale and rotation shake; a jiggle already running is returned instead.
Action* AnimateComponentJiggle(Gantry::Component* component, float delay);

}  // namespace Tunemoor
