// Serialized object trees: each node is raw data bytes plus nested child
// nodes, read through a small cursor by typed record readers. A stream cut
// short reads as zeros (empty children and data); the tree depth is capped,
// and a tree deeper than that is marked malformed.
#pragma once

#include "engine/core/text/AsciiString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gantry {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to n bytes; fewer at the end of the data.
    virtual std::vector<uint8_t> Read(size_t n) = 0;
    virtual size_t Left() const = 0;
};

class MemoryByteStream : public ByteStream {
public:
    explicit MemoryByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::vector<uint8_t> Read(size_t n) override;
    size_t Left() const override { return bytes_.size() - position_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

// The model file, read whole through the file system.
class FileByteStream : public MemoryByteStream {
public:
    explicit FileByteStream(const char* path);
    bool IsOpen() const { return open_; }

private:
    static std::vector<uint8_t> Load(const char* path, bool* open);
    bool open_ = false;
};

class ObjectNode {
public:
    static constexpr int kMaxDepth = 64;

    ObjectNode(ByteStream& stream, const AsciiString& name, int depth = 0);

    // 4 bytes as a native 32-bit integer; 0 when fewer remain.
    static uint32_t ReadU32(ByteStream& stream);

    // Cursor reads over the node's data. A read past the end yields zeros
    // (an empty text, a null child) and marks the node as overrun.
    AsciiString ReadShortString();
    void ReadBytes(void* destination, size_t n);
    template <typename T>
    T Read() {
        T value{};
        ReadBytes(&value, sizeof(T));
        return value;
    }
    // Child i - 1 for a stored index i (from 1) with its cursor reset; null
    // for 0 or an index beyond the children.
    ObjectNode* ReadChildRef();

    size_t Left() const { return data_.size() - size_t(cursor_); }
    bool Overran() const { return overran_; }
    // The stream broke a bound somewhere in this node or below it.
    bool IsMalformed() const { return malformed_; }
    const AsciiString& GetName() const { return name_; }
    const std::vector<uint8_t>& GetData() const { return data_; }
    std::vector<ObjectNode>& GetChildren() { return children_; }

private:
    void ReadNode(ByteStream& stream, int depth);

    int32_t cursor_ = 0;
    AsciiString name_;
    std::vector<uint8_t> data_;
    std::vector<ObjectNode> children_;
    bool overran_ = false;
    bool malformed_ = false;
};

}  // namespace Gantry
