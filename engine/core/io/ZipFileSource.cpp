/*
 * Serves files out of a zip archive through libzip. OpenArchive walks the archive's directory once
 * and builds a hash-sorted index beside a pool of names; Find resolves a path through the two, and
 * every lookup, read and stream starts from the record it returns. Entry data comes through the
 * one archive handle, so the callers of ReadEntry and the sequential stream take FileSystemLock
 * around their libzip calls. Whole reads are carried to the entry's end before they report
 * success, while a sequential stream learns of a bad checksum only when a read gets that far.
 */
#include "engine/core/io/ZipFileSource.h"

#include "engine/core/Debug.h"
#include "engine/core/LoadCosts.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileStream.h"
#include "engine/core/io/RegularFile.h"
#include "engine/core/text/HashName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Gantry {

namespace {

// Folds ASCII only and ignores the locale: 'Q' becomes 'q', while bytes outside A to Z, such as
// those of UTF-8 sequences, pass unchanged.
char FoldPathChar(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c + ('a' - 'A'));
    if (c == '\\') return '/';
    return c;
}

// Equal under the name hash's own folding: letter case, and '\\' as '/'.
bool SameEntryName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (FoldPathChar(*a) != FoldPathChar(*b)) return false;
        // The characters are known to match here, so testing one for the end covers both; a
        // shorter name has already failed above, where its NUL met a real character.
        if (*a == '\0') return true;
    }
}

// A damaged directory may claim any size; reads allocate the claimed size, so
// claims that no real entry could make are refused: stored data is no larger
// than its compressed form, and deflate expands at most about 1032 to 1.
bool PlausibleSizes(const zip_stat_t& st, uint64_t archiveSize) {
    // With no compressed size recorded there is nothing to compare, so the entry passes and only
    // OpenArchive's INT32_MAX limit applies to it.
    if (!(st.valid & ZIP_STAT_COMP_SIZE)) return true;
    if (st.comp_size > archiveSize) return false;
    // Encryption only adds bytes to the compressed form, so a stored entry that is encrypted still
    // meets this test.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE) return st.size <= st.comp_size;
    // The factor leaves room above the deflate limit, and the constant allows for tiny entries: 10
    // compressed bytes may claim up to 15096.
    return st.size <= st.comp_size * 1100 + 4096;
}

// Why a read of an entry fell short. libzip keeps an error met after some
// bytes were read in its source until the next read, and reports none for
// the short read itself: read once more to reach it.
const char* ReadFailure(zip_file_t* f) {
    // This points at the error kept inside f, so the second test below sees whatever the probe
    // read has set. The text returned at the end may belong to f too, so callers must print it
    // before closing the file.
    zip_error_t* error = zip_file_get_error(f);
    if (zip_error_code_zip(error) == ZIP_ER_OK) {
        uint8_t probe;
        if (zip_fread(f, &probe, 1) > 0) return "the entry holds more than its recorded size";
    }
    if (zip_error_code_zip(error) == ZIP_ER_OK) return "the entry ends before its recorded size";
    return zip_error_strerror(error);
}

// An entry inflated as it is read. The archive handle is shared by every
// reader, so each call holds the file-system lock.
class ZipEntryStream final : public FileStream {
public:
    // Takes over the open file, which Close releases. The name is kept only for warnings.
    ZipEntryStream(FileSource* source, zip_file_t* file, int32_t size, std::string name)
        : FileStream(source), file_(file), size_(size), name_(std::move(name)) {}
    ~ZipEntryStream() override { Close(); }

    int32_t GetSize() const override { return size_; }
    bool Close() override {
        if (file_ == nullptr) return true;
        FileSystemLock lock;
        zip_fclose(file_);
        // Clearing the pointer makes a second Close do nothing and later reads fail.
        file_ = nullptr;
        return true;
    }
    bool Read(void* buffer, uint32_t count) override {
        // A failure is final: once a read has gone wrong, libzip's place in the entry may no
        // longer agree with position_, so no later read is tried.
        if (file_ == nullptr || failed_) return false;
        // position_ never passes size_, so the difference cannot be negative. A request beyond the
        // end is refused whole instead of being cut short: at 8 of 10 bytes, asking for 3 fails
        // the stream.
        if (count > static_cast<uint32_t>(size_ - position_)) {
            failed_ = true;
            return false;
        }
        FileSystemLock lock;
        // A count of 0 reads nothing but still goes on to the end check below, so an empty entry
        // is checked as well.
        const zip_int64_t got = count > 0 ? zip_fread(file_, buffer, count) : 0;
        const char* failure = nullptr;
        if (got != static_cast<zip_int64_t>(count)) {
            failure = ReadFailure(file_);
        } else {
            // The place moves only after a full read. When the end check then fails, the buffer
            // has already been filled, so the caller must go by the result and not by the bytes.
            position_ += static_cast<int32_t>(count);
            if (position_ == size_) {
                // Reading past the end makes libzip check the CRC.
                uint8_t extra;
                const zip_int64_t more = zip_fread(file_, &extra, 1);
                if (more > 0) failure = "the entry holds more than its recorded size";
                if (more < 0) failure = zip_file_strerror(file_);
            }
        }
        if (failure == nullptr) return true;
        WarningPrint("Gantry: cannot read archive entry %s: %s\n", name_.c_str(), failure);
        failed_ = true;
        return false;
    }
    bool Write(const void*, uint32_t) override { return false; }
    bool Seek(int origin, int32_t offset) override {
        // Origin 0 counts from the start, 1 from the current place and 2 from the end. The sum is
        // taken in 64 bits so that a large offset cannot overflow.
        int64_t target = offset;
        if (origin == 1) target += position_;
        if (origin == 2) target += size_;
        // Inflating runs only forward, so a target behind the current place is refused. This does
        // not set failed_, and the stream can still be read on from where it was.
        if (origin < 0 || origin > 2 || target < position_ || target > size_) return false;
        uint8_t skip[4096];
        // Skipping means inflating and dropping: from 0 to 10000 takes reads of 4096, 4096 and
        // 1808 bytes. As they go through Read, each block takes the lock anew, and a skip that
        // reaches the end also checks the CRC.
        while (position_ < target) {
            const auto n = static_cast<uint32_t>(std::min<int64_t>(sizeof skip, target - position_));
            if (!Read(skip, n)) return false;
        }
        return true;
    }
    int32_t Tell() const override { return position_; }

private:
    zip_file_t* file_;
    int32_t size_;
    int32_t position_ = 0;
    bool failed_ = false;
    std::string name_;
};

}  // namespace

void SortHashIndex(ZipIndexRecord* records, uint32_t first, uint32_t last) {
    if (records == nullptr || last <= first) return;
    // The range is inclusive, hence the + 1. Stability keeps entries with equal hashes in archive
    // order, so of two entries with the same name Find returns the earlier one.
    std::stable_sort(
        records + first, records + last + 1,
        [](const ZipIndexRecord& x, const ZipIndexRecord& y) { return x.nameHash < y.nameHash; });
}

const ZipIndexRecord* FindHashIndex(const ZipIndexRecord* records, uint32_t count, uint32_t hash) {
    if (records == nullptr) return nullptr;
    const ZipIndexRecord* end = records + count;
    // Needs records sorted by nameHash. The search lands on the first hash not below the wanted
    // one: among 3, 7, 7, 9 a search for 7 gives the second record, and one for 8 stops at 9 and
    // yields null.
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
    // Entry numbers and name offsets mean something only for the archive they came from, so the
    // old index goes with the old handle, before anything that can fail.
    if (archive_ != nullptr) {
        zip_discard(archive_);
        archive_ = nullptr;
    }
    index_.clear();
    names_.clear();
    prefix_.clear();

    // This text is what the warning shows for a null path, when OpenRegularFile is not called.
    std::string why = "no path";
    const int fd = archivePath ? OpenRegularFile(archivePath, O_RDONLY, 0, {}, &why) : -1;
    if (fd < 0) {
        WarningPrint("Gantry: cannot open archive %s: %s\n", archivePath ? archivePath : "(null)",
                     why.c_str());
        return false;
    }
    struct stat hostStat;
    const uint64_t archiveSize = ::fstat(fd, &hostStat) == 0 ? static_cast<uint64_t>(hostStat.st_size) : 0;
    int error = 0;
    // Read-only: the archive is never written.
    archive_ = zip_fdopen(fd, 0, &error);
    // zip_fdopen takes over the descriptor only when it succeeds; after a failure it is still ours
    // to close.
    if (archive_ == nullptr) {
        ::close(fd);
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        WarningPrint("Gantry: cannot open archive %s: %s\n", archivePath, zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return false;
    }
    // Later zip_fopen_index calls use this default, so the password is set once and not passed at
    // each open.
    zip_set_default_password(archive_, password);

    // The closing slash stops a prefix from matching a longer folder name: "data" must not take in
    // "database/x".
    if (prefix != nullptr && *prefix != '\0') {
        prefix_ = prefix;
        if (prefix_.back() == '\\')
            prefix_.back() = '/';
        else if (prefix_.back() != '/')
            prefix_ += '/';
    }

    const zip_int64_t count = zip_get_num_entries(archive_, ZIP_FL_UNCHANGED);
    // The record keeps the entry number in 32 bits, which bounds the loop.
    for (zip_int64_t i = 0; i < count && i <= static_cast<zip_int64_t>(UINT32_MAX); ++i) {
        const auto entry = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive_, entry, ZIP_FL_UNCHANGED);
        if (name == nullptr) continue;
        // The archive's own folder entry.
        if (i == 0 && !prefix_.empty() && prefix_ == name) continue;
        // Compared byte for byte, letter case included, unlike the folded lookup in Find. An empty
        // prefix compares no characters and admits every name.
        if (std::strncmp(name, prefix_.c_str(), prefix_.size()) != 0) continue;

        zip_stat_t st;
        if (zip_stat_index(archive_, entry, ZIP_FL_UNCHANGED, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            continue;
        // Streams give sizes and places as int32_t, so a larger entry could not be represented.
        if (st.size > static_cast<zip_uint64_t>(INT32_MAX)) {
            WarningPrint("Gantry: archive entry %s is too large to serve\n", name);
            continue;
        }
        if (!PlausibleSizes(st, archiveSize)) {
            WarningPrint("Gantry: archive entry %s is damaged (sizes do not fit the archive)\n", name);
            continue;
        }
        // With the prefix "data/", the entry "data/ui/a.png" is indexed and later asked for as
        // "ui/a.png".
        const char* below = name + prefix_.size();
        ZipIndexRecord r;
        r.nameHash = HashName(below);
        r.size = static_cast<uint32_t>(st.size);
        r.entry = static_cast<uint32_t>(entry);
        // An offset and not a pointer, since the pool may move as it grows. It must be taken
        // before the name is appended.
        r.nameOffset = static_cast<uint32_t>(names_.size());
        names_.append(below);
        names_.push_back('\0');
        index_.push_back(r);
    }
    // On an empty index size() - 1 would wrap, so the sort is skipped. An archive with nothing
    // below the prefix still counts as opened.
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
    // Sorting has put equal hashes side by side, so the walk covers every candidate and stops at
    // the first different hash.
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
    // -1 tells a missing entry from an empty one, which gives 0.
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
    // authentication code), so a wrong key never passes for data.
    const char* failure = nullptr;
    if (!ok) {
        failure = ReadFailure(f);
    } else {
        // A caller's buffer may hold less than the entry: the rest is read
        // and dropped, since only the end tells a wrong key (whose check
        // byte matched by chance) from the entry's own bytes.
        uint8_t rest[4096];
        // count must not exceed record.size, or this unsigned difference wraps. For a 10000-byte
        // entry and a count of 4000, 6000 bytes remain, dropped in reads of at most 4096.
        uint32_t left = record.size - count;
        // Starts above 0 so that a full-size read, which skips the loop, still reaches the probe
        // below.
        zip_int64_t got = 1;
        while (left > 0 && got > 0) {
            got = zip_fread(f, rest, std::min<zip_uint64_t>(left, sizeof rest));
            if (got > 0) left -= static_cast<uint32_t>(got);
        }
        // One byte past the recorded size: 0 is the expected answer, a negative one reports a
        // failed check.
        if (got >= 0 && left == 0) got = zip_fread(f, rest, 1);
        // The error goes first because a failed read usually leaves bytes outstanding too, and
        // libzip's own reason says more.
        if (got < 0)
            failure = zip_file_strerror(f);
        else if (left > 0)
            failure = "the entry holds less than its recorded size";
        else if (got > 0)
            failure = "the entry holds more than its recorded size";
        ok = failure == nullptr;
    }
    if (!ok)
        WarningPrint("Gantry: cannot read archive entry %s: %s\n", names_.c_str() + record.nameOffset,
                     failure);
    // Closed only after the warning, as the failure text may live in the file.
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
        // The block's own size is the limit; ReadEntry reads whatever the block cannot hold just
        // to check it.
        ok = ReadEntry(*r, data, block.GetSize());
    }
    // Bytes from a failed read are dropped so that the caller is not left with partial or
    // unverified data.
    if (!ok) block.Discard();
    return ok;
}

FileStream* ZipFileSource::OpenStream(const char* path, int mode) {
    if (mode != kFileModeRead) return nullptr;
    const ZipIndexRecord* r = Find(path);
    if (r == nullptr) return nullptr;
    // The block is freed here if the read fails; otherwise it is handed to the memory stream.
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

FileStream* ZipFileSource::OpenSequentialStream(const char* path) {
    const ZipIndexRecord* r = Find(path);
    if (r == nullptr) return nullptr;
    zip_file_t* f;
    {
        // The lock also covers zip_strerror, whose text describes the shared handle's latest error
        // and could be replaced by another reader's.
        FileSystemLock lock;
        f = zip_fopen_index(archive_, r->entry, ZIP_FL_UNCHANGED);
        if (f == nullptr) {
            WarningPrint("Gantry: cannot open archive entry %s: %s\n", names_.c_str() + r->nameOffset,
                         zip_strerror(archive_));
            return nullptr;
        }
    }
    return new ZipEntryStream(this, f, static_cast<int32_t>(r->size), names_.c_str() + r->nameOffset);
}

}  // namespace Gantry
