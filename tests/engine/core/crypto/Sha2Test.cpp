/*
 * Checks SHA-256 and SHA-512 against published vectors, against OpenSSL, and against themselves
 * when a message arrives in pieces. The streaming form needs Begin, then as many Hash calls as
 * there are pieces, then End, all on one context; Sha512Digest does the same job in one call.
 * Digests are compared as hex text so that a failure prints readably. The last test counts heap
 * allocations through the sanitizer's hooks.
 */
#include "engine/core/crypto/Sha2.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace {

std::string DigestHex(const uint8_t* bytes, size_t n) {
    static const char* kDigits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[bytes[i] >> 4];
        s += kDigits[bytes[i] & 15];
    }
    return s;
}

std::string Sha256Hex(const std::string& m) {
    Gantry::Sha256Context c;
    Gantry::Sha256Begin(c);
    // The whole message goes in as one piece here, which makes this the reference for the
    // piecewise test.
    Gantry::Sha256Hash(m.data(), m.size(), c);
    uint8_t d[32];
    Gantry::Sha256End(d, c);
    return DigestHex(d, 32);
}

std::string Sha512Hex(const std::string& m) {
    uint8_t d[64];
    Gantry::Sha512Digest(m.data(), m.size(), d);
    return DigestHex(d, 64);
}

struct Vector {
    std::string message;
    const char* sha256;
    const char* sha512;
};

// The 56-byte message leaves no room for SHA-256's padding in its block, as 56 + 1 + 8 = 65
// exceeds 64, and the 112-byte one does the same to SHA-512, as 112 + 1 + 16 = 129 exceeds 128.
// Both force an extra block.
TEST(Sha2, Fips180Vectors) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b"
         "931bd47417a"
         "81a538327af927da3e"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454"
         "d4423643ce8"
         "0e2a9ac94fa54ca49f"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
         "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031a"
         "d85c7a71dd7"
         "0354ec631238ca3445"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnopq"
         "rstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d"
         "329eeb6dd26"
         "545e96e55b874be909"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb0"
         "09c5c2c49aa"
         "2e4eadb217ad8cc09b"},
    };
    for (const Vector& v : vectors) {
        // Cut to 16 characters because one message is a million long.
        SCOPED_TRACE(v.message.substr(0, 16));
        EXPECT_EQ(Sha256Hex(v.message), v.sha256);
        EXPECT_EQ(Sha512Hex(v.message), v.sha512);
    }
}

// Pieces that straddle the block boundaries of both variants.
TEST(Sha2, PiecewiseMatchesOneCall) {
    std::mt19937 rng(7);
    std::string message(1000, '\0');
    for (char& ch : message) ch = static_cast<char>(rng());
    const std::string whole256 = Sha256Hex(message);
    const std::string whole512 = Sha512Hex(message);
    // Sizes one below, at and one above the block lengths 64 and 128, plus 111 and 112, the last
    // length whose padding still fits a SHA-512 block and the first that does not.
    for (size_t piece : {1, 63, 64, 65, 111, 112, 127, 128, 129}) {
        SCOPED_TRACE(piece);
        Gantry::Sha256Context c256;
        Gantry::Sha512Context c512;
        Gantry::Sha256Begin(c256);
        Gantry::Sha512Begin(c512);
        for (size_t pos = 0; pos < message.size(); pos += piece) {
            // The last piece is what remains: with 63, fifteen pieces cover 945 bytes and 55 are
            // left.
            size_t n = std::min(piece, message.size() - pos);
            Gantry::Sha256Hash(message.data() + pos, n, c256);
            Gantry::Sha512Hash(message.data() + pos, n, c512);
        }
        uint8_t d256[32], d512[64];
        Gantry::Sha256End(d256, c256);
        Gantry::Sha512End(d512, c512);
        EXPECT_EQ(DigestHex(d256, 32), whole256);
        EXPECT_EQ(DigestHex(d512, 64), whole512);
    }
}

// Every length around the padding boundaries, against libcrypto.
TEST(Sha2, MatchesOpenSslForEveryShortLength) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
    for (size_t n = 0; n <= data.size(); ++n) {
        // The 64-byte buffer serves both variants in turn; SHA-256 fills just its first 32 bytes,
        // so no more are compared.
        uint8_t ours[64], theirs[64];
        unsigned int len = 0;
        uint8_t d256[32];
        Gantry::Sha256Context c;
        Gantry::Sha256Begin(c);
        Gantry::Sha256Hash(data.data(), n, c);
        Gantry::Sha256End(d256, c);
        ASSERT_EQ(EVP_Digest(data.data(), n, theirs, &len, EVP_sha256(), nullptr), 1);
        ASSERT_EQ(DigestHex(d256, 32), DigestHex(theirs, 32)) << n;
        Gantry::Sha512Digest(data.data(), n, ours);
        ASSERT_EQ(EVP_Digest(data.data(), n, theirs, &len, EVP_sha512(), nullptr), 1);
        ASSERT_EQ(DigestHex(ours, 64), DigestHex(theirs, 64)) << n;
    }
}

// A digest runs on a context of its own: nothing is allocated per digest
// (the sanitizers' allocator tells every allocation of this thread).
thread_local bool t_counting = false;
// Written by the malloc hook, and only while the allocating thread has t_counting set, so other
// threads do not disturb the count.
std::atomic<int> g_allocations{0};

TEST(Sha2, ADigestAllocatesNothing) {
    // Static, so that repeating the test in one process does not install the hooks again; a second
    // pair would count each allocation twice. They stay in place afterwards and do nothing while
    // the flag is off.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
                                      [](const volatile void*, size_t) {
                                          if (t_counting) ++g_allocations;
                                      },
                                      [](const volatile void*) {}) != 0;
    ASSERT_TRUE(installed);
    const std::vector<uint8_t> data(100000, 0x5a);
    uint8_t digest[64];
    Gantry::Sha512Digest(data.data(), data.size(), digest);  // anything made once is made now
    // Reset after the warm-up digest, so one-time allocations are left out.
    g_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 3; ++i) Gantry::Sha512Digest(data.data(), data.size(), digest);
    // Cleared before the check, because the test framework may allocate on its own.
    t_counting = false;
    EXPECT_EQ(g_allocations, 0);
}

}  // namespace
