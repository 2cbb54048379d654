// Binary streams: 32-bit fields and length-prefixed strings, byte-swapped
// unless the stream carries the machine's own endian mark.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Gantry {

class AsciiString;
class File;

// Fields are taken as stored only under this mark; any other mark (in
// practice kEndianSwapped) byte-reverses every 16- and 32-bit field.
inline constexpr uint32_t kEndianNative = 0x04030201;
inline constexpr uint32_t kEndianSwapped = 0x01020304;
// The mark that reads big-endian fields (network order) on this machine.
inline constexpr uint32_t kEndianBig =
    std::endian::native == std::endian::big ? kEndianNative : kEndianSwapped;

class BinaryReader {
public:
    // Over a block in memory; the block must outlive the reader.
    BinaryReader(const void* data, uint32_t size, uint32_t endianMark);
    // Over an open file: fields are read through File::Read.
    BinaryReader(File& file, uint32_t endianMark);

    // Every read past the end yields 0 (or an empty text), moves the cursor to
    // the end and sets the end flag; they answer false in that case. The flag
    // is sticky: only reads that fail set it, and nothing clears it.
    bool ReadUInt8(uint8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadFloat(float& value);
    bool ReadVector2(float& x, float& y);
    bool ReadRect(float& x, float& y, float& width, float& height);
    // The same reads giving the value: 0 past the end, with the end flag
    // set. The flag stays set, so a run of reads needs one check after it.
    uint8_t ReadUInt8() { return ValueOf(&BinaryReader::ReadUInt8); }
    uint16_t ReadUInt16() { return ValueOf(&BinaryReader::ReadUInt16); }
    uint32_t ReadUInt32() { return ValueOf(&BinaryReader::ReadUInt32); }
    int32_t ReadInt32() { return ValueOf(&BinaryReader::ReadInt32); }
    float ReadFloat() { return ValueOf(&BinaryReader::ReadFloat); }
    // Raw bytes as stored; on a short read the destination is left unfilled.
    bool ReadBytes(void* out, uint32_t count);
    bool Skip(uint32_t count);
    // Steps back over bytes already read, so a reader that took a block
    // whole can leave the stream just after what it used.
    bool StepBack(uint32_t count);
    // Moves to the end and sets the end flag: the rest is not to be read.
    void SkipToEnd() { HitEnd(); }
    // Moves to a position inside the block (memory mode only); past the end
    // it moves to the end and sets the end flag.
    bool Seek(uint32_t position);

    // Length-prefixed texts. A length beyond the bytes left empties the text,
    // moves to the end and sets the end flag.
    bool ReadAsciiString(AsciiString& out);
    bool ReadString(AsciiString& out);
    bool ReadStdString(std::string& out);

    // True once any read, skip or seek ran past the end.
    bool IsAtEnd() const { return end_; }
    uint32_t GetSize() const { return size_; }
    uint32_t GetPosition() const { return position_; }
    uint32_t GetRemaining() const { return size_ - position_; }
    uint32_t GetEndianMark() const { return endianMark_; }
    bool IsFileMode() const { return file_ != nullptr; }
    // The cursor's address in memory mode; null in file mode.
    const uint8_t* GetCursor() const { return data_ ? data_ + position_ : nullptr; }

private:
    // The checked read already gives 0 past the end.
    template <typename T>
    T ValueOf(bool (BinaryReader::*read)(T&)) {
        T value{};
        (this->*read)(value);
        return value;
    }
    bool Take(void* out, uint32_t count);
    bool ReadFromFile(void* out, uint32_t count);
    bool SkipInFile(uint32_t count);
    void HitEnd();
    bool Swaps() const { return endianMark_ != kEndianNative; }

    const uint8_t* data_ = nullptr;
    uint32_t position_ = 0;
    uint32_t size_ = 0;
    uint32_t endianMark_ = kEndianNative;
    bool end_ = false;
    File* file_ = nullptr;
};

// Appends fields to a growable buffer that it owns.
class BinaryWriter {
public:
    explicit BinaryWriter(uint32_t endianMark);
    BinaryWriter(uint32_t initialCapacity, uint32_t endianMark);
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    // Without a buffer allocates n bytes; with one adds n bytes of capacity.
    void Grow(int32_t n);

    void WriteUInt32(uint32_t value);
    void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteFloat(float value);
    void WriteBytes(const void* bytes, size_t count);
    // A 32-bit length followed by the bytes, no terminator.
    void WriteString(const char* text, uint32_t length);
    void WriteStdString(const std::string& text) {
        WriteString(text.data(), static_cast<uint32_t>(text.size()));
    }

    const uint8_t* GetData() const { return begin_; }
    uint32_t GetSize() const { return static_cast<uint32_t>(cursor_ - begin_); }
    uint32_t GetCapacity() const { return capacity_; }
    uint32_t GetEndianMark() const { return endianMark_; }
    // Rewrites a field written earlier (a length known only at the end).
    void PatchUInt32(uint32_t offset, uint32_t value);

private:
    void Reserve(size_t count);

    uint8_t* begin_ = nullptr;
    uint8_t* cursor_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t endianMark_;
};

}  // namespace Gantry
