#include "Source/Game/UI/GameComponents.h"

#include "Source/Game/UI/ComponentRecyclingList.h"
#include "engine/ui/components/WidgetRegistration.h"

namespace Tunemoor {

// Registered in this order, each as it is built, with a type file of its own
// in data/xml/ui/components/:
// ComponentGameLayerSprite, ComponentBorderedBox, ComponentButtonHover,
// ComponentButtonHoverMasked, ComponentButtonPush, ComponentRollingText,
// ComponentPicker, ComponentAbilityRating, ComponentMusicianDragDropArea,
// ComponentSpinner, ComponentTab, ComponentTabSet, ComponentVEKList,
// ComponentVEKListItem, ComponentVEKListScrollbar, ComponentEnergyBar,
// ComponentScene, ComponentVEKProgressBar2, ComponentTilingTexture,
// ComponentCappedSprite, ComponentPostToFaceBookButton; then the late
// factories (ComponentRecyclingList).
void RegisterGameComponents() {
    Gantry::RegisterComponentType<ComponentRecyclingList>("ComponentRecyclingList");
}

}  // namespace Tunemoor
