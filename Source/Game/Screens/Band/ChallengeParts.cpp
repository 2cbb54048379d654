/*
 * Names the components that the solo panel and the stage are made of, and gives the solo classes a
 * few helpers to reach and write them. Most paths are built from a parent path, so moving a branch
 * means changing one definition. The helpers that take a component accept null and then do nothing
 * or return null, which lets callers chain lookups without testing each step.
 */
#include "Source/Game/Screens/Band/ChallengeParts.h"

#include <algorithm>

#include "Source/Game/Content/GameRecords.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Model/MusicianHandle.h"
#include "Source/Game/Screens/Common/RequiredComponent.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "engine/ui/Component.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor::ChallengeParts {

// ---- the panel ----
ComponentPath Root("ChallengeScreen");
// These globals are initialised from top to bottom, and each suffix call reads a path defined
// above it. Contents needs SoloPanel, which needs Anchor, which needs Root, so a path must stay
// below its parent.
ComponentPath Anchor = ComponentPath::ComponentPathWithSuffix(Root, ".ScreenAnchor");
ComponentPath SoloPanel = ComponentPath::ComponentPathWithSuffix(Anchor, ".SoloPanel");
ComponentPath Contents = ComponentPath::ComponentPathWithSuffix(SoloPanel, "@PanelContentsBackground");
ComponentPath SelectionArea = ComponentPath::ComponentPathWithSuffix(Contents, ".MusicianSelectionArea");
ComponentPath MusicianPicker = ComponentPath::ComponentPathWithSuffix(SelectionArea, ".MusicianPicker");
ComponentPath SoloPicker = ComponentPath::ComponentPathWithSuffix(Contents, ".SoloSelectionArea.SoloPicker");
ComponentPath OkButton = ComponentPath::ComponentPathWithSuffix(SoloPanel, "@OkButton");
ComponentPath OkSprite = ComponentPath::ComponentPathWithSuffix(OkButton, ".ComponentCappedSprite");
ComponentPath BackButton = ComponentPath::ComponentPathWithSuffix(SoloPanel, "@BackButton");
ComponentPath InspiradoValue = ComponentPath::ComponentPathWithSuffix(SoloPanel, "@InspiradoValue");
ComponentPath Icon = ComponentPath::ComponentPathWithSuffix(SoloPanel, "@Icon");
ComponentPath AttributeLabels = ComponentPath::ComponentPathWithSuffix(Anchor, "@AttributeLabels");
ComponentPath MusoIdArea = ComponentPath::ComponentPathWithSuffix(SoloPanel, "@MusoIdArea");
ComponentPath Name = ComponentPath::ComponentPathWithSuffix(MusoIdArea, ".Name");
ComponentPath EnergyBar = ComponentPath::ComponentPathWithSuffix(MusoIdArea, ".EnergyBar");
ComponentPath InstrumentBadge = ComponentPath::ComponentPathWithSuffix(SelectionArea, ".InstrumentBadge");
ComponentPath DrinkButton = ComponentPath::ComponentPathWithSuffix(SelectionArea, ".DrinkButton");
ComponentPath PlusTex = ComponentPath::ComponentPathWithSuffix(DrinkButton, ".PlusTex");
ComponentPath AnimatedDrink = ComponentPath::ComponentPathWithSuffix(EnergyBar, ".AnimatedDrink");
ComponentPath Shines = ComponentPath::ComponentPathWithSuffix(Anchor, "@Shines");
// Belongs to the main screen and so is not built from Root.
ComponentPath Blackout("mainscreen.Blackout");

// ---- the stage ----
ComponentPath GameRoot("ChallengeGameScreen");
// The stage parts hang on GameRoot, a tree apart from the panel's Root.
ComponentPath Stage = ComponentPath::ComponentPathWithSuffix(GameRoot, ".SoloGameScreen");
ComponentPath Mp3 = ComponentPath::ComponentPathWithSuffix(Stage, "@NewMp3Solo");
ComponentPath Bar = ComponentPath::ComponentPathWithSuffix(Mp3, "@Bar");
ComponentPath BarOverlay = ComponentPath::ComponentPathWithSuffix(Mp3, "@BarOverlay");
ComponentPath EqArea = ComponentPath::ComponentPathWithSuffix(Mp3, "@EqArea");
ComponentPath Flames = ComponentPath::ComponentPathWithSuffix(EqArea, "@FlamesIndicators");
ComponentPath SoloButton = ComponentPath::ComponentPathWithSuffix(Mp3, "@SoloButton");
ComponentPath MusicianAnchor = ComponentPath::ComponentPathWithSuffix(Stage, ".MusicianAnchor");
ComponentPath BonusArea =
    ComponentPath::ComponentPathWithSuffix(MusicianAnchor, ".Locator.Contents.BonusSoloArea");
// "Standar" is how the stage file spells it.
ComponentPath StandardArea =
    ComponentPath::ComponentPathWithSuffix(MusicianAnchor, ".Locator.Contents.StandarSoloArea");
ComponentPath CollectButton = ComponentPath::ComponentPathWithSuffix(Stage, "@CollectButton");
// A prefix, not a whole path: FlyPoints appends the solo index, so index 2 looks for
// mainscreen@SongAttributeIcon_2.
ComponentPath SongAttributeIcon("mainscreen@SongAttributeIcon_");
ComponentPath AnimatedInspirado = ComponentPath::ComponentPathWithSuffix(Stage, "@AnimatedInspirado");
ComponentPath Overlays = ComponentPath::ComponentPathWithSuffix(Stage, ".Overlays");
ComponentPath Dust = ComponentPath::ComponentPathWithSuffix(Overlays, ".SpotlightDust");

int32_t Stat(const char* name) {
    return BandModel::GetInstance()->GetStat(name);
}

// A musician without a record counts as having no energy, as does a null one.
float EnergyOf(const MusicianHandle* musician) {
    const MusicianRecord* record = musician != nullptr ? musician->GetRecord() : nullptr;
    return record != nullptr ? record->energy : 0.0f;
}

// Both limits are themselves valid levels: a stat under kMinSoloLevel becomes kMinSoloLevel and
// one above kMaxSoloLevel becomes kMaxSoloLevel.
int32_t ClampLevel(int32_t level) {
    return std::clamp(level, kMinSoloLevel, kMaxSoloLevel);
}

// Null in gives null out, so a nested lookup such as .Level under .Att_2 may fail at either step,
// and SetText then does nothing.
Gantry::Component* Child(Gantry::Component* parent, const char* name) {
    return parent != nullptr ? parent->FindComponent(name) : nullptr;
}

void SetText(Gantry::Component* c, const std::string& text) {
    if (c == nullptr) return;
    // Goes first because the text given here is already final, such as a member's name or a
    // number, and is not a key to translate.
    c->SetProperty<bool>("localiseText", false);
    c->SetProperty<Gantry::AsciiString>("text", Gantry::AsciiString(text.c_str()));
}

void SetColour(Gantry::Component* c, const Gantry::Colour& colour) {
    // The cast gives null for a null component and for one that is not visual; both are left
    // alone.
    if (auto* visual = dynamic_cast<Gantry::ComponentVisual*>(c)) visual->SetColour(colour);
}

ComponentEnergyBar* EnergyBarOf(Gantry::Component* c) {
    // The type id is checked first, which is what makes the static cast valid. A component of
    // another type gives null.
    return c != nullptr && c->IsA(ComponentEnergyBar::StaticTypeInfo().typeId)
               ? static_cast<ComponentEnergyBar*>(c)
               : nullptr;
}

ComponentVEKList* ListOf(ComponentPath& path) {
    return path.ResolveAs<ComponentVEKList>();
}

void ShowAreaValue(ComponentPath& area, const std::string& text) {
    // Both texts must get the same number, or the flash would still hold the previous value.
    Gantry::Component* c = RequireComponent(area);
    SetText(Child(c, ".Value"), text);
    SetText(Child(c, ".ValueFlash"), text);
}

}  // namespace Tunemoor::ChallengeParts
