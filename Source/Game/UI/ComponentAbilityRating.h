// A coloured square badge showing a level 1 to 20 in one ability; the number
// is the "ValueLabel" child's text.
#pragma once

#include <cstdint>

#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

constexpr uint32_t kComponentAbilityRatingTypeId = 35;

class ComponentAbilityRating : public Gantry::ComponentTexture {
public:
    static constexpr int32_t kMaxRating = 200;
    static constexpr int32_t kMaxLevel = 20;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentAbilityRating();
    ~ComponentAbilityRating() override;

    // The key of an ability in the square's frame name; empty when unknown.
    static const char* AbilityKey(const Gantry::AsciiString& ability);
    static int32_t LevelOf(int32_t rating);

    int32_t GetLevel() const { return level_; }

private:
    void OnOwnPropertyChanged(Gantry::Component*, Gantry::BindablePropertyBase* property, bool& handled);

    Gantry::BindableProperty<int32_t>* rating_ = nullptr;
    Gantry::BindableProperty<Gantry::AsciiString>* ability_ = nullptr;
    int32_t level_ = 1;
};

}  // namespace Tunemoor
