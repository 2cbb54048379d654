// A horizontal progress bar made of two children from its screen file: the
// "BackgroundBar" takes the bar's width and its "ForegroundBar" a share of it.
#pragma once

#include <cstdint>

#include "engine/ui/components/ComponentTexture.h"

namespace Tunemoor {

constexpr uint32_t kComponentVEKProgressBar2TypeId = 45;

class ComponentVEKProgressBar2 : public Gantry::ComponentTexture {
public:
    // The background less this is what the foreground fills.
    static constexpr int32_t kInset = 4;
    // A foreground never shows narrower than this (its end caps).
    static constexpr int32_t kMinForeground = 22;

    static const Gantry::ComponentTypeInfo& StaticTypeInfo();

    ComponentVEKProgressBar2();
    ~ComponentVEKProgressBar2() override;

private:
    void OnOwnPropertyChanged(Gantry::Component*, Gantry::BindablePropertyBase* property, bool& handled);

    Gantry::BindableProperty<float>* completionProgress_ = nullptr;
};

}  // namespace Tunemoor
