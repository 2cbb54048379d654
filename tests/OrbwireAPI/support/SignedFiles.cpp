/*
 * Writes an encrypted data file with a detached signature beside it, and reads and writes whole
 * files as raw bytes.
 */
#include "support/SignedFiles.h"

#include <fstream>
#include <iterator>

#include "support/TestKeys.h"
#include "support/WireBytes.h"

namespace OrbwireTesting {

std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteSignedFile(EVP_PKEY* key, const std::string& folder, const std::string& name,
                     const std::string& dataJson) {
    // The signature covers the encrypted bytes exactly as they lie on disk, not the JSON, so both
    // files must come from this one string.
    const std::string encrypted = HandEncrypted(HandPacked(dataJson));
    WriteBytes(folder + "/" + name, encrypted);
    WriteBytes(folder + "/" + name + ".sig", SignSha512(key, encrypted));
}

}  // namespace OrbwireTesting
