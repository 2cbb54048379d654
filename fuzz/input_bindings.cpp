// libFuzzer target: input bindings files.
//   make fuzz FUZZ_TARGETS=input_bindings FUZZ_SECONDS=120
#include <cstdint>

#include "engine/platform/input/InputBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const Gantry::BindingDeclaration& line :
         Gantry::ParseBindings(reinterpret_cast<const char*>(data), size))
        if (line.id == 0 || line.codes.empty() || line.kinds == 0) __builtin_trap();
    return 0;
}
