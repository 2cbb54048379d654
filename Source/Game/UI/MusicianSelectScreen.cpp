/*
 * Moves the selection glow by clearing the old area's front node before giving the new area a
 * fresh animated sprite; passing null just deselects.
 */
#include "Source/Game/UI/MusicianSelectScreen.h"

#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"

namespace Tunemoor {

void MusicianSelectScreen::SelectMusician(ComponentMusicianDragDropArea* area) {
    // The remembered area is used here through a raw pointer, so it must still exist, or have been
    // deselected, at the next selection.
    if (selectedArea_) selectedArea_->RemoveFrontNode();
    selectedArea_ = area;
    if (!area) return;
    Gantry::SmartPtr<SpriteNode> glow(new SpriteNode());
    glow->SetSpriteFrameByName(kGlowFrame);
    glow->PlayAnimation(kGlowAnimation);
    area->SetFrontNode(glow.Get());
}

}  // namespace Tunemoor
