// libFuzzer target: the archive source over arbitrary archive bytes.
//   make fuzz FUZZ_TARGETS=zip_archive FUZZ_SECONDS=120
#include "engine/core/io/FileStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/ZipFileSource.h"
#include "fuzz/support/Scratch.h"

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The process id keeps fuzz jobs running side by side from overwriting each other's archive. The
// path is built once, so later inputs reuse the same file.
std::string ArchivePath() {
    static const std::string path =
        FuzzScratch::TemporaryRoot() + "/tunemoor-fuzz-zip-" + std::to_string(getpid()) + ".zip";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ArchivePath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The same bytes are opened twice: with a null prefix the entry names are used as listed, with
    // "DataIOS/" only the entries below that folder are asked for.
    for (const char* prefix : {static_cast<const char*>(nullptr), "DataIOS/"}) {
        Gantry::ZipFileSource source;
        if (!source.OpenArchive(path.c_str(), prefix, "fixture-pass-01")) continue;

        // Ask for every name the archive lists, as the source sees it.
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
        if (z == nullptr) continue;
        const zip_int64_t n = zip_get_num_entries(z, 0);
        const std::string pre = prefix ? prefix : "";
        // The cap of 64 entries keeps an archive with a huge listing from stalling a run.
        for (zip_int64_t i = 0; i < n && i < 64; ++i) {
            const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
            // libzip may give null for a name. The prefix match also keeps the pointer step below
            // within the string: "DataIOS/a.txt" becomes "a.txt".
            if (name == nullptr || std::string(name).compare(0, pre.size(), pre) != 0) continue;
            const char* below = name + pre.size();
            source.Exists(below);
            source.GetFileSize(below);
            Gantry::FileBlock whole;
            source.ReadWholeFile(below, whole);
            uint8_t small[16];
            Gantry::FileBlock part(small, sizeof small);
            source.ReadWholeFile(below, part);
            std::unique_ptr<Gantry::FileStream> s(source.OpenStream(below, Gantry::kFileModeRead));
            if (s) s->Close();
        }
        // Closes the handle without writing to the archive, so the next pass opens the same bytes.
        zip_discard(z);
    }
    std::remove(path.c_str());
    return 0;
}
