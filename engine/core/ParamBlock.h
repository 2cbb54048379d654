// Tagged parameter blocks and the blobs the UI framework builds from them,
// plus the sink that receives finished blobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Gantry {

class BinaryWriter;
class BinaryReader;

// One tagged item: "CMEB", header size 16, data length, type, data.
class ParamBlock {
public:
    static constexpr uint32_t kTag = 0x42454D43;  // "CMEB"
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kTypeInt32 = 16;
    static constexpr uint32_t kTypeCleared = 20;

    ParamBlock() = default;
    // A 32-bit integer block; the data holds the value most significant byte first.
    explicit ParamBlock(int32_t value);

    void SetData(uint32_t type, uint32_t length, const void* bytes);
    void Clear();
    void Write(BinaryWriter& writer) const;

    uint32_t GetTag() const { return m_tag; }
    uint32_t GetHeaderSize() const { return m_headerSize; }
    uint32_t GetDataLength() const { return static_cast<uint32_t>(m_data.size()); }
    uint32_t GetType() const { return m_type; }
    // Null when the block holds no data.
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    // Header plus data: what the block adds to its group's total size.
    uint32_t GetStoredSize() const { return m_headerSize + GetDataLength(); }

private:
    uint32_t m_tag = kTag;
    uint32_t m_headerSize = kHeaderSize;
    uint32_t m_type = kTypeCleared;
    std::vector<uint8_t> m_data;
};

// "BMEB", header size 12, item count, then the items.
struct ParamBlockGroup {
    static constexpr uint32_t kTag = 0x42454D42;  // "BMEB"
    static constexpr uint32_t kHeaderSize = 12;

    std::vector<ParamBlock> items;

    uint32_t GetTotalSize() const;
    void Write(BinaryWriter& writer) const;
};

// "MPEB", header size 20, the sending component's two values, the group's
// total size, then the group.
struct ParamBlockEnvelope {
    static constexpr uint32_t kTag = 0x4245504D;  // "MPEB"
    static constexpr uint32_t kHeaderSize = 20;

    uint32_t value1 = 0;
    uint32_t value2 = 0;
    ParamBlockGroup group;

    void Write(BinaryWriter& writer) const;
    // Reads a blob written by Write. A wrong tag or header size, a count or
    // length beyond the bytes present, or a total size that disagrees with
    // the items fails with a reason in `error`; the envelope is then empty.
    bool Read(BinaryReader& reader, std::string* error = nullptr);
};

// Receives finished blobs by the name hash of the component that sent them.
class BlobSink {
public:
    virtual ~BlobSink();
    virtual void Deliver(uint32_t nameHash, const uint8_t* bytes, uint32_t length);
    virtual uint32_t GetBlobCount() const { return 0; }
};

// The sink that discards every blob; created on first use.
BlobSink& GetDefaultBlobSink();

}  // namespace Gantry
