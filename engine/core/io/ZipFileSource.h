// A read-only file source over a (password-protected) zip archive. The
// entries below a folder prefix are indexed once, by the name hash of their
// path below the prefix, so every request costs one hash and a binary search.
#pragma once

#include "engine/core/io/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

struct zip;

namespace Gantry {

struct ZipIndexRecord {
    uint32_t nameHash;    // HashName of the entry's name below the prefix
    uint32_t size;        // uncompressed size
    uint32_t entry;       // index in the archive
    uint32_t nameOffset;  // the name below the prefix, in the source's name pool
};

// Stable sort by hash over [first, last] inclusive.
void SortHashIndex(ZipIndexRecord* records, uint32_t first, uint32_t last);
// The first record with the hash, or null.
const ZipIndexRecord* FindHashIndex(const ZipIndexRecord* records, uint32_t count, uint32_t hash);

class ZipFileSource : public FileSource {
public:
    ZipFileSource() = default;
    ~ZipFileSource() override;

    ZipFileSource(const ZipFileSource&) = delete;
    ZipFileSource& operator=(const ZipFileSource&) = delete;

    // Opens and indexes the archive. A null or empty prefix serves the whole
    // archive; "DataIOS", "DataIOS/" and "DataIOS\\" all mean "DataIOS/". A
    // null password clears it. When the archive cannot be opened the source
    // serves nothing; the result says whether it was opened.
    bool OpenArchive(const char* archivePath, const char* prefix, const char* password);

    bool Exists(const char* path) override;
    int64_t GetFileSize(const char* path) override;
    bool ReadWholeFile(const char* path, FileBlock& block) override;
    // Read mode only; the entry is inflated whole into a memory stream.
    FileStream* OpenStream(const char* path, int mode) override;
    // Inflates the entry as it is read, a call at a time, holding the
    // file-system lock for each call; seeks only forward. A read that reaches
    // the entry's end checks its checksum and fails when the check does.
    FileStream* OpenSequentialStream(const char* path) override;
    bool DeleteFile(const char*) override { return false; }

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(index_.size()); }
    const std::string& GetPrefix() const { return prefix_; }

private:
    const ZipIndexRecord* Find(const char* path) const;
    // Reads `count` bytes of the entry; the file-system lock must be held.
    bool ReadEntry(const ZipIndexRecord& record, uint8_t* out, uint32_t count);

    zip* archive_ = nullptr;
    std::string prefix_;  // ends in '/', or empty for the whole archive
    std::vector<ZipIndexRecord> index_;
    std::string names_;  // NUL-terminated names below the prefix
};

}  // namespace Gantry
