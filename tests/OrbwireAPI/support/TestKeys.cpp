/*
 * Reads an RSA private key from disk and performs public-key extraction, signing and raw private
 * operations on it through libcrypto. The key from LoadTestKey is owned by its Pkey, while the
 * other functions borrow the raw pointer and free only the contexts and numbers they create.
 */
#include "support/TestKeys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <vector>

namespace OrbwireTesting {

// The result is null when the file can't be opened or its PEM can't be parsed, so test it before
// handing the key on.
Pkey LoadTestKey() {
    FILE* f = std::fopen(TUNEMOOR_TEST_BINARY_DIR "/crypto/rsa1024_test.pem", "rb");
    if (f == nullptr) return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return Pkey(key);
}

std::unique_ptr<Gantry::RsaPublicKey> PublicKeyOf(EVP_PKEY* key) {
    // Starting from null makes libcrypto allocate the numbers, which is why they are freed here.
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
    // BN_num_bytes counts no leading zeros: an exponent of 65537 becomes the three bytes 01 00 01,
    // big-endian.
    std::vector<uint8_t> nb(static_cast<size_t>(BN_num_bytes(n))), eb(static_cast<size_t>(BN_num_bytes(e)));
    BN_bn2bin(n, nb.data());
    BN_bn2bin(e, eb.data());
    BN_free(n);
    BN_free(e);
    return std::make_unique<Gantry::RsaPublicKey>(nb.data(), nb.size(), eb.data(), eb.size());
}

std::string SignSha512(EVP_PKEY* key, const std::string& bytes) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha512(), nullptr, key);
    // With no output buffer this call only reports the largest signature size; the second call
    // signs and sets the actual length.
    EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::string signature(length, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(ctx);
    signature.resize(length);
    return signature;
}

std::string PrivateRaw(EVP_PKEY* key, const std::string& block) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
    EVP_PKEY_sign_init(ctx);
    // Without padding the block must be exactly as long as the modulus, 128 bytes for a 1024-bit
    // key.
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING);
    size_t length = 0;
    EVP_PKEY_sign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(block.data()), block.size());
    std::string out(length, '\0');
    EVP_PKEY_sign(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                  reinterpret_cast<const unsigned char*>(block.data()), block.size());
    EVP_PKEY_CTX_free(ctx);
    out.resize(length);
    return out;
}

}  // namespace OrbwireTesting
