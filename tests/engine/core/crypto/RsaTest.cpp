/*
 * Checks big-number arithmetic against OpenSSL's BIGNUM, then the RSA public-key operation and
 * SHA-512 signature verification built on it. OpenSSL plays the signer with a private key read
 * from the build folder, and the code under test sees just the modulus and exponent. The public
 * operation runs either in one Apply or as BeginApply, repeated ContinueApply and a Finish call,
 * and both ways must give the same bytes. Other tests sign malformed blocks that must be refused,
 * and the last one checks where private keys are kept.
 */
#include "engine/core/crypto/Rsa.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/crypto/Sha2.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string DataPath(const char* name) {
    return std::string(TUNEMOOR_TEST_DATA_DIR) + "/crypto/" + name;
}

// The key pair, its modulus and the message's signature are made per build
// folder at configure time: no private key lives in the repository.
std::string KeyPath(const char* name) {
    // An empty name yields the folder itself, which the file permission test relies on.
    return std::string(TUNEMOOR_TEST_BINARY_DIR) + "/crypto/" + name;
}

// A file that cannot be opened gives an empty vector, not an error, so a missing signature shows
// up in a size check. The stream buffer iterators keep whitespace, so a final newline counts
// towards the digest.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes RsaFromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Allows four bytes per unit of GetLength, plus one so that the buffer is not empty even for zero.
// ToBytes returns the count without leading zeros and the vector is cut to it; zero becomes an
// empty vector, the same form BnBytes gives, so the two can be compared directly.
Bytes BigNumberBytes(const Gantry::BigNumber& n) {
    Bytes out(n.GetLength() * 4 + 1);
    out.resize(n.ToBytes(out.data(), out.size()));
    return out;
}

Gantry::BigNumber Big(const Bytes& b) {
    Gantry::BigNumber n;
    n.FromBytes(b.data(), b.size());
    return n;
}

Bytes BnBytes(const BIGNUM* bn) {
    Bytes out(static_cast<size_t>(BN_num_bytes(bn)));
    BN_bn2bin(bn, out.data());
    return out;
}

// Frees BIGNUMs through unique_ptr, so that a failing ASSERT, which returns from the test at once,
// does not leak them.
struct BnDeleter {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;
Bn ToBn(const Bytes& b) {
    return Bn(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr));
}

const uint8_t kExponent65537[] = {0x01, 0x00, 0x01};

// Owns pkey and frees it on destruction, so an object is meant to stay a local and not be copied.
// Loading does not throw when files are missing: the modulus is then empty and pkey null, which is
// why tests assert on them before relying on the key.
class TestKey {
public:
    TestKey() {
        std::string hex;
        std::ifstream(KeyPath("rsa1024_test_modulus.hex")) >> hex;
        modulus = RsaFromHex(hex);
        FILE* f = std::fopen(KeyPath("rsa1024_test.pem").c_str(), "r");
        if (f != nullptr) {
            pkey = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
            std::fclose(f);
        }
    }
    ~TestKey() { EVP_PKEY_free(pkey); }

    Gantry::RsaPublicKey Public() const {
        return Gantry::RsaPublicKey(modulus.data(), modulus.size(), kExponent65537, sizeof(kExponent65537));
    }

    // The raw private operation, so tests can sign any encoded block.
    Bytes RawSign(const Bytes& block) const {
        // Without padding, OpenSSL wants a block as long as the modulus, 128 bytes, and a value
        // below it; the leading zero byte of an encoded block ensures the latter. A failure
        // returns an empty vector, which the callers' size checks catch.
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey, nullptr);
        Bytes sig(128);
        size_t len = sig.size();
        bool ok = EVP_PKEY_sign_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1 &&
                  EVP_PKEY_sign(ctx, sig.data(), &len, block.data(), block.size()) == 1;
        EVP_PKEY_CTX_free(ctx);
        sig.resize(ok ? len : 0);
        return sig;
    }

    // OpenSSL hashes the message itself and applies PKCS#1 v1.5 padding, its default for RSA keys,
    // so this takes the message where RawSign takes a finished block.
    Bytes SignSha512(const std::string& message) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        Bytes sig(128);
        size_t len = sig.size();
        bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha512(), nullptr, pkey) == 1 &&
                  EVP_DigestSign(ctx, sig.data(), &len, reinterpret_cast<const uint8_t*>(message.data()),
                                 message.size()) == 1;
        EVP_MD_CTX_free(ctx);
        sig.resize(ok ? len : 0);
        return sig;
    }

    Bytes modulus;
    EVP_PKEY* pkey = nullptr;
};

Bytes Digest512(const Bytes& data) {
    Bytes d(64);
    Gantry::Sha512Digest(data.data(), data.size(), d.data());
    return d;
}

// EMSA-PKCS1-v1_5 for SHA-512 in a 128-byte block.
Bytes RsaEncode(const Bytes& digest) {
    static const uint8_t info[] = {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                   0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
    // The 19 info bytes fix the layout: 0x00, 0x01, 0xFF at 2 to 43, the separator at 128 - 64 -
    // 19 - 1 = 44, info at 45 to 63 and the digest at 64 to 127. Filling with 0xFF first leaves
    // just the other fields to write.
    Bytes em(128, 0xFF);
    em[0] = 0x00;
    em[1] = 0x01;
    em[128 - 64 - sizeof(info) - 1] = 0x00;
    std::copy(std::begin(info), std::end(info), em.begin() + (128 - 64 - sizeof(info)));
    std::copy(digest.begin(), digest.end(), em.begin() + 64);
    return em;
}

TEST(BigNumber, ByteConversion) {
    const uint8_t bytes[] = {0x00, 0x00, 0x01, 0x02};
    Gantry::BigNumber n;
    n.FromBytes(bytes, sizeof(bytes));
    uint8_t out[4] = {9, 9, 9, 9};
    // Leading zeros do not count: four input bytes come back as two, 0x01 and 0x02.
    EXPECT_EQ(n.ToBytes(out, sizeof(out)), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 9);  // bytes after the count stay as they were
    EXPECT_EQ(n.ToUInt16(), 0x0102);
    // A buffer too small for the whole number yields 0, not a shortened number. Zero itself also
    // yields 0, so the count alone does not tell the two apart.
    EXPECT_EQ(n.ToBytes(out, 1), 0u);
    EXPECT_EQ(n.ToBytes(nullptr, 4), 0u);

    Gantry::BigNumber zero;
    zero.FromBytes(bytes, 2);
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.ToBytes(out, sizeof(out)), 0u);
    // A value above 65535 reads as 0 instead of being cut to its low 16 bits, 0x2345.
    EXPECT_EQ(Gantry::BigNumber(0x12345).ToUInt16(), 0);
}

// Random operands of mixed sizes, including ones that exercise the
// add-back branch of long division, against OpenSSL's BIGNUM.
TEST(BigNumber, ArithmeticMatchesOpenSsl) {
    std::mt19937 rng(3);
    BN_CTX* ctx = BN_CTX_new();
    auto random = [&](size_t n) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        if (n > 0 && rng() % 4 == 0) b[0] = 0x80;  // top bit set, with low words crafted below
        return b;
    };
    for (int round = 0; round < 300; ++round) {
        Bytes a = random(1 + rng() % 70);
        Bytes b = random(1 + rng() % 40);
        if (round % 5 == 0) std::fill(b.begin() + 1, b.end(), 0xFF);
        Bn ba = ToBn(a), bb = ToBn(b), r(BN_new()), q(BN_new());

        Gantry::BigNumber x = Big(a), y = Big(b), t;
        Gantry::BigNumber::Multiply(t, x, y);
        BN_mul(r.get(), ba.get(), bb.get(), ctx);
        ASSERT_EQ(BigNumberBytes(t), BnBytes(r.get())) << round;

        Gantry::BigNumber::Add(t, x, y);
        BN_add(r.get(), ba.get(), bb.get());
        ASSERT_EQ(BigNumberBytes(t), BnBytes(r.get())) << round;

        if (!BN_is_zero(bb.get())) {
            // The first argument goes in as the dividend and comes out as the remainder, so x is
            // copied to keep it for the shifts below.
            Gantry::BigNumber rem = x, quo;
            Gantry::BigNumber::DivideWithRemainder(rem, y, quo);
            BN_div(q.get(), r.get(), ba.get(), bb.get(), ctx);
            ASSERT_EQ(BigNumberBytes(quo), BnBytes(q.get())) << round;
            ASSERT_EQ(BigNumberBytes(rem), BnBytes(r.get())) << round;
        }

        int bits = static_cast<int>(rng() % 100);
        Gantry::BigNumber::ShiftLeft(t, x, bits);
        BN_lshift(r.get(), ba.get(), bits);
        ASSERT_EQ(BigNumberBytes(t), BnBytes(r.get())) << round;
        Gantry::BigNumber::ShiftLeft(t, x, -bits);  // negative count shifts right
        BN_rshift(r.get(), ba.get(), bits);
        ASSERT_EQ(BigNumberBytes(t), BnBytes(r.get())) << round;
    }
    BN_CTX_free(ctx);

    // Operands that are also the target.
    Gantry::BigNumber v(7);
    Gantry::BigNumber::Multiply(v, v, v);
    Gantry::BigNumber::Add(v, v, v);
    EXPECT_EQ(v.ToUInt16(), 98);
    Gantry::BigNumber zeroDivisor, quotient(5);
    // Dividing by zero leaves the dividend as it was, 2 * 7 * 7 = 98, and clears the quotient,
    // which held 5.
    Gantry::BigNumber::DivideWithRemainder(v, zeroDivisor, quotient);
    EXPECT_EQ(v.ToUInt16(), 98);
    EXPECT_TRUE(quotient.IsZero());
    EXPECT_EQ(Gantry::BigNumber::Compare(Gantry::BigNumber(2), Gantry::BigNumber(256)), -1);
    EXPECT_EQ(Gantry::BigNumber::Compare(Gantry::BigNumber(256), Gantry::BigNumber(256)), 0);
}

TEST(Rsa, SmallExponents) {
    const uint8_t modulus[] = {0x0b, 0xb9};  // 3001
    const uint8_t input[] = {0x30, 0x39};    // 12345
    const uint8_t one[] = {0x01};
    const uint8_t zero[] = {0x00};
    uint8_t out[4];

    Gantry::RsaPublicKey identity(modulus, 2, one, 1);
    // The input is larger than the modulus and is reduced: 12345 - 4 * 3001 = 341, which is
    // 0x0155, so the two bytes are 1 and 85.
    ASSERT_EQ(identity.Apply(input, 2, out, sizeof(out)), 2u);
    EXPECT_EQ(out[0] * 256 + out[1], 12345 % 3001);

    Gantry::RsaPublicKey trivial(modulus, 2, zero, 1);
    // Exponent 0 gives 1 for this input, written as a single byte because results carry no leading
    // zeros.
    ASSERT_EQ(trivial.Apply(input, 2, out, sizeof(out)), 1u);
    EXPECT_EQ(out[0], 1);

    const uint8_t zeros[] = {0, 0, 0};
    EXPECT_EQ(identity.Apply(zeros, sizeof(zeros), out, sizeof(out)), 0u);
}

TEST(Rsa, OpenSslSignatureVerifies) {
    TestKey key;
    ASSERT_EQ(key.modulus.size(), 128u);
    Gantry::RsaPublicKey pub = key.Public();
    EXPECT_EQ(pub.GetModulusSize(), 128u);

    Bytes message = ReadFile(DataPath("signed_message.txt"));
    Bytes signature = ReadFile(KeyPath("signed_message.sig"));
    ASSERT_EQ(signature.size(), 128u);
    Bytes digest = Digest512(message);

    // The leading zero of the encoding is dropped: 127 bytes, the digest at 63..126.
    uint8_t out[128] = {};
    ASSERT_EQ(pub.Apply(signature.data(), signature.size(), out, sizeof(out)), 127u);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), out + 63));

    EXPECT_TRUE(pub.VerifySha512(signature.data(), signature.size(), digest.data()));
    Bytes other = message;
    other.push_back(' ');
    EXPECT_FALSE(pub.VerifySha512(signature.data(), signature.size(), Digest512(other).data()));

    ASSERT_NE(key.pkey, nullptr);
    for (const std::string& text : std::vector<std::string>{"", "a", std::string(1000, 'z')}) {
        Bytes sig = key.SignSha512(text);
        ASSERT_EQ(sig.size(), 128u);
        Bytes d = Digest512(Bytes(text.begin(), text.end()));
        EXPECT_TRUE(pub.VerifySha512(sig.data(), sig.size(), d.data()));
    }
}

TEST(Rsa, StepwiseMatchesApply) {
    TestKey key;
    Gantry::RsaPublicKey pub = key.Public();
    Bytes signature = ReadFile(KeyPath("signed_message.sig"));
    uint8_t once[128] = {}, stepped[128] = {};
    size_t n = pub.Apply(signature.data(), signature.size(), once, sizeof(once));

    auto op = pub.BeginApply(signature.data(), signature.size());
    // A zero budget must return without progress, however often it is called. The two checks below
    // show it: the result is still 1, and the exponent still reads as 0, whereas one halving would
    // leave 32768, which does fit 16 bits.
    EXPECT_FALSE(pub.ContinueApply(*op, 0));
    EXPECT_FALSE(pub.ContinueApply(*op, 0));
    EXPECT_EQ(op->remainingExponent.ToUInt16(), 0);  // 65537 does not fit 16 bits: no step was taken
    EXPECT_EQ(op->result.ToUInt16(), 1);
    int calls = 0;
    while (!pub.ContinueApply(*op, 1000000)) ++calls;
    EXPECT_LT(calls, 20);
    // The operation is moved in, so op is empty afterwards and cannot be continued.
    EXPECT_EQ(pub.FinishApply(std::move(op), stepped, sizeof(stepped)), n);
    EXPECT_EQ(0, memcmp(once, stepped, n));

    // Partly stepped, finished by FinishVerifySha512.
    Bytes digest = Digest512(ReadFile(DataPath("signed_message.txt")));
    auto verify = pub.BeginApply(signature.data(), signature.size());
    // A zero budget leaves the work undone, so FinishVerifySha512 has to run the remaining steps
    // itself before it compares.
    pub.ContinueApply(*verify, 0);
    EXPECT_TRUE(pub.FinishVerifySha512(std::move(verify), digest.data()));
    EXPECT_FALSE(pub.FinishVerifySha512(nullptr, digest.data()));
}

// A clock that moves 200 microseconds at every reading.
class SteppingClock : public Gantry::Clock {
public:
    int64_t WallSeconds() override { return 1700000000; }
    // Ticks are nanoseconds, so 200000 is 200 microseconds. Time passes just by being read, which
    // makes the number of steps per call independent of the machine.
    uint64_t MonotonicTicks() override { return ticks += 200000; }
    uint64_t ticks = 0;
};

TEST(Rsa, BudgetBoundsStepsPerCall) {
    TestKey key;
    Gantry::RsaPublicKey pub = key.Public();
    Bytes signature = ReadFile(KeyPath("signed_message.sig"));
    uint8_t once[128] = {}, stepped[128] = {};
    size_t n = pub.Apply(signature.data(), signature.size(), once, sizeof(once));

    SteppingClock clock;
    // SetClock replaces a global with a pointer to a local. It is put back before the test ends,
    // and no ASSERT stands in between that could return early and leave the pointer dangling.
    Gantry::Clock* previous = Gantry::SetClock(&clock);
    auto op = pub.BeginApply(signature.data(), signature.size());
    // 65537 has 17 bits, one step each; a 500 us budget allows two steps per call.
    int calls = 1;
    while (!pub.ContinueApply(*op, 500)) ++calls;
    Gantry::SetClock(previous);
    // 17 steps at two per call make eight unfinished calls and a ninth for the last step. The
    // count starts at 1 because the loop body does not run for the call that returns true.
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(pub.FinishApply(std::move(op), stepped, sizeof(stepped)), n);
    EXPECT_EQ(0, memcmp(once, stepped, n));
}

// Blocks that carry the right digest at bytes 63..126 but are not a proper
// encoding must not verify.
TEST(Rsa, VerificationChecksWholeEncoding) {
    TestKey key;
    ASSERT_NE(key.pkey, nullptr);
    Gantry::RsaPublicKey pub = key.Public();
    Bytes digest = Digest512(Bytes{'h', 'i'});

    Bytes good = RsaEncode(digest);
    Bytes sig = key.RawSign(good);
    ASSERT_EQ(sig.size(), 128u);
    EXPECT_TRUE(pub.VerifySha512(sig.data(), sig.size(), digest.data()));

    // Each entry changes one byte of a good block, with index counted from its leading zero. Info
    // starts at 45, so 58 is its byte 13 and 63 its last byte, where 0x40, the digest length 64,
    // becomes 32.
    struct Forgery {
        const char* what;
        size_t index;
        uint8_t value;
    } forgeries[] = {
        {"block type", 1, 0x02},         {"padding byte", 10, 0x00},
        {"separator", 44, 0x01},         {"DigestInfo algorithm", 58, 0x01},  // SHA-256's OID ending
        {"DigestInfo length", 63, 0x20},
    };
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        Bytes em = good;
        em[f.index] = f.value;
        Bytes forged = key.RawSign(em);
        ASSERT_EQ(forged.size(), 128u);
        uint8_t out[128];
        size_t count = pub.Apply(forged.data(), forged.size(), out, sizeof(out));
        ASSERT_GE(count, 127u);
        // The digest bytes alone would pass a check of positions 63..126.
        EXPECT_TRUE(std::equal(digest.begin(), digest.end(), out + count - 64));
        EXPECT_FALSE(pub.VerifySha512(forged.data(), forged.size(), digest.data()));
    }

    // Garbage in front of the digest (an old-style check of 63..126 passes this).
    Bytes junk = good;
    // Overwrites padding, separator and info but keeps the first two bytes, so the block still
    // lies below the modulus and can be signed.
    for (size_t i = 2; i < 64; ++i) junk[i] = static_cast<uint8_t>(i);
    Bytes junkSig = key.RawSign(junk);
    EXPECT_FALSE(pub.VerifySha512(junkSig.data(), junkSig.size(), digest.data()));

    // A signature plus the modulus is the same number modulo n, but it is not
    // a signature. The key is made afresh per build folder, so the signature
    // is searched for among many digests: one small enough that the sum still
    // fits the key's 128 bytes (a modulus of 0xF5... leaves about one in 20).
    Bytes small;
    Bytes smallDigest;
    Bytes plusN;
    for (uint32_t seed = 0; seed < 2048 && small.empty(); ++seed) {
        Bytes d = Digest512(Bytes{static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8)});
        Bytes s = key.RawSign(RsaEncode(d));
        // Cheap filter before the addition. With a modulus starting 0xF5 the limit is 0x0A, since
        // 0x0B + 0xF5 already carries into a 129th byte. At the limit itself a carry from the
        // lower bytes can still overflow, hence the size check below.
        if (s.size() != 128 || s[0] > 0xFF - key.modulus[0]) continue;
        Gantry::BigNumber bigger;
        Gantry::BigNumber::Add(bigger, Big(s), Big(key.modulus));
        plusN = BigNumberBytes(bigger);
        if (plusN.size() == 128) {
            small = s;
            smallDigest = d;
        }
    }
    ASSERT_FALSE(small.empty());
    ASSERT_TRUE(pub.VerifySha512(small.data(), small.size(), smallDigest.data()));
    ASSERT_EQ(plusN.size(), 128u);
    // The unchanged signature has just verified with this digest, so a refusal here can come only
    // from the value not being below the modulus.
    EXPECT_FALSE(pub.VerifySha512(plusN.data(), plusN.size(), smallDigest.data()));

    // Dropping the first byte leaves 127: a signature must have exactly the modulus length.
    Bytes shortSig(sig.begin() + 1, sig.end());
    EXPECT_FALSE(pub.VerifySha512(shortSig.data(), shortSig.size(), digest.data()));
    EXPECT_FALSE(pub.VerifySha512(sig.data(), sig.size(), nullptr));
}

}  // namespace

// The signing half is the build folder's own and only its owner may read it;
// the source tree holds no private key at all (build folders skipped).
TEST(Rsa, NoPrivateKeyLivesInTheSourceTree) {
    struct stat st {};
    ASSERT_EQ(::stat(KeyPath("rsa1024_test.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The folder too must grant nothing to group and others.
    ASSERT_EQ(::stat(KeyPath("").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    namespace fs = std::filesystem;
    // Spelled in two parts so this file does not match itself.
    const std::string marker = std::string("PRIVATE KEY") + "-----";
    std::string found;
    fs::recursive_directory_iterator it(TUNEMOOR_SOURCE_DIR, fs::directory_options::skip_permission_denied),
        end;
    for (; it != end; ++it) {
        const fs::path& path = it->path();
        if (it->is_directory()) {
            // Recursion is turned off for this entry before the loop moves on, so a build folder
            // is skipped at whatever depth it lies below the root, and its own key is not
            // reported.
            if (path.filename() == ".git" || fs::exists(path / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        // The type is checked first because file_size throws for entries that are not regular
        // files. Files above 1 MiB are passed over, so a key inside one would not be noticed.
        if (!it->is_regular_file() || it->file_size() > (1u << 20)) continue;
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Collects each matching path, so that one failure message lists them all.
        if (text.find(marker) != std::string::npos) found += path.string() + "\n";
    }
    EXPECT_EQ(found, "");
}
