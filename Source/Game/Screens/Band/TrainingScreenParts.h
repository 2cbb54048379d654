// Small helpers the training screen's pieces (choices, star flight, bars,
// props) share: sound ids by name, attribute levels and gains, and the
// component calls they all make.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Scene/ComponentNodeAdapter.h"
#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Vector.h"
#include "engine/ui/Component.h"

namespace Tunemoor {

class ComponentEnergyBar;

namespace TrainingScreenParts {

inline constexpr int kAttributeCount = 5;
inline constexpr int32_t kEnergyBarSegments = 7;
inline const Gantry::Colour kWhite{255, 255, 255, 255};
inline const char* const kStarSprites[3] = {"Star_0", "Star_1", "Star_2"};

// The sound with this event name; -1 when there is none.
int32_t SoundId(const char* name);
int32_t Level(int32_t value);
// The statistic that unlocks a training, from its name.
std::string UnlockStat(const std::string& name);
int32_t GainOf(const BandModel::TrainingType& t, int attribute);

std::string Comment(Gantry::Component* c);
void SetComment(Gantry::Component* c, const std::string& text);
void SetColour(Gantry::Component* c, const Gantry::Colour& colour);
void SetText(Gantry::Component* c, const std::string& text, bool localise = false);
void SetEnabled(Gantry::Component* c, bool on);
void SetPosition(Gantry::Component* c, const Gantry::Vector3& p);
Gantry::Vector3 PositionOf(Gantry::Component* c);
Gantry::Component* Child(Gantry::Component* c, const char* id);
ComponentEnergyBar* EnergyBarOf(Gantry::Component* c);
// Whole energy segments, clamped before the conversion: a float past the
// int range has no int.
int32_t EnergySegments(float energy);
void ShowEnergy(ComponentEnergyBar* bar, float energy, bool animate);
Gantry::Component* IndexedChild(ComponentPath& base, const char* prefix, int index);
void Jiggle(Gantry::Component* c);
// Where the component sits in an ancestor's coordinates.
Gantry::Vector2 OffsetIn(Gantry::Component* c, const Gantry::Component* ancestor);
// The scene node over one of a star's sprites, its running moves stopped.
Gantry::SmartPtr<ComponentNodeAdapter> StarSprite(Gantry::Component* star, int s);

template <typename T>
T* As(Gantry::Component* c) {
    return c != nullptr && c->IsA(T::StaticTypeInfo().typeId) ? static_cast<T*>(c) : nullptr;
}

}  // namespace TrainingScreenParts
}  // namespace Tunemoor
