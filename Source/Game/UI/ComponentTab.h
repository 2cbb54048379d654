// Tabs: buttons that shrink and tint their text and texture children while
// held, and on release tell their tab set, which marks the released tab as
// the selected one.
#pragma once

#include <cstdint>
#include <map>

#include "Source/Game/UI/PushLookProperties.h"
#include "engine/ui/components/ComponentButton.h"

namespace Tunemoor {

constexpr uint32_t kComponentTabTypeId = 38;
constexpr uint32_t kComponentTabSetTypeId = 39;

class ComponentTab : public Gantry::ComponentButton {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentTab();
    ~ComponentTab() override;

    void Draw() override;

    // Last among its siblings, so it draws over them; the UI manager moves it
    // between input passes, so no touch dispatch sees the list change.
    void BringToFront() { Component::BringToFront(); }

private:
    void ApplyPushLook();
    void RestoreLook();
    void OnTabDown(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnTabUp(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void OnTabUpOutside(Gantry::Component*, const Gantry::Vector2&, bool& handled);

    PushLookProperties look_;

    std::map<Gantry::Component*, Gantry::Vector3> savedPositions_;
    std::map<Gantry::Component*, Gantry::Vector3> savedScales_;
    std::map<Gantry::Component*, Gantry::Colour> savedColours_;
    bool pressed_ = false;
};

class ComponentTabSet : public Gantry::ComponentVisual {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentTabSet();
    ~ComponentTabSet() override;

    void SelectTab(Gantry::Component* selected);
};

}  // namespace Tunemoor
