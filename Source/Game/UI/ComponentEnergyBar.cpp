#include "Source/Game/UI/ComponentEnergyBar.h"

#include "Source/Game/UI/GameUIDraw.h"

namespace Tunemoor {

using Gantry::ComponentTypeInfo;

const ComponentTypeInfo& ComponentEnergyBar::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentEnergyBar", kComponentEnergyBarTypeId,
                                        &Gantry::ComponentVisual::StaticTypeInfo()};
    return info;
}

ComponentEnergyBar::ComponentEnergyBar()
    : ComponentVisual(StaticTypeInfo()), bar_(new EnergyBarNode(static_cast<int32_t>(EnergyBarType::Small))) {
    value_ = intProperties_.GetOrCreate("energyBarValue", EnergyBarNode::kSegmentCount);
    type_ = intProperties_.GetOrCreate("energyBarType", static_cast<int32_t>(EnergyBarType::Small));
    OnPropertyChangedEvent.AddListener(this, &ComponentEnergyBar::OnOwnPropertyChanged);
    // The box cut by the parents' clips is where the bar may draw.
    m_bUsesClippedQuad = true;
}

ComponentEnergyBar::~ComponentEnergyBar() {
    OnPropertyChangedEvent.RemoveListener(this, &ComponentEnergyBar::OnOwnPropertyChanged);
    bar_->StopAllActionsRecursive();
    bar_ = nullptr;
}

void ComponentEnergyBar::SetValue(int32_t value, bool immediate) {
    immediate_ = immediate;
    value_->SetValue(value);
}

void ComponentEnergyBar::OnOwnPropertyChanged(Gantry::Component*, Gantry::BindablePropertyBase* property,
                                              bool&) {
    if (property == value_) {
        bar_->SetLevel(value_->GetValue(), immediate_);
    } else if (property == type_) {
        // Types outside small..large leave the bar as it is.
        bar_->SetType(type_->GetValue());
    }
}

void ComponentEnergyBar::UpdateLayout(float dt) {
    ComponentVisual::UpdateLayout(dt);
    // Called every frame: the bar walks one segment per call towards the value.
    bar_->SetLevel(value_->GetValue(), false);
}

void ComponentEnergyBar::Draw() {
    const Gantry::Vector3& position = GetAbsolutePosition();
    const float scale = GetWorldScale().x;
    bar_->SetPosition({position.x + scale * GetWidth() / 2.0f, position.y + scale * GetHeight() / 2.0f});
    bar_->SetScale(scale);
    // Reaching past a clipping parent, only what its clip leaves is drawn
    // (nothing once the box has left it).
    const bool clipped = ReachesPastParentClip(*this);
    if (clipped) clipper_.Begin(m_clipPolygon);
    bar_->Draw();
    if (clipped) clipper_.End();
}

}  // namespace Tunemoor
