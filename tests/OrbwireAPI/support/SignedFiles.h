// Signed static-data files made with zlib, libcrypto and a test key.
#pragma once

#include <openssl/evp.h>

#include <string>

namespace OrbwireTesting {

// Writes folder/name and folder/name.sig; the data file holds {"data": dataJson}.
void WriteSignedFile(EVP_PKEY* key, const std::string& folder, const std::string& name,
                     const std::string& dataJson);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace OrbwireTesting
