/*
 * Stores named integers as text and parses the whole file again on each call, with no cache in
 * between. Setting one value reads them all, changes one and writes them all back, so the other
 * keys survive.
 */
#include "providers/Provider_GameCenter/GameCenterDefaults.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {

namespace {
// Larger files are not ours: read as empty.
constexpr uint32_t kMaxFileSize = 64 * 1024;

std::map<std::string, int32_t> ReadAll() {
    std::map<std::string, int32_t> values;
    Gantry::File file(GameCenterDefaults::kFileName, Gantry::kFileModeRead, Gantry::HashName("save"));
    if (!file.ReadAll() || file.GetSize() > kMaxFileSize) return values;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()));
    std::string line;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        // Skips lines without a name or an equals sign.
        if (eq == std::string::npos || eq == 0) continue;
        // Text without leading digits gives 0, and of two lines with the same name the later one
        // counts.
        values[line.substr(0, eq)] = static_cast<int32_t>(std::strtol(line.c_str() + eq + 1, nullptr, 10));
    }
    return values;
}
}  // namespace

int32_t GameCenterDefaults::GetInteger(const char* key) {
    if (key == nullptr) return 0;
    std::map<std::string, int32_t> values = ReadAll();
    auto found = values.find(key);
    return found != values.end() ? found->second : 0;
}

bool GameCenterDefaults::SetInteger(const char* key, int32_t value) {
    // An empty name is refused because ReadAll would skip its line.
    if (key == nullptr || *key == '\0') return false;
    std::map<std::string, int32_t> values = ReadAll();
    values[key] = value;
    std::string text;
    for (const auto& [name, number] : values) text += name + "=" + std::to_string(number) + "\n";
    Gantry::File out(kFileName, Gantry::kFileModeWrite, Gantry::HashName("save"));
    bool ok = out.Open() && out.Write(text.data(), static_cast<uint32_t>(text.size()));
    // Close comes first in the condition so that it also runs after a failed write.
    return out.Close() && ok;
}

}  // namespace Tunemoor
