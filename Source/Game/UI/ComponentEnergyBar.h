// An energy bar for the screens: one EnergyBarNode driven by the
// "energyBarValue" and "energyBarType" properties, drawn inside the clips of
// the components that hold it.
#pragma once

#include <cstdint>

#include "Source/Game/Scene/EnergyBarNode.h"
#include "engine/ui/components/ComponentVisual.h"
#include "engine/ui/components/WidgetDraw.h"

namespace Tunemoor {

constexpr uint32_t kComponentEnergyBarTypeId = 43;

class ComponentEnergyBar : public Gantry::ComponentVisual {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentEnergyBar();
    ~ComponentEnergyBar() override;

    void UpdateLayout(float dt) override;
    void Draw() override;

    // `immediate` shows the new value at once instead of segment by segment.
    void SetValue(int32_t value, bool immediate);
    // The cost lands on the last segments of the value, not of the segments
    // filled so far: a bar rising towards its value would carry it low.
    void ShowCost(int32_t n) { bar_->ShowCost(n, value_->GetValue()); }
    void ClearCost() { bar_->ClearCost(); }
    void SpendSegments(int32_t n) { bar_->SpendSegments(n); }
    void StartEmptyPulse() { bar_->StartEmptyPulse(); }
    void StopEmptyPulse() { bar_->StopEmptyPulse(); }

    EnergyBarNode* GetBar() const { return bar_.Get(); }

private:
    void OnOwnPropertyChanged(Gantry::Component*, Gantry::BindablePropertyBase* property, bool& handled);

    Gantry::BindableProperty<int32_t>* value_ = nullptr;
    Gantry::BindableProperty<int32_t>* type_ = nullptr;
    Gantry::SmartPtr<EnergyBarNode> bar_;
    bool immediate_ = false;
    // Cuts the bar to the box its parents' clips leave (a list's entry
    // scrolled half out of its list shows only the half inside).
    Gantry::ClippedWidgetDrawTarget clipper_;
};

}  // namespace Tunemoor
