// Where the user store keeps its records. The shared record ("Users") lives
// in three places at once so that it survives a reinstall and the maker's
// other applications see it: a keychain item in the maker's access group, an
// enciphered copy on a persistent named pasteboard, and "KeyStore.<name>.txt"
// in the save folder. The device's own record lives only in
// "LocalKeyStore.<key>.txt". Both writers compare before they write: a copy
// that changed since the writer last saw it is not overwritten.
//
// The text formats are those the maker's other applications read (plain
// text, one NUL after it); the files are 0600 in 0700 folders, and no text
// read or written here ever reaches a log.
#pragma once

#include <string>

namespace Gantry {

inline constexpr const char* kKeyStoreService = "Corvale";
inline constexpr const char* kKeyStorePasteboardType = "orbwireUIPasteboardData";

class KeyStore {
public:
    // The pasteboard when it exists (its copy wins, even empty), else a
    // non-empty keychain item, else the file.
    static bool Read(const char* name, std::string& text);
    // False when the record changed elsewhere since `previous` (then at most
    // the file is rewritten, and only while it still holds `previous`) or
    // when nothing took the text.
    static bool Write(const char* name, const std::string& text, const std::string& previous);

    // The pieces, for tests and the maker's-other-application fixtures.
    static std::string GetAccessGroup();
    static std::string GetPasteboardName();
    static std::string GetFileName(const char* name);
    static std::string Encipher(const std::string& text);
    // The plain text up to its first NUL.
    static std::string Decipher(const std::string& bytes);
};

class LocalKeyStore {
public:
    static bool Read(const char* key, std::string& text);
    static bool Write(const char* key, const std::string& text, const std::string& previous);
    static std::string GetFileName(const char* key);
};

// In the save folder: when the file holds a text other than `previous`,
// nothing is written and the answer is false; otherwise the text and one
// NUL replace the file whole.
bool WriteSaveFileIfUnchanged(const std::string& path, const std::string& text, const std::string& previous);

}  // namespace Gantry
