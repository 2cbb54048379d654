/*
 * Serves an owned memory block as a read-only stream, keeping the position between 0 and the size
 * so that the bytes left are never negative.
 */
#include "engine/core/io/FileStream.h"

#include "engine/core/io/FileSystem.h"

#include <cstring>

namespace Gantry {

MemoryFileStream::MemoryFileStream(FileSource* source, uint8_t* data, int32_t size)
    : FileStream(source), data_(data), size_(size < 0 ? 0 : size) {}

MemoryFileStream::~MemoryFileStream() {
    FreeFileBlock(data_);
}

bool MemoryFileStream::Close() {
    // Clearing the pointer and size lets the destructor free null harmlessly, and later reads find
    // nothing.
    FreeFileBlock(data_);
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
    return true;
}

bool MemoryFileStream::Read(void* buffer, uint32_t count) {
    const uint32_t left = static_cast<uint32_t>(size_ - position_);
    // A short read still copies what is left: at 8 of 10 bytes, asking for 4 copies 2, moves to 10
    // and answers false.
    const uint32_t n = count < left ? count : left;
    if (n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += static_cast<int32_t>(n);
    return n == count;
}

bool MemoryFileStream::Write(const void*, uint32_t) {
    return false;
}

bool MemoryFileStream::Seek(int origin, int32_t offset) {
    // 64 bits, so position plus offset cannot overflow before the range test.
    int64_t target;
    switch (origin) {
        case 0:
            target = offset;
            break;
        case 1:
            target = static_cast<int64_t>(position_) + offset;
            break;
        case 2:
            target = static_cast<int64_t>(size_) + offset;
            break;
        default:
            return false;
    }
    if (target < 0 || target > size_) return false;
    position_ = static_cast<int32_t>(target);
    return true;
}

}  // namespace Gantry
