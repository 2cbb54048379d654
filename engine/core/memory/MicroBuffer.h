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
    // Empty, with the inline elements left unset, for an owner about to fill it.
    struct Unset {};
    explicit MicroBuffer(Unset) : m_size(0) {}
    MicroBuffer(const MicroBuffer&) = delete;
    MicroBuffer& operator=(const MicroBuffer&) = delete;
    ~MicroBuffer() {
        if (m_size > N) std::free(m_heap.data);
    }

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

    // Hands the heap block (or a copy of the inline elements) over; `other`
    // is left with its size only, set by the caller.
    void MoveFrom(MicroBuffer& other) {
        GANTRY_ASSERT(this != &other);
        if (m_size > N) std::free(m_heap.data);
        // The whole storage area: one fixed-size copy beats a sized one.
        std::memcpy(&m_storage, &other.m_storage, sizeof(m_storage));
        m_size = other.m_size;
        other.m_size = 0;
    }
    // Copies the elements of a buffer held inline (`other` must be inline)
    // with one fixed-size copy.
    void CopyInlineFrom(const MicroBuffer& other) {
        GANTRY_ASSERT(other.m_size <= N);
        if (m_size > N) std::free(m_heap.data);
        std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
        m_size = other.m_size;
    }
    // Sets `count` elements (count < N) followed by `last`, held inline.
    void SetInline(const T* elements, uint32_t count, T last) {
        GANTRY_ASSERT(count < N);
        if (m_size > N) std::free(m_heap.data);
        m_size = count + 1;
        CopySmall(m_inline, elements, count);
        m_inline[count] = last;
    }

private:
    // Fewer than N elements: overlapping fixed-size copies, kept inline
    // rather than a call for a handful of bytes.
    static void CopySmall(T* to, const T* from, uint32_t count) {
        const size_t bytes = size_t(count) * sizeof(T);
        auto* d = reinterpret_cast<unsigned char*>(to);
        auto* s = reinterpret_cast<const unsigned char*>(from);
        if (bytes >= 16) {
            CopyEnds<16>(d, s, bytes);
        } else if (bytes >= 8) {
            CopyEnds<8>(d, s, bytes);
        } else if (bytes >= 4) {
            CopyEnds<4>(d, s, bytes);
        } else if (bytes != 0) {
            d[0] = s[0];
            d[bytes / 2] = s[bytes / 2];
            d[bytes - 1] = s[bytes - 1];
        }
    }
    // Copies [0, bytes) for K <= bytes <= 2K: the first K and the last K.
    template <size_t K>
    static void CopyEnds(unsigned char* d, const unsigned char* s, size_t bytes) {
        unsigned char head[K];
        unsigned char tail[K];
        std::memcpy(head, s, K);
        std::memcpy(tail, s + bytes - K, K);
        std::memcpy(d, head, K);
        std::memcpy(d + bytes - K, tail, K);
    }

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
        unsigned char m_storage[N * sizeof(T) > sizeof(Heap) ? N * sizeof(T) : sizeof(Heap)];
    };
};

}  // namespace Gantry
