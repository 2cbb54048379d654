// archive-packer: builds a password-protected zip whose entries all lie under
// one folder prefix ("DataIOS/" by default), with the prefix's folder entry
// first, as the engine's archive source expects.
//
//   archive-packer -o out.zip [--prefix DataIOS/] [--method trad|aes256|none]
//                  [--dir folder] [--file name=path] [--root name=path]
//
// --dir packs a folder tree below the prefix; --file adds one file below the
// prefix under the given name; --root adds one file at the archive root,
// outside the prefix (tests use it to check such entries are not served).
//
// The password is the deployment's archive password (config/Deployment.h),
// overridden by TUNEMOOR_ARCHIVE_PASSWORD in the environment. It is never
// taken from the command line, where every user of the machine could read it
// in the process list.
//
// Entries are encrypted with the traditional PKWARE scheme unless --method
// says otherwise. The password ships inside the game, so AES-256 hides
// nothing more from someone holding the program, while its per-entry key
// derivation costs about a millisecond on every entry the game opens;
// traditional encryption keeps the archive closed to casual unzipping at a
// few microseconds an entry.
#include "config/Deployment.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;    // full name inside the archive
    std::string source;  // host file; empty for a folder entry
};

void Usage() {
    std::fprintf(stderr,
                 "usage: archive-packer -o out.zip [--prefix DataIOS/] [--method trad|aes256|none] "
                 "[--dir folder] [--file name=path] [--root name=path]\n"
                 "The password comes from TUNEMOOR_ARCHIVE_PASSWORD or the deployment default.\n");
}

bool ReadHostFile(const std::string& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool SplitNameValue(const std::string& arg, std::string& name, std::string& path) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size()) return false;
    name = arg.substr(0, eq);
    path = arg.substr(eq + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string password = Tunemoor::Config::Get("ARCHIVE_PASSWORD");
    std::string prefix = "DataIOS/";
    std::string method = "trad";
    std::vector<Entry> prefixed;  // names relative to the prefix
    std::vector<Entry> rooted;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if ((a == "-o" || a == "--out") && hasValue) {
            out = argv[++i];
        } else if (a == "-p" || a == "--password") {
            std::fprintf(stderr,
                         "archive-packer: the password is not taken on the command line, where the process "
                         "list shows it; set TUNEMOOR_ARCHIVE_PASSWORD instead\n");
            return 2;
        } else if (a == "--prefix" && hasValue) {
            prefix = argv[++i];
        } else if (a == "--method" && hasValue) {
            method = argv[++i];
        } else if (a == "--dir" && hasValue) {
            const std::filesystem::path root = argv[++i];
            std::error_code ec;
            std::vector<Entry> found;
            for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                const std::string rel = it->path().lexically_relative(root).generic_string();
                if (it->is_directory())
                    found.push_back({rel + "/", ""});
                else if (it->is_regular_file())
                    found.push_back({rel, it->path().string()});
            }
            if (ec) {
                std::fprintf(stderr, "archive-packer: cannot read folder %s: %s\n", root.c_str(),
                             ec.message().c_str());
                return 1;
            }
            prefixed.insert(prefixed.end(), found.begin(), found.end());
        } else if ((a == "--file" || a == "--root") && hasValue) {
            Entry e;
            if (!SplitNameValue(argv[++i], e.name, e.source)) {
                Usage();
                return 2;
            }
            (a == "--file" ? prefixed : rooted).push_back(e);
        } else {
            Usage();
            return 2;
        }
    }
    if (out.empty()) {
        Usage();
        return 2;
    }

    zip_uint16_t em = ZIP_EM_NONE;
    if (method == "aes256")
        em = ZIP_EM_AES_256;
    else if (method == "trad")
        em = ZIP_EM_TRAD_PKWARE;
    else if (method != "none") {
        Usage();
        return 2;
    }
    if (em != ZIP_EM_NONE && password.empty()) {
        std::fprintf(stderr, "archive-packer: no password for an encrypted archive\n");
        return 2;
    }
    if (!prefix.empty() && prefix.back() == '\\') prefix.back() = '/';
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';

    // Archive order is part of the build's output: keep it stable.
    std::sort(prefixed.begin(), prefixed.end(),
              [](const Entry& x, const Entry& y) { return x.name < y.name; });

    std::vector<Entry> entries;
    if (!prefix.empty()) entries.push_back({prefix, ""});
    for (const Entry& e : prefixed) entries.push_back({prefix + e.name, e.source});
    entries.insert(entries.end(), rooted.begin(), rooted.end());

    std::error_code ec;
    std::filesystem::remove(out, ec);
    int err = 0;
    zip_t* za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (za == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::fprintf(stderr, "archive-packer: cannot create %s: %s\n", out.c_str(), zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return 1;
    }

    // A fixed time stamp keeps the archive identical from build to build.
    std::tm tm{};
    tm.tm_year = 100;
    tm.tm_mday = 1;
    const time_t stamp = std::mktime(&tm);

    // libzip reads sources when the archive is closed, so the bytes must live until then.
    std::vector<std::vector<char>> contents;
    contents.reserve(entries.size());
    for (const Entry& e : entries) {
        zip_int64_t idx;
        if (e.source.empty()) {
            std::string dir = e.name;
            idx = zip_dir_add(za, dir.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            contents.emplace_back();
            if (!ReadHostFile(e.source, contents.back())) {
                std::fprintf(stderr, "archive-packer: cannot read %s\n", e.source.c_str());
                zip_discard(za);
                return 1;
            }
            zip_source_t* src = zip_source_buffer(za, contents.back().data(), contents.back().size(), 0);
            idx = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
            if (idx < 0 && src) zip_source_free(src);
        }
        // libzip derives traditional encryption's check byte from the time of
        // writing, not from a time stamp set here: such entries keep that time.
        if (idx >= 0 && !(em == ZIP_EM_TRAD_PKWARE && !e.source.empty()) &&
            zip_file_set_mtime(za, static_cast<zip_uint64_t>(idx), stamp, 0) < 0)
            idx = -1;
        if (idx >= 0 && !e.source.empty() && em != ZIP_EM_NONE &&
            zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), em, password.c_str()) < 0)
            idx = -1;
        if (idx < 0) {
            std::fprintf(stderr, "archive-packer: cannot add %s: %s\n", e.name.c_str(), zip_strerror(za));
            zip_discard(za);
            return 1;
        }
    }
    if (zip_close(za) < 0) {
        std::fprintf(stderr, "archive-packer: cannot write %s: %s\n", out.c_str(), zip_strerror(za));
        zip_discard(za);
        return 1;
    }
    return 0;
}
