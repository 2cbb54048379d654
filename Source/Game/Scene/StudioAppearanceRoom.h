// The studio room as the musicians' appearance code sees it: its named
// nodes and the skins the player bought for the instruments actors hold.
#pragma once

#include <string>

#include "Source/Game/Scene/MusicianAppearance.h"

namespace Tunemoor {

class StudioRoom;

class StudioAppearanceRoom : public IAppearanceRoom {
public:
    // `room` (not owned) must outlive this view.
    explicit StudioAppearanceRoom(StudioRoom& room) : room_(room) {}

    SceneNode* FindNode(const char* name) override;
    // Empty for an instrument the room has no skin for.
    std::string GetSkin(const char* instrument) override;

private:
    StudioRoom& room_;
};

}  // namespace Tunemoor
