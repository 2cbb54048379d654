/*
 * Small helpers that let the training screen's pieces work on components without repeating null
 * and type checks. The setters ignore a null component and the readers return an empty or zero
 * value, so a lookup through Child can be passed straight on. Others turn model numbers and names
 * into what the screen shows: levels, gains, energy segments, statistic keys and sound ids.
 * Nothing here keeps state between calls.
 */
#include "Source/Game/Screens/Band/TrainingScreenParts.h"

#include <cctype>
#include <string_view>

#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ControllerCalls.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor::TrainingScreenParts {

// Walks every id and compares event names, skipping ids without one, so the first match wins.
// Callers must check for -1 before using the result.
int32_t SoundId(const char* name) {
    for (int32_t id = 0; id < AudioManager::kSoundIdCount; ++id) {
        const char* event = AudioManager::SoundEventName(id);
        if (event != nullptr && std::string_view(event) == name) return id;
    }
    return -1;
}

// Tenths rounded up: 0 gives 0, 1 to 10 give 1, and 11 gives 2.
int32_t Level(int32_t value) {
    return (value + 9) / 10;
}

// "Hit the Club" becomes "unlock_hit_the_club". The cast to unsigned char matters because tolower
// is undefined for negative values other than EOF.
std::string UnlockStat(const std::string& name) {
    std::string key = "unlock_";
    for (char c : name)
        key += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Indices 0 to 3 are matched by case; 4 and anything out of range fall to polish.
int32_t GainOf(const BandModel::TrainingType& t, int attribute) {
    switch (attribute) {
        case 0:
            return t.lyrics;
        case 1:
            return t.creativity;
        case 2:
            return t.melody;
        case 3:
            return t.rhythm;
        default:
            return t.polish;
    }
}

std::string Comment(Gantry::Component* c) {
    auto* p = c != nullptr ? c->FindProperty<Gantry::AsciiString>("comment") : nullptr;
    return p != nullptr ? std::string(p->GetValue().CStr()) : std::string();
}

void SetComment(Gantry::Component* c, const std::string& text) {
    if (c != nullptr) c->SetProperty<Gantry::AsciiString>("comment", Gantry::AsciiString(text.c_str()));
}

void SetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    if (auto* v = dynamic_cast<Gantry::ComponentVisual*>(c)) v->SetColour(colour);
}

void SetText(Gantry::Component* c, const std::string& text, bool localise) {
    if (c == nullptr) return;
    c->SetProperty<bool>("localiseText", localise);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SetEnabled(Gantry::Component* c, bool on) {
    if (c != nullptr) c->SetEnabled(on);
}

void SetPosition(Gantry::Component* c, const Gantry::Vector3& p) {
    if (c != nullptr) c->SetProperty<Gantry::Vector3>("position", p);
}

Gantry::Vector3 PositionOf(Gantry::Component* c) {
    auto* v = dynamic_cast<Gantry::ComponentVisual*>(c);
    return v != nullptr ? v->GetPosition() : Gantry::Vector3{};
}

Gantry::Component* Child(Gantry::Component* c, const char* id) {
    return c != nullptr ? c->FindChild(id) : nullptr;
}

ComponentEnergyBar* EnergyBarOf(Gantry::Component* c) {
    return As<ComponentEnergyBar>(c);
}

int32_t EnergySegments(float energy) {
    // Written as a negated test so that NaN also gives 0. Past both guards the cast drops the
    // fraction: 6.9 fills 6 segments, 7.0 or more fills 7.
    if (!(energy > 0.0f)) return 0;
    if (energy >= static_cast<float>(kEnergyBarSegments)) return kEnergyBarSegments;
    return static_cast<int32_t>(energy);
}

void ShowEnergy(ComponentEnergyBar* bar, float energy, bool animate) {
    if (bar != nullptr) bar->SetValue(EnergySegments(energy), !animate);
}

Gantry::Component* IndexedChild(ComponentPath& base, const char* prefix, int index) {
    return RequireComponent(base.GetPath() + "." + prefix + std::to_string(index));
}

void Jiggle(Gantry::Component* c) {
    if (c != nullptr) AnimateComponentJiggle(c, 0.0f);
}

// Adds up positions from the component through its parents, leaving out the ancestor's own. If the
// ancestor is not in the chain, the sum runs to the root.
Gantry::Vector2 OffsetIn(Gantry::Component* c, const Gantry::Component* ancestor) {
    Gantry::Vector2 sum{0.0f, 0.0f};
    for (; c != nullptr && c != ancestor; c = c->GetParent()) {
        const Gantry::Vector3 p = PositionOf(c);
        sum.x += p.x;
        sum.y += p.y;
    }
    return sum;
}

// `s` must be 0 to 2, since it indexes kStarSprites unchecked. The result is empty when the star
// or sprite is missing.
Gantry::SmartPtr<ComponentNodeAdapter> StarSprite(Gantry::Component* star, int s) {
    Gantry::Component* sprite = Child(star, kStarSprites[s]);
    if (sprite == nullptr) return {};
    Gantry::SmartPtr<ComponentNodeAdapter> node = ComponentNodeAdapter::GetForComponent(sprite);
    if (node) node->StopAllActions();
    return node;
}

}  // namespace Tunemoor::TrainingScreenParts
