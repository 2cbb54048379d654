#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Source/BuildStaticDataKey.h"
#include "config/Deployment.h"
#include "engine/core/crypto/Rsa.h"
#include "engine/core/crypto/Sha2.h"
#include "engine/core/text/HashName.h"
#include "support/TestKeys.h"

namespace Orbwire {
namespace {

TEST(CryptoTest, Sha1Vectors) {
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha1Text(c.input.data(), c.input.size()), c.digest);
    // Fed in uneven pieces, the digest is the same.
    const std::string text = cases[2].input;
    Sha1 sha;
    for (size_t i = 0; i < text.size(); i += 7)
        sha.Update(text.data() + i, std::min<size_t>(7, text.size() - i));
    uint8_t digest[kSha1DigestSize];
    sha.End(digest);
    EXPECT_EQ(HexText(digest, sizeof digest), cases[2].digest);
}

TEST(CryptoTest, Crc32AndLookup2Vectors) {
    Crc32 crc;
    crc.Begin();
    crc.Update("12345", 5);
    crc.Update("6789", 4);
    EXPECT_EQ(crc.End(), 0xcbf43926u);
    // Published lookup2 with initial value 2053: case-sensitive, bytes unsigned.
    struct Case {
        std::string bytes;
        uint32_t hash;
    } cases[] = {
        {"", 0x6185e088u},
        {"a", 0x25ab5c50u},
        {"5", 0x08afbe8cu},
        {"Hello", 0xe92f668bu},
        {"hello world!", 0x21403885u},
        {"The quick brown fox jumps", 0xab61bd92u},
        {"\xff\x80\x7f", 0x62eb637du},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gantry::HashBytes(c.bytes.data(), c.bytes.size()), c.hash) << c.bytes;
}

TEST(CryptoTest, CipherPadsWithZerosFromAFixedVector) {
    const Gantry::AesCipher& cipher = GetMessageCipher();
    ASSERT_TRUE(IsCipherKeyed(cipher));
    const std::string twenty = "twenty bytes of text";
    const std::string encrypted = cipher.EncryptToString(twenty.data(), twenty.size());
    ASSERT_EQ(encrypted.size(), 32u);
    EXPECT_EQ(cipher.DecryptToString(encrypted.data(), encrypted.size()), twenty + std::string(12, '\0'));
    EXPECT_EQ(cipher.EncryptToString(twenty.data(), twenty.size()), encrypted);
    const std::string block32(32, 'x');
    EXPECT_EQ(cipher.EncryptToString(block32.data(), block32.size()).size(), 32u);
    Gantry::AesCbcCipher bad;
    EXPECT_FALSE(MakeCipher("short", "6C0DE2F9B17E4D2A", bad));
}

class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        key_ = OrbwireTesting::LoadTestKey();
        ASSERT_NE(key_, nullptr);
        publicKey_ = OrbwireTesting::PublicKeyOf(key_.get());
    }
    bool Verify(const std::string& signature, const std::string& data) {
        return VerifyStaticDataSignature(*publicKey_, signature.data(), signature.size(), data.data(),
                                         data.size());
    }

    OrbwireTesting::Pkey key_;
    std::unique_ptr<Gantry::RsaPublicKey> publicKey_;
};

TEST_F(SignatureTest, AcceptsOnlyTheWholeSignatureOfTheBytes) {
    const std::string data = "encrypted static data";
    const std::string signature = OrbwireTesting::SignSha512(key_.get(), data);
    ASSERT_EQ(signature.size(), 128u);
    EXPECT_TRUE(Verify(signature, data));
    EXPECT_FALSE(Verify(signature.substr(0, 127), data));
    EXPECT_FALSE(Verify(signature + '\0', data));
    std::string flipped = data;
    flipped[3] ^= 1;
    EXPECT_FALSE(Verify(signature, flipped));
}

TEST_F(SignatureTest, OnlyTheDigestBytesOfTheResultAreExamined) {
    // The SHA-512 sits at bytes 63..126 of the block; the padding and the
    // digest identifier around it are not looked at.
    const std::string data = "signed";
    uint8_t digest[64];
    Gantry::Sha512Digest(data.data(), data.size(), digest);
    std::string block(128, '\x5A');
    block[0] = 0;
    block.replace(64, 64, reinterpret_cast<const char*>(digest), 64);
    const std::string signature = OrbwireTesting::PrivateRaw(key_.get(), block);
    ASSERT_EQ(signature.size(), 128u);
    EXPECT_TRUE(Verify(signature, data));
    block[1] ^= 1;  // a changed byte outside the digest's place is not looked at
    EXPECT_TRUE(Verify(OrbwireTesting::PrivateRaw(key_.get(), block), data));
    block[127] ^= 1;  // one inside it is
    EXPECT_FALSE(Verify(OrbwireTesting::PrivateRaw(key_.get(), block), data));
}

// A modulus shorter than the signature writes its few result bytes at the
// front; the digest's place would still hold the signature's own bytes.
TEST(CryptoTest, AShortModulusVerifiesNoSignature) {
    const std::string data = "forged";
    uint8_t digest[64];
    Gantry::Sha512Digest(data.data(), data.size(), digest);
    std::string signature(128, '\x11');
    signature.replace(kSignedDigestOffset, 64, reinterpret_cast<const char*>(digest), 64);
    const struct {
        std::string modulus;
        std::string exponent;
    } keys[] = {{"fffffffb", "03"}, {"01", "01"}, {std::string(126, 'f') + "fb", "010001"}};
    for (const auto& k : keys) {
        const auto key = ParseRsaKey(k.modulus, k.exponent);
        ASSERT_NE(key, nullptr);
        EXPECT_FALSE(
            VerifyStaticDataSignature(*key, signature.data(), signature.size(), data.data(), data.size()))
            << k.modulus;
    }
}

TEST_F(SignatureTest, PublicOperationIntoTooSmallABufferGivesZero) {
    const std::string signature = OrbwireTesting::SignSha512(key_.get(), "x");
    uint8_t small[64];
    EXPECT_EQ(RsaPublicOperation(*publicKey_, reinterpret_cast<const uint8_t*>(signature.data()),
                                 signature.size(), small, sizeof small),
              0u);
}

TEST(CryptoTest, Xorshift128AndFill) {
    const uint32_t state[4] = {1, 2, 3, 4};
    RandomSeedForTests(state);
    EXPECT_EQ(RandomNext(), 0x80du);
    EXPECT_EQ(RandomNext(), 0x181fu);
    RandomSeedForTests(state);
    uint8_t bytes[6];
    RandomFill(bytes, sizeof bytes);  // one whole number, then two bytes of the next
    const uint8_t expected[6] = {0x0d, 0x08, 0, 0, 0x1f, 0x18};
    EXPECT_EQ(std::string(bytes, bytes + 6), std::string(expected, expected + 6));
}

// The moduli (public halves) of the two keys whose private halves were once
// kept in the repository.
constexpr const char* kRetiredModuli[] = {
    // the static-data development key
    "c97d4f0ad7760fd740400dcf5111bc299bed8a639f042b9db8551a68cb63995c57ecd9eb"
    "8d52d2b518459e58be11b7067b0bad0e6751ec502874e634a5bbdfcc7773e4582846623c"
    "127fbf62acb536eba5d529a98fb6406872fb4ec9714e821d5364abfe213ba58dcec8fa13"
    "79e2d0a8837e7456091d705eba60c8919857dff1",
    // the signature tests' key
    "ef455672dc35909a87c9f9bb4d72bea5ea30bd4afb6799db0dc7fb0b8247f4d6a870f93f"
    "1a291789f1dd513fd5e9dc93ba132ff2c2ed69544f7ec59be41de20b15ecb9088eb995bd"
    "c2ee73a474af6feef834692a25892d798f9af00623667324d97da819c9b29ed08f5dde33"
    "655c5c8df21e3a3f244118fcbf5b4b0604603471",
};

// The PKCS #1 v1.5 encoding of the SHA-512 digest of `text` in k bytes.
std::vector<uint8_t> SelfSignature(size_t k, std::string_view text) {
    static constexpr uint8_t kDigestInfo[] = {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                              0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
    std::vector<uint8_t> encoded(k, 0xFF);
    encoded[0] = 0x00;
    encoded[1] = 0x01;
    const size_t tail = sizeof kDigestInfo + Gantry::kSha512DigestSize;
    encoded[k - tail - 1] = 0x00;
    std::copy(std::begin(kDigestInfo), std::end(kDigestInfo), encoded.begin() + static_cast<long>(k - tail));
    Gantry::Sha512Digest(text.data(), text.size(), encoded.data() + (k - Gantry::kSha512DigestSize));
    return encoded;
}

bool IsRetired(std::string_view modulusHex) {
    const auto key = ParseRsaKey(modulusHex, "010001");
    return key != nullptr && key->IsRetired();
}

TEST(RetiredKeysTest, TheRetiredKeysAreKnownAndVerifyNothing) {
    for (const char* modulus : kRetiredModuli) {
        EXPECT_TRUE(IsRetired(modulus)) << modulus;
        EXPECT_TRUE(IsRetired(std::string("00") + modulus)) << "with a leading zero byte";
        // With exponent 1 the encoded digest is its own signature: it
        // verifies against any other modulus, never against a retired one.
        const auto key = ParseRsaKey(modulus, "01");
        ASSERT_NE(key, nullptr);
        const std::vector<uint8_t> signature = SelfSignature(key->GetModulusSize(), "x");
        EXPECT_FALSE(VerifyStaticDataSignature(*key, signature.data(), signature.size(), "x", 1));
    }
    const auto control = ParseRsaKey(GetBuildStaticDataModulus(), "01");
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->IsRetired());
    const std::vector<uint8_t> signature = SelfSignature(control->GetModulusSize(), "x");
    EXPECT_TRUE(VerifyStaticDataSignature(*control, signature.data(), signature.size(), "x", 1));
}

// What the game ships trusts neither retired key: every RSA modulus among the
// deployment defaults, the build's own static-data key (the default when the
// deployment names none), the key in force, and the test key made for this
// build folder.
TEST(RetiredKeysTest, TheShippedConfigurationTrustsNoRetiredKey) {
    int moduli = 0;
    for (const Tunemoor::Config::Default& d : Tunemoor::Config::kDefaults) {
        if (!d.key.ends_with("_RSA_MODULUS") || d.value.empty()) continue;
        ++moduli;
        EXPECT_NE(ParseRsaKey(d.value, "010001"), nullptr) << d.key;
        EXPECT_FALSE(IsRetired(d.value)) << d.key;
    }
    EXPECT_GE(moduli, 1);
    EXPECT_FALSE(IsRetired(GetBuildStaticDataModulus()));
    EXPECT_FALSE(GetStaticDataKey().IsRetired());
    std::string testModulus;
    std::ifstream(TUNEMOOR_TEST_BINARY_DIR "/crypto/rsa1024_test_modulus.hex") >> testModulus;
    ASSERT_FALSE(testModulus.empty());
    EXPECT_FALSE(IsRetired(testModulus));
}

}  // namespace
}  // namespace Orbwire
