// Linked into every harness: the leak suppressions the tests use (third-party
// libraries only) and no engine debug printing, which would otherwise fill
// the disk with a log line per input.
#include "engine/core/Debug.h"

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" const char* __lsan_default_options() {
    return "suppressions=" TUNEMOOR_LSAN_SUPP ":print_suppressions=0";
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    Gantry::SetDebugSink(&Quiet);
    return 0;
}
