/*
 * Sizes the two child bars whenever the bar's own width or its completionProgress changes. One
 * handler does it all: the background takes the full width, then the foreground gets its share, so
 * the foreground depends on the background having been found.
 */
#include "Source/Game/UI/ComponentVEKProgressBar2.h"

#include <algorithm>
#include <cmath>

namespace Tunemoor {

using Gantry::Component;
using Gantry::ComponentTypeInfo;

namespace {

Gantry::ComponentVisual* VisualChild(Component* parent, const char* path) {
    Component* c = parent ? parent->FindComponent(path) : nullptr;
    // A missing child and one that is not visual both give null, and the handler then stops.
    return c && c->IsA(Gantry::kComponentVisualTypeId) ? static_cast<Gantry::ComponentVisual*>(c) : nullptr;
}

}  // namespace

const ComponentTypeInfo& ComponentVEKProgressBar2::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentVEKProgressBar2", kComponentVEKProgressBar2TypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentVEKProgressBar2::ComponentVEKProgressBar2() : ComponentTexture(StaticTypeInfo()) {
    completionProgress_ = floatProperties_.GetOrCreate("completionProgress", 1.0f);
    OnPropertyChangedEvent.AddListener(this, &ComponentVEKProgressBar2::OnOwnPropertyChanged);
}

ComponentVEKProgressBar2::~ComponentVEKProgressBar2() = default;

void ComponentVEKProgressBar2::OnOwnPropertyChanged(Component*, Gantry::BindablePropertyBase* property,
                                                    bool&) {
    // Until the bar is loaded, changes are passed over.
    if (!IsLoaded() || (property != m_pWidth && property != completionProgress_)) return;
    Gantry::ComponentVisual* background = VisualChild(this, "BackgroundBar");
    if (!background) return;
    int32_t backgroundWidth = static_cast<int32_t>(GetWidth());
    background->SetSize(static_cast<float>(backgroundWidth), background->GetHeight());
    // With a width of 204 and a progress of 0.5, this is 200 * 0.5 = 100.
    float share = static_cast<float>(backgroundWidth - kInset) * completionProgress_->GetValue();
    // Kept inside what an int holds: a NaN or huge share would not convert.
    if (std::isnan(share)) share = 0.0f;
    share = std::clamp(share, -1.0e9f, 1.0e9f);
    int32_t fill = static_cast<int32_t>(share);
    Gantry::ComponentVisual* foreground = VisualChild(background, "ForegroundBar");
    if (!foreground) return;
    foreground->SetEnabled(true);
    // The fraction was dropped, so a share of 0.8 also hides the foreground. From 1 to 21 it shows
    // at 22.
    if (fill == 0) {
        foreground->SetEnabled(false);
        return;
    }
    foreground->SetSize(static_cast<float>(fill > kMinForeground - 1 ? fill : kMinForeground),
                        foreground->GetHeight());
}

}  // namespace Tunemoor
