/*
 * Keeps GL buffers in step with index and vertex sources by listening to their change events.
 * Index changes just set a dirty flag, and the bytes are sent at the next Upload. Vertex changes
 * are sent at once: a format change first rebuilds the layout, which decides whether Upload passes
 * the source bytes through or rewrites them as floats. Each source is locked while its bytes are
 * read and unlocked afterwards.
 */
#include "engine/render/model/MeshBuffers.h"

#include <cstring>

namespace Gantry {

IndexDataBuffer::IndexDataBuffer(IndexSource* source) {
    SetSource(source);
}

IndexDataBuffer::~IndexDataBuffer() {
    // Takes the listener off the source, which may outlive this buffer and would otherwise call
    // into a destroyed object.
    SetSource(nullptr);
}

void IndexDataBuffer::SetSource(IndexSource* source) {
    if (source == source_.Get()) return;
    // MarkDirty is virtual, so the delegate reaches this class's override. Removal works by
    // building an equal delegate, so both calls must use the same object pointer and method.
    const Delegate<void()> listener(static_cast<IndexBuffer*>(this), &IndexBuffer::MarkDirty);
    if (source_) source_->ChangedEvent.RemoveListener(listener);
    source_ = source;
    dirty_ = true;
    if (source_) source_->ChangedEvent.AddListener(listener);
}

int IndexDataBuffer::Upload() {
    if (!dirty_) return 0;
    if (source_) {
        const void* indices = source_->Lock();
        const int32_t count = source_->GetIndexCount();
        const int32_t size = source_->GetIndexSize();
        SetData(indices, count > 0 && size > 0 ? size_t(count) * size_t(size) : 0);
        source_->Unlock();
    }
    dirty_ = false;
    return 0;
}

VertexDataBuffer::VertexDataBuffer(VertexSource* source) {
    SetSource(source);
}

VertexDataBuffer::~VertexDataBuffer() {
    if (source_) {
        source_->DataChangedEvent.RemoveListener(this, &VertexDataBuffer::OnDataChanged);
        source_->FormatChangedEvent.RemoveListener(this, &VertexDataBuffer::OnFormatChanged);
    }
}

// Setting the same source again is not skipped: the listeners are removed and added once more, and
// the data is sent anew.
void VertexDataBuffer::SetSource(VertexSource* source) {
    if (source_) {
        source_->DataChangedEvent.RemoveListener(this, &VertexDataBuffer::OnDataChanged);
        source_->FormatChangedEvent.RemoveListener(this, &VertexDataBuffer::OnFormatChanged);
    }
    source_ = source;
    if (source_) {
        source_->DataChangedEvent.AddListener(this, &VertexDataBuffer::OnDataChanged);
        source_->FormatChangedEvent.AddListener(this, &VertexDataBuffer::OnFormatChanged);
    }
    // Skips the upload inside RebuildLayout so that the vertices are sent once, by the call below.
    RebuildLayout(true);
    Upload();
}

void VertexDataBuffer::OnDataChanged(VertexSource* sender) {
    if (sender == source_.Get()) Upload();
}

void VertexDataBuffer::OnFormatChanged(VertexSource* sender) {
    if (sender == source_.Get()) RebuildLayout(false);
}

// Lays the elements end to end at 4 bytes per component. Three floats at 0 followed by four
// unsigned bytes at 12 give offsets 0 and 12 and a stride of 28, and the bytes force conversion.
void VertexDataBuffer::RebuildLayout(bool skipUpload) {
    std::vector<BufferLayoutEntry> layout;
    bool convert = false;
    if (source_) {
        int32_t offset = 0;
        for (const VertexElement& element : source_->GetFormat()) {
            const char* text = element.semantic ? element.semantic->CStr() : "";
            BufferLayoutEntry entry{SmartPtr<SharedName>(new SharedName(text)), element.componentCount,
                                    offset};
            if (element.offset != offset || (element.componentType & kComponentTypeMask) != kComponentFloat)
                convert = true;
            layout.push_back(entry);
            offset += element.componentCount * 4;
        }
    }
    layout_ = std::move(layout);
    needsConversion_ = convert;
    stride_ = 0;
    for (const BufferLayoutEntry& entry : layout_) stride_ += entry.componentCount * 4;
    LayoutChangedEvent.Raise(this);
    if (!skipUpload) Upload();
}

namespace {

// Values are widened without scaling, so an unsigned byte of 255 becomes 255.0. The copies through
// memcpy allow for unaligned source offsets.
float ReadComponent(const uint8_t* at, int32_t type) {
    switch (type) {
        case kComponentUByte:
            return float(*at);
        case kComponentByte:
            return float(int8_t(*at));
        case kComponentUShort: {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return float(v);
        }
        case kComponentShort: {
            int16_t v;
            std::memcpy(&v, at, 2);
            return float(v);
        }
        case kComponentFloat: {
            float v;
            std::memcpy(&v, at, 4);
            return v;
        }
        default:
            return 0.0f;
    }
}

}  // namespace

// The conversion writes each component in format order, filling stride_ bytes per vertex. That
// fits converted_ exactly as long as the layout was built from the source's present format. If
// Lock gives null, zeros are sent.
void VertexDataBuffer::Upload() {
    if (!source_) return;
    const uint8_t* data = static_cast<const uint8_t*>(source_->Lock());
    if (!needsConversion_) {
        SetData(data, data != nullptr ? source_->GetByteSize() : 0);
        source_->Unlock();
        return;
    }
    // Components of a type we cannot convert stay zero rather than stale.
    converted_.assign(GetByteSize(), 0);
    const int32_t count = source_->GetVertexCount();
    const VertexFormat& format = source_->GetFormat();
    // A source stride of 0 or less means tightly packed vertices.
    const int32_t sourceStride =
        source_->GetStride() > 0 ? source_->GetStride() : GetPackedVertexSize(format);
    if (data != nullptr) {
        uint8_t* out = converted_.data();
        for (int32_t v = 0; v < count; ++v) {
            const uint8_t* vertex = data + size_t(v) * size_t(sourceStride);
            for (const VertexElement& element : format) {
                const int32_t type = element.componentType & kComponentTypeMask;
                const int32_t size = GetComponentSize(uint32_t(element.componentType));
                for (int32_t c = 0; c < element.componentCount; ++c) {
                    const float value = ReadComponent(vertex + element.offset + c * size, type);
                    std::memcpy(out, &value, 4);
                    out += 4;
                }
            }
        }
    }
    SetData(converted_.data(), converted_.size());
    source_->Unlock();
}

}  // namespace Gantry
