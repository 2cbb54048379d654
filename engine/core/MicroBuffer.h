// Small-buffer storage: up to N elements live inside the object, more in one
// heap block of exactly the requested size (no geometric growth). Elements are
// trivially copyable bytes, numbers or PODs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/core/Debug.h"

namespace Gantry {

template <typename T, uint32_t N>
class MicroBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "MicroBuffer holds plain elements");

public:
    constexpr MicroBuffer() : m_size(0), m_inline{} {}
    // Starts inline with `size` zeroed elements.
    constexpr explicit MicroBuffer(uint32_t size) : m_size(size <= N ? size : 0), m_inline{} {}
    MicroBuffer(const MicroBuffer&) = delete;
    MicroBuffer& operator=(const MicroBuffer&) = delete;
    ~MicroBuffer() { Resize(0, 0); }

    uint32_t Size() const { return m_size; }
    bool IsInline() const { return m_size <= N; }
    // Elements the heap block can hold; N while inline.
    uint32_t Capacity() const { return IsInline() ? N : m_heap.capacity; }

    T* Data() { return IsInline() ? m_inline : m_heap.data; }
    const T* Data() const { return IsInline() ? m_inline : m_heap.data; }

    // The block is kept while newSize < capacity <= newSize + slack, so a
    // shrinking buffer holds on to its memory for a while; growth always
    // reallocates to the exact size.
    void Resize(uint32_t newSize, uint32_t slack) {
        const uint32_t oldSize = m_size;
        if (newSize == oldSize) return;
        if (oldSize <= N && newSize <= N) {
            m_size = newSize;
            return;
        }
        if (newSize <= N) {  // heap to inline
            T* block = m_heap.data;
            const uint32_t keep = oldSize < newSize ? oldSize : newSize;
            if (keep != 0) std::memcpy(m_inline, block, keep * sizeof(T));
            std::free(block);
            m_size = newSize;
            return;
        }
        if (oldSize <= N) {  // inline to heap
            T* block = Allocate(newSize);
            if (oldSize != 0) std::memcpy(block, m_inline, oldSize * sizeof(T));
            m_heap.data = block;
            m_heap.capacity = newSize;
            m_size = newSize;
            return;
        }
        const uint64_t capacity = m_heap.capacity;
        if (!(newSize < capacity && capacity <= uint64_t(newSize) + slack)) {
            T* block = Allocate(newSize);
            const uint32_t keep = oldSize < newSize ? oldSize : newSize;
            std::memcpy(block, m_heap.data, keep * sizeof(T));
            std::free(m_heap.data);
            m_heap.data = block;
            m_heap.capacity = newSize;
        }
        m_size = newSize;
    }

    // Hands the heap block (or a copy of the inline elements) to an empty buffer.
    void MoveFrom(MicroBuffer& other) {
        GANTRY_ASSERT(this != &other);
        Resize(0, 0);
        if (other.m_size <= N) {
            // The whole inline area: one fixed-size copy beats a sized one.
            std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
        } else {
            m_heap = other.m_heap;
        }
        m_size = other.m_size;
        other.m_size = 0;
    }

private:
    static T* Allocate(uint32_t count) {
        T* block = static_cast<T*>(std::malloc(count * sizeof(T)));
        GANTRY_ASSERT(block != nullptr);
        return block;
    }

    struct Heap {
        T* data;
        uint32_t capacity;
    };

    uint32_t m_size;
    union {
        T m_inline[N];
        Heap m_heap;
    };
};

}  // namespace Gantry
