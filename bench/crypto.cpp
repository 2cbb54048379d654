// SHA-512 and AES-128-CBC throughput, ours against OpenSSL's on the same buffers.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

#include "engine/core/crypto/Aes.h"
#include "engine/core/crypto/Sha2.h"

namespace {

// Fills the buffer from a linear congruential generator with a fixed seed, so equal sizes give
// equal bytes and both libraries work on the same input. The uint32_t arithmetic wraps modulo
// 2^32. Bits 16 to 23 become the byte because the low bits of such a generator repeat after short
// periods: the first step gives x = 3554416254, whose stored byte is 220.
std::vector<uint8_t> MakeBuffer(size_t size) {
    std::vector<uint8_t> buffer(size);
    uint32_t x = 12345;
    for (auto& b : buffer) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return buffer;
}

// Sixteen bytes select AES-128, and the IV is one 16-byte block. Both libraries get the same pair.
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t kIv[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

void Sha512_Gantry(benchmark::State& state) {
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    uint8_t digest[64];
    for (auto _ : state) {
        Gantry::Sha512Digest(buffer.data(), buffer.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Sha512_OpenSsl(benchmark::State& state) {
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    uint8_t digest[64];
    unsigned int length = 0;
    for (auto _ : state) {
        // The one-shot call sets up and releases its digest context internally, so that cost is
        // part of each iteration and weighs more at 1024 bytes than at 64 KiB.
        EVP_Digest(buffer.data(), buffer.size(), digest, &length, EVP_sha512(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Aes128CbcEncrypt_Gantry(benchmark::State& state) {
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(buffer.size());
    for (auto _ : state) {
        // Context and key setup are inside the timed loop, as the init call is in the OpenSSL
        // counterpart.
        Gantry::AesContext context;
        Gantry::AesContext::Init(context, 1, kKey, kIv);
        Gantry::AesCbcEncrypt(context, buffer.data(), out.data(), buffer.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Aes128CbcEncrypt_OpenSsl(benchmark::State& state) {
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(buffer.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        // Initialising again restores the IV; otherwise CBC would chain on from the last block of
        // the previous iteration.
        EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
        // With padding off and whole blocks as input, the update writes all the output and no
        // final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, out.data(), &n, buffer.data(), static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Aes128CbcDecrypt_Gantry(benchmark::State& state) {
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(buffer.size());
    for (auto _ : state) {
        Gantry::AesContext context;
        Gantry::AesContext::Init(context, 1, kKey, kIv);
        // The input is the generator's bytes, not real ciphertext. CBC without a padding check
        // decrypts any whole blocks, so only the plaintext is meaningless.
        Gantry::AesCbcDecrypt(context, buffer.data(), out.data(), buffer.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Aes128CbcDecrypt_OpenSsl(benchmark::State& state) {
    std::vector<uint8_t> buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(buffer.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
        // With padding on, the update would hold back the last block for a final call.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, out.data(), &n, buffer.data(), static_cast<int>(buffer.size()));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Sizes used for AES must stay multiples of 16: these are 64 and 4096 blocks.
BENCHMARK(Sha512_Gantry)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(Sha512_OpenSsl)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(Aes128CbcEncrypt_Gantry)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(Aes128CbcEncrypt_OpenSsl)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(Aes128CbcDecrypt_Gantry)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(Aes128CbcDecrypt_OpenSsl)->Arg(1024)->Arg(64 * 1024);

BENCHMARK_MAIN();
