// remote-config-signer --key PRIVATE.pem --name NAME --base BASE [--expire SECONDS]
//                      [--aes-key KEY --aes-iv IV] INPUT.json OUTDIR
//
// Encrypts INPUT.json with AES-128-CBC (key and vector: the deployment settings
// AES_KEY and AES_IV unless given), signs the encrypted bytes with the RSA key
// (SHA-512, PKCS #1 v1.5) and writes into OUTDIR:
//   NAME + "json"         the HTTP document {"data", "signature", "expire"}
//   NAME + ".dat" / ".sig" the saved pair, as the game keeps it
//   NAME + "txt"          the DNS TXT record set, one "owner<TAB>text" a line:
//                         NAME "BASE;count-hex;first piece", BASE the signature,
//                         then "0.BASE", "1.BASE", ... the further pieces.
// NAME and BASE are DNS names; a trailing "." is added when missing.
//
// remote-config-signer --static-data --key PRIVATE.pem [--aes-key KEY --aes-iv IV] INPUT.json OUTPUT
//
// Signs one file of the online client's static data: {"data": INPUT} packed
// as a message body (two length words, zlib level 9), encrypted with the
// message cipher (ORBWIRE_MESSAGE_KEY and ORBWIRE_MESSAGE_IV unless given),
// written to OUTPUT, and its 128-byte signature (SHA-512, PKCS #1 v1.5 over
// the encrypted bytes) to OUTPUT + ".sig".
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Envelope.h"
#include "config/Deployment.h"
#include "engine/core/crypto/Aes.h"
#include "engine/core/crypto/Base64.h"

namespace {

// Each TXT character-string holds at most 255 bytes.
constexpr size_t kMaxTxt = 255;

int Usage() {
    std::fprintf(stderr,
                 "usage: remote-config-signer --key PRIVATE.pem --name NAME --base BASE [--expire SECONDS]\n"
                 "                            [--aes-key KEY --aes-iv IV] INPUT.json OUTDIR\n"
                 "       remote-config-signer --static-data --key PRIVATE.pem [--aes-key KEY --aes-iv IV]\n"
                 "                            INPUT.json OUTPUT\n");
    return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string Base64(const std::string& bytes) {
    std::vector<char> out(Gantry::Base64EncodedSize(bytes.size()));
    Gantry::Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data(),
                         out.size());
    return std::string(out.data());
}

bool Sign(const std::string& keyPath, const std::string& data, std::string& signature) {
    FILE* f = std::fopen(keyPath.c_str(), "rb");
    if (f == nullptr) return false;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (key == nullptr) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha512(), nullptr, key) == 1 &&
              EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()),
                             data.size()) == 1;
    if (ok) {
        signature.resize(length);
        ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        signature.resize(length);
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

std::string Dotted(std::string name) {
    if (name.empty() || name.back() != '.') name.push_back('.');
    return name;
}

int SignStaticData(const std::string& keyPath, const std::string& aesKey, const std::string& aesIv,
                   const std::string& input, const std::string& output) {
    std::string json;
    if (!ReadFile(input, json) || json.empty()) {
        std::fprintf(stderr, "remote-config-signer: cannot read %s\n", input.c_str());
        return 1;
    }
    std::string body;
    if (Orbwire::PackBody("{\"data\":" + json + "}", body) != Orbwire::BodyError::kNone) {
        std::fprintf(stderr, "remote-config-signer: cannot compress %s\n", input.c_str());
        return 1;
    }
    Gantry::AesCbcCipher cipher;
    cipher.SetKey(aesKey.data(), aesIv.data());
    const std::string data = cipher.EncryptToString(body.data(), body.size());
    std::string signature;
    if (!Sign(keyPath, data, signature) || signature.size() != 128) {
        std::fprintf(stderr, "remote-config-signer: signing with %s failed (an RSA-1024 key is needed)\n",
                     keyPath.c_str());
        return 1;
    }
    if (!WriteFile(output, data) || !WriteFile(output + ".sig", signature)) {
        std::fprintf(stderr, "remote-config-signer: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string keyPath, name, base, input, outDir;
    std::string aesKey, aesIv;
    long expire = 3600;
    bool staticData = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string value;
        if (a == "--static-data") {
            staticData = true;
        } else if (a == "--key") {
            if (!next(keyPath)) return Usage();
        } else if (a == "--name") {
            if (!next(name)) return Usage();
        } else if (a == "--base") {
            if (!next(base)) return Usage();
        } else if (a == "--aes-key") {
            if (!next(aesKey)) return Usage();
        } else if (a == "--aes-iv") {
            if (!next(aesIv)) return Usage();
        } else if (a == "--expire") {
            if (!next(value)) return Usage();
            expire = std::strtol(value.c_str(), nullptr, 10);
        } else {
            positional.push_back(a);
        }
    }
    if (keyPath.empty() || positional.size() != 2 || (!staticData && (name.empty() || base.empty())))
        return Usage();
    // Static data travels under the online client's message cipher.
    if (aesKey.empty()) aesKey = Tunemoor::Config::Get(staticData ? "ORBWIRE_MESSAGE_KEY" : "AES_KEY");
    if (aesIv.empty()) aesIv = Tunemoor::Config::Get(staticData ? "ORBWIRE_MESSAGE_IV" : "AES_IV");
    if (aesKey.size() != Gantry::kAesKeySize || aesIv.size() != Gantry::kAesBlockSize) {
        std::fprintf(stderr, "remote-config-signer: the AES key and vector must be 16 characters each\n");
        return 1;
    }
    if (staticData) return SignStaticData(keyPath, aesKey, aesIv, positional[0], positional[1]);
    input = positional[0];
    outDir = positional[1];
    name = Dotted(name);
    base = Dotted(base);

    std::string json;
    if (!ReadFile(input, json) || json.empty()) {
        std::fprintf(stderr, "remote-config-signer: cannot read %s\n", input.c_str());
        return 1;
    }
    Gantry::AesCbcCipher cipher;
    cipher.SetKey(aesKey.data(), aesIv.data());
    std::string data = cipher.EncryptToString(json.data(), json.size());
    std::string signature;
    if (!Sign(keyPath, data, signature) || signature.size() != 128) {
        std::fprintf(stderr, "remote-config-signer: signing with %s failed (an RSA-1024 key is needed)\n",
                     keyPath.c_str());
        return 1;
    }
    std::string dataText = Base64(data);
    std::string signatureText = Base64(signature);

    std::string document = "{\"data\":\"" + dataText + "\",\"signature\":\"" + signatureText +
                           "\",\"expire\":" + std::to_string(expire) + "}\n";

    // The root carries as much of the data text as fits beside the base name and the count.
    std::vector<std::string> pieces;
    size_t firstRoom = kMaxTxt - base.size() - 2 - 2;
    std::string first = dataText.substr(0, firstRoom);
    for (size_t at = first.size(); at < dataText.size(); at += kMaxTxt)
        pieces.push_back(dataText.substr(at, kMaxTxt));
    if (first.empty() || pieces.size() > 255 || base.size() + 6 > kMaxTxt) {
        std::fprintf(stderr, "remote-config-signer: the configuration does not fit in 256 TXT records\n");
        return 1;
    }
    char count[8];
    std::snprintf(count, sizeof(count), "%zx", pieces.size());
    std::string records = name + "\t" + base + ";" + count + ";" + first + "\n";
    records += base + "\t" + signatureText + "\n";
    for (size_t i = 0; i < pieces.size(); ++i)
        records += std::to_string(i) + "." + base + "\t" + pieces[i] + "\n";

    std::string prefix = outDir + "/" + name;
    bool ok = WriteFile(prefix + "json", document) && WriteFile(prefix + ".dat", data) &&
              WriteFile(prefix + ".sig", signature) && WriteFile(prefix + "txt", records);
    if (!ok) {
        std::fprintf(stderr, "remote-config-signer: cannot write into %s\n", outDir.c_str());
        return 1;
    }
    return 0;
}
