/*
 * Moves a reel's elements down by speed_ on each layout and wraps those that pass the bottom. A
 * stop element, once it has gone far enough above the top, makes UpdateLayout slow the reel and
 * then switch "SpinningEnabled" off. Speed and wrap distance start at zero and must be set before
 * spinning. Elements are held as plain pointers, so they must outlive their use here.
 */
#include "Source/Game/UI/ComponentSpinner.h"

#include <algorithm>

namespace Tunemoor {

using Gantry::ComponentTypeInfo;
using Gantry::ComponentVisual;
using Gantry::Vector3;

const ComponentTypeInfo& ComponentSpinner::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentSpinner", kComponentSpinnerTypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentSpinner::ComponentSpinner() : ComponentTexture(StaticTypeInfo()) {
    spinningEnabled_ = boolProperties_.GetOrCreate("SpinningEnabled", false);
    spinningSpeed_ = floatProperties_.GetOrCreate("SpinningSpeed", 1.0f);
    elementsDistance_ = floatProperties_.GetOrCreate("SpinningElementsDistance", 10.0f);
}

ComponentSpinner::~ComponentSpinner() = default;

// The set holds each element once.
void ComponentSpinner::AddElement(ComponentVisual* element) {
    if (element && std::find(elements_.begin(), elements_.end(), element) == elements_.end())
        elements_.push_back(element);
}

void ComponentSpinner::SetStopElement(ComponentVisual* element) {
    stopElement_ = element;
    // A new choice cancels a slow-down under way, but leaves speed_ as it was.
    slowDownDistance_ = kNotArmed;
}

void ComponentSpinner::UpdateLayout(float dt) {
    ComponentTexture::UpdateLayout(dt);
    if (!spinningEnabled_->GetValue()) return;
    const float height = GetHeight();
    float old = reelPosition_;
    float next = old + dt * speed_;
    // Taken before the wrap, so the elements move by the distance travelled and not by the jump
    // back.
    float step = next - old;
    if (next >= height) next -= wrapDistance_;
    reelPosition_ = next;
    if (ComponentVisual* stop = stopElement_) {
        if (!stop->IsActive() && slowDownDistance_ < 0.0f && stop->GetPosition().y < kArmHeight)
            slowDownDistance_ = kSlowDownDistance;
        if (slowDownDistance_ > 0.0f) {
            // The distance from the element's centre to the reel's. With a height of 400 and an
            // element 100 tall at y = 100, it is 200 - 50 - 100 = 50, so the speed becomes half of
            // "SpinningSpeed".
            float remaining = height / 2 - stop->GetHeight() / 2 - stop->GetPosition().y;
            if (remaining < slowDownDistance_)
                speed_ = remaining * spinningSpeed_->GetValue() / slowDownDistance_;
            // The speed shrinks with the distance left and would only creep towards the centre, so
            // 5 units or less counts as arrived.
            if (remaining <= kStopTolerance) {
                stopElement_ = nullptr;
                speed_ = 0.0f;
                reelPosition_ = next + remaining;
                slowDownDistance_ = kNotArmed;
                spinningEnabled_->SetValue(false);
            }
        }
    }
    for (ComponentVisual* element : elements_) {
        Vector3 p = element->GetPosition();
        float y = p.y + step;
        if (y > height) y -= wrapDistance_;
        element->SetPosition(Vector3{p.x, y, p.z});
        // An element wholly above the top edge is disabled until it moves back into view.
        element->SetEnabled(y > -element->GetHeight());
    }
}

}  // namespace Tunemoor
