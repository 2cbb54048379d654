// Whole-file helpers for the small state files services keep in the "save"
// mount (queues, markers, records). Writes replace the file in one step, so a
// crash leaves either the old file or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Gantry {

// False when the file could not be written; the old file then stays.
bool WriteSaveFile(const char* name, const void* data, size_t size);
inline bool WriteSaveFile(const char* name, const std::string& bytes) {
    return WriteSaveFile(name, bytes.data(), bytes.size());
}
// Reads the file from the first mount that has it. False when it is missing,
// unreadable or larger than maxBytes (a damaged or hostile file is not
// loaded into memory).
bool ReadFileCapped(const char* name, int64_t maxBytes, std::string& out);

}  // namespace Gantry
