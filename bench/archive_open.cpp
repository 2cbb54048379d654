// Opening and reading archive entries through ZipFileSource, by encryption
// scheme: AES-256, traditional PKWARE encryption and none. Each benchmark
// packs its own archive and opens its own source before it measures, so no
// side inherits another's caches.
//
//   OpenEntry/<scheme>/<bytes>: one entry read whole, again and again.
//   StartupReads/<scheme>: every entry of an archive shaped like the game's
//   data (a few hundred files, mostly small) read once, as loading does.
//
// For figures, run each scheme in a process of its own, so that no side
// inherits the allocator state another left behind:
//   bench_archive_open --benchmark_filter='scheme:0' --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/ZipFileSource.h"

namespace {

constexpr const char* kPassword = "bench-archive-pw";

enum Scheme : int64_t { kAes = 0, kTraditional = 1, kNone = 2 };

zip_uint16_t EncryptionOf(int64_t scheme) {
    return scheme == kAes ? ZIP_EM_AES_256 : scheme == kTraditional ? ZIP_EM_TRAD_PKWARE : ZIP_EM_NONE;
}

const char* NameOf(int64_t scheme) {
    return scheme == kAes ? "aes256" : scheme == kTraditional ? "traditional" : "none";
}

// Text-like bytes that deflate about as well as the game's XML does.
std::string Content(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"<item ", "name=\"", "band", "\" value=\"",
                                         "12",     "song",    "/>\n", "tour"};
    std::string out;
    uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        out += kWords[(x >> 16) & 7];
    }
    out.resize(size);
    return out;
}

struct Entry {
    std::string name;
    std::string bytes;
};

class PackedArchive {
public:
    PackedArchive(int64_t scheme, const std::vector<Entry>& entries) {
        char path[] = "/tmp/bench-archive-XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd >= 0) ::close(fd);
        path_ = path;
        std::remove(path_.c_str());
        int error = 0;
        zip_t* za = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (za == nullptr) return;
        for (const Entry& e : entries) {
            zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
            const zip_int64_t index = zip_file_add(za, ("DataIOS/" + e.name).c_str(), src, ZIP_FL_ENC_UTF_8);
            if (scheme != kNone)
                zip_file_set_encryption(za, static_cast<zip_uint64_t>(index), EncryptionOf(scheme),
                                        kPassword);
        }
        ok_ = zip_close(za) == 0;
        if (!ok_) zip_discard(za);
    }
    ~PackedArchive() { std::remove(path_.c_str()); }

    bool Ok() const { return ok_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool ok_ = false;
};

bool ReadEntry(Gantry::ZipFileSource& source, const char* name, size_t* bytes) {
    Gantry::FileBlock block;
    if (!source.ReadWholeFile(name, block)) return false;
    const uint32_t size = block.GetSize();
    *bytes += size;
    benchmark::DoNotOptimize(block.GetData()[size ? size - 1 : 0]);
    return true;
}

void OpenEntry(benchmark::State& state) {
    const int64_t scheme = state.range(0);
    const size_t size = static_cast<size_t>(state.range(1));
    PackedArchive archive(scheme, {{"entry.xml", Content(size, 7)}});
    Gantry::ZipFileSource source;
    if (!archive.Ok() || !source.OpenArchive(archive.Path().c_str(), "DataIOS/", kPassword)) {
        state.SkipWithError("cannot pack or open the archive");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        if (!ReadEntry(source, "entry.xml", &bytes)) {
            state.SkipWithError("cannot read the entry");
            return;
        }
    }
    state.SetLabel(NameOf(scheme));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// 300 files: most of them small documents and screens, some textures and sounds.
std::vector<Entry> GameShapedEntries() {
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < 300; ++i) {
        const size_t size = i % 10 == 0 ? 96 * 1024 : i % 3 == 0 ? 16 * 1024 : 3 * 1024;
        entries.push_back({"file" + std::to_string(i) + ".xml", Content(size, i)});
    }
    return entries;
}

void StartupReads(benchmark::State& state) {
    const int64_t scheme = state.range(0);
    const std::vector<Entry> entries = GameShapedEntries();
    PackedArchive archive(scheme, entries);
    Gantry::ZipFileSource source;
    if (!archive.Ok() || !source.OpenArchive(archive.Path().c_str(), "DataIOS/", kPassword)) {
        state.SkipWithError("cannot pack or open the archive");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Entry& e : entries) {
            if (!ReadEntry(source, e.name.c_str(), &bytes)) {
                state.SkipWithError("cannot read an entry");
                return;
            }
        }
    }
    state.SetLabel(NameOf(scheme));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["entries"] = static_cast<double>(entries.size());
}

BENCHMARK(OpenEntry)
    ->ArgNames({"scheme", "bytes"})
    ->ArgsProduct({{kAes, kTraditional, kNone}, {256, 4096, 65536}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(StartupReads)
    ->ArgNames({"scheme"})
    ->Args({kAes})
    ->Args({kTraditional})
    ->Args({kNone})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
