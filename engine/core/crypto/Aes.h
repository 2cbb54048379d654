// AES-128 in CBC mode with zero padding to whole blocks. Every cipher call
// starts from the stored vector with a fresh key schedule, so calls never
// depend on one another. The padding carries no length: callers that need
// the exact plaintext length keep it themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Gantry {

inline constexpr size_t kAesBlockSize = 16;
inline constexpr size_t kAesKeySize = 16;

struct AesContext {
    uint32_t encryptKeys[44];  // 11 round keys
    uint32_t decryptKeys[44];  // the equivalent inverse cipher's round keys
    uint8_t chain[16];         // the vector at the start of a call, then the last ciphertext block
    uint32_t blockLength;

    // Expands the key and copies the vector (zeros when null). Modes up to 2
    // also prepare the decryption round keys.
    static void Init(AesContext& context, int mode, const uint8_t* key, const uint8_t* vector);
};

// CBC over the buffer; input and output may be the same memory. Encryption
// rounds a partial last block up with zero bytes, so the output must hold the
// rounded-up length. Decryption takes whole blocks only.
void AesCbcEncrypt(AesContext& context, const uint8_t* input, uint8_t* output, size_t length);
void AesCbcDecrypt(AesContext& context, const uint8_t* input, uint8_t* output, size_t length);

using AesRoutine = void (*)(AesContext&, const uint8_t*, uint8_t*, size_t);

class AesCipher {
public:
    virtual ~AesCipher() = default;

    virtual int GetMode() const = 0;
    virtual AesRoutine GetEncryptRoutine() const = 0;
    virtual AesRoutine GetDecryptRoutine() const = 0;

    // Copies 16 bytes of each.
    void SetKey(const void* key, const void* vector);

    // The input zero-padded to whole blocks, encrypted; empty input gives "".
    std::string EncryptToString(const void* bytes, size_t length) const;
    std::string EncryptToString(const char* text) const;
    // Decrypts the zero-padded input and writes its first length bytes.
    void DecryptInPlace(const void* bytes, size_t length, void* output) const;
    // The whole decrypted padded input, padding included.
    std::string DecryptToString(const void* bytes, size_t length) const;

protected:
    uint8_t m_key[kAesKeySize] = {};
    uint8_t m_vector[kAesBlockSize] = {};

private:
    std::string Run(const void* bytes, size_t length, bool encrypt) const;
};

// The CBC cipher used for remote configuration and service payloads.
class AesCbcCipher final : public AesCipher {
public:
    int GetMode() const override { return 1; }
    AesRoutine GetEncryptRoutine() const override { return &AesCbcEncrypt; }
    AesRoutine GetDecryptRoutine() const override { return &AesCbcDecrypt; }
};

}  // namespace Gantry
