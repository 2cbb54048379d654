/*
 * Reads and writes binary fields, swapping bytes when the stream's mark is not the native one. The
 * reader's field reads all go through Take, which checks the bytes left, copies from memory or the
 * file, and advances the position; a failure puts the position at the end and raises a lasting
 * flag. The writer sends its appends through Reserve, which enlarges the buffer before the bytes
 * are stored, and it aborts the process rather than continue without room.
 */
#include "engine/core/io/BinaryStream.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

namespace {

// Reverses the four bytes: 0x01020304 becomes 0x04030201.
uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

uint16_t Swap16(uint16_t v) {
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

}  // namespace

// ---------------------------------------------------------------------------
// BinaryReader

BinaryReader::BinaryReader(const void* data, uint32_t size, uint32_t endianMark)
    : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0), endianMark_(endianMark) {}

// Keeps a pointer, so the file must outlive the reader. The size is taken now and the position
// starts at 0, so the file must already be open and stand at its start.
BinaryReader::BinaryReader(File& file, uint32_t endianMark)
    : size_(file.GetSize()), endianMark_(endianMark), file_(&file) {}

bool BinaryReader::ReadFromFile(void* out, uint32_t count) {
    return file_->Read(out, count);
}

bool BinaryReader::SkipInFile(uint32_t count) {
    // Seek takes a signed 32-bit offset, so a larger skip is refused instead of turning negative.
    return count <= INT32_MAX && file_->Seek(1, static_cast<int32_t>(count));
}

void BinaryReader::HitEnd() {
    // With nothing left, further reads of one byte or more fail too. In file mode the file's own
    // position is not moved.
    position_ = size_;
    end_ = true;
}

bool BinaryReader::Take(void* out, uint32_t count) {
    // Comparing with the bytes left avoids computing position_ + count, which could wrap in 32
    // bits. It relies on position_ never exceeding size_.
    if (count > GetRemaining()) {
        HitEnd();
        return false;
    }
    // An empty text ends here, before memcpy could be handed a null pointer.
    if (count == 0) return true;
    if (file_ == nullptr) {
        std::memcpy(out, data_ + position_, count);
    } else if (!ReadFromFile(out, count)) {
        // A file shorter than it claimed: nothing more can be trusted.
        HitEnd();
        return false;
    }
    position_ += count;
    return true;
}

bool BinaryReader::ReadUInt8(uint8_t& value) {
    value = 0;
    return Take(&value, 1);
}

bool BinaryReader::ReadUInt16(uint16_t& value) {
    uint16_t raw = 0;
    // Cleared before the read, so a failure leaves 0 and no half-read field.
    value = 0;
    if (!Take(&raw, 2)) return false;
    value = Swaps() ? Swap16(raw) : raw;
    return true;
}

bool BinaryReader::ReadUInt32(uint32_t& value) {
    uint32_t raw = 0;
    value = 0;
    if (!Take(&raw, 4)) return false;
    value = Swaps() ? Swap32(raw) : raw;
    return true;
}

bool BinaryReader::ReadInt32(int32_t& value) {
    uint32_t v = 0;
    bool ok = ReadUInt32(v);
    value = static_cast<int32_t>(v);
    return ok;
}

bool BinaryReader::ReadFloat(float& value) {
    uint32_t v = 0;
    bool ok = ReadUInt32(v);
    // Copies the bit pattern; the bytes were already swapped as an integer, so no float is ever
    // swapped.
    std::memcpy(&value, &v, sizeof value);
    return ok;
}

bool BinaryReader::ReadVector2(float& x, float& y) {
    // Both reads run before the results are joined, so y is set to 0 even when x fails; a direct
    // && would leave it untouched.
    bool a = ReadFloat(x);
    bool b = ReadFloat(y);
    return a && b;
}

bool BinaryReader::ReadRect(float& x, float& y, float& width, float& height) {
    bool a = ReadVector2(x, y);
    bool b = ReadVector2(width, height);
    return a && b;
}

bool BinaryReader::ReadBytes(void* out, uint32_t count) {
    return Take(out, count);
}

bool BinaryReader::Skip(uint32_t count) {
    if (count > GetRemaining()) {
        HitEnd();
        return false;
    }
    if (file_ != nullptr && !SkipInFile(count)) {
        HitEnd();
        return false;
    }
    position_ += count;
    return true;
}

bool BinaryReader::Seek(uint32_t position) {
    GANTRY_ASSERT(file_ == nullptr);
    // The end itself is a valid position. Seeking back after a failure makes reads work again, but
    // the end flag stays set.
    if (file_ != nullptr || position > size_) {
        HitEnd();
        return false;
    }
    position_ = position;
    return true;
}

bool BinaryReader::StepBack(uint32_t count) {
    // Refuses to go before the start and, unlike the reads, leaves the position and the end flag
    // as they were.
    if (count > position_ || count > INT32_MAX) return false;
    if (file_ != nullptr && !file_->Seek(1, -static_cast<int32_t>(count))) return false;
    position_ -= count;
    return true;
}

bool BinaryReader::ReadStdString(std::string& out) {
    out.clear();
    uint32_t length = 0;
    if (!ReadUInt32(length)) return false;
    // Checked before resizing, so a damaged length cannot cause a huge allocation. With 10 bytes
    // in the block and a prefix of 100, only 6 are left and the read fails.
    if (length > GetRemaining()) {
        HitEnd();
        return false;
    }
    out.resize(length);
    if (!Take(out.data(), length)) {
        out.clear();
        return false;
    }
    return true;
}

bool BinaryReader::ReadAsciiString(AsciiString& out) {
    uint32_t length = 0;
    out.Clear();
    if (!ReadUInt32(length)) return false;
    if (length > GetRemaining()) {
        HitEnd();
        return false;
    }
    out.Resize(length);
    if (!Take(out.Data(), length)) {
        out.Clear();
        return false;
    }
    return true;
}

bool BinaryReader::ReadString(AsciiString& out) {
    return ReadAsciiString(out);
}

// ---------------------------------------------------------------------------
// BinaryWriter

BinaryWriter::BinaryWriter(uint32_t endianMark) : endianMark_(endianMark) {}

BinaryWriter::BinaryWriter(uint32_t initialCapacity, uint32_t endianMark) : endianMark_(endianMark) {
    // A capacity of 0 allocates nothing; the first write then does.
    Grow(static_cast<int32_t>(initialCapacity));
}

BinaryWriter::~BinaryWriter() {
    std::free(begin_);
}

namespace {

// The writer's one failure: a buffer it cannot have. Writing on would go past
// the buffer it has.
[[noreturn]] void OutOfMemory(uint64_t bytes) {
    std::fprintf(stderr, "BinaryWriter: out of memory for a buffer of %llu bytes\n",
                 static_cast<unsigned long long>(bytes));
    std::abort();
}

}  // namespace

// Moves the contents to a new, larger block and sets the cursor at the same offset in it. Pointers
// from GetData are invalid afterwards. A count below 1 changes nothing.
void BinaryWriter::Grow(int32_t n) {
    if (begin_ == nullptr) {
        if (n < 1) return;
        begin_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
        if (begin_ == nullptr) OutOfMemory(static_cast<uint64_t>(n));
        cursor_ = begin_;
        capacity_ = static_cast<uint32_t>(n);
        return;
    }
    if (n < 1) return;
    uint32_t used = GetSize();
    // Summed in 64 bits, so a total beyond 32 bits is caught instead of wrapping to a small
    // buffer.
    const uint64_t capacity = uint64_t{capacity_} + static_cast<uint64_t>(n);
    if (capacity > UINT32_MAX) OutOfMemory(capacity);
    auto* grown = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
    if (grown == nullptr) OutOfMemory(capacity);
    std::memcpy(grown, begin_, used);
    std::free(begin_);
    begin_ = grown;
    cursor_ = grown + used;
    capacity_ = static_cast<uint32_t>(capacity);
}

// Makes room for count more bytes by doubling, which keeps the number of copies low over many
// small writes. With 14 of 16 bytes used, a 4-byte field needs 18 and the capacity becomes 32. A
// first write of 100 bytes allocates exactly 100.
void BinaryWriter::Reserve(size_t count) {
    const uint64_t needed = uint64_t{GetSize()} + count;
    if (needed > UINT32_MAX) OutOfMemory(needed);
    // A writer nobody gave a first capacity starts with what it needs.
    uint64_t capacity = needed < 16 ? 16 : needed;
    if (begin_ != nullptr) {
        // Never 0 once a buffer exists, so the doubling ends.
        capacity = capacity_;
        while (capacity < needed) capacity *= 2;
        // Doubling may pass the 32-bit limit although the needed size does not.
        if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    }
    // Grow adds at most what an int32 counts at a time.
    while (capacity_ < capacity || begin_ == nullptr) {
        // A first request for 3000000000 bytes takes two steps, 2147483647 and then 852516353.
        const uint64_t step = capacity - capacity_;
        Grow(static_cast<int32_t>(step > INT32_MAX ? INT32_MAX : step));
    }
}

void BinaryWriter::WriteUInt32(uint32_t value) {
    Reserve(4);
    uint32_t stored = endianMark_ == kEndianNative ? value : Swap32(value);
    std::memcpy(cursor_, &stored, 4);
    cursor_ += 4;
}

void BinaryWriter::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteUInt32(bits);
}

void BinaryWriter::WriteBytes(const void* bytes, size_t count) {
    // An empty write allocates nothing and may pass null.
    if (count == 0) return;
    // May free the old buffer, so bytes must not point into this writer's own data.
    Reserve(count);
    std::memcpy(cursor_, bytes, count);
    cursor_ += count;
}

void BinaryWriter::WriteString(const char* text, uint32_t length) {
    WriteUInt32(length);
    WriteBytes(text, length);
}

void BinaryWriter::PatchUInt32(uint32_t offset, uint32_t value) {
    // Subtracting after the first test avoids the wrap that offset + 4 could have. The cursor
    // stays where it is, so later writes still append.
    GANTRY_ASSERT(offset <= GetSize() && GetSize() - offset >= 4);
    uint32_t stored = endianMark_ == kEndianNative ? value : Swap32(value);
    std::memcpy(begin_ + offset, &stored, 4);
}

}  // namespace Gantry
