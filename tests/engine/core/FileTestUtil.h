// Helpers for file-layer tests: a scratch folder removed afterwards, host
// file reads and writes, and the fixture paths made at build time.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace FilesTest {

// Gives tests direct access to the host's disk, beside the file layer under test. A scratch folder
// lives as long as its TempDir object, and its operator/ builds the full paths that the read,
// write and lookup helpers take.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tunemoor-files-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, so pattern holds the
        // real path afterwards. On failure path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // An empty path means no folder was made. The error_code overload keeps a failed removal
        // from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

inline void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps line ends as given; the stream closes on return, so a read that follows
    // sees the bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, like an empty file; HostFileExists tells
// the two apart.
inline std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool HostFileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The temporaries a write of `target` has beside it ("<target>tmp" and six
// characters).
inline std::vector<std::string> TemporariesOf(const std::string& target) {
    std::vector<std::string> found;
    const std::filesystem::path t(target);
    std::error_code ec;
    // With ec, a folder that cannot be opened gives no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(t.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = t.filename().string() + "tmp";
        // For "save.dat" the prefix has 11 characters, so "save.dattmpAbC123" with 17 matches.
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0)
            found.push_back(entry.path().string());
    }
    return found;
}

inline std::string Fixture(const char* name) {
    return std::string(TUNEMOOR_TEST_BINARY_DIR) + "/files-a/" + name;
}

}  // namespace FilesTest
