// RSA test keys and signatures made with libcrypto, independently of the
// library under test.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/crypto/Rsa.h"

namespace OrbwireTesting {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The build folder's test key, <build>/tests/crypto/rsa1024_test.pem (e = 65537).
Pkey LoadTestKey();
std::unique_ptr<Gantry::RsaPublicKey> PublicKeyOf(EVP_PKEY* key);
// PKCS #1 v1.5 over SHA-512, 128 bytes.
std::string SignSha512(EVP_PKEY* key, const std::string& bytes);
// The raw private operation on a 128-byte block (no padding added).
std::string PrivateRaw(EVP_PKEY* key, const std::string& block);

}  // namespace OrbwireTesting
