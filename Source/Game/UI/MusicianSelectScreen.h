// The base of screens on which the player picks one musician among several
// shown in drag-and-drop areas: the chosen area wears an animated glow.
#pragma once

#include "Source/Game/UI/UIController.h"

namespace Tunemoor {

class ComponentMusicianDragDropArea;

class MusicianSelectScreen : public UIController {
public:
    static constexpr const char* kGlowFrame = "UI_silhouette_glow_1.png";
    static constexpr const char* kGlowAnimation = "MusicianSelectionGlow";

    explicit MusicianSelectScreen(uint32_t screenId = 0) : UIController(screenId) {}
    ~MusicianSelectScreen() override = default;

    // Moves the glow to the area.
    virtual void SelectMusician(ComponentMusicianDragDropArea* area);

    ComponentMusicianDragDropArea* GetSelectedArea() const { return selectedArea_; }

private:
    ComponentMusicianDragDropArea* selectedArea_ = nullptr;
};

}  // namespace Tunemoor
