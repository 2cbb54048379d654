/*
 * Turns nested tagged parameter data into bytes and back. Writing runs outside in: the envelope
 * puts down its header and the group's total size, the group its item count, and each block its
 * header and data. Reading follows the same order, checks sizes against the bytes that remain
 * before using them, and rebuilds the blocks through SetData. The sink base class at the end drops
 * whatever it is given.
 */
#include "engine/core/ParamBlock.h"

#include "engine/core/io/BinaryStream.h"

namespace Gantry {

ParamBlock::ParamBlock(int32_t value) : m_type(kTypeInt32) {
    auto v = static_cast<uint32_t>(value);
    // Shifting the unsigned copy makes negative values plain bit patterns: -2 is stored as FF FF
    // FF FE.
    m_data = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
              static_cast<uint8_t>(v)};
}

void ParamBlock::SetData(uint32_t type, uint32_t length, const void* bytes) {
    m_type = type;
    // Null bytes with a non-zero length also give an empty block; the new type is kept either way.
    // The bytes are copied, and must not point into this block's own data.
    if (length == 0 || bytes == nullptr) {
        m_data.clear();
        return;
    }
    const auto* b = static_cast<const uint8_t*>(bytes);
    m_data.assign(b, b + length);
}

void ParamBlock::Clear() {
    m_data.clear();
    m_data.shrink_to_fit();
    // The same state as a default-constructed block, which still writes its 16-byte header with
    // length 0.
    m_type = kTypeCleared;
}

void ParamBlock::Write(BinaryWriter& writer) const {
    writer.WriteUInt32(m_tag);
    writer.WriteUInt32(m_headerSize);
    writer.WriteUInt32(GetDataLength());
    writer.WriteUInt32(m_type);
    writer.WriteBytes(m_data.data(), m_data.size());
}

uint32_t ParamBlockGroup::GetTotalSize() const {
    // Must match the bytes Write produces, since the envelope states this size ahead of the group
    // and Read compares the two. One int32 block gives 12 + 16 + 4 = 32.
    uint32_t total = kHeaderSize;
    for (const ParamBlock& item : items) total += item.GetStoredSize();
    return total;
}

void ParamBlockGroup::Write(BinaryWriter& writer) const {
    writer.WriteUInt32(kTag);
    writer.WriteUInt32(kHeaderSize);
    writer.WriteUInt32(static_cast<uint32_t>(items.size()));
    for (const ParamBlock& item : items) item.Write(writer);
}

void ParamBlockEnvelope::Write(BinaryWriter& writer) const {
    writer.WriteUInt32(kTag);
    writer.WriteUInt32(kHeaderSize);
    writer.WriteUInt32(value1);
    writer.WriteUInt32(value2);
    writer.WriteUInt32(group.GetTotalSize());
    group.Write(writer);
}

bool ParamBlockEnvelope::Read(BinaryReader& reader, std::string* error) {
    // Drops the values and items read so far, so a failure half way leaves no partial envelope
    // behind.
    auto fail = [&](const char* why) {
        value1 = value2 = 0;
        group.items.clear();
        if (error) *error = std::string("parameter blob: ") + why;
        return false;
    };
    value1 = value2 = 0;
    group.items.clear();

    uint32_t tag = 0, headerSize = 0, totalSize = 0;
    reader.ReadUInt32(tag);
    reader.ReadUInt32(headerSize);
    reader.ReadUInt32(value1);
    reader.ReadUInt32(value2);
    reader.ReadUInt32(totalSize);
    if (reader.IsAtEnd()) return fail("truncated envelope");
    if (tag != kTag || headerSize != kHeaderSize) return fail("not an MPEB envelope");
    // Bytes after the group are allowed: only a size larger than what remains fails here.
    if (totalSize > reader.GetRemaining()) return fail("group size runs past the end of the blob");

    uint32_t count = 0;
    reader.ReadUInt32(tag);
    reader.ReadUInt32(headerSize);
    reader.ReadUInt32(count);
    if (reader.IsAtEnd()) return fail("truncated group header");
    if (tag != ParamBlockGroup::kTag || headerSize != ParamBlockGroup::kHeaderSize)
        return fail("not a BMEB group");
    // Every item needs at least its header; a count beyond that is a lie.
    if (count > reader.GetRemaining() / ParamBlock::kHeaderSize) return fail("item count exceeds the blob");

    uint64_t sum = ParamBlockGroup::kHeaderSize;
    // The count is bounded by now, so a corrupt one cannot force a huge reservation: 40 remaining
    // bytes admit at most 2 items.
    group.items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0, type = 0;
        reader.ReadUInt32(tag);
        reader.ReadUInt32(headerSize);
        reader.ReadUInt32(length);
        reader.ReadUInt32(type);
        if (reader.IsAtEnd()) return fail("truncated item header");
        if (tag != ParamBlock::kTag || headerSize != ParamBlock::kHeaderSize) return fail("not a CMEB item");
        if (length > reader.GetRemaining()) return fail("item data runs past the end of the blob");
        std::vector<uint8_t> data(length);
        if (!reader.ReadBytes(data.data(), length)) return fail("truncated item data");
        ParamBlock item;
        item.SetData(type, length, data.data());
        group.items.push_back(std::move(item));
        sum += ParamBlock::kHeaderSize + length;
    }
    if (sum != totalSize) return fail("group size disagrees with its items");
    return true;
}

// ---------------------------------------------------------------------------

BlobSink::~BlobSink() = default;

void BlobSink::Deliver(uint32_t, const uint8_t*, uint32_t) {}

namespace {

class DefaultBlobSink : public BlobSink {};

}  // namespace

BlobSink& GetDefaultBlobSink() {
    static DefaultBlobSink sink;
    return sink;
}

}  // namespace Gantry
