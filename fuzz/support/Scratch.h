// A fresh folder for what a harness must keep on the disk, made under
// $TMPDIR (else /tmp). The test build's replay points $TMPDIR at a folder of
// its own and fails when anything is left in it at exit, so a harness that
// does not clean up after itself is caught.
#pragma once

#include <cstdlib>
#include <string>

namespace FuzzScratch {

inline std::string TemporaryRoot() {
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && root[0] != '\0' ? root : "/tmp";
}

// `prefix` + a unique suffix, made 0700; a folder that cannot be made ends
// the run (nothing could be checked without it).
inline std::string MakeFolder(const char* prefix) {
    std::string pattern = TemporaryRoot() + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

}  // namespace FuzzScratch
