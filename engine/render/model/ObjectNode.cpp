/*
 * Turns a byte stream into a tree of nodes, then hands out each node's data through a cursor. The
 * constructor does all the stream reading: ReadNode cuts out one block of bytes per child and
 * builds the child from that block alone, so a bad child cannot read into its sibling. Later reads
 * touch only data_ and share cursor_ and overran_, so fields must be asked for in their stored
 * order.
 */
#include "engine/render/model/ObjectNode.h"

#include "engine/core/io/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace Gantry {

std::vector<uint8_t> MemoryByteStream::Read(size_t n) {
    const size_t count = std::min(n, Left());
    std::vector<uint8_t> out(bytes_.begin() + std::ptrdiff_t(position_),
                             bytes_.begin() + std::ptrdiff_t(position_ + count));
    position_ += count;
    return out;
}

std::vector<uint8_t> FileByteStream::Load(const char* path, bool* open) {
    File file(path);
    *open = file.ReadAll();
    if (!*open) return {};
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

FileByteStream::FileByteStream(const char* path) : MemoryByteStream(Load(path, &open_)) {}

uint32_t ObjectNode::ReadU32(ByteStream& stream) {
    const std::vector<uint8_t> bytes = stream.Read(4);
    if (bytes.size() < 4) return 0;
    uint32_t value;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}

ObjectNode::ObjectNode(ByteStream& stream, const AsciiString& name, int depth) : name_(name) {
    ReadNode(stream, depth);
}

void ObjectNode::ReadNode(ByteStream& stream, int depth) {
    if (depth > kMaxDepth) {
        malformed_ = true;
        return;
    }
    // A stream that ends early reads as zeros: the tree ends with empty
    // children and data. Children past its end would all be empty, and
    // words past it all 0, so neither is made or read one by one (a count
    // from a cut file cannot run memory or time up).
    ReadU32(stream);
    const uint32_t childCount = ReadU32(stream);
    children_.reserve(std::min<size_t>(childCount, stream.Left() / 4 + 1));
    // This word has two uses: before a child it is the size of that child's block, and after the
    // last child it counts the words to skip. With two children the stream runs length, block,
    // length, block, skip count.
    uint32_t length = ReadU32(stream);
    for (uint32_t i = 0; i < childCount && stream.Left() > 0; ++i) {
        MemoryByteStream block(stream.Read(length));
        children_.emplace_back(block, name_, depth + 1);
        malformed_ = malformed_ || children_.back().IsMalformed();
        length = ReadU32(stream);
    }
    for (uint32_t i = 0; i < length && stream.Left() > 0; ++i) ReadU32(stream);
    const uint32_t dataLength = ReadU32(stream);
    if (dataLength != 0) data_ = stream.Read(dataLength);
}

void ObjectNode::ReadBytes(void* destination, size_t n) {
    if (n == 0) return;
    // A value is never filled in part: with 3 bytes left, a 4-byte read gives 0 and moves the
    // cursor to the end, so later reads of one byte or more overrun too.
    if (n > Left()) {
        std::memset(destination, 0, n);
        overran_ = true;
        cursor_ = int32_t(data_.size());
        return;
    }
    std::memcpy(destination, data_.data() + cursor_, n);
    cursor_ += int32_t(n);
}

AsciiString ObjectNode::ReadShortString() {
    const uint16_t length = Read<uint16_t>();
    if (length > Left()) {
        overran_ = true;
        cursor_ = int32_t(data_.size());
        return AsciiString();
    }
    AsciiString text(reinterpret_cast<const char*>(data_.data() + cursor_), length);
    cursor_ += length;
    return text;
}

ObjectNode* ObjectNode::ReadChildRef() {
    const uint32_t index = Read<uint32_t>();
    if (index == 0 || index > children_.size()) return nullptr;
    ObjectNode* child = &children_[index - 1];
    // Starting over lets several records refer to the same child, each decoding it from its first
    // byte.
    child->cursor_ = 0;
    return child;
}

}  // namespace Gantry
