/*
 * Does RSA public-key arithmetic on big numbers and checks SHA-512 signatures with it. BigNumber
 * holds 32-bit digits, lowest first, with no zero digits at the top; its operations restore that
 * form and comparisons rely on it. RsaPublicKey raises an input to the key's exponent modulo the
 * modulus, one exponent bit per Step. BeginApply creates the state, ContinueApply may advance it
 * in time slices, and the finishing calls take it over and run what is left. A signature passes if
 * the result equals the full expected encoding and the key is not retired.
 */
#include "engine/core/crypto/Rsa.h"

#include <cstring>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/core/crypto/Sha256.h"

namespace Gantry {

BigNumber::BigNumber(uint32_t value) {
    if (value != 0) m_digits.push_back(value);
}

void BigNumber::Trim() {
    while (!m_digits.empty() && m_digits.back() == 0) m_digits.pop_back();
}

int BigNumber::Compare(const BigNumber& a, const BigNumber& b) {
    // With no zero digits at the top, the longer number is the larger.
    if (a.m_digits.size() != b.m_digits.size()) return a.m_digits.size() < b.m_digits.size() ? -1 : 1;
    for (size_t i = a.m_digits.size(); i-- > 0;) {
        if (a.m_digits[i] != b.m_digits[i]) return a.m_digits[i] < b.m_digits[i] ? -1 : 1;
    }
    return 0;
}

void BigNumber::Add(BigNumber& target, const BigNumber& a, const BigNumber& b) {
    const std::vector<uint32_t>& x = a.m_digits.size() >= b.m_digits.size() ? a.m_digits : b.m_digits;
    const std::vector<uint32_t>& y = a.m_digits.size() >= b.m_digits.size() ? b.m_digits : a.m_digits;
    // One digit more for the last carry: 0xFFFFFFFF + 1 gives the digits 0, 1. The sum is built
    // apart, so target may be a or b.
    std::vector<uint32_t> sum(x.size() + 1);
    uint64_t carry = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        uint64_t s = uint64_t{x[i]} + (i < y.size() ? y[i] : 0) + carry;
        sum[i] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
    sum[x.size()] = static_cast<uint32_t>(carry);
    target.m_digits = std::move(sum);
    target.Trim();
}

// value must not be less than b, as a borrow left after the top digit is dropped. For 2^32 - 1 the
// low digit becomes -1 + 2^32 with a borrow, which then takes the high digit to 0.
void BigNumber::SubtractInPlace(BigNumber& value, const BigNumber& b) {
    int64_t borrow = 0;
    for (size_t i = 0; i < value.m_digits.size(); ++i) {
        int64_t d = int64_t{value.m_digits[i]} - (i < b.m_digits.size() ? b.m_digits[i] : 0) - borrow;
        borrow = d < 0 ? 1 : 0;
        value.m_digits[i] = static_cast<uint32_t>(d + (borrow << 32));
    }
    value.Trim();
}

void BigNumber::Multiply(BigNumber& target, const BigNumber& a, const BigNumber& b) {
    if (a.IsZero() || b.IsZero()) {
        target.m_digits.clear();
        return;
    }
    const std::vector<uint32_t>& x = a.m_digits;
    const std::vector<uint32_t>& y = b.m_digits;
    std::vector<uint32_t> product(x.size() + y.size(), 0);
    for (size_t i = 0; i < x.size(); ++i) {
        uint64_t carry = 0;
        for (size_t j = 0; j < y.size(); ++j) {
            // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
            uint64_t t = uint64_t{x[i]} * y[j] + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        product[i + y.size()] = static_cast<uint32_t>(carry);
    }
    target.m_digits = std::move(product);
    target.Trim();
}

// Long division on 32-bit digits (Knuth, algorithm D).
void BigNumber::DivideWithRemainder(BigNumber& value, const BigNumber& divisor, BigNumber& quotient) {
    // On return value holds the remainder, unless quotient is the same object. A zero divisor
    // leaves value as it is.
    if (divisor.IsZero()) {
        if (&quotient != &value) quotient.m_digits.clear();
        return;
    }
    // Past this check the value has at least as many digits as the divisor, so m - n + 1 below
    // cannot wrap.
    if (Compare(value, divisor) < 0) {
        if (&quotient != &value) quotient.m_digits.clear();
        return;
    }
    const std::vector<uint32_t> u = value.m_digits;
    const std::vector<uint32_t> v = divisor.m_digits;
    const size_t m = u.size();
    const size_t n = v.size();
    std::vector<uint32_t> q(m - n + 1, 0);
    std::vector<uint32_t> r;

    // One-digit divisors go apart because the general case reads the divisor's second digit. rem
    // stays below v[0], so each quotient digit fits 32 bits.
    if (n == 1) {
        uint64_t rem = 0;
        for (size_t i = m; i-- > 0;) {
            uint64_t cur = (rem << 32) | u[i];
            q[i] = static_cast<uint32_t>(cur / v[0]);
            rem = cur % v[0];
        }
        r.push_back(static_cast<uint32_t>(rem));
    } else {
        // Shifts both numbers so that the divisor's top bit is set, which keeps the digit guesses
        // at most two too high. A top digit of 0x00010000 gives s = 15. With s = 0 the shifts by
        // 32 stay valid because they work on 64 bits.
        const int s = __builtin_clz(v[n - 1]);
        std::vector<uint32_t> vn(n), un(m + 1);
        for (size_t i = n - 1; i > 0; --i)
            vn[i] = static_cast<uint32_t>((uint64_t{v[i]} << s) | (uint64_t{v[i - 1]} >> (32 - s)));
        vn[0] = v[0] << s;
        un[m] = static_cast<uint32_t>(uint64_t{u[m - 1]} >> (32 - s));
        for (size_t i = m - 1; i > 0; --i)
            un[i] = static_cast<uint32_t>((uint64_t{u[i]} << s) | (uint64_t{u[i - 1]} >> (32 - s)));
        un[0] = u[0] << s;

        constexpr uint64_t kBase = uint64_t{1} << 32;
        for (size_t j = m - n + 1; j-- > 0;) {
            uint64_t num = (uint64_t{un[j + n]} << 32) | un[j + n - 1];
            uint64_t qhat = num / vn[n - 1];
            uint64_t rhat = num % vn[n - 1];
            // The second divisor digit corrects nearly all wrong guesses. Once rhat needs more
            // than 32 bits the test can no longer hold, and rhat << 32 would overflow.
            while (qhat >= kBase || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
                --qhat;
                rhat += vn[n - 1];
                if (rhat >= kBase) break;
            }
            int64_t k = 0;
            int64_t t = 0;
            for (size_t i = 0; i < n; ++i) {
                uint64_t p = qhat * vn[i];
                // k carries the product's high half plus the borrow: t >> 32 is negative after a
                // borrow, and subtracting it raises k.
                t = int64_t{un[i + j]} - k - static_cast<int64_t>(p & 0xFFFFFFFFu);
                un[i + j] = static_cast<uint32_t>(t);
                k = static_cast<int64_t>(p >> 32) - (t >> 32);
            }
            t = int64_t{un[j + n]} - k;
            un[j + n] = static_cast<uint32_t>(t);
            if (t < 0) {
                // qhat was one too large: add the divisor back.
                --qhat;
                uint64_t c = 0;
                for (size_t i = 0; i < n; ++i) {
                    uint64_t sum = uint64_t{un[i + j]} + vn[i] + c;
                    un[i + j] = static_cast<uint32_t>(sum);
                    c = sum >> 32;
                }
                un[j + n] = static_cast<uint32_t>(un[j + n] + c);
            }
            q[j] = static_cast<uint32_t>(qhat);
        }
        r.resize(n);
        for (size_t i = 0; i < n; ++i)
            r[i] = static_cast<uint32_t>((uint64_t{un[i]} >> s) |
                                         ((uint64_t{un[i + 1]} << (32 - s)) & 0xFFFFFFFFu));
    }
    quotient.m_digits = std::move(q);
    quotient.Trim();
    if (&quotient != &value) {
        value.m_digits = std::move(r);
        value.Trim();
    }
}

void BigNumber::ShiftLeft(BigNumber& target, const BigNumber& a, int bits) {
    if (bits < 0) {
        ShiftRight(target, a, -bits);
        return;
    }
    if (a.IsZero()) {
        target.m_digits.clear();
        return;
    }
    const size_t words = static_cast<size_t>(bits) / 32;
    const int rest = bits % 32;
    // A shift by 36 moves one whole digit and then 4 bits, so 1 becomes the digits 0, 16. The
    // spare digit takes bits pushed out at the top.
    std::vector<uint32_t> out(a.m_digits.size() + words + 1, 0);
    for (size_t i = 0; i < a.m_digits.size(); ++i) {
        uint64_t w = uint64_t{a.m_digits[i]} << rest;
        out[i + words] |= static_cast<uint32_t>(w);
        out[i + words + 1] |= static_cast<uint32_t>(w >> 32);
    }
    target.m_digits = std::move(out);
    target.Trim();
}

void BigNumber::ShiftRight(BigNumber& target, const BigNumber& a, int bits) {
    if (bits < 0) {
        ShiftLeft(target, a, -bits);
        return;
    }
    const size_t words = static_cast<size_t>(bits) / 32;
    const int rest = bits % 32;
    if (words >= a.m_digits.size()) {
        target.m_digits.clear();
        return;
    }
    std::vector<uint32_t> out(a.m_digits.size() - words);
    for (size_t i = 0; i < out.size(); ++i) {
        uint64_t lo = a.m_digits[i + words];
        uint64_t hi = i + words + 1 < a.m_digits.size() ? a.m_digits[i + words + 1] : 0;
        out[i] = static_cast<uint32_t>(((hi << 32) | lo) >> rest);
    }
    target.m_digits = std::move(out);
    target.Trim();
}

// 0 stands both for zero and for a number too large for 16 bits.
uint16_t BigNumber::ToUInt16() const {
    if (m_digits.size() == 1 && m_digits[0] <= 0xFFFF) return static_cast<uint16_t>(m_digits[0]);
    return 0;
}

void BigNumber::FromBytes(const uint8_t* bytes, size_t length) {
    m_digits.assign((length + 3) / 4, 0);
    for (size_t i = 0; i < length; ++i) {
        // Big-endian input: 01 02 03 04 05 becomes the digits 0x02030405, 0x01.
        size_t fromEnd = length - 1 - i;
        m_digits[fromEnd / 4] |= uint32_t{bytes[i]} << (8 * (fromEnd % 4));
    }
    Trim();
}

size_t BigNumber::ToBytes(uint8_t* output, size_t capacity) const {
    if (output == nullptr || IsZero()) return 0;
    const uint32_t top = m_digits.back();
    // Leading zero bytes are left out, so callers wanting a fixed width must pad on the left
    // themselves. The digits 0x02030405, 0x01 take 4 + 1 bytes.
    const size_t topBytes = top > 0xFFFFFF ? 4 : top > 0xFFFF ? 3 : top > 0xFF ? 2 : 1;
    const size_t count = (m_digits.size() - 1) * 4 + topBytes;
    if (capacity < count) return 0;
    for (size_t i = 0; i < count; ++i) {
        size_t fromEnd = count - 1 - i;
        output[i] = static_cast<uint8_t>(m_digits[fromEnd / 4] >> (8 * (fromEnd % 4)));
    }
    return count;
}

namespace {

// DER prefix of a SHA-512 DigestInfo (RFC 8017, section 9.2).
constexpr uint8_t kSha512DigestInfo[] = {0x30, 0x51, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                         0x65, 0x03, 0x04, 0x02, 0x03, 0x05, 0x00, 0x04, 0x40};
constexpr size_t kSha512Size = 64;

// Fingerprints (RsaPublicKey::ModulusFingerprint) of keys whose private
// halves were once kept in the repository: a development static-data key and
// the signature tests' key. Nothing may trust them again.
constexpr uint8_t kRetiredFingerprints[][kSha256DigestSize] = {
    {0x7f, 0x81, 0x40, 0xd8, 0x14, 0xc1, 0xb7, 0xf9, 0x5b, 0x05, 0xe5, 0x5e, 0xb0, 0x7e, 0x22, 0x8f,
     0xde, 0xb8, 0x38, 0xa1, 0xab, 0xdd, 0xfc, 0x07, 0x46, 0x8d, 0x86, 0x10, 0xc1, 0x6c, 0xac, 0x31},
    {0x38, 0x3d, 0x96, 0xfd, 0x17, 0x65, 0x1e, 0x56, 0xa7, 0x37, 0x14, 0xa1, 0xb9, 0xcc, 0xc3, 0x61,
     0x68, 0x83, 0xfb, 0xc0, 0xf7, 0x91, 0xc5, 0x36, 0x25, 0x0a, 0x69, 0x7f, 0x2b, 0x65, 0x76, 0xcc},
};

}  // namespace

void RsaPublicKey::ModulusFingerprint(const uint8_t* modulus, size_t length, uint8_t fingerprint[32]) {
    // Zeros in front do not change the number, so a modulus with a leading zero byte has the same
    // fingerprint as one without.
    while (length > 0 && modulus != nullptr && *modulus == 0) {
        ++modulus;
        --length;
    }
    Sha256 sha;
    sha.Begin();
    if (length > 0) sha.Update(modulus, length);
    sha.Finish(fingerprint);
}

bool RsaPublicKey::IsRetiredModulus(const uint8_t* modulus, size_t length) {
    uint8_t fingerprint[kSha256DigestSize];
    ModulusFingerprint(modulus, length, fingerprint);
    for (const auto& retired : kRetiredFingerprints)
        if (std::memcmp(retired, fingerprint, kSha256DigestSize) == 0) return true;
    return false;
}

RsaPublicKey::RsaPublicKey(const uint8_t* modulus, size_t modulusLength, const uint8_t* exponent,
                           size_t exponentLength) {
    m_modulus.FromBytes(modulus, modulusLength);
    m_exponent.FromBytes(exponent, exponentLength);
    std::vector<uint8_t> scratch(m_modulus.GetLength() * 4);
    m_modulusSize = m_modulus.ToBytes(scratch.data(), scratch.size());
    m_retired = IsRetiredModulus(scratch.data(), m_modulusSize);
}

// Handles the lowest exponent bit. With exponent 5 (binary 101) the result takes base, the base
// becomes its square and then its fourth power, and the third step multiplies that in for base^5.
// Reducing after each product keeps the numbers from growing.
void RsaPublicKey::Step(RsaOperation& operation) const {
    BigNumber quotient;
    if (operation.remainingExponent.IsOdd()) {
        BigNumber::Multiply(operation.result, operation.result, operation.base);
        BigNumber::DivideWithRemainder(operation.result, m_modulus, quotient);
    }
    BigNumber::ShiftRight(operation.remainingExponent, operation.remainingExponent, 1);
    if (operation.remainingExponent.IsZero()) return;  // the last squaring would be wasted
    BigNumber::Multiply(operation.base, operation.base, operation.base);
    BigNumber::DivideWithRemainder(operation.base, m_modulus, quotient);
}

std::unique_ptr<RsaOperation> RsaPublicKey::BeginApply(const uint8_t* input, size_t length) const {
    auto operation = std::make_unique<RsaOperation>();
    operation->base.FromBytes(input, length);
    operation->result = BigNumber(1);
    // A copy, since Step shifts it down to zero.
    operation->remainingExponent = m_exponent;
    // Only noted here; MatchesSha512Encoding is what turns away other lengths and values from the
    // modulus up.
    operation->signatureShaped =
        length == m_modulusSize && BigNumber::Compare(operation->base, m_modulus) < 0;
    return operation;
}

bool RsaPublicKey::ContinueApply(RsaOperation& operation, uint32_t budgetMicroseconds) const {
    Clock& clock = GetClock();
    const uint64_t start = clock.MonotonicTicks();
    for (;;) {
        // Tested before the clock, so finished work reports true even with a budget of 0. The
        // budget is looked at between steps, so a call can overrun by one step.
        if (operation.remainingExponent.IsZero()) return true;
        const auto elapsed = static_cast<uint64_t>(TicksToMicroseconds(clock.MonotonicTicks() - start));
        if (elapsed >= budgetMicroseconds) return false;
        Step(operation);
    }
}

size_t RsaPublicKey::FinishApply(std::unique_ptr<RsaOperation> operation, uint8_t* output,
                                 size_t capacity) const {
    if (!operation) return 0;
    while (!operation->remainingExponent.IsZero()) Step(*operation);
    return operation->result.ToBytes(output, capacity);
}

size_t RsaPublicKey::Apply(const uint8_t* input, size_t length, uint8_t* output, size_t capacity) const {
    return FinishApply(BeginApply(input, length), output, capacity);
}

bool RsaPublicKey::MatchesSha512Encoding(const RsaOperation& operation, const uint8_t* digest) const {
    const size_t k = m_modulusSize;
    // The 11 bytes are 00 01, at least eight FF and the 00 before the digest info, so k must be at
    // least 11 + 19 + 64 = 94.
    if (!operation.signatureShaped || k < 11 + sizeof(kSha512DigestInfo) + kSha512Size) return false;
    // The result right-aligned in k bytes, as the encoded message is laid out.
    std::vector<uint8_t> actual(k, 0);
    std::vector<uint8_t> raw(k, 0);
    // ToBytes drops the encoding's leading 00, so count is k - 1 for a good signature and the
    // bytes are moved right by one.
    size_t count = operation.result.ToBytes(raw.data(), raw.size());
    std::memcpy(actual.data() + (k - count), raw.data(), count);

    // Builds the whole expected block instead of parsing the actual one, so padding, digest info
    // and digest must all match. With k = 256 there are 170 bytes of FF.
    std::vector<uint8_t> expected(k, 0xFF);
    expected[0] = 0x00;
    expected[1] = 0x01;
    const size_t tail = sizeof(kSha512DigestInfo) + kSha512Size;
    expected[k - tail - 1] = 0x00;
    std::memcpy(expected.data() + (k - tail), kSha512DigestInfo, sizeof(kSha512DigestInfo));
    std::memcpy(expected.data() + (k - kSha512Size), digest, kSha512Size);

    uint8_t diff = 0;
    for (size_t i = 0; i < k; ++i) diff |= static_cast<uint8_t>(actual[i] ^ expected[i]);
    return diff == 0;
}

bool RsaPublicKey::VerifySha512(const uint8_t* signature, size_t length, const uint8_t* digest) const {
    return FinishVerifySha512(BeginApply(signature, length), digest);
}

bool RsaPublicKey::FinishVerifySha512(std::unique_ptr<RsaOperation> operation, const uint8_t* digest) const {
    // A retired key fails here whatever the signature; Apply does not look at that flag.
    if (!operation || digest == nullptr || m_retired) return false;
    while (!operation->remainingExponent.IsZero()) Step(*operation);
    return MatchesSha512Encoding(*operation, digest);
}

}  // namespace Gantry
