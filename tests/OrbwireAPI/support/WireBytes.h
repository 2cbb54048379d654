// The wire built by hand with zlib and libcrypto, so that tests pin the
// library's bytes independently of its own codec.
#pragma once

#include <cstdint>
#include <string>

namespace OrbwireTesting {

void PutU32(std::string& s, size_t at, uint32_t v);
// zlib level 9 behind the two length words.
std::string HandPacked(const std::string& json);
// AES-128-CBC of the zero-padded body with the message key settings.
std::string HandEncrypted(std::string body);

}  // namespace OrbwireTesting
