// GL copies of mesh data. An IndexDataBuffer mirrors an IndexData and uploads
// lazily before the next draw; a VertexDataBuffer mirrors a VertexSource at
// once, repacking vertices into floats when the source's format is not
// already a packed run of float components.
#pragma once

#include "engine/render/Primitives.h"
#include "engine/render/model/VertexData.h"

#include <cstdint>
#include <vector>

namespace Gantry {

class IndexBuffer : public GLIndexBuffer, public IndexDescription {
public:
    virtual void MarkDirty() {}
    // Sends the indices to GL when they changed since the last upload.
    virtual int Upload() = 0;

    Event<Delegate<void()>> ChangedEvent;  // never fired here
};

class IndexDataBuffer : public IndexBuffer {
public:
    explicit IndexDataBuffer(IndexSource* source);
    ~IndexDataBuffer() override;

    void SetSource(IndexSource* source);
    IndexSource* GetSource() const { return source_.Get(); }
    bool IsDirty() const { return dirty_; }

    int32_t GetFormat() const override { return source_ ? source_->GetFormat() : 0; }
    int32_t GetIndexSize() const override { return source_ ? source_->GetIndexSize() : 0; }
    int32_t GetIndexCount() const override { return source_ ? source_->GetIndexCount() : 0; }
    int32_t GetPrimitiveType() const override { return source_ ? source_->GetPrimitiveType() : 0; }
    void MarkDirty() override { dirty_ = true; }
    int Upload() override;
    void Release() override { GLBuffer::Release(); }
    void Restore() override { dirty_ = true; }

private:
    bool dirty_ = true;
    SmartPtr<IndexSource> source_;
};

// Geometry drawn straight from the vertex array.
class NonIndexedBuffer : public IndexBuffer {
public:
    explicit NonIndexedBuffer(int32_t primitiveType) : primitiveType_(primitiveType) {}

    int32_t GetFormat() const override { return 0; }
    int32_t GetIndexSize() const override { return 0; }
    int32_t GetIndexCount() const override { return 0; }
    int32_t GetPrimitiveType() const override { return primitiveType_; }
    int Upload() override { return 0; }

private:
    int32_t primitiveType_;
};

// One attribute as it lies in the GL buffer.
struct BufferLayoutEntry {
    SmartPtr<SharedName> semantic;
    int32_t componentCount = 0;
    int32_t offset = 0;
};

class VertexBuffer : public GLVertexBuffer, public VertexDescription {
public:
    virtual void Upload() = 0;
    virtual const std::vector<BufferLayoutEntry>& GetLayout() const = 0;

    Event<Delegate<void(VertexBuffer*)>> LayoutChangedEvent;

protected:
    int32_t stride_ = 0;
    std::vector<uint8_t> converted_;
};

class VertexDataBuffer : public VertexBuffer {
public:
    explicit VertexDataBuffer(VertexSource* source);
    ~VertexDataBuffer() override;

    void SetSource(VertexSource* source);
    VertexSource* GetSource() const { return source_.Get(); }
    void RebuildLayout(bool skipUpload);
    bool NeedsConversion() const { return needsConversion_; }
    // The floats last uploaded when the source needed repacking.
    const std::vector<uint8_t>& GetConverted() const { return converted_; }

    int32_t GetVertexCount() const override { return source_ ? source_->GetVertexCount() : 0; }
    int32_t GetStride() const override { return stride_; }
    size_t GetByteSize() const override { return size_t(stride_) * size_t(GetVertexCount()); }
    void Upload() override;
    const std::vector<BufferLayoutEntry>& GetLayout() const override { return layout_; }
    void Release() override { GLBuffer::Release(); }
    void Restore() override { Upload(); }

private:
    void OnDataChanged(VertexSource* sender);
    void OnFormatChanged(VertexSource* sender);

    std::vector<BufferLayoutEntry> layout_;
    SmartPtr<VertexSource> source_;
    bool needsConversion_ = false;
};

}  // namespace Gantry
