/*
 * Finds files by asking a list of sources in order of priority, and wraps the result in File,
 * which either loads a file whole or works through an open stream. FileSystem owns its sources and
 * tries those whose mount key matches until one answers; reads and lookups that none answers end
 * in Missed, apart from CopyFile. FileBlock carries whole-file data, in the caller's buffer or in
 * a block of its own. File owns its stream from Open until Close or Abort.
 */
#include "engine/core/io/FileSystem.h"

#include "engine/core/io/FileStream.h"

#include "engine/core/Mutex.h"
#include "engine/core/Warning.h"

#include <cstdlib>
#include <utility>

namespace Gantry {

namespace {

// Key 0 asks for every source, whatever key it was mounted with.
bool Matches(const FileSource* source, uint32_t mountKey) {
    return mountKey == 0 || source->GetMountKey() == mountKey;
}

}  // namespace

// An empty file still gets one byte, because malloc(0) may return null and null means failure
// here.
uint8_t* AllocateFileBlock(uint32_t size) {
    // Sizes come from files and archives; a failed allocation is a failed read.
    return static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
}

void FreeFileBlock(uint8_t* block) {
    std::free(block);
}

// ---------------------------------------------------------------------------
// FileBlock

FileBlock::FileBlock(void* buffer, uint32_t capacity)
    : callerBuffer_(static_cast<uint8_t*>(buffer)),
      capacity_(buffer != nullptr ? capacity : 0),
      data_(callerBuffer_),
      size_(capacity_) {}

FileBlock::FileBlock(FileBlock&& other) noexcept {
    *this = std::move(other);
}

FileBlock& FileBlock::operator=(FileBlock&& other) noexcept {
    if (this == &other) return *this;
    Discard();
    callerBuffer_ = other.callerBuffer_;
    capacity_ = other.capacity_;
    data_ = other.data_;
    size_ = other.size_;
    owned_ = other.owned_;
    // Ownership must be given up before the Discard below, which would otherwise free the block
    // just taken over.
    other.owned_ = false;
    other.Discard();
    return *this;
}

uint8_t* FileBlock::Prepare(uint32_t length) {
    Discard();
    if (callerBuffer_ != nullptr) {
        // A file longer than the caller's buffer is cut to fit: 100 bytes into 64 gives a size of
        // 64.
        size_ = length < capacity_ ? length : capacity_;
        return data_;
    }
    data_ = AllocateFileBlock(length);
    if (data_ == nullptr) return nullptr;
    owned_ = true;
    size_ = length;
    return data_;
}

// Returns to the state before Prepare: an owned block is freed, while a caller's buffer is kept
// with its full capacity, so the next source can fill it.
void FileBlock::Discard() {
    if (owned_) FreeFileBlock(data_);
    owned_ = false;
    data_ = callerBuffer_;
    size_ = capacity_;
}

// ---------------------------------------------------------------------------
// FileSystem

FileSystem& FileSystem::GetInstance() {
    static FileSystem instance;
    return instance;
}

FileSystem::~FileSystem() {
    Clear();
}

// Takes ownership: RemoveSource and Clear delete the source.
void FileSystem::AddSource(FileSource* source, uint32_t mountKey, int32_t priority) {
    if (source == nullptr) return;
    source->mountKey_ = mountKey;
    source->priority_ = priority;
    // Keeps the list in descending priority, with equal ones in the order added. Into 10, 5, 5, a
    // 7 goes after the 10 and another 5 goes last.
    auto it = sources_.begin();
    while (it != sources_.end() && (*it)->priority_ >= priority) ++it;
    sources_.insert(it, source);
}

void FileSystem::RemoveSource(FileSource* source) {
    if (source == nullptr) return;
    for (auto it = sources_.begin(); it != sources_.end(); ++it) {
        if (*it == source) {
            // Unlinked before it is deleted, so the list never holds a dead pointer. A source that
            // is not in the list is not deleted.
            sources_.erase(it);
            delete source;
            return;
        }
    }
}

void FileSystem::Clear() {
    std::vector<FileSource*> old;
    // Emptied first, so the list holds no dying source while the destructors run.
    old.swap(sources_);
    for (FileSource* s : old) delete s;
}

bool FileSystem::Exists(const char* path, uint32_t mountKey) {
    for (FileSource* s : sources_)
        if (Matches(s, mountKey) && s->Exists(path)) return true;
    Missed(path, mountKey);
    return false;
}

int64_t FileSystem::GetFileSize(const char* path, uint32_t mountKey) {
    for (FileSource* s : sources_) {
        if (!Matches(s, mountKey)) continue;
        const int64_t size = s->GetFileSize(path);
        // Only -1 means not found; 0 is the size of an empty file and ends the search.
        if (size != -1) return size;
    }
    Missed(path, mountKey);
    return -1;
}

bool FileSystem::ReadWholeFile(const char* path, FileBlock& block, uint32_t mountKey) {
    for (FileSource* s : sources_) {
        if (!Matches(s, mountKey)) continue;
        if (s->ReadWholeFile(path, block)) return true;
        // Whatever a source that failed part-way left behind.
        block.Discard();
    }
    Missed(path, mountKey);
    return false;
}

FileStream* FileSystem::OpenStream(const char* path, int mode, uint32_t mountKey) {
    const bool writing = (mode & 1) != 0;  // bit 0: a write
    for (FileSource* s : sources_) {
        if (!Matches(s, mountKey)) continue;
        // For a read, a source that cannot open the file just passes the turn to the next one.
        if (FileStream* stream = s->OpenStream(path, mode)) return stream;
        // A folder that refuses a write (made read-only, say) but holds the
        // file would still answer every later read with its older copy: a
        // copy written further down would never be read again.
        if (writing && s->TakesWrites() && s->Exists(path)) {
            WarningPrint("%s could not be written where it is read; the previous file stays\n", path);
            return nullptr;
        }
    }
    // A failed write is not a missing file, so only reads are reported.
    if ((mode & 1) == 0) Missed(path, mountKey);
    return nullptr;
}

FileStream* FileSystem::OpenSequentialStream(const char* path, uint32_t mountKey) {
    for (FileSource* s : sources_) {
        if (!Matches(s, mountKey)) continue;
        if (FileStream* stream = s->OpenSequentialStream(path)) return stream;
    }
    Missed(path, mountKey);
    return nullptr;
}

bool FileSystem::CopyFile(const char* from, const char* to, uint32_t mountKey) {
    for (FileSource* s : sources_) {
        // The first source holding the file also makes the copy, and its answer is final: if it
        // fails, no later source is tried.
        if (Matches(s, mountKey) && s->Exists(from)) return s->CopyFile(from, to);
    }
    return false;
}

namespace {
// Constructed before main and never destroyed, so archive reads from static
// destructors still find it.
Mutex& FileSystemMutex() {
    static auto* m = new Mutex;
    return *m;
}
[[maybe_unused]] const bool g_mutexReady = (FileSystemMutex(), true);
}  // namespace

// The lookups above do not take this lock themselves; a caller that needs several calls kept
// together must hold it and pair it with Unlock.
void FileSystem::Lock() {
    FileSystemMutex().Lock();
}

void FileSystem::Unlock() {
    FileSystemMutex().Unlock();
}

bool FileExists(const char* path, uint32_t mountKey) {
    return FileSystem::GetInstance().Exists(path, mountKey);
}

int64_t GetFileSize(const char* path, uint32_t mountKey) {
    return FileSystem::GetInstance().GetFileSize(path, mountKey);
}

// ---------------------------------------------------------------------------
// File

File::File(const char* path, int mode, uint32_t mountKey) : mountKey_(mountKey), path_(path), mode_(mode) {}

// A write stream still open is closed here, which puts the new file in place; Abort must come
// first to drop it.
File::~File() {
    Reset();
}

bool File::ReadAll(void* buffer, uint32_t capacity) {
    // Once loaded, a further call keeps the first data and ignores the new buffer until Reset.
    if (loaded_) return true;
    // With a null buffer the block allocates its own memory when a source fills it.
    block_ = FileBlock(buffer, capacity);
    // Stays set, so an Open after this reads, even if the file was made for writing.
    mode_ = kFileModeRead;
    loaded_ = FileSystem::GetInstance().ReadWholeFile(path_.CStr(), block_, mountKey_);
    size_ = loaded_ ? block_.GetSize() : 0;
    // On failure the caller's buffer is forgotten too, so no pointer to it remains.
    if (!loaded_) block_ = FileBlock();
    return loaded_;
}

// A given source is asked directly, past the priorities and the mount key. Reads first check that
// the file exists; writes skip this, since they may create it.
bool File::Open(FileSource* source) {
    if (open_) return true;
    FileSystem& fs = FileSystem::GetInstance();
    const char* path = path_.CStr();
    if (!IsWriteMode()) {
        const bool exists = source != nullptr ? source->Exists(path) : fs.Exists(path, mountKey_);
        if (!exists) return false;
    }
    stream_ = source != nullptr ? source->OpenStream(path, mode_) : fs.OpenStream(path, mode_, mountKey_);
    if (stream_ != nullptr) {
        open_ = true;
        const int32_t size = stream_->GetSize();
        // A negative size counts as 0 rather than a huge unsigned number.
        size_ = size > 0 ? static_cast<uint32_t>(size) : 0;
    }
    return open_;
}

bool File::Read(void* buffer, uint32_t count) {
    return open_ && stream_->Read(buffer, count);
}

bool File::Write(const void* buffer, uint32_t count) {
    return open_ && stream_->Write(buffer, count);
}

bool File::Seek(int origin, int32_t offset) {
    return open_ && stream_->Seek(origin, offset);
}

int32_t File::Tell() const {
    return open_ ? stream_->Tell() : 0;
}

bool File::Close() {
    if (!open_) return true;
    const bool ok = stream_->Close();
    // Deleted even when closing failed, so a second Close answers true; the first answer is the
    // one that counts for a write.
    delete stream_;
    stream_ = nullptr;
    open_ = false;
    size_ = 0;
    return ok;
}

void File::Abort() {
    if (!open_) return;
    delete stream_;  // a stream deleted unclosed drops its temporary file
    stream_ = nullptr;
    open_ = false;
    size_ = 0;
}

void File::Reset() {
    block_ = FileBlock();
    // The answer is dropped here, so code that must know whether its write took effect calls Close
    // itself beforehand.
    Close();
    open_ = false;
    loaded_ = false;
    size_ = 0;
}

}  // namespace Gantry
