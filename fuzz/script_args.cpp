// libFuzzer target: JSON script arguments through the rules back end's
// RunScript, on a fresh back end for every input. An input is the script's
// name, a newline, then the argument text.
//   make fuzz FUZZ_TARGETS=script_args FUZZ_SECONDS=60
#include <cstdint>
#include <string>

#include "tests/Source/Game/RulesFakes.h"

using namespace Tunemoor;

namespace {
constexpr size_t kMaxInput = 256 * 1024;
constexpr size_t kMaxNameLength = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    if (newline == std::string::npos || newline > kMaxNameLength) return 0;
    const std::string name = input.substr(0, newline);
    const std::string args = input.substr(newline + 1);
    RulesTesting::RulesFixture rules;
    // Unknown names only print and fail; the handlers are what is fuzzed.
    if (!rules.server->HasHandler(name.c_str())) return 0;
    const RulesTesting::RulesFixture::Result result = rules.Run(name.c_str(), args.c_str());
    if (result.replies > 1) __builtin_trap();  // a call is answered at most once
    return 0;
}
