// The player state the save and cloud targets load into: made once for the
// whole run, as the game does, and reset before each input.
#pragma once

#include "Source/Game/State/PlayerState.h"

namespace Tunemoor {

inline PlayerState& FuzzPlayerState() {
    static PlayerState& player = *[] {
        auto* p = new PlayerState;
        p->Initialise();
        return p;
    }();
    player.Reset();
    return player;
}

}  // namespace Tunemoor
