// The virtual file system: a table of mounted file sources searched by
// descending priority (the first source that answers wins), and the file
// handle every loader and saver uses.
//
// Typical use:
//   Gantry::File f("xml/Input.conf");            // any mount
//   if (f.ReadAll()) Parse(f.GetData(), f.GetSize());
//
//   Gantry::File out("save/slot0.xml", Gantry::kFileModeWrite, Gantry::HashName("save"));
//   bool ok = out.Open() && out.Write(bytes, n);
//   ok = out.Close() && ok;  // false: the old file was kept
#pragma once

#include "engine/core/text/AsciiString.h"

#include <cstdint>
#include <vector>

namespace Gantry {

class FileStream;

// Open modes. Bit 0 set means writing; a write goes to a temporary file that
// replaces the real one when the stream closes.
enum : int {
    kFileModeRead = 0,
    kFileModeUpdate = 1,
    kFileModeWrite = 7,
};

// Blocks for whole files and memory streams are allocated with
// AllocateFileBlock and released with FreeFileBlock.
uint8_t* AllocateFileBlock(uint32_t size);
void FreeFileBlock(uint8_t* block);

// The bytes of one whole-file read. Made over a caller's buffer, a read fills
// at most its capacity; made empty, the read allocates a block of the file's
// size that this object owns and frees. The data is never null after a
// successful read, even for an empty file.
class FileBlock {
public:
    FileBlock() = default;
    // The buffer must outlive the block.
    FileBlock(void* buffer, uint32_t capacity);
    ~FileBlock() { Discard(); }
    FileBlock(FileBlock&& other) noexcept;
    FileBlock& operator=(FileBlock&& other) noexcept;
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;

    // For sources: room for a file of `length` bytes (all of it, or as much
    // as the caller's buffer holds); the size becomes what is to be read.
    // Null when a block cannot be allocated.
    uint8_t* Prepare(uint32_t length);
    // Back to the state before Prepare: an owned block is freed. Sources call
    // it when a read fails part-way.
    void Discard();

    const uint8_t* GetData() const { return data_; }
    uint32_t GetSize() const { return size_; }
    bool IsOwned() const { return owned_; }

private:
    uint8_t* callerBuffer_ = nullptr;
    uint32_t capacity_ = 0;
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    bool owned_ = false;
};

class FileSource {
public:
    virtual ~FileSource() = default;

    virtual bool Exists(const char* path) = 0;
    // Size in bytes, or -1 when the source does not hold the file.
    virtual int64_t GetFileSize(const char* path) = 0;
    // Reads the whole file into `block` (see FileBlock::Prepare). On failure
    // the block is as it was before the call.
    virtual bool ReadWholeFile(const char* path, FileBlock& block) = 0;
    // A new stream the caller owns, or null.
    virtual FileStream* OpenStream(const char* path, int mode) = 0;
    // A read stream for one pass from the start to the end: it may hold only
    // part of the file at a time and refuse to seek. The archive checks an
    // entry's checksum when the pass reaches its end, so a reader that must
    // trust the bytes reads on until Read fails or the size is reached.
    virtual FileStream* OpenSequentialStream(const char* path) { return OpenStream(path, kFileModeRead); }
    virtual bool DeleteFile(const char* path) = 0;
    // Copies a file this source holds to another name in it; false when the
    // source cannot write.
    virtual bool CopyFile(const char* /*from*/, const char* /*to*/) { return false; }
    // True for a source meant to take writes (a folder mounted writable),
    // even when a write to it fails at the moment; an archive never does.
    virtual bool TakesWrites() const { return false; }

    uint32_t GetMountKey() const { return mountKey_; }
    int32_t GetPriority() const { return priority_; }

private:
    friend class FileSystem;
    uint32_t mountKey_ = 0;
    int32_t priority_ = 0;
};

// The mount table. Mount keys are HashName of the mount name ("data",
// "base", "save", "cache"); key 0 means any source.
class FileSystem {
public:
    static FileSystem& GetInstance();

    // Takes ownership. Inserted in front of the first source of lower
    // priority, so equal priorities answer in mount order.
    void AddSource(FileSource* source, uint32_t mountKey, int32_t priority);
    // Unlinks and deletes the source.
    void RemoveSource(FileSource* source);
    void Clear();

    bool Exists(const char* path, uint32_t mountKey = 0);
    int64_t GetFileSize(const char* path, uint32_t mountKey = 0);
    bool ReadWholeFile(const char* path, FileBlock& block, uint32_t mountKey = 0);
    FileStream* OpenStream(const char* path, int mode, uint32_t mountKey = 0);
    FileStream* OpenSequentialStream(const char* path, uint32_t mountKey = 0);
    // The first source holding `from` copies it to `to` beside it.
    bool CopyFile(const char* from, const char* to, uint32_t mountKey = 0);

    // Called with every read lookup no mounted source answers (Exists,
    // GetFileSize, ReadWholeFile, a read OpenStream); null turns it off. A
    // lookup through File may report one miss more than once.
    using MissHook = void (*)(const char* path, uint32_t mountKey);
    void SetMissHook(MissHook hook) { missHook_ = hook; }

    // Serialises use of archive handles; recursive.
    void Lock();
    void Unlock();

    const std::vector<FileSource*>& GetSources() const { return sources_; }

    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

private:
    FileSystem() = default;
    ~FileSystem();

    void Missed(const char* path, uint32_t mountKey) const {
        if (missHook_ != nullptr) missHook_(path, mountKey);
    }

    std::vector<FileSource*> sources_;
    MissHook missHook_ = nullptr;
};

bool FileExists(const char* path, uint32_t mountKey = 0);
int64_t GetFileSize(const char* path, uint32_t mountKey = 0);

// Holds the file-system lock for a scope.
class FileSystemLock {
public:
    FileSystemLock() { FileSystem::GetInstance().Lock(); }
    ~FileSystemLock() { FileSystem::GetInstance().Unlock(); }
    FileSystemLock(const FileSystemLock&) = delete;
    FileSystemLock& operator=(const FileSystemLock&) = delete;
};

// A file handle: either loaded whole (ReadAll) or open as a stream (Open).
class File {
public:
    explicit File(const char* path, int mode = kFileModeRead, uint32_t mountKey = 0);
    ~File();

    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Loads the whole file once per handle; true when loaded. With a caller
    // buffer at most `capacity` bytes are read into it.
    bool ReadAll(void* buffer = nullptr, uint32_t capacity = 0);
    const uint8_t* GetData() const { return loaded_ ? block_.GetData() : nullptr; }
    uint32_t GetSize() const { return size_; }
    const AsciiString& GetPath() const { return path_; }

    // Opens a stream from the given source, or from the mount table. A read
    // open fails without asking for a stream when the file does not exist.
    bool Open(FileSource* source = nullptr);
    bool Read(void* buffer, uint32_t count);
    bool Write(const void* buffer, uint32_t count);
    // origin 0: from the start, 1: from the current position, 2: from the end.
    bool Seek(int origin, int32_t offset);
    int32_t Tell() const;
    // Closes the stream. For a write this replaces the file; false means the
    // replacement did not happen and the old file is unchanged.
    bool Close();
    // Ends a write without replacing the file: the old file stays as it was.
    void Abort();
    void Reset();

    bool IsOpen() const { return open_; }
    bool IsLoaded() const { return loaded_; }
    bool IsWriteMode() const { return (mode_ & 1) != 0; }

private:
    FileStream* stream_ = nullptr;
    uint32_t mountKey_;
    AsciiString path_;
    FileBlock block_;
    bool open_ = false;
    bool loaded_ = false;
    uint32_t size_ = 0;
    int mode_;
};

}  // namespace Gantry
