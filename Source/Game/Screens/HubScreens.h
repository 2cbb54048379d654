// The controllers the hub creates for its children, one maker per child.
// The game and the screen harness both build the hub from this table, so a
// screen registered here runs the same way in both.
#pragma once

#include <array>

#include "Source/Game/Screens/Hub/MainGameScreen.h"

namespace Tunemoor {

const std::array<HubChildMaker, kHubChildCount>& GetHubChildMakers();

}  // namespace Tunemoor
