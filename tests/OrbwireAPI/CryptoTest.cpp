#include <gtest/gtest.h>

#include <string>

#include "OrbwireAPI/Public/Crypto.h"
#include "engine/core/text/HashName.h"
#include "engine/core/crypto/Sha2.h"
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
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sha1Text(c.input.data(), c.input.size()), c.digest);
    // Fed in uneven pieces, the digest is the same.
    const std::string text = cases[2].input;
    Sha1 sha;
    for (size_t i = 0; i < text.size(); i += 7) sha.Update(text.data() + i, std::min<size_t>(7, text.size() - i));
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
        {"", 0x6185e088u},         {"a", 0x25ab5c50u},
        {"5", 0x08afbe8cu},        {"Hello", 0xe92f668bu},
        {"hello world!", 0x21403885u}, {"The quick brown fox jumps", 0xab61bd92u},
        {"\xff\x80\x7f", 0x62eb637du},
    };
    for (const Case& c : cases) EXPECT_EQ(Gantry::HashBytes(c.bytes.data(), c.bytes.size()), c.hash) << c.bytes;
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
        return VerifyStaticDataSignature(*publicKey_, signature.data(), signature.size(), data.data(), data.size());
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

TEST_F(SignatureTest, DigestBytesAloneDoNotMakeASignature) {
    // The SHA-512 sits at bytes 63..126 of the block, but the padding and the
    // DigestInfo are not PKCS #1: a check of the digest bytes alone passes it.
    const std::string data = "forged";
    uint8_t digest[64];
    Gantry::Sha512Digest(data.data(), data.size(), digest);
    std::string block(128, '\x5A');
    block[0] = 0;
    block.replace(64, 64, reinterpret_cast<const char*>(digest), 64);
    const std::string forged = OrbwireTesting::PrivateRaw(key_.get(), block);
    ASSERT_EQ(forged.size(), 128u);
    uint8_t result[128];
    const size_t n = RsaPublicOperation(*publicKey_, reinterpret_cast<const uint8_t*>(forged.data()), forged.size(),
                                        result, sizeof result);
    ASSERT_EQ(n, 127u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result) + 63, 64), std::string(reinterpret_cast<char*>(digest), 64));
    EXPECT_FALSE(Verify(forged, data));
}

TEST_F(SignatureTest, PublicOperationIntoTooSmallABufferGivesZero) {
    const std::string signature = OrbwireTesting::SignSha512(key_.get(), "x");
    uint8_t small[64];
    EXPECT_EQ(RsaPublicOperation(*publicKey_, reinterpret_cast<const uint8_t*>(signature.data()), signature.size(),
                                 small, sizeof small),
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

}  // namespace
}  // namespace Orbwire
