/*
 * Keeps one block of pixels, either a copy it allocates and frees or a pointer to the caller's
 * memory, and presents it as a texture image. The constructor and Update both go through SetData,
 * which swaps the block. A block that is only referenced must stay alive for as long as this
 * source may hand it out.
 */
#include "engine/render/MemoryBlockTextureSource.h"

#include <cstdint>
#include <cstring>

namespace Gantry {

MemoryBlockTextureSource::MemoryBlockTextureSource(const TextureFormat& format, const void* data,
                                                   size_t length, bool copy)
    : m_format(format) {
    SetData(data, length, copy);
}

MemoryBlockTextureSource::~MemoryBlockTextureSource() {
    if (m_ownsData) delete[] m_data;
}

void MemoryBlockTextureSource::SetData(const void* data, size_t length, bool copy) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Bytes inside the block this source owns would go with it: they are
    // copied before it is freed, even when only a reference was asked for.
    const auto at = reinterpret_cast<uintptr_t>(bytes), start = reinterpret_cast<uintptr_t>(m_data);
    const bool fromOwnBlock = m_ownsData && m_data != nullptr && at >= start && at - start < m_image.Size;
    if (fromOwnBlock) {
        auto* fresh = new uint8_t[length > 0 ? length : 1];
        if (length > 0) std::memcpy(fresh, bytes, length);
        delete[] m_data;
        m_data = fresh;
        copy = true;
    } else if (copy) {
        if (m_ownsData) delete[] m_data;
        // At least one byte is allocated, so a copy of length 0 still has a non-null pointer.
        m_data = new uint8_t[length > 0 ? length : 1];
        if (length > 0 && data != nullptr) std::memcpy(m_data, data, length);
    } else {
        if (m_ownsData) delete[] m_data;
        m_data = static_cast<uint8_t*>(const_cast<void*>(data));
    }
    // The flag decides who frees the block next time; bytes rescued from the old block count as
    // owned because copy was forced to true.
    m_ownsData = copy;
    m_image.Data = m_data;
    m_image.Size = m_data != nullptr ? length : 0;
    m_image.Format = m_format;
}

void MemoryBlockTextureSource::Update(const void* data, size_t length, bool copy) {
    SetData(data, length, copy);
    NotifyRegionChanged(0, 0, 0x7fffffff, 0x7fffffff);
}

AsciiString MemoryBlockTextureSource::GetDebugName() {
    return m_debugName.IsEmpty() ? AsciiString("<MemoryBlockTextureSource>") : m_debugName;
}

}  // namespace Gantry
