/*
 * Keeps a badge's picture and number in step with its "rating" and "ability" properties. One
 * listener hears the component's property changes: a new rating or ability recomputes the level,
 * picks the sprite frame and rewrites the label, while a new size is only passed on to the label.
 * Until such a change arrives the level stays at its initial 1.
 */
#include "Source/Game/UI/ComponentAbilityRating.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/SpriteFrameCache.h"

namespace Tunemoor {

using Gantry::AsciiString;
using Gantry::Component;
using Gantry::ComponentTypeInfo;

const ComponentTypeInfo& ComponentAbilityRating::StaticTypeInfo() {
    static const ComponentTypeInfo info{"ComponentAbilityRating", kComponentAbilityRatingTypeId,
                                        &Gantry::ComponentTexture::StaticTypeInfo()};
    return info;
}

ComponentAbilityRating::ComponentAbilityRating() : ComponentTexture(StaticTypeInfo()) {
    // The handler recognises its properties by comparing with these pointers, so both are set
    // before the listener is added.
    rating_ = intProperties_.GetOrCreate("rating", 0);
    ability_ = stringProperties_.GetOrCreate("ability", AsciiString("write"));
    OnPropertyChangedEvent.AddListener(this, &ComponentAbilityRating::OnOwnPropertyChanged);
}

ComponentAbilityRating::~ComponentAbilityRating() = default;

const char* ComponentAbilityRating::AbilityKey(const AsciiString& ability) {
    // The art names the rhythm square "rythem".
    static const struct {
        const char* ability;
        const char* key;
    } kKeys[] = {{"write", "lyrics"},          {"writer", "lyrics"}, {"lyrics", "lyrics"},
                 {"creativity", "creativity"}, {"melody", "melody"}, {"rhythm", "rythem"},
                 {"polish", "polish"}};
    for (const auto& entry : kKeys)
        if (ability == entry.ability) return entry.key;
    // The caller then asks for "square_.png".
    return "";
}

// Ten ratings share a level: 1 to 10 give 1, 11 gives 2, and 191 upwards gives 20. Ratings above
// 199 are cut to 200 first, and the clamp lifts zero and negative ratings to level 1.
int32_t ComponentAbilityRating::LevelOf(int32_t rating) {
    float r = rating > kMaxRating - 1 ? static_cast<float>(kMaxRating) : static_cast<float>(rating);
    return std::clamp(static_cast<int32_t>((r - 1.0f) / 10.0f) + 1, 1, kMaxLevel);
}

void ComponentAbilityRating::OnOwnPropertyChanged(Component*, Gantry::BindablePropertyBase* property, bool&) {
    Component* label = FindChild("ValueLabel");
    if (property == m_pWidth || property == m_pHeight) {
        // The type check guards the cast, since a screen may give any kind of component this name.
        if (label && label->IsA(Gantry::kComponentVisualTypeId))
            static_cast<Gantry::ComponentVisual*>(label)->SetSize(GetWidth(), GetHeight());
        return;
    }
    // The remaining properties have no part in the level or the frame, so their changes stop here.
    if (property != ability_ && property != rating_) return;
    level_ = LevelOf(rating_->GetValue());
    char frameName[64];
    std::snprintf(frameName, sizeof frameName, "square_%s.png", AbilityKey(ability_->GetValue()));
    SetSpriteFrame(Gantry::SpriteFrameCache::GetInstance().GetSpriteFrame(frameName).Get());
    char levelText[16];
    std::snprintf(levelText, sizeof levelText, "%d", level_);
    if (label) label->SetProperty<AsciiString>("text", AsciiString(levelText));
}

}  // namespace Tunemoor
