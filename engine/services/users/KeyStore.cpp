#include "engine/services/users/KeyStore.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "config/Deployment.h"
#include "engine/core/crypto/Aes.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/services/users/Keychain.h"
#include "engine/services/users/NamedPasteboard.h"
#include "engine/services/users/PrivateFiles.h"

namespace Gantry {

namespace {

constexpr size_t kCipherTextSize = 16;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kKeyFolderMode = 0700;

uint32_t SaveMount() {
    return HashName("save");
}

std::string UpToNul(const std::string& bytes) {
    return bytes.substr(0, std::strlen(bytes.c_str()));
}

// The save folder's copies hold tokens: keep them private like the others.
void RestrictSaveFile(const std::string& path) {
    for (FileSource* source : FileSystem::GetInstance().GetSources()) {
        if (source->GetMountKey() != SaveMount()) continue;
        auto* stdio = dynamic_cast<StdioFileSource*>(source);
        if (stdio == nullptr || !stdio->Exists(path.c_str())) continue;
        const std::string host = stdio->ResolvePath(path.c_str());
        ::chmod(host.c_str(), kPrivateFileMode);
        const std::string folder = std::filesystem::path(host).parent_path().string();
        if (!folder.empty()) ::chmod(folder.c_str(), kKeyFolderMode);
        return;
    }
}

// The save folder's file, up to its first NUL. False when it is missing,
// unreadable or too large to be a record.
bool ReadKeyFile(const std::string& path, std::string& text) {
    const uint32_t mount = SaveMount();
    if (!FileSystem::GetInstance().Exists(path.c_str(), mount)) return false;
    const int64_t size = FileSystem::GetInstance().GetFileSize(path.c_str(), mount);
    if (size < 0 || static_cast<uint64_t>(size) > kPrivateFileMaxBytes) return false;
    // The file source refuses to open an empty file, yet it holds a record:
    // the empty text, which a write may replace.
    if (size == 0) {
        text.clear();
        return true;
    }
    File file(path.c_str(), kFileModeRead, mount);
    if (!file.ReadAll()) return false;
    const char* data = reinterpret_cast<const char*>(file.GetData());
    text = UpToNul(std::string(data, file.GetSize()));
    return true;
}

bool ReplaceSaveFile(const std::string& path, const std::string& text) {
    File file(path.c_str(), kFileModeWrite, SaveMount());
    bool ok = file.Open() && file.Write(text.c_str(), static_cast<uint32_t>(text.size() + 1));
    if (!ok) {
        file.Abort();
        return false;
    }
    ok = file.Close();
    if (ok) RestrictSaveFile(path);
    return ok;
}

bool MakeCipher(AesCbcCipher& cipher) {
    const std::string key = Tunemoor::Config::Get("USERSTORE_PASTEBOARD_KEY");
    const std::string iv = Tunemoor::Config::Get("USERSTORE_PASTEBOARD_IV");
    if (key.size() != kCipherTextSize || iv.size() != kCipherTextSize) return false;
    cipher.SetKey(key.data(), iv.data());
    return true;
}

KeychainQuery QueryFor(const char* name) {
    return KeychainQuery{kKeyStoreService, KeyStore::GetAccessGroup(), name};
}

}  // namespace

bool WriteSaveFileIfUnchanged(const std::string& path, const std::string& text, const std::string& previous) {
    std::string current;
    if (FileSystem::GetInstance().Exists(path.c_str(), SaveMount())) {
        if (!ReadKeyFile(path, current)) return false;
        if (!current.empty() && current != previous) return false;
    }
    // A shorter text must not leave the old bytes behind: replace the file whole.
    return ReplaceSaveFile(path, text);
}

std::string KeyStore::GetAccessGroup() {
    return Tunemoor::Config::Get("MAKER_TEAM_ID") + "." + Tunemoor::Config::Get("MAKER_DOMAIN_PREFIX") +
           ".UserStore";
}

std::string KeyStore::GetPasteboardName() {
    return Tunemoor::Config::Get("MAKER_DOMAIN_PREFIX") + ".orbwireUserStore";
}

std::string KeyStore::GetFileName(const char* name) {
    return std::string("KeyStore.") + name + ".txt";
}

std::string KeyStore::Encipher(const std::string& text) {
    AesCbcCipher cipher;
    if (!MakeCipher(cipher)) return {};
    return cipher.EncryptToString(text.data(), text.size());
}

std::string KeyStore::Decipher(const std::string& bytes) {
    AesCbcCipher cipher;
    if (!MakeCipher(cipher) || bytes.empty()) return {};
    // Whole blocks only; a torn copy's tail is dropped.
    const size_t whole = bytes.size() - bytes.size() % kCipherTextSize;
    if (whole == 0) return {};
    return UpToNul(cipher.DecryptToString(bytes.data(), whole));
}

bool KeyStore::Read(const char* name, std::string& text) {
    if (name == nullptr) return false;
    NamedPasteboard board;
    if (NamedPasteboard::Find(GetPasteboardName(), board)) {
        text = Decipher(board.GetData(kKeyStorePasteboardType));
        return true;
    }
    std::string value;
    if (Keychain::Read(QueryFor(name), value)) {
        value = UpToNul(value);
        if (!value.empty()) {
            text = value;
            return true;
        }
    }
    return ReadKeyFile(GetFileName(name), text);
}

bool KeyStore::Write(const char* name, const std::string& text, const std::string& previous) {
    if (name == nullptr) return false;
    const std::string file = GetFileName(name);
    std::string stored;
    if (Read(name, stored) && stored != previous) return WriteSaveFileIfUnchanged(file, text, previous);

    const bool fileOk = ReplaceSaveFile(file, text);
    NamedPasteboard board = NamedPasteboard::FindOrCreate(GetPasteboardName());
    board.SetPersistent(true);
    board.SetData(kKeyStorePasteboardType, Encipher(text));
    const bool keychainOk = Keychain::Write(QueryFor(name), text);
    if (keychainOk || fileOk) return true;
    return WriteSaveFileIfUnchanged(file, text, previous);
}

std::string LocalKeyStore::GetFileName(const char* key) {
    return std::string("LocalKeyStore.") + key + ".txt";
}

bool LocalKeyStore::Read(const char* key, std::string& text) {
    if (key == nullptr) return false;
    return ReadKeyFile(GetFileName(key), text);
}

bool LocalKeyStore::Write(const char* key, const std::string& text, const std::string& previous) {
    if (key == nullptr) return false;
    return WriteSaveFileIfUnchanged(GetFileName(key), text, previous);
}

}  // namespace Gantry
