#include "engine/core/io/ZipFileSource.h"

#include "engine/core/Debug.h"
#include "engine/core/LoadCosts.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileStream.h"
#include "engine/core/text/HashName.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

namespace Gantry {

namespace {

char FoldPathChar(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + ('a' - 'A'));
    if (c == '\\') return '/';
    return c;
}

// Equal under the name hash's own folding: letter case, and '\\' as '/'.
bool SameEntryName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (FoldPathChar(*a) != FoldPathChar(*b)) return false;
        if (*a == '\0') return true;
    }
}

// A damaged directory may claim any size; reads allocate the claimed size, so
// claims that no real entry could make are refused: stored data is no larger
// than its compressed form, and deflate expands at most about 1032 to 1.
bool PlausibleSizes(const zip_stat_t& st, uint64_t archiveSize) {
    if (!(st.valid & ZIP_STAT_COMP_SIZE)) return true;
    if (st.comp_size > archiveSize) return false;
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE) return st.size <= st.comp_size;
    return st.size <= st.comp_size * 1100 + 4096;
}

// Why a read of an entry fell short. libzip keeps an error met after some
// bytes were read in its source until the next read, and reports none for
// the short read itself: read once more to reach it.
const char* ReadFailure(zip_file_t* f) {
    zip_error_t* error = zip_file_get_error(f);
    if (zip_error_code_zip(error) == ZIP_ER_OK) {
        uint8_t probe;
        if (zip_fread(f, &probe, 1) > 0) return "the entry holds more than its recorded size";
    }
    if (zip_error_code_zip(error) == ZIP_ER_OK) return "the entry ends before its recorded size";
    return zip_error_strerror(error);
}

}  // namespace

void SortHashIndex(ZipIndexRecord* records, uint32_t first, uint32_t last) {
    if (records == nullptr || last <= first) return;
    std::stable_sort(
        records + first, records + last + 1,
        [](const ZipIndexRecord& x, const ZipIndexRecord& y) { return x.nameHash < y.nameHash; });
}

const ZipIndexRecord* FindHashIndex(const ZipIndexRecord* records, uint32_t count, uint32_t hash) {
    if (records == nullptr) return nullptr;
    const ZipIndexRecord* end = records + count;
    const ZipIndexRecord* it = std::lower_bound(
        records, end, hash, [](const ZipIndexRecord& r, uint32_t h) { return r.nameHash < h; });
    return it != end && it->nameHash == hash ? it : nullptr;
}

ZipFileSource::~ZipFileSource() {
    // Opened read-only: discarding never writes to the archive.
    if (archive_ != nullptr) zip_discard(archive_);
}

bool ZipFileSource::OpenArchive(const char* archivePath, const char* prefix, const char* password) {
    ScopedLoadCost cost(LoadCost::kArchiveOpen);
    if (archive_ != nullptr) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
    index_.clear();
    names_.clear();
    prefix_.clear();

    int error = 0;
    archive_ = archivePath ? zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive_ == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        WarningPrint("Gantry: cannot open archive %s: %s\n", archivePath ? archivePath : "(null)",
                   zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    zip_set_default_password(archive_, password);
    struct stat hostStat;
    const uint64_t archiveSize =
        ::stat(archivePath, &hostStat) == 0 ? static_cast<uint64_t>(hostStat.st_size) : 0;

    if (prefix != nullptr && *prefix != '\0') {
        prefix_ = prefix;
        if (prefix_.back() == '\\')
            prefix_.back() = '/';
        else if (prefix_.back() != '/')
            prefix_ += '/';
    }

    const zip_int64_t count = zip_get_num_entries(archive_, ZIP_FL_UNCHANGED);
    for (zip_int64_t i = 0; i < count && i <= static_cast<zip_int64_t>(UINT32_MAX); ++i) {
        const auto entry = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive_, entry, ZIP_FL_UNCHANGED);
        if (name == nullptr) continue;
        // The archive's own folder entry.
        if (i == 0 && !prefix_.empty() && prefix_ == name) continue;
        if (std::strncmp(name, prefix_.c_str(), prefix_.size()) != 0) continue;

        zip_stat_t st;
        if (zip_stat_index(archive_, entry, ZIP_FL_UNCHANGED, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        if (st.size > static_cast<zip_uint64_t>(INT32_MAX)) {
            WarningPrint("Gantry: archive entry %s is too large to serve\n", name);
            continue;
        }
        if (!PlausibleSizes(st, archiveSize)) {
            WarningPrint("Gantry: archive entry %s is damaged (sizes do not fit the archive)\n", name);
            continue;
        }
        const char* below = name + prefix_.size();
        ZipIndexRecord r;
        r.nameHash = HashName(below);
        r.size = static_cast<uint32_t>(st.size);
        r.entry = static_cast<uint32_t>(entry);
        r.nameOffset = static_cast<uint32_t>(names_.size());
        names_.append(below);
        names_.push_back('\0');
        index_.push_back(r);
    }
    if (!index_.empty()) SortHashIndex(index_.data(), 0, static_cast<uint32_t>(index_.size() - 1));
    return true;
}

const ZipIndexRecord* ZipFileSource::Find(const char* path) const {
    if (path == nullptr || index_.empty()) return nullptr;
    const auto count = static_cast<uint32_t>(index_.size());
    const ZipIndexRecord* r = FindHashIndex(index_.data(), count, HashName(path));
    if (r == nullptr) return nullptr;
    // Names that merely share a hash must not answer for each other.
    const uint32_t hash = r->nameHash;
    for (const ZipIndexRecord* end = index_.data() + count; r != end && r->nameHash == hash; ++r) {
        if (SameEntryName(names_.c_str() + r->nameOffset, path)) return r;
    }
    return nullptr;
}

bool ZipFileSource::Exists(const char* path) {
    return Find(path) != nullptr;
}

int64_t ZipFileSource::GetFileSize(const char* path) {
    const ZipIndexRecord* r = Find(path);
    return r ? static_cast<int64_t>(r->size) : -1;
}

bool ZipFileSource::ReadEntry(const ZipIndexRecord& record, uint8_t* out, uint32_t count) {
    zip_file_t* f = zip_fopen_index(archive_, record.entry, ZIP_FL_UNCHANGED);
    if (f == nullptr) {
        WarningPrint("Gantry: cannot open archive entry %s: %s\n", names_.c_str() + record.nameOffset,
                   zip_strerror(archive_));
        return false;
    }
    bool ok = zip_fread(f, out, count) == static_cast<zip_int64_t>(count);
    // Reading on to the end makes libzip check the CRC (and the AES
    // authentication code), so a wrong key never passes for data, also when
    // the caller takes only the start: the traditional scheme checks a key by
    // one byte, which one wrong key in 256 passes.
    const char* failure = nullptr;
    if (!ok) {
        failure = ReadFailure(f);
    } else {
        uint64_t read = count;
        uint8_t rest[4096];
        zip_int64_t more;
        while ((more = zip_fread(f, rest, sizeof rest)) > 0) read += static_cast<uint64_t>(more);
        ok = more == 0 && read == record.size;
        if (more < 0)
            failure = zip_file_strerror(f);
        else if (read > record.size)
            failure = "the entry holds more than its recorded size";
        else if (read < record.size)
            failure = "the entry holds less than its recorded size";
    }
    if (!ok)
        WarningPrint("Gantry: cannot read archive entry %s: %s\n", names_.c_str() + record.nameOffset, failure);
    zip_fclose(f);
    return ok;
}

bool ZipFileSource::ReadWholeFile(const char* path, FileBlock& block) {
    const ZipIndexRecord* r = Find(path);
    if (r == nullptr) return false;
    uint8_t* data = block.Prepare(r->size);
    if (data == nullptr) return false;
    bool ok;
    {
        FileSystemLock lock;
        ok = ReadEntry(*r, data, block.GetSize());
    }
    if (!ok) block.Discard();
    return ok;
}

FileStream* ZipFileSource::OpenStream(const char* path, int mode) {
    if (mode != kFileModeRead) return nullptr;
    const ZipIndexRecord* r = Find(path);
    if (r == nullptr) return nullptr;
    uint8_t* block = AllocateFileBlock(r->size);
    if (block == nullptr) return nullptr;
    bool ok;
    {
        FileSystemLock lock;
        ok = ReadEntry(*r, block, r->size);
    }
    if (!ok) {
        FreeFileBlock(block);
        return nullptr;
    }
    return new MemoryFileStream(this, block, static_cast<int32_t>(r->size));
}

}  // namespace Gantry
