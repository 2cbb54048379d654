// A reel that scrolls its element components downwards like a slot machine,
// wrapping them at its height, and slows down to stop with a chosen element
// centred.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

constexpr uint32_t kComponentSpinnerTypeId = 37;

class ComponentSpinner : public Gantry::ComponentTexture {
public:
    // How far above the top the stop element must have gone before the
    // reel starts to slow for it, and over what distance it slows.
    static constexpr float kArmHeight = -200.0f;
    static constexpr float kSlowDownDistance = 100.0f;
    // Close enough to centre to stop.
    static constexpr float kStopTolerance = 5.0f;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentSpinner();
    ~ComponentSpinner() override;

    void UpdateLayout(float dt) override;

    void AddElement(Gantry::ComponentVisual* element);
    void ClearElements() { elements_.clear(); }
    void SetStopElement(Gantry::ComponentVisual* element);
    void SetSpeed(float unitsPerSecond) { speed_ = unitsPerSecond; }
    void SetReelPosition(float position) { reelPosition_ = position; }
    void SetWrapDistance(float distance) { wrapDistance_ = distance; }

    Gantry::ComponentVisual* GetStopElement() const { return stopElement_; }
    float GetSpeed() const { return speed_; }
    float GetReelPosition() const { return reelPosition_; }
    bool IsSlowingDown() const { return slowDownDistance_ > 0.0f; }

private:
    static constexpr float kNotArmed = -1.0f;

    Gantry::BindableProperty<bool>* spinningEnabled_ = nullptr;
    Gantry::BindableProperty<float>* spinningSpeed_ = nullptr;
    Gantry::BindableProperty<float>* elementsDistance_ = nullptr;

    Gantry::ComponentVisual* stopElement_ = nullptr;
    float speed_ = 0.0f;
    std::vector<Gantry::ComponentVisual*> elements_;
    float reelPosition_ = 0.0f;
    float wrapDistance_ = 0.0f;
    float slowDownDistance_ = kNotArmed;
};

}  // namespace Tunemoor
