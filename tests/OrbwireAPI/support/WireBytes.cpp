/*
 * Builds message bytes in two stages: HandPacked compresses JSON behind a header of two lengths,
 * and HandEncrypted pads and encrypts such a body.
 */
#include "support/WireBytes.h"

#include <openssl/evp.h>
#include <zlib.h>

#include "config/Deployment.h"

namespace OrbwireTesting {

// Writes little-endian, lowest byte first: 0x01020304 becomes 04 03 02 01. The string must already
// hold at least four bytes from `at`.
void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

std::string HandPacked(const std::string& json) {
    uLongf bound = compressBound(json.size());
    std::string body(8 + bound, '\0');
    compress2(reinterpret_cast<Bytef*>(body.data() + 8), &bound, reinterpret_cast<const Bytef*>(json.data()),
              json.size(), 9);
    // compress2 has replaced the worst-case bound with the real compressed size, so this trims the
    // unused tail.
    body.resize(8 + bound);
    PutU32(body, 0, static_cast<uint32_t>(bound));
    PutU32(body, 4, static_cast<uint32_t>(json.size()));
    return body;
}

std::string HandEncrypted(std::string body) {
    // Rounds up to whole 16-byte blocks: 17 bytes become 32, while 16 stay 16.
    body.resize((body.size() + 15) / 16 * 16, '\0');
    const std::string key = Tunemoor::Config::Get("ORBWIRE_MESSAGE_KEY");
    const std::string iv = Tunemoor::Config::Get("ORBWIRE_MESSAGE_IV");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    // The body is already whole blocks; cipher padding would add another one.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::string out(body.size(), '\0');
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(body.data()), static_cast<int>(body.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

}  // namespace OrbwireTesting
