// libFuzzer target: remote-configuration documents from outside. The first
// byte picks what the rest is:
//   0  the CDN's HTTP document (JSON with data, signature and expiry)
//   1  DNS replies: the root record's reply, then the pieces' replies, each
//      as a 16-bit little-endian length and the message
//   2  a saved configuration: 128 signature bytes (".sig"), then ".dat"
//   3  a decrypted configuration text, as a fetcher hands it on
// Fetch results go to the service manager configuration as in the game, with
// the test key and cipher, so the seeds made by the signer verify.
//   make fuzz FUZZ_TARGETS=remote_config FUZZ_SECONDS=60
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/net/DnsClient.h"
#include "engine/platform/net/DnsMessage.h"
#include "engine/platform/net/Http.h"
#include "engine/services/RemoteConfig.h"
#include "engine/services/ServiceManagerConfig.h"
#include "fuzz/support/Scratch.h"

namespace {

using namespace Gantry;

enum Mode : uint8_t {
    kCdnDocument = 0,
    kDnsReplies = 1,
    kSavedFiles = 2,
    kDecryptedText = 3,
    kModeCount = 4
};

constexpr size_t kMaxInput = 512 * 1024;
// Nothing listens on the discard port of the loopback: no request leaves the machine.
constexpr uint16_t kNoServerPort = 9;
// Verification runs in slices of a frame; this many always finish it.
constexpr int kMaxVerifySteps = 200;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Setup;
Setup& GetSetup();

struct Setup {
    std::string folder;
    std::unique_ptr<ServiceManagerConfig> config;

    Setup() {
        folder = FuzzScratch::MakeFolder("tunemoor-fuzz-config-");
        // The folder holds what the fetchers saved: gone with the process.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(GetSetup().folder, ignored);
        });
        auto* save = new StdioFileSource;
        save->SetBasePath(folder.c_str(), false);
        FileSystem::GetInstance().AddSource(save, HashName("save"), 2);
        std::string modulus = ReadText(TUNEMOOR_TEST_KEY_DIR "/rsa1024_test_modulus.hex");
        while (!modulus.empty() && (modulus.back() == '\n' || modulus.back() == '\r')) modulus.pop_back();
        setenv("TUNEMOOR_AES_KEY", "services-test-k1", 1);
        setenv("TUNEMOOR_AES_IV", "services-testiv1", 1);
        setenv("TUNEMOOR_REMOTE_CONFIG_RSA_MODULUS", modulus.c_str(), 1);
        setenv("TUNEMOOR_REMOTE_CONFIG_RSA_EXPONENT", "010001", 1);
        setenv("TUNEMOOR_REMOTE_CONFIG_CDN_URL",
               ("http://127.0.0.1:" + std::to_string(kNoServerPort) + "/").c_str(), 1);
        ResetRemoteConfigCrypto();
        DnsClient::GetInstance().SetResolver("127.0.0.1", kNoServerPort);
        config = std::make_unique<ServiceManagerConfig>(folder.c_str(), nullptr);
    }

    bool AlwaysNew(const uint8_t*) { return true; }
    int32_t OnResult(int32_t kind, const AsciiString& name, const char* text, const uint8_t* signature,
                     const uint8_t* data, int32_t length, int64_t expiry) {
        return config->OnFetchResult(kind, name, text, signature, data, length, expiry);
    }
};

Setup& GetSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

template <typename Fetcher>
void Start(Fetcher& fetcher) {
    Setup& s = GetSetup();
    fetcher.Start(AsciiString("cfg.fuzz.test."), SignatureTest(&s, &Setup::AlwaysNew),
                  RemoteConfigCallback(&s, &Setup::OnResult));
}

void FetchFromCdn(const uint8_t* data, size_t size) {
    CdnConfigFetcher fetcher;
    Start(fetcher);
    HttpResponse response;
    response.statusCode = 200;
    response.received = true;
    response.body.assign(data, data + size);
    fetcher.OnResponse(nullptr, &response);
    for (int i = 0; i < kMaxVerifySteps && fetcher.GetState() == kFetcherRunning; ++i) fetcher.Update();
}

void FetchFromDns(const uint8_t* data, size_t size) {
    {
        DnsTxtConfigFetcher fetcher;
        Start(fetcher);
        bool root = true;
        while (size >= 2) {
            const size_t length = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
            DnsMessage reply;
            reply.Parse(data + 2, length);
            if (root)
                fetcher.OnRootRecord(&reply);
            else
                fetcher.OnPieceRecord(reply.IsEmpty() ? nullptr : &reply);
            root = false;
            data += 2 + length;
            size -= 2 + length;
        }
    }
    // The queries the fetcher asked for were never answered: drop them.
    DnsClient::ResetForTests();
    DnsClient::GetInstance().SetResolver("127.0.0.1", kNoServerPort);
}

void LoadSaved(const uint8_t* data, size_t size) {
    Setup& s = GetSetup();
    const size_t signature = std::min(size, kRemoteConfigSignatureSize);
    std::ofstream(s.folder + "/fuzz.sig", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), signature);
    std::ofstream(s.folder + "/fuzz.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data + signature),
               static_cast<std::streamsize>(size - signature));
    s.config->LoadSavedConfig(AsciiString("fuzz"));
}

void HandOnText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const uint8_t signature[kRemoteConfigSignatureSize] = {1};
    GetSetup().OnResult(kRemoteConfigUpdated, AsciiString("fuzz.text."), text.c_str(), signature, data,
                        static_cast<int32_t>(size), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    switch (data[0] % kModeCount) {
        case kCdnDocument:
            FetchFromCdn(data + 1, size - 1);
            break;
        case kDnsReplies:
            FetchFromDns(data + 1, size - 1);
            break;
        case kSavedFiles:
            LoadSaved(data + 1, size - 1);
            break;
        default:
            HandOnText(data + 1, size - 1);
            break;
    }
    return 0;
}
