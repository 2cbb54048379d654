// Which launch image a device shows: the bundle's PNG names in the order a
// device of its kind prefers them, with the plain names as the last resort.
#pragma once

#include <functional>
#include <string>

namespace Gantry {

struct LaunchImageDevice {
    bool tablet = false;
    float screenScale = 1.0f;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    bool portrait = false;  // the interface's orientation, not the window's shape
};

// Whether the bundle holds "<name>.png".
using LaunchImageExists = std::function<bool(const std::string& name)>;

// The first name whose file exists (without ".png"); empty when not even
// "Default" does.
std::string ChooseLaunchImage(const LaunchImageDevice& device, const LaunchImageExists& exists);

}  // namespace Gantry
