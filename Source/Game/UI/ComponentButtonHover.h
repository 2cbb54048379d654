// Buttons that grow and recolour while a finger that went down elsewhere is
// dragged over them; the masked kind is hit inside a polygon from its screen
// definition instead of its rectangle.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/components/ComponentButton.h"

namespace Tunemoor {

constexpr uint32_t kComponentButtonHoverTypeId = 30;
constexpr uint32_t kComponentButtonHoverMaskedTypeId = 31;

class ComponentButtonHover : public Gantry::ComponentButton {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentButtonHover();
    ~ComponentButtonHover() override;

    void UpdateLayout(float dt) override;

    bool IsHovering() const { return hovering_; }

protected:
    explicit ComponentButtonHover(const Gantry::ComponentTypeInfo& typeInfo);

private:
    void BeginHover(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    void EndHover(Gantry::Component*, const Gantry::Vector2&, bool& handled);
    // Shrinks the button (or its replica) back to its own size and place.
    void UndoScale();

    Gantry::BindableProperty<bool>* scaleChangeWhenHover_ = nullptr;
    Gantry::BindableProperty<float>* scaleHover_ = nullptr;
    Gantry::BindableProperty<bool>* colourChangeWhenHover_ = nullptr;
    Gantry::BindableProperty<Gantry::Colour>* colourHover_ = nullptr;
    Gantry::BindableProperty<bool>* centerXWhenScale_ = nullptr;
    Gantry::BindableProperty<bool>* centerYWhenScale_ = nullptr;

    bool hovering_ = false;
    std::optional<Gantry::Vector3> savedPosition_;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    Gantry::Colour savedColour_{255, 255, 255, 255};
};

class ComponentButtonHoverMasked : public ComponentButtonHover {
public:
    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentButtonHoverMasked();
    ~ComponentButtonHoverMasked() override;

    bool ContainsPoint(int32_t x, int32_t y) override;

    // Even-odd test over the polygon; fewer than one point is outside.
    static bool PointInMask(const std::vector<Gantry::Vector2>& points, float x, float y);

    int32_t GetMaskPointCount() const { return maskPointCount_; }

private:
    static constexpr int32_t kMaskNotParsed = -1;

    // Reads "nPointsMask", "maskQuad" and "mask"; text that does not hold
    // what the count promises leaves no mask (the rectangle is used).
    void ParseMask();

    int32_t maskPointCount_ = kMaskNotParsed;
    std::vector<Gantry::Vector2> maskPoints_;
    float maskMinX_ = 0.0f, maskMaxX_ = 0.0f, maskMinY_ = 0.0f, maskMaxY_ = 0.0f;
};

}  // namespace Tunemoor
