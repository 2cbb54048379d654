/*
 * Checks AES-128 in CBC mode at two levels, against published vectors and against OpenSSL. Some
 * tests go through AesCbcCipher, which is given a key and a vector once and starts from that
 * vector at each call. The others set up an AesContext and call the routines on it; there the
 * chain moves on with each call, so Init must run again before another message. A last block that
 * is not full is completed with zero bytes.
 */
#include "engine/core/crypto/Aes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Reads two digits per byte, so "2b7e" gives 0x2b, 0x7e. The bound i + 1 < size drops a lone last
// digit, and an empty string gives no bytes.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string ToHex(const std::string& bytes) {
    static const char* kDigits = "0123456789abcdef";
    std::string s;
    // The loop variable is unsigned so that bytes from 0x80 up index the digit table correctly:
    // 0xc5 gives 12 and 5, hence "c5". A signed char could shift to a negative index.
    for (unsigned char c : bytes) {
        s += kDigits[c >> 4];
        s += kDigits[c & 15];
    }
    return s;
}

Gantry::AesCbcCipher MakeCipher(const std::string& keyHex, const std::string& ivHex) {
    Gantry::AesCbcCipher cipher;
    // Both vectors are temporaries that die at the end of this statement, so SetKey must not hold
    // on to the pointers. No lengths are passed: each hex string has to supply 16 bytes, that is
    // 32 digits.
    cipher.SetKey(FromHex(keyHex).data(), FromHex(ivHex).data());
    return cipher;
}

const std::string kZeroIv = "00000000000000000000000000000000";

TEST(Aes, Fips197BlockVectors) {
    struct Case {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"009e604a6e419cd6a010ed980eea3d8a", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
    };
    for (const Case& c : cases) {
        // One block under a zero vector is the bare block cipher.
        Gantry::AesCbcCipher cipher = MakeCipher(c.key, kZeroIv);
        std::vector<uint8_t> plain = FromHex(c.plain);
        std::string encrypted = cipher.EncryptToString(plain.data(), plain.size());
        EXPECT_EQ(ToHex(encrypted), c.cipher);
        EXPECT_EQ(ToHex(cipher.DecryptToString(encrypted.data(), encrypted.size())), c.plain);
    }
}

TEST(Aes, Sp800_38aCbcVector) {
    Gantry::AesCbcCipher cipher =
        MakeCipher("2b7e151628aed2a6abf7158809cf4f3c", "009e604a6e419cd6a010ed980eea3d8a");
    const std::string plainHex =
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    const std::string cipherHex =
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
    std::vector<uint8_t> plain = FromHex(plainHex);
    std::string encrypted = cipher.EncryptToString(plain.data(), plain.size());
    EXPECT_EQ(ToHex(encrypted), cipherHex);
    std::vector<uint8_t> out(plain.size());
    cipher.DecryptInPlace(encrypted.data(), encrypted.size(), out.data());
    EXPECT_EQ(out, plain);
}

TEST(Aes, ZeroPaddingRules) {
    Gantry::AesCbcCipher cipher =
        MakeCipher("009e604a6e419cd6a010ed980eea3d8a", "0fcbe43a4a730a4ac6326f793beae681");
    const std::string seventeen = "seventeen bytes!!";
    ASSERT_EQ(seventeen.size(), 17u);
    // This overload takes its length from the terminator. 17 bytes are rounded up to two blocks,
    // and decryption hands back all 32 bytes: the 15 added zeros cannot be told from data, so the
    // caller has to know the real length.
    std::string encrypted = cipher.EncryptToString(seventeen.c_str());
    ASSERT_EQ(encrypted.size(), 32u);
    EXPECT_EQ(cipher.DecryptToString(encrypted.data(), encrypted.size()), seventeen + std::string(15, '\0'));

    // DecryptInPlace writes exactly the length it was given.
    std::string exact(33, '#');
    cipher.DecryptInPlace(encrypted.data(), encrypted.size(), exact.data());
    EXPECT_EQ(exact, seventeen + std::string(15, '\0') + "#");

    // A full block gets no extra one, unlike PKCS#7 padding, which would turn 16 bytes into 32.
    EXPECT_EQ(cipher.EncryptToString(std::string(16, 'a').c_str()).size(), 16u);
    EXPECT_TRUE(cipher.EncryptToString("").empty());
    EXPECT_TRUE(cipher.EncryptToString(nullptr).empty());
    EXPECT_TRUE(cipher.DecryptToString(nullptr, 0).empty());
    // Calls are independent: the vector is not carried over.
    EXPECT_EQ(cipher.EncryptToString("same text"), cipher.EncryptToString("same text"));
}

TEST(Aes, RoutineZeroFillsPartialBlockInPlace) {
    std::vector<uint8_t> key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    uint8_t buffer[32];
    for (int i = 0; i < 32; ++i) buffer[i] = static_cast<uint8_t>(i + 1);
    uint8_t padded[32] = {};
    for (int i = 0; i < 20; ++i) padded[i] = buffer[i];

    Gantry::AesContext a, b;
    Gantry::AesContext::Init(a, 1, key.data(), nullptr);
    Gantry::AesContext::Init(b, 1, key.data(), nullptr);
    EXPECT_EQ(a.blockLength, 16u);
    // With length 20 the second block holds four message bytes and then the old values 21 to 32.
    // The routine has to take those as zeros, and it writes the whole block, so the output needs
    // room for the length rounded up to 16.
    Gantry::AesCbcEncrypt(a, buffer, buffer, 20);  // in place, partial last block
    Gantry::AesCbcEncrypt(b, padded, padded, 32);
    EXPECT_EQ(0, memcmp(buffer, padded, 32));
}

TEST(Aes, MatchesOpenSslOnRandomBuffers) {
    std::mt19937 rng(11);
    for (size_t blocks : {1, 2, 7, 64}) {
        uint8_t key[16], iv[16];
        for (auto& b : key) b = static_cast<uint8_t>(rng());
        for (auto& b : iv) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> plain(blocks * 16);
        for (auto& b : plain) b = static_cast<uint8_t>(rng());

        std::vector<uint8_t> theirs(plain.size() + 16);
        int n = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv), 1);
        // With padding off and whole blocks as input, EncryptUpdate delivers everything, so no
        // final call is made.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        ASSERT_EQ(EVP_EncryptUpdate(ctx, theirs.data(), &n, plain.data(), static_cast<int>(plain.size())), 1);
        EVP_CIPHER_CTX_free(ctx);
        theirs.resize(static_cast<size_t>(n));

        Gantry::AesCbcCipher cipher;
        cipher.SetKey(key, iv);
        std::string ours = cipher.EncryptToString(plain.data(), plain.size());
        ASSERT_EQ(std::vector<uint8_t>(ours.begin(), ours.end()), theirs) << blocks;
        std::string back = cipher.DecryptToString(ours.data(), ours.size());
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), plain);
    }
}

// The routines carry the chain from call to call on one context, whether
// keys and directions alternate or repeat, in place or not.
TEST(Aes, RoutinesChainAcrossCallsAndKeys) {
    std::mt19937 rng(5);
    auto bytes = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = static_cast<uint8_t>(rng());
        return v;
    };
    const std::vector<uint8_t> keys[2] = {bytes(16), bytes(16)};
    const std::vector<uint8_t> iv = bytes(16);
    for (int round = 0; round < 6; ++round) {
        // Rounds 0 to 5 use keys 0, 1, 0, 0, 1, 0, so a key is both replaced and used twice
        // running.
        const std::vector<uint8_t>& key = keys[round % 3 == 1 ? 1 : 0];
        const std::vector<uint8_t> plain = bytes(16 * (1 + round * 5));

        std::vector<uint8_t> theirs(plain.size() + 16);
        int n = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data()), 1);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        ASSERT_EQ(EVP_EncryptUpdate(ctx, theirs.data(), &n, plain.data(), static_cast<int>(plain.size())), 1);
        EVP_CIPHER_CTX_free(ctx);
        theirs.resize(static_cast<size_t>(n));

        // Encrypt in two calls, the first split at a block boundary.
        const size_t split = plain.size() / 32 * 16;
        // The split is half the blocks, rounded down: 6 blocks split at 48 bytes, and the single
        // block of round 0 at 0, where an empty first call must leave the chain untouched.
        Gantry::AesContext context;
        Gantry::AesContext::Init(context, 1, key.data(), iv.data());
        std::vector<uint8_t> ours(plain.size());
        Gantry::AesCbcEncrypt(context, plain.data(), ours.data(), split);
        Gantry::AesCbcEncrypt(context, plain.data() + split, ours.data() + split, plain.size() - split);
        ASSERT_EQ(ours, theirs) << round;
        EXPECT_EQ(0, memcmp(context.chain, ours.data() + ours.size() - 16, 16)) << round;

        // Decrypt in place in two calls.
        Gantry::AesContext::Init(context, 1, key.data(), iv.data());
        // In place, each ciphertext block is overwritten by its plaintext although the next block
        // still needs it for the chain, so the routine has to keep a copy before it stores.
        Gantry::AesCbcDecrypt(context, ours.data(), ours.data(), split);
        Gantry::AesCbcDecrypt(context, ours.data() + split, ours.data() + split, ours.size() - split);
        ASSERT_EQ(ours, plain) << round;
        // Compared with theirs because ours now holds plaintext: after decryption too, the chain
        // is the last ciphertext block.
        EXPECT_EQ(0, memcmp(context.chain, theirs.data() + theirs.size() - 16, 16)) << round;
    }
}

}  // namespace
