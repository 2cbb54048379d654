// A scrolling list used as a wheel: the item under the picker's middle is the
// selection, items outside the picker are switched off, and an optional thumb
// along the right edge shows the position. A paged picker moves by code only.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/ui/components/ComponentScrollingList.h"

namespace Tunemoor {

constexpr uint32_t kComponentPickerTypeId = 34;

class ComponentPicker : public Gantry::ComponentScrollingList {
public:
    // Width of the strip along the right edge that holds the thumb.
    static constexpr float kThumbStripWidth = 26.0f;
    // Room the thumb leaves for its caps.
    static constexpr float kThumbCapsLength = 70.0f;
    // Half the selection band "centerSelection" sets about the middle.
    static constexpr float kCentreBandHalf = 20.0f;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentPicker();
    ~ComponentPicker() override;

    Gantry::Component* Clone() override;
    void UpdateLayout(float dt) override;
    void Draw() override;

    // The thumb in local space; false when there is none to show (nothing to
    // scroll over, or no room for it).
    bool GetThumbRect(Gantry::UIRect& rect);
    int32_t GetSelectedIndex() const { return selectedIndex_; }
    bool IsThumbHeld() const { return thumbHeld_; }

    Gantry::Event<Gantry::Delegate<void(ComponentPicker*, int32_t)>> SelectionChanged;

private:
    void OnPickerDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnPickerUp(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnPickerMoved(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnLoaded(Gantry::Component*, bool& handled);
    int32_t FindSelection();

    Gantry::BindableProperty<bool>* scrollbar_ = nullptr;
    Gantry::BindableProperty<bool>* centerSelection_ = nullptr;
    Gantry::BindableProperty<bool>* isPaged_ = nullptr;
    int32_t selectedIndex_ = 0;
    bool thumbHeld_ = false;
};

}  // namespace Tunemoor
