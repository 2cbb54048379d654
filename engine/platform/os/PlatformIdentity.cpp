/*
 * Supplies the system type and manufacturer names, preferring the deployment settings and reading
 * the os-release file only for a manufacturer left unset.
 */
#include "engine/platform/os/PlatformIdentity.h"

#include <fstream>

#include "config/Deployment.h"

namespace Gantry {

namespace {
// A function-local static is built on first use, so the path is ready even for callers running
// during static initialization.
std::string& OsReleasePath() {
    static std::string path = "/etc/os-release";
    return path;
}
}  // namespace

std::string GetPlatformOsType() {
    return Tunemoor::Config::Get("PLATFORM_OS_TYPE");
}

std::string GetPlatformManufacturer() {
    std::string configured = Tunemoor::Config::Get("PLATFORM_MANUFACTURER");
    if (!configured.empty()) return configured;
    std::ifstream release(OsReleasePath());
    std::string line;
    while (std::getline(release, line)) {
        // Matches only at the start of the line, so VERSION_ID= and ID_LIKE= are passed over.
        if (line.rfind("ID=", 0) != 0) continue;
        std::string value = line.substr(3);
        // ID="abc" gives abc.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        if (!value.empty()) return value;
    }
    return "unknown";
}

void SetOsReleasePathForTesting(const char* path) {
    OsReleasePath() = path != nullptr ? path : "/etc/os-release";
}

}  // namespace Gantry
