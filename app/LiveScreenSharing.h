// The screens' sharing over the game's own posts to the social providers.
#pragma once

#include "Source/Game/Screens/Common/ScreenSeams.h"

namespace Tunemoor {

// Posts through the current game object; with no game, nothing is posted.
class LiveScreenSharing : public IScreenSharing {
public:
    void PostToFacebook(const SongRecord* song, const char* name) override;
    void PostToTwitter(const SongRecord* song, const char* name) override;
};

}  // namespace Tunemoor
