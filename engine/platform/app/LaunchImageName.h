// Which launch image a device shows: the bundle's PNG names in the order a
// device of its kind prefers them, with the plain names as the last resort.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/app/InterfaceOrientation.h"

namespace Gantry {

struct LaunchImageDevice {
    bool tablet = false;
    float screenScale = 1.0f;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    // The status bar's (interface) orientation, not the window's shape: only
    // plain portrait takes the portrait names; upside down takes the landscape ones.
    int32_t statusBarOrientation = kInterfaceLandscapeRight;
};

// Whether the bundle holds "<name>.png".
using LaunchImageExists = std::function<bool(const std::string& name)>;

// The first name whose file exists (without ".png"); empty when not even
// "Default" does.
std::string ChooseLaunchImage(const LaunchImageDevice& device, const LaunchImageExists& exists);

// Whether the launch image is shown turned by three quarters of a turn
// (clockwise, as the screen is seen): an image narrower than it is high (its
// own size, not its texture's) under a status bar that is not plain portrait.
bool IsLaunchImageTurned(int32_t statusBarOrientation, int imageWidth, int imageHeight);

}  // namespace Gantry
