/*
 * Supplies the ciphers, the signature check, the hashes, the checksum and the random numbers that
 * the rest of the API uses. The file and message ciphers and the static-data key are built from
 * the settings at first use and then kept, so later changes to the settings have no effect on
 * them. Bad settings give a warning and an object that is marked as unkeyed or verifies nothing,
 * not a null reference. The random generator has one state for the whole process, seeded on first
 * use unless a test has set it.
 */
#include "OrbwireAPI/Public/Crypto.h"

#include <zlib.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "OrbwireAPI/Source/BuildStaticDataKey.h"
#include "config/Deployment.h"
#include "engine/core/Warning.h"
#include "engine/core/crypto/Sha2.h"

namespace Orbwire {

namespace {

// Keeps the cipher together with whether it got its key. The getters return the cipher alone, and
// IsCipherKeyed finds the flag again.
struct KeyedCipher {
    Gantry::AesCbcCipher cipher;
    bool keyed = false;
};

KeyedCipher MakeFromSettings(const char* keySetting, const char* vectorSetting) {
    KeyedCipher k;
    // Unsuitable settings leave the cipher without a key but still return it. The static variables
    // below run this once each, so the warning is not repeated.
    k.keyed = MakeCipher(Tunemoor::Config::Get(keySetting), Tunemoor::Config::Get(vectorSetting), k.cipher);
    if (!k.keyed)
        Gantry::WarningPrint("Orbwire: the setting %s or %s is not 16 characters long\n", keySetting,
                             vectorSetting);
    return k;
}

KeyedCipher& FileCipher() {
    static KeyedCipher c = MakeFromSettings("ORBWIRE_FILE_KEY", "ORBWIRE_FILE_IV");
    return c;
}

KeyedCipher& MessageCipher() {
    static KeyedCipher c = MakeFromSettings("ORBWIRE_MESSAGE_KEY", "ORBWIRE_MESSAGE_IV");
    return c;
}

// Accepts both letter cases; -1 marks a character that is no digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits make one byte: "1F" gives 1 * 16 + 15 = 31. Empty text and an odd length are refused.
// After a failure at a bad digit, out holds the bytes decoded so far and must not be used.
bool DecodeHex(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0 || text.empty()) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// n must be from 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
uint32_t Rotl(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

struct RandomState {
    uint32_t words[4] = {};
    bool seeded = false;
};

RandomState& GetRandomState() {
    static RandomState s;
    return s;
}

}  // namespace

bool MakeCipher(std::string_view key, std::string_view vector, Gantry::AesCbcCipher& out) {
    // SetKey receives bare pointers without lengths, so the sizes must be checked here. On failure
    // out is left untouched.
    if (key.size() != Gantry::kAesKeySize || vector.size() != Gantry::kAesBlockSize) return false;
    out.SetKey(key.data(), vector.data());
    return true;
}

const Gantry::AesCipher& GetLocalFileCipher() {
    return FileCipher().cipher;
}
const Gantry::AesCipher& GetMessageCipher() {
    return MessageCipher().cipher;
}

// Recognises the two shared ciphers by address, so it needs the very references the getters
// returned, not copies. Any other cipher counts as keyed.
bool IsCipherKeyed(const Gantry::AesCipher& cipher) {
    if (&cipher == &FileCipher().cipher) return FileCipher().keyed;
    if (&cipher == &MessageCipher().cipher) return MessageCipher().keyed;
    return true;
}

std::unique_ptr<Gantry::RsaPublicKey> ParseRsaKey(std::string_view modulusHex, std::string_view exponentHex) {
    std::vector<uint8_t> modulus, exponent;
    if (!DecodeHex(modulusHex, modulus) || !DecodeHex(exponentHex, exponent)) return nullptr;
    return std::make_unique<Gantry::RsaPublicKey>(modulus.data(), modulus.size(), exponent.data(),
                                                  exponent.size());
}

static std::unique_ptr<Gantry::RsaPublicKey>& StaticDataKeyOverride() {
    static std::unique_ptr<Gantry::RsaPublicKey> key;
    return key;
}

// Replaces the key from the settings; nullptr brings that one back. The former override is
// destroyed, so a reference to it from GetStaticDataKey ends here.
void SetStaticDataKey(std::unique_ptr<Gantry::RsaPublicKey> key) {
    StaticDataKeyOverride() = std::move(key);
}

const Gantry::RsaPublicKey& GetStaticDataKey() {
    // Tested on each call, ahead of the stored key, so an override also works after the settings
    // have been read.
    if (StaticDataKeyOverride()) return *StaticDataKeyOverride();
    static std::unique_ptr<Gantry::RsaPublicKey> key = [] {
        // A deployment names its key in the settings; without one, the
        // build's own development key.
        std::string modulus = Tunemoor::Config::Get("ORBWIRE_STATIC_DATA_RSA_MODULUS");
        std::string exponent = Tunemoor::Config::Get("ORBWIRE_STATIC_DATA_RSA_EXPONENT");
        // The modulus decides for both parts: without it the exponent setting is ignored too,
        // because a modulus and an exponent belong together as a pair.
        if (modulus.empty()) {
            modulus = GetBuildStaticDataModulus();
            exponent = GetBuildStaticDataExponent();
        }
        auto k = ParseRsaKey(modulus, exponent);
        if (k && k->IsRetired())
            Gantry::WarningPrint("Orbwire: the static-data key is a retired key; no static data verifies\n");
        if (!k) {
            Gantry::WarningPrint("Orbwire: the static-data key settings are not hexadecimal\n");
            // A one-byte modulus fails the size test in VerifyStaticDataSignature, so callers get
            // a valid reference whose checks all fail.
            const uint8_t one = 1;
            k = std::make_unique<Gantry::RsaPublicKey>(&one, 1, &one, 1);  // verifies nothing
        }
        return k;
    }();
    return *key;
}

size_t RsaPublicOperation(const Gantry::RsaPublicKey& key, const uint8_t* input, size_t length,
                          uint8_t* output, size_t capacity) {
    return key.Apply(input, length, output, capacity);
}

// Applies the public key to the signature, hashes the signed bytes with SHA-512 and compares that
// hash with the one inside the result. A wrong length is refused before the signature is read.
bool VerifyStaticDataSignature(const Gantry::RsaPublicKey& key, const void* signature, size_t signatureLength,
                               const void* signedBytes, size_t signedLength) {
    if (signatureLength != kStaticDataSignatureSize) return false;
    // A shorter modulus writes fewer bytes than the digest's place: the
    // signature's own bytes would stay there to be compared. A key whose
    // private half is out of our hands verifies nothing.
    if (key.GetModulusSize() != kStaticDataSignatureSize || key.IsRetired()) return false;
    // The operation writes its result over its input, so it works on a copy and leaves the
    // caller's signature unchanged.
    uint8_t block[kStaticDataSignatureSize];
    std::memcpy(block, signature, sizeof block);
    RsaPublicOperation(key, block, sizeof block, block, sizeof block);
    uint8_t digest[Gantry::kSha512DigestSize];
    Gantry::Sha512Digest(signedBytes, signedLength, digest);
    // The digest closes a 127-byte result (a block whose first byte is 0).
    return std::memcmp(block + kSignedDigestOffset, digest, sizeof digest) == 0;
}

// Sets the standard SHA-1 starting state and forgets any buffered input.
void Sha1::Begin() {
    state_[0] = 0x67452301u;
    state_[1] = 0xEFCDAB89u;
    state_[2] = 0x98BADCFEu;
    state_[3] = 0x10325476u;
    state_[4] = 0xC3D2E1F0u;
    length_ = 0;
    used_ = 0;
}

// Reads exactly 64 bytes as 16 big-endian words, stretches them to 80 and mixes one word into the
// state per round. The function and constant change every 20 rounds.
void Sha1::Compress(const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    // The result is added to the previous state, not put in its place, which chains each block to
    // those before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

// Collects input until 64 bytes are there, so the pieces may be of any size. With 100 bytes on an
// empty buffer, 64 are compressed and 36 wait, so used_ is 36. It is below 64 whenever this
// returns.
void Sha1::Update(const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    length_ += length;
    while (length > 0) {
        const size_t take = std::min(length, sizeof block_ - used_);
        std::memcpy(block_ + used_, p, take);
        used_ += take;
        p += take;
        length -= take;
        if (used_ == sizeof block_) {
            Compress(block_);
            used_ = 0;
        }
    }
}

void Sha1::End(uint8_t* digest) {
    // Taken before the padding, because Update counts the padding bytes in length_ as well.
    const uint64_t bits = length_ * 8;
    const uint8_t pad = 0x80;
    // For 3 bytes of input the marker makes used_ 4, 52 zeros bring it to 56, and the 8 length
    // bytes complete the block, which compresses it. For 60 bytes the zeros run past 64 and on to
    // 56 in a second block.
    Update(&pad, 1);
    const uint8_t zero = 0;
    while (used_ != 56) Update(&zero, 1);
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(lengthBytes, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
    // Leaves the object ready for a new message.
    Begin();
}

// The high half of each byte comes first and letters are lower case: 0x1F gives "1f".
std::string HexText(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

std::string Sha1Text(const void* bytes, size_t length) {
    Sha1 sha;
    sha.Update(bytes, length);
    uint8_t digest[kSha1DigestSize];
    sha.End(digest);
    return HexText(digest, sizeof digest);
}

void Sha512(const void* bytes, size_t length, uint8_t* digest) {
    Gantry::Sha512Digest(bytes, length, digest);
}

// Continues from the checksum so far, so data may come in pieces. The length type of zlib can be
// narrower than size_t, so longer input is passed on in steps of 0x40000000 bytes (1 GiB).
void Crc32::Update(const void* bytes, size_t length) {
    const auto* p = static_cast<const Bytef*>(bytes);
    while (length > 0) {
        const uInt take = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc_ = crc32(crc_, p, take);
        p += take;
        length -= take;
    }
}

// The first call hashes the processor time and the clock time and takes the first 16 digest bytes
// as the state. After that the numbers follow from the state alone, so the same state gives the
// same sequence.
uint32_t RandomNext() {
    RandomState& s = GetRandomState();
    if (!s.seeded) {
        uint8_t seed[8];
        const auto cpu = static_cast<uint32_t>(std::clock());
        const auto now = static_cast<uint32_t>(std::time(nullptr));
        std::memcpy(seed, &cpu, 4);
        std::memcpy(seed + 4, &now, 4);
        Sha1 sha;
        sha.Update(seed, sizeof seed);
        uint8_t digest[kSha1DigestSize];
        sha.End(digest);
        for (int i = 0; i < 4; ++i)
            s.words[i] = uint32_t(digest[4 * i]) | (uint32_t(digest[4 * i + 1]) << 8) |
                         (uint32_t(digest[4 * i + 2]) << 16) | (uint32_t(digest[4 * i + 3]) << 24);
        s.seeded = true;
    }
    // An xorshift step: the oldest word is mixed with the newest to make the next one, and the
    // others move down by one place.
    uint32_t t = s.words[0] ^ (s.words[0] << 11);
    s.words[0] = s.words[1];
    s.words[1] = s.words[2];
    s.words[2] = s.words[3];
    s.words[3] = s.words[3] ^ (s.words[3] >> 19) ^ t ^ (t >> 8);
    return s.words[3];
}

// Writes each number low byte first. The loop leaves 1 to 4 bytes for the last number, so 10 bytes
// take three numbers (4 + 4 + 2) and 8 bytes take two. A count of 0 draws none and leaves the
// sequence where it was.
void RandomFill(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 4) {
        const uint32_t v = RandomNext();
        for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
        count -= 4;
    }
    if (count == 0) return;
    const uint32_t v = RandomNext();
    for (size_t i = 0; i < count; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}

// Marking the state as seeded keeps RandomNext from replacing it. At least one word must be
// nonzero: from four zeros each step gives zero again.
void RandomSeedForTests(const uint32_t state[4]) {
    RandomState& s = GetRandomState();
    for (int i = 0; i < 4; ++i) s.words[i] = state[i];
    s.seeded = true;
}

}  // namespace Orbwire
