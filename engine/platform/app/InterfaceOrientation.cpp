/*
 * Converts between the platform's orientation numbers and the game's with plain switches that keep
 * no state. The first two functions undo each other for the four known orientations; other input
 * falls back to portrait, so a caller can't tell a bad value from a real portrait.
 */
#include "engine/platform/app/InterfaceOrientation.h"

#include "engine/platform/events/ApplicationEvents.h"

namespace Gantry {

int32_t GameOrientationOf(int32_t interfaceOrientation) {
    switch (interfaceOrientation) {
        case kInterfacePortraitUpsideDown:
            return kOrientationPortraitUpsideDown;
        case kInterfaceLandscapeRight:
            return kOrientationLandscapeRight;
        case kInterfaceLandscapeLeft:
            return kOrientationLandscapeLeft;
        default:
            return kOrientationPortrait;
    }
}

int32_t InterfaceOrientationOf(int32_t gameOrientation) {
    switch (gameOrientation) {
        case kOrientationPortraitUpsideDown:
            return kInterfacePortraitUpsideDown;
        case kOrientationLandscapeLeft:
            return kInterfaceLandscapeLeft;
        case kOrientationLandscapeRight:
            return kInterfaceLandscapeRight;
        default:
            return kInterfacePortrait;
    }
}

// Each bit is 1 shifted by the platform's number: portrait (1) gives 2, landscape left (4) gives
// 16.
int32_t OrientationMaskOf(int32_t gameOrientation) {
    switch (gameOrientation) {
        case kOrientationPortrait:
            return 2;
        case kOrientationPortraitUpsideDown:
            return 4;
        case kOrientationLandscapeLeft:
            return 16;
        case kOrientationLandscapeRight:
            return 8;
        default:
            return 0;
    }
}

}  // namespace Gantry
