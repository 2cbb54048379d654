/*
 * Builds a list of launch image names for a device, the most specific first, and returns the first
 * one that the caller's test accepts. The tablet flag is checked before the screen's scale and
 * shape, and the plain names are appended for every device. Nothing is kept between calls.
 */
#include "engine/platform/app/LaunchImageName.h"

#include <vector>

namespace Gantry {

namespace {
// Height over width of a 4-inch phone's screen, either way up.
constexpr float kTallPhoneAspect = 1.775f;
// Compared for exact equality, so both constants must equal the float quotient: 1136 / 640 gives
// 1.775 and 640 / 1136 gives 0.5633803.
constexpr float kTallPhoneAspectLandscape = 0.5633803f;

bool IsPortrait(int32_t statusBarOrientation) {
    return statusBarOrientation == kInterfacePortrait;
}

// The device's own names, in order of preference.
std::vector<const char*> DeviceNames(const LaunchImageDevice& device) {
    const bool landscape = !IsPortrait(device.statusBarOrientation);
    // A width of 0 gives aspect 0, which matches neither tall shape.
    const float aspect = device.framebufferWidth != 0 ? static_cast<float>(device.framebufferHeight) /
                                                            static_cast<float>(device.framebufferWidth)
                                                      : 0.0f;
    if (device.tablet) {
        if (landscape) return {"Default-iPad-Landscape~ipad", "Default-Landscape~ipad"};
        return {"Default-iPad-Portrait~ipad", "Default-Portrait~ipad"};
    }
    if (device.screenScale > 1.0f && (aspect == kTallPhoneAspect || aspect == kTallPhoneAspectLandscape)) {
        if (landscape) return {"Default-568h@2x", "Default-Landscape-568h@2x", "Default-Landscape@2x"};
        return {"Default-568h@2x", "Default-Portrait-568h@2x", "Default-Portrait@2x"};
    }
    if (device.screenScale > 1.0f) return {landscape ? "Default-Landscape@2x" : "Default-Portrait@2x"};
    return {"Default"};
}
}  // namespace

std::string ChooseLaunchImage(const LaunchImageDevice& device, const LaunchImageExists& exists) {
    // Calling an empty std::function would throw, so it counts as finding nothing.
    if (!exists) return std::string();
    std::vector<const char*> names = DeviceNames(device);
    names.push_back(IsPortrait(device.statusBarOrientation) ? "Default-Portrait" : "Default-Landscape");
    names.push_back("Default");
    for (const char* name : names) {
        if (exists(std::string(name))) return name;
    }
    return std::string();
}

bool IsLaunchImageTurned(int32_t statusBarOrientation, int imageWidth, int imageHeight) {
    return !IsPortrait(statusBarOrientation) && imageWidth < imageHeight;
}

}  // namespace Gantry
