// The six settings of a pressed look that buttons share: whether and how
// much to scale, whether and to what to tint, and whether scaling keeps the
// centre in x and y. Tabs name theirs with a "2" after each name.
#pragma once

#include <string>

#include "engine/ui/Component.h"

namespace Tunemoor {

struct PushLookProperties {
    Gantry::BindableProperty<bool>* scaleChange = nullptr;
    Gantry::BindableProperty<float>* scale = nullptr;
    Gantry::BindableProperty<bool>* colourChange = nullptr;
    Gantry::BindableProperty<Gantry::Colour>* colour = nullptr;
    Gantry::BindableProperty<bool>* centerX = nullptr;
    Gantry::BindableProperty<bool>* centerY = nullptr;

    // Creates them in this order on the component, each name + suffix.
    void Create(Gantry::Component& owner, const char* suffix) {
        auto name = [suffix](const char* base) { return std::string(base) + suffix; };
        scaleChange = owner.GetOrCreateProperty<bool>(name("scaleChangeWhenPush").c_str(), false);
        scale = owner.GetOrCreateProperty<float>(name("scalePush").c_str(), 1.0f);
        colourChange = owner.GetOrCreateProperty<bool>(name("colourChangeWhenPush").c_str(), false);
        colour = owner.GetOrCreateProperty<Gantry::Colour>(name("colourPush").c_str(),
                                                           Gantry::Colour(0, 0, 0, 255));
        centerX = owner.GetOrCreateProperty<bool>(name("centerXWhenPush").c_str(), false);
        centerY = owner.GetOrCreateProperty<bool>(name("centerYWhenPush").c_str(), false);
    }
    float CentreX() const { return centerX->GetValue() ? 1.0f : 0.0f; }
    float CentreY() const { return centerY->GetValue() ? 1.0f : 0.0f; }
};

}  // namespace Tunemoor
