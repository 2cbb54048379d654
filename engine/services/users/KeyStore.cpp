#include "engine/services/users/KeyStore.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "config/Deployment.h"
#include "engine/core/Warning.h"
#include "engine/core/crypto/Aes.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RefusedCopy.h"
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

// The store reloads every few seconds: a state that stays is said once,
// until the copies read again.
std::string g_lastSaid;

void SayOnce(const std::string& line) {
    if (line == g_lastSaid) return;
    g_lastSaid = line;
    WarningPrint("%s", line.c_str());
}

// A file under the save folder's copy's name that does not read as one is
// moved aside as a refused copy, so that no write of a new record replaces
// what it held. False when it stays in place.
bool MoveKeyFileAside(const std::string& path, const char* why) {
    for (FileSource* source : FileSystem::GetInstance().GetSources()) {
        auto* stdio = dynamic_cast<StdioFileSource*>(source);
        if (source->GetMountKey() != SaveMount() || stdio == nullptr) continue;
        const std::string host = stdio->ResolvePath(path.c_str());
        struct stat named {};
        if (::lstat(host.c_str(), &named) != 0) continue;
        for (int n = 1; n <= kMaxRefusedCopies; ++n) {
            const std::string aside = RefusedCopyName(path, n);
            if (stdio->MoveFile(path.c_str(), aside.c_str())) {
                WarningPrint("KeyStore: %s could not be read (%s); it was moved to %s\n", path.c_str(), why,
                             aside.c_str());
                return true;
            }
            if (::lstat(stdio->ResolvePath(aside.c_str()).c_str(), &named) != 0) break;
        }
        SayOnce("KeyStore: " + path + " could not be read (" + why + ") nor moved aside\n");
        return false;
    }
    return false;
}

// The save folder's file, up to its first NUL. False when it is missing,
// unreadable or too large to be a record.
bool ReadKeyFile(const std::string& path, std::string& text) {
    const uint32_t mount = SaveMount();
    if (!FileSystem::GetInstance().Exists(path.c_str(), mount)) return false;
    const int64_t size = FileSystem::GetInstance().GetFileSize(path.c_str(), mount);
    if (size < 0 || static_cast<uint64_t>(size) > kPrivateFileMaxBytes) {
        MoveKeyFileAside(path, "it is larger than a record may be");
        return false;
    }
    // The file source refuses to open an empty file, yet it holds a record:
    // the empty text, which a write may replace.
    if (size == 0) {
        text.clear();
        return true;
    }
    File file(path.c_str(), kFileModeRead, mount);
    if (!file.ReadAll()) {
        // Whatever does not read is kept.
        MoveKeyFileAside(path, "it cannot be opened as a file");
        return false;
    }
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
        // A pasteboard without the record (emptied, or holding only another
        // program's item) is no reason to start afresh over the keychain's
        // and the save folder's copies: they are read instead.
        std::string fromBoard = Decipher(board.GetData(kKeyStorePasteboardType));
        if (!fromBoard.empty()) {
            text = std::move(fromBoard);
            g_lastSaid.clear();
            return true;
        }
        SayOnce(std::string("KeyStore: the pasteboard holds no record \"") + name +
                "\"; the keychain's or the save folder's copy is read\n");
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
