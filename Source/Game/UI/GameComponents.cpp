/*
 * Tells the widget library which C++ class stands behind each of the game's component type names.
 * It is one flat list of registrations and keeps no state of its own; the library's registry holds
 * the result, and a name that is already registered keeps its first class. A new component needs
 * its header included here, a line in the list and its type file.
 */
#include "Source/Game/UI/GameComponents.h"

#include "Source/Game/UI/ComponentAbilityRating.h"
#include "Source/Game/UI/ComponentBorderedBox.h"
#include "Source/Game/UI/ComponentButtonHover.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentCappedSprite.h"
#include "Source/Game/UI/ComponentEnergyBar.h"
#include "Source/Game/UI/ComponentGameLayerSprite.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "Source/Game/UI/ComponentParticleEmitter.h"
#include "Source/Game/UI/ComponentPicker.h"
#include "Source/Game/UI/ComponentPostToFaceBookButton.h"
#include "Source/Game/UI/ComponentRecyclingList.h"
#include "Source/Game/UI/ComponentRollingText.h"
#include "Source/Game/UI/ComponentScene.h"
#include "Source/Game/UI/ComponentSpinner.h"
#include "Source/Game/UI/ComponentTab.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/ComponentVEKProgressBar2.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace Tunemoor {

// Registered in this order, each with a type file of its own in
// data/xml/ui/components/:
// ComponentGameLayerSprite, ComponentBorderedBox, ComponentButtonHover,
// ComponentButtonHoverMasked, ComponentButtonPush, ComponentRollingText,
// ComponentPicker, ComponentAbilityRating, ComponentMusicianDragDropArea,
// ComponentSpinner, ComponentTab, ComponentTabSet, ComponentVEKList,
// ComponentVEKListItem, ComponentVEKListScrollbar, ComponentEnergyBar,
// ComponentScene, ComponentVEKProgressBar2, ComponentTilingTexture,
// ComponentCappedSprite, ComponentPostToFaceBookButton; then the late
// factories (ComponentParticleEmitter, ComponentRecyclingList).
void RegisterGameComponents() {
    using Gantry::RegisterComponentType;
    // The class in the angle brackets is checked when compiling, but the string is not: a misspelt
    // name still builds and registers the class under the wrong name. Change both together when a
    // component is renamed.
    RegisterComponentType<ComponentGameLayerSprite>("ComponentGameLayerSprite");
    RegisterComponentType<ComponentBorderedBox>("ComponentBorderedBox");
    RegisterComponentType<ComponentButtonHover>("ComponentButtonHover");
    // This class, ComponentTabSet, ComponentVEKListScrollbar and ComponentTilingTexture have no
    // include of their own name above; their declarations arrive through the other component
    // headers, so removing an include that looks unneeded can break these lines.
    RegisterComponentType<ComponentButtonHoverMasked>("ComponentButtonHoverMasked");
    RegisterComponentType<ComponentButtonPush>("ComponentButtonPush");
    RegisterComponentType<ComponentRollingText>("ComponentRollingText");
    RegisterComponentType<ComponentPicker>("ComponentPicker");
    RegisterComponentType<ComponentAbilityRating>("ComponentAbilityRating");
    RegisterComponentType<ComponentMusicianDragDropArea>("ComponentMusicianDragDropArea");
    RegisterComponentType<ComponentSpinner>("ComponentSpinner");
    RegisterComponentType<ComponentTab>("ComponentTab");
    RegisterComponentType<ComponentTabSet>("ComponentTabSet");
    RegisterComponentType<ComponentVEKList>("ComponentVEKList");
    RegisterComponentType<ComponentVEKListItem>("ComponentVEKListItem");
    RegisterComponentType<ComponentVEKListScrollbar>("ComponentVEKListScrollbar");
    RegisterComponentType<ComponentEnergyBar>("ComponentEnergyBar");
    RegisterComponentType<ComponentScene>("ComponentScene");
    RegisterComponentType<ComponentVEKProgressBar2>("ComponentVEKProgressBar2");
    RegisterComponentType<ComponentTilingTexture>("ComponentTilingTexture");
    RegisterComponentType<ComponentCappedSprite>("ComponentCappedSprite");
    RegisterComponentType<ComponentPostToFaceBookButton>("ComponentPostToFaceBookButton");
    // GameUIStartupSteps::RegisterLateComponentFactories registers this type and the next one
    // again under the same names. Keep the names and classes equal in both places, or the result
    // depends on which call ran first.
    RegisterComponentType<ComponentParticleEmitter>("ComponentParticleEmitter");
    RegisterComponentType<ComponentRecyclingList>("ComponentRecyclingList");
}

}  // namespace Tunemoor
