// Streams handed out by file sources: the abstract stream and the read-only
// stream over a block in memory (archive entries are served this way).
#pragma once

#include <cstdint>

namespace Gantry {

class FileSource;

class FileStream {
public:
    explicit FileStream(FileSource* source) : source_(source) {}
    // Does not close; File always calls Close first.
    virtual ~FileStream() = default;

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // The file's size when it was opened.
    virtual int32_t GetSize() const = 0;
    // For a write stream this replaces the real file; false when it could
    // not, in which case the old file is untouched.
    virtual bool Close() = 0;
    // True only when every byte was transferred.
    virtual bool Read(void* buffer, uint32_t count) = 0;
    virtual bool Write(const void* buffer, uint32_t count) = 0;
    // origin 0: from the start, 1: from the current position, 2: from the end
    // (a negative offset goes back from the end, as with fseek).
    virtual bool Seek(int origin, int32_t offset) = 0;
    virtual int32_t Tell() const = 0;

    FileSource* GetSource() const { return source_; }

private:
    FileSource* source_;
};

class MemoryFileStream : public FileStream {
public:
    // Takes ownership of `data`, a block from AllocateFileBlock.
    MemoryFileStream(FileSource* source, uint8_t* data, int32_t size);
    ~MemoryFileStream() override;

    int32_t GetSize() const override { return size_; }
    bool Close() override;
    bool Read(void* buffer, uint32_t count) override;
    bool Write(const void* buffer, uint32_t count) override;
    // Any position from 0 to the size (the end) is valid; a failed seek keeps
    // the position.
    bool Seek(int origin, int32_t offset) override;
    int32_t Tell() const override { return position_; }

private:
    uint8_t* data_;
    int32_t size_;
    int32_t position_ = 0;
};

}  // namespace Gantry
