#include "engine/core/io/BinaryStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

namespace {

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
    : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0), m_endianMark(endianMark) {}

BinaryReader::BinaryReader(File& file, uint32_t endianMark)
    : m_size(file.GetSize()), m_endianMark(endianMark), m_file(&file) {}

bool BinaryReader::ReadFromFile(void* out, uint32_t count) {
    return m_file->Read(out, count);
}

bool BinaryReader::SkipInFile(uint32_t count) {
    return count <= INT32_MAX && m_file->Seek(1, static_cast<int32_t>(count));
}

void BinaryReader::HitEnd() {
    m_position = m_size;
    m_end = true;
}

bool BinaryReader::Take(void* out, uint32_t count) {
    if (count > GetRemaining()) {
        HitEnd();
        return false;
    }
    if (count == 0) return true;
    if (m_file == nullptr) {
        std::memcpy(out, m_data + m_position, count);
    } else if (!ReadFromFile(out, count)) {
        // A file shorter than it claimed: nothing more can be trusted.
        HitEnd();
        return false;
    }
    m_position += count;
    return true;
}

bool BinaryReader::ReadUInt8(uint8_t& value) {
    value = 0;
    return Take(&value, 1);
}

bool BinaryReader::ReadUInt16(uint16_t& value) {
    uint16_t raw = 0;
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
    std::memcpy(&value, &v, sizeof value);
    return ok;
}

bool BinaryReader::ReadVector2(float& x, float& y) {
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
    if (m_file != nullptr && !SkipInFile(count)) {
        HitEnd();
        return false;
    }
    m_position += count;
    return true;
}

bool BinaryReader::Seek(uint32_t position) {
    GANTRY_ASSERT(m_file == nullptr);
    if (m_file != nullptr || position > m_size) {
        HitEnd();
        return false;
    }
    m_position = position;
    return true;
}

bool BinaryReader::StepBack(uint32_t count) {
    if (count > m_position || count > INT32_MAX) return false;
    if (m_file != nullptr && !m_file->Seek(1, -static_cast<int32_t>(count))) return false;
    m_position -= count;
    return true;
}

bool BinaryReader::ReadStdString(std::string& out) {
    out.clear();
    uint32_t length = 0;
    if (!ReadUInt32(length)) return false;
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

BinaryWriter::BinaryWriter(uint32_t endianMark) : m_endianMark(endianMark) {}

BinaryWriter::BinaryWriter(uint32_t initialCapacity, uint32_t endianMark) : m_endianMark(endianMark) {
    Grow(static_cast<int32_t>(initialCapacity));
}

BinaryWriter::~BinaryWriter() {
    std::free(m_begin);
}

void BinaryWriter::Grow(int32_t n) {
    if (m_begin == nullptr) {
        if (n < 1) return;
        m_begin = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n)));
        GANTRY_ASSERT(m_begin != nullptr);
        m_cursor = m_begin;
        m_capacity = static_cast<uint32_t>(n);
        return;
    }
    if (n < 1) return;
    uint32_t used = GetSize();
    size_t capacity = static_cast<size_t>(m_capacity) + static_cast<size_t>(n);
    GANTRY_ASSERT(capacity <= UINT32_MAX);
    auto* grown = static_cast<uint8_t*>(std::malloc(capacity));
    GANTRY_ASSERT(grown != nullptr);
    std::memcpy(grown, m_begin, used);
    std::free(m_begin);
    m_begin = grown;
    m_cursor = grown + used;
    m_capacity = static_cast<uint32_t>(capacity);
}

void BinaryWriter::Reserve(size_t count) {
    // A writer nobody gave a first capacity starts with what it needs.
    if (m_begin == nullptr) {
        Grow(static_cast<int32_t>(count < 16 ? 16 : count));
        return;
    }
    size_t capacity = m_capacity;
    while (capacity - GetSize() < count) capacity *= 2;
    if (capacity != m_capacity) Grow(static_cast<int32_t>(capacity - m_capacity));
}

void BinaryWriter::WriteUInt32(uint32_t value) {
    Reserve(4);
    uint32_t stored = m_endianMark == kEndianNative ? value : Swap32(value);
    std::memcpy(m_cursor, &stored, 4);
    m_cursor += 4;
}

void BinaryWriter::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteUInt32(bits);
}

void BinaryWriter::WriteBytes(const void* bytes, size_t count) {
    if (count == 0) return;
    Reserve(count);
    std::memcpy(m_cursor, bytes, count);
    m_cursor += count;
}

void BinaryWriter::WriteString(const char* text, uint32_t length) {
    WriteUInt32(length);
    WriteBytes(text, length);
}

void BinaryWriter::PatchUInt32(uint32_t offset, uint32_t value) {
    GANTRY_ASSERT(offset <= GetSize() && GetSize() - offset >= 4);
    uint32_t stored = m_endianMark == kEndianNative ? value : Swap32(value);
    std::memcpy(m_begin + offset, &stored, 4);
}

}  // namespace Gantry
