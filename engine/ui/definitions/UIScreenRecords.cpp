// The records' own parts: texts that stay in the bytes they were read from,
// the arena a read's lists live in, colour channels from floats.
#include "engine/ui/definitions/UIScreenFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/io/BinaryStream.h"

namespace Gantry {

// ---- BinaryString ----------------------------------------------------------

void BinaryString::Clear() {
    m_heap.reset();
    m_text = nullptr;
    m_size = 0;
    m_length = 0;
}

void BinaryString::MoveFrom(BinaryString& other) {
    m_heap = std::move(other.m_heap);
    m_text = other.m_text;
    m_size = other.m_size;
    m_length = other.m_length;
    other.m_text = nullptr;
    other.m_size = 0;
    other.m_length = 0;
}

void BinaryString::CopyStored(const char* block, uint32_t size) {
    // One spare zero: a damaged text without its own terminator still reads
    // as a C string, and never beyond its own block.
    auto heap = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
    std::memcpy(heap.get(), block, size);
    m_heap = std::move(heap);
    m_text = m_heap.get();
    m_size = size;
    const void* zero = std::memchr(m_text, 0, size);
    m_length = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - m_text) : size;
}

void BinaryString::SetStored(const char* block, uint32_t size) {
    Clear();
    if (size == 0) return;
    if (size < kInlineSize && block[size - 1] == '\0') {
        m_text = block;
        m_size = size;
        m_length = static_cast<uint32_t>(std::strlen(block));
        return;
    }
    CopyStored(block, size);
}

void BinaryString::Assign(const char* text, uint32_t length) {
    Clear();
    if (length == 0 || text == nullptr) return;
    // Through a fresh block: the text may lie inside our own.
    auto heap = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    std::memcpy(heap.get(), text, length);
    heap[length] = '\0';
    m_heap = std::move(heap);
    m_text = m_heap.get();
    m_size = length + 1;
    m_length = static_cast<uint32_t>(std::strlen(m_text));
}

void BinaryString::CopyFrom(const BinaryString& other) {
    if (this == &other) return;
    if (other.m_heap == nullptr) {
        // Inline texts share the block they were read from.
        m_heap.reset();
        m_text = other.m_text;
        m_size = other.m_size;
        m_length = other.m_length;
        return;
    }
    CopyStored(other.m_text, other.m_size);
}

void BinaryString::Read(BinaryReader& reader) {
    Clear();
    uint32_t size = 0;
    reader.ReadUInt32(size);
    if (size == 0) return;
    if (size > reader.GetRemaining()) {
        reader.Skip(size);  // moves to the end and sets the end flag
        return;
    }
    if (const uint8_t* cursor = reader.GetCursor()) {
        SetStored(reinterpret_cast<const char*>(cursor), size);
        reader.Skip(size);
        return;
    }
    std::unique_ptr<char[]> block = std::make_unique<char[]>(size);
    if (reader.ReadBytes(block.get(), size)) CopyStored(block.get(), size);
}

void BinaryString::Write(BinaryWriter& writer) const {
    writer.WriteUInt32(m_size);
    if (m_size != 0) writer.WriteBytes(m_text, m_size);
}

// ---- RecordArena -------------------------------------------------------------

namespace {

// The block a released arena leaves to the next one on its thread, and what
// that arena took in all.
struct SpareArenaBlock {
    void* block = nullptr;
    size_t size = 0;
    size_t lastTaken = 0;
    ~SpareArenaBlock() {
        ::operator delete(block);
        block = nullptr;
        size = 0;
    }
};

// A damaged or huge screen does not leave its memory behind.
constexpr size_t kMaxSpareArenaBlock = 4u << 20;

SpareArenaBlock& ThreadSpareBlock() {
    thread_local SpareArenaBlock spare;
    return spare;
}

}  // namespace

void* RecordArena::AllocateInNewBlock(size_t bytes, size_t alignment) {
    // Blocks grow with what has been taken so far; a big request gets a
    // block of its own size. A first block is as big as the thread's last
    // arena was in all, so a screen like the last fits in one.
    SpareArenaBlock& spare = ThreadSpareBlock();
    size_t size = std::max<size_t>(m_taken, 16 * 1024);
    // Alignment padding is not counted in what was taken: an eighth more.
    if (!m_blocks) size = std::max(size, spare.lastTaken + spare.lastTaken / 8 + sizeof(Block));
    const size_t needed = sizeof(Block) + alignment + bytes;
    size = std::max(size, needed);
    Block* block = nullptr;
    if (!m_blocks && spare.block && spare.size >= size) {
        block = static_cast<Block*>(spare.block);
        size = spare.size;
        spare.block = nullptr;
        spare.size = 0;
    } else {
        block = static_cast<Block*>(::operator new(size));
        block->size = size;
    }
    block->next = m_blocks;
    m_blocks = block;
    m_at = reinterpret_cast<char*>(block + 1);
    m_end = reinterpret_cast<char*>(block) + size;
    return Allocate(bytes, alignment);
}

void RecordArena::Release() {
    SpareArenaBlock& spare = ThreadSpareBlock();
    if (m_blocks) spare.lastTaken = std::min(m_taken, kMaxSpareArenaBlock / 2);
    while (m_blocks) {
        Block* next = m_blocks->next;
        if (m_blocks->size > spare.size && m_blocks->size <= kMaxSpareArenaBlock) {
            ::operator delete(spare.block);
            spare.block = m_blocks;
            spare.size = m_blocks->size;
        } else {
            ::operator delete(m_blocks);
        }
        m_blocks = next;
    }
    m_at = m_end = nullptr;
    m_taken = 0;
}

uint8_t ColourChannelFromFloat(float value) {
    // The whole part wrapped into 0..255, without a call to fmod: a colour
    // property reads four of these. From 2^31 up a float's step is 256, so
    // such a value (and an infinity, and NaN) gives 0; below it the whole part
    // fits a 64-bit integer, whose low byte is the wrapped value, negatives
    // included. Out-of-range values in a damaged file thus never reach an
    // undefined float-to-int conversion.
    constexpr float kStepIs256From = 2147483648.0f;
    if (!(std::fabs(value) < kStepIs256From)) return 0;
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(value)) & 0xFFu);
}

}  // namespace Gantry
