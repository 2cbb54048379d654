// A textured component that acts as a button on its own: shrinks or grows and
// recolours while pressed, may click when released over itself, and tells
// code through pushEvent.
#pragma once

#include <cstdint>
#include <optional>

#include "Source/Game/UI/PushLookProperties.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

constexpr uint32_t kComponentButtonPushTypeId = 32;
// "click-1" in the game's sound table.
constexpr int32_t kClickSoundId = 5;

class ComponentButtonPush : public Gantry::ComponentTexture {
public:
    using PushListener = Gantry::Delegate<void(ComponentButtonPush*)>;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentButtonPush();
    ~ComponentButtonPush() override;

    void ApplyPushedLook();
    void RestoreLook();

    bool IsPushed() const { return pushed_; }
    bool IsArmed() const { return armed_; }

    Gantry::Event<PushListener> pushEvent;

protected:
    explicit ComponentButtonPush(const Gantry::ComponentTypeInfo& typeInfo);

private:
    void OnPress(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnReleaseInside(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnReleaseOutside(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnMove(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    bool IsLive() { return IsTouchable(); }
    // Another push button, drawn over this one, already took the touch now going down.
    bool TakenByButtonAbove();

    PushLookProperties look_;

    bool pushed_ = false;
    bool armed_ = false;
    std::optional<Gantry::Colour> savedColour_;
    std::optional<Gantry::Vector3> savedScale_;
    std::optional<Gantry::Vector3> savedPosition_;
};

}  // namespace Tunemoor
