// How reports to outside services name this system and its maker: the
// deployment settings PLATFORM_OS_TYPE and PLATFORM_MANUFACTURER, the latter
// falling back to the distribution's id in /etc/os-release.
#pragma once

#include <string>

namespace Gantry {

std::string GetPlatformOsType();
// "unknown" when neither the setting nor os-release names one.
std::string GetPlatformManufacturer();
// Tests point the os-release reader elsewhere; null restores the system's file.
void SetOsReleasePathForTesting(const char* path);

}  // namespace Gantry
