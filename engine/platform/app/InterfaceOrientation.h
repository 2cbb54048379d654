// The platform's interface orientations beside the game's orientation codes
// (ApplicationEvents.h): the shell asks and answers rotation questions in
// the platform's terms and raises the hub's events in the game's.
#pragma once

#include <cstdint>

namespace Gantry {

enum InterfaceOrientation : int32_t {
    kInterfacePortrait = 1,
    kInterfacePortraitUpsideDown = 2,
    kInterfaceLandscapeRight = 3,
    kInterfaceLandscapeLeft = 4,
};

// Supported-orientation mask when nothing else is allowed: both landscapes.
constexpr int32_t kLandscapeOrientationMask = 24;

// The game code of a platform orientation; 0 (portrait) for any other value.
int32_t GameOrientationOf(int32_t interfaceOrientation);
// The platform orientation of a game code; portrait for any other value.
int32_t InterfaceOrientationOf(int32_t gameOrientation);
// The supported-orientation mask bit of a game code; 0 for any other value.
int32_t OrientationMaskOf(int32_t gameOrientation);

}  // namespace Gantry
