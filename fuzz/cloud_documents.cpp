// libFuzzer target: cloud saves read into the player state (PlayerCloudSave)
// from in-memory documents. An input is lines of
//   document TAB key TAB s|i TAB value
// ("s" a text member, "i" a number), for the documents "save", "save2",
// "vip" and "attrs" that the load reads.
//   make fuzz FUZZ_TARGETS=cloud_documents FUZZ_SECONDS=60
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Source/Game/State/PlayerCloudSave.h"
#include "fuzz/support/FuzzPlayer.h"
#include "tests/Source/Game/FakeCloud.h"

using namespace Tunemoor;

namespace {

constexpr size_t kMaxInput = 256 * 1024;

void Fill(GameTesting::ScopedCloud& cloud, std::string_view text) {
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        std::string_view field[4];
        int n = 0;
        for (; n < 3; ++n) {
            const size_t tab = line.find('\t');
            if (tab == std::string_view::npos) break;
            field[n] = line.substr(0, tab);
            line.remove_prefix(tab + 1);
        }
        if (n != 3 || field[2].size() != 1) continue;
        field[3] = line;
        GameTesting::FakeCloudDocument& doc = cloud.Doc(std::string(field[0]));
        const std::string key(field[1]), value(field[3]);
        if (field[2][0] == 'i')
            doc.SetInt(key.c_str(), static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)));
        else
            doc.SetString(key.c_str(), value.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    GameTesting::ScopedCloud cloud;
    cloud.cloud.autoCreate = false;
    Fill(cloud, std::string_view(reinterpret_cast<const char*>(data), size));
    PlayerState& player = FuzzPlayerState();
    PlayerCloudSave(player).Load();
    return 0;
}
