// Unsigned big integers and the RSA public operation, at once or in steps
// bounded by a time budget so that a slow frame can spread the work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Gantry {

class BigNumber {
public:
    BigNumber(uint32_t value = 0);  // NOLINT: small values convert implicitly

    // -1, 0 or 1.
    static int Compare(const BigNumber& a, const BigNumber& b);
    // The target may be one of the operands.
    static void Add(BigNumber& target, const BigNumber& a, const BigNumber& b);
    static void Multiply(BigNumber& target, const BigNumber& a, const BigNumber& b);
    // The value becomes the remainder. A zero divisor leaves the value and gives a zero quotient.
    static void DivideWithRemainder(BigNumber& value, const BigNumber& divisor, BigNumber& quotient);
    // A negative count shifts the other way.
    static void ShiftLeft(BigNumber& target, const BigNumber& a, int bits);
    static void ShiftRight(BigNumber& target, const BigNumber& a, int bits);

    // The value when it is one digit that fits 16 bits, else 0.
    uint16_t ToUInt16() const;
    bool IsZero() const { return m_digits.empty(); }
    bool IsOdd() const { return !m_digits.empty() && (m_digits[0] & 1) != 0; }
    size_t GetLength() const { return m_digits.size(); }

    // Big-endian bytes; leading zero bytes are allowed.
    void FromBytes(const uint8_t* bytes, size_t length);
    // Big-endian bytes without leading zeros at the start of the output; the
    // count written. Writes nothing and returns 0 for a null output, a zero
    // value or too small a capacity.
    size_t ToBytes(uint8_t* output, size_t capacity) const;

private:
    void Trim();
    static void SubtractInPlace(BigNumber& value, const BigNumber& b);  // value >= b

    std::vector<uint32_t> m_digits;  // least significant first; the top digit is never 0
};

struct RsaOperation {
    BigNumber base;
    BigNumber result;
    BigNumber remainingExponent;
    // Whether the input had the modulus' byte size and was below it, as a
    // signature must be.
    bool signatureShaped = false;
};

class RsaPublicKey {
public:
    // Both numbers big-endian.
    RsaPublicKey(const uint8_t* modulus, size_t modulusLength, const uint8_t* exponent,
                 size_t exponentLength);

    // input^exponent mod modulus, written with BigNumber::ToBytes.
    size_t Apply(const uint8_t* input, size_t length, uint8_t* output, size_t capacity) const;

    std::unique_ptr<RsaOperation> BeginApply(const uint8_t* input, size_t length) const;
    // Runs steps until the exponent is used up (true) or the budget has passed (false).
    bool ContinueApply(RsaOperation& operation, uint32_t budgetMicroseconds) const;
    size_t FinishApply(std::unique_ptr<RsaOperation> operation, uint8_t* output, size_t capacity) const;

    // Checks the whole PKCS #1 v1.5 encoding of a SHA-512 digest, not only
    // the digest bytes: 00 01 FF..FF 00, the SHA-512 DigestInfo, the digest.
    bool VerifySha512(const uint8_t* signature, size_t length, const uint8_t* digest) const;
    bool FinishVerifySha512(std::unique_ptr<RsaOperation> operation, const uint8_t* digest) const;

    // The modulus' size in bytes (128 for a 1024-bit key).
    size_t GetModulusSize() const { return m_modulusSize; }

    // A key whose private half has been out of our hands: no signature made
    // for it verifies.
    bool IsRetired() const { return m_retired; }
    // SHA-256 of the modulus' big-endian bytes without leading zeros.
    static void ModulusFingerprint(const uint8_t* modulus, size_t length, uint8_t fingerprint[32]);
    static bool IsRetiredModulus(const uint8_t* modulus, size_t length);

private:
    void Step(RsaOperation& operation) const;
    bool MatchesSha512Encoding(const RsaOperation& operation, const uint8_t* digest) const;

    BigNumber m_modulus;
    BigNumber m_exponent;
    size_t m_modulusSize = 0;
    bool m_retired = false;
};

}  // namespace Gantry
