// The online client's cryptographic helpers. AES, SHA-512 and the RSA public
// operation are the engine's; SHA-1, CRC-32 and the xorshift128 generator
// live here. Keys come from the deployment settings (config/Deployment.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/crypto/Aes.h"
#include "engine/core/crypto/Rsa.h"

namespace Orbwire {

inline constexpr size_t kSha1DigestSize = 20;
inline constexpr size_t kStaticDataSignatureSize = 128;
inline constexpr size_t kSignedDigestOffset = 63;

// The process-wide ciphers, keyed on first use from ORBWIRE_FILE_KEY/_IV and
// ORBWIRE_MESSAGE_KEY/_IV. A key setting that is not 16 characters leaves the
// cipher unusable (IsCipherKeyed false) rather than running on a guessed key.
const Gantry::AesCipher& GetLocalFileCipher();
const Gantry::AesCipher& GetMessageCipher();
bool IsCipherKeyed(const Gantry::AesCipher& cipher);
// A CBC cipher from two 16-character texts used as raw bytes; false when
// either text has another length.
bool MakeCipher(std::string_view key, std::string_view vector, Gantry::AesCbcCipher& out);

// The RSA key that proves static data to be the maker's, from
// ORBWIRE_STATIC_DATA_RSA_MODULUS/_EXPONENT (big-endian hexadecimal).
const Gantry::RsaPublicKey& GetStaticDataKey();
// Replaces the key of the settings (a provider's own key, test keys); null
// puts the settings' key back.
void SetStaticDataKey(std::unique_ptr<Gantry::RsaPublicKey> key);
// A public key from hexadecimal texts; null when a text is not hexadecimal.
std::unique_ptr<Gantry::RsaPublicKey> ParseRsaKey(std::string_view modulusHex, std::string_view exponentHex);

// input^e mod n written big-endian without leading zeros; 0 when the result
// is zero or does not fit the capacity. Input and output may overlap.
size_t RsaPublicOperation(const Gantry::RsaPublicKey& key, const uint8_t* input, size_t length,
                          uint8_t* output, size_t capacity);

// A static-data signature: exactly 128 bytes whose public operation, done in
// place, holds the SHA-512 of the signed bytes at bytes 63..126; no other byte
// of the result is looked at. Only a 128-byte modulus that is not retired
// verifies anything.
bool VerifyStaticDataSignature(const Gantry::RsaPublicKey& key, const void* signature, size_t signatureLength,
                               const void* signedBytes, size_t signedLength);

class Sha1 {
public:
    Sha1() { Begin(); }
    void Begin();
    void Update(const void* bytes, size_t length);
    // Writes 20 bytes; the state then starts over.
    void End(uint8_t* digest);

private:
    void Compress(const uint8_t* block);

    uint32_t state_[5];
    uint64_t length_ = 0;
    uint8_t block_[64];
    size_t used_ = 0;
};

// 40 lowercase hexadecimal characters.
std::string Sha1Text(const void* bytes, size_t length);
std::string HexText(const uint8_t* bytes, size_t length);

void Sha512(const void* bytes, size_t length, uint8_t* digest);

// IEEE 802.3 CRC-32: start all ones, result complemented.
class Crc32 {
public:
    void Begin() { crc_ = 0; }
    void Update(const void* bytes, size_t length);
    uint32_t End() const { return crc_; }

private:
    unsigned long crc_ = 0;
};

// Marsaglia's xorshift128 (shifts 11, 8, 19). Seeded on first use from the
// SHA-1 of the processor time and the calendar time.
uint32_t RandomNext();
void RandomFill(void* buffer, size_t count);
// Sets the four state words (tests).
void RandomSeedForTests(const uint32_t state[4]);

}  // namespace Orbwire
