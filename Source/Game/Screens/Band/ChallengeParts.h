// The challenge screen's component handles and the small helpers its pieces
// (panel entries, stage, collection) share. Built once at program start.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/UI/ComponentPath.h"
#include "engine/core/math/Colour.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class ComponentEnergyBar;
class ComponentVEKList;
class MusicianHandle;

namespace ChallengeParts {

// ---- the panel ----
extern ComponentPath Root, Anchor, SoloPanel, Contents, SelectionArea, MusicianPicker, SoloPicker;
extern ComponentPath OkButton, OkSprite, BackButton, InspiradoValue, Icon, AttributeLabels;
extern ComponentPath MusoIdArea, Name, EnergyBar, InstrumentBadge, DrinkButton, PlusTex, AnimatedDrink,
    Shines;
extern ComponentPath Blackout;

// ---- the stage ----
extern ComponentPath GameRoot, Stage, Mp3, Bar, BarOverlay, EqArea, Flames, SoloButton, MusicianAnchor;
extern ComponentPath BonusArea, StandardArea, CollectButton, SongAttributeIcon, AnimatedInspirado, Overlays,
    Dust;
constexpr const char* kStandardFlyingPoints = ".Locator.Contents.FlyingPointsSolo.p";
constexpr const char* kBonusFlyingPoints = ".Locator.Contents.FlyingPointsBoost.p";

constexpr int32_t kMinSoloLevel = 1;
constexpr int32_t kMaxSoloLevel = 4;
constexpr uint32_t kRoleDrummer = 0x10;
constexpr int32_t kTutorialAfterFirstSolo = 6;

int32_t Stat(const char* name);
float EnergyOf(const MusicianHandle* musician);
// An absent statistic reads 0; the costs cover the levels 1 to 4.
int32_t ClampLevel(int32_t level);
Gantry::Component* Child(Gantry::Component* parent, const char* name);
void SetText(Gantry::Component* c, const std::string& text);
void SetColour(Gantry::Component* c, const Gantry::Colour& colour);
ComponentEnergyBar* EnergyBarOf(Gantry::Component* c);
ComponentVEKList* ListOf(ComponentPath& path);
// A point area's value and its flash show the same text.
void ShowAreaValue(ComponentPath& area, const std::string& text);

}  // namespace ChallengeParts
}  // namespace Tunemoor
