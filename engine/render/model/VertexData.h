// CPU-side mesh data: index and vertex sources that the GL mesh buffers read
// and listen to. The model readers fill them and hand over their arrays.
#pragma once

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Effect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Gantry {

// Component types of a vertex element (the low 12 bits of its type word).
enum ComponentType : int32_t {
    kComponentUByte = 0,
    kComponentByte = 1,
    kComponentUShort = 2,
    kComponentShort = 3,
    kComponentHalf = 4,
    kComponentFloat = 5,
};
constexpr int32_t kComponentTypeMask = 0xFFF;

enum PrimitiveType : int32_t {
    kPrimitivePoints = 0,
    kPrimitiveLines = 1,
    kPrimitiveLineStrip = 2,
    kPrimitiveTriangles = 3,
    kPrimitiveTriangleStrip = 4,
    kPrimitiveTriangleFan = 5,
};

class VertexElement {
public:
    VertexElement() = default;
    VertexElement(SharedName* name, int32_t count, int32_t type, int32_t byteOffset)
        : semantic(name), componentCount(count), componentType(type), offset(byteOffset) {}
    virtual ~VertexElement() = default;
    VertexElement(const VertexElement&) = default;
    VertexElement& operator=(const VertexElement&) = default;

    // Bytes the element takes in one vertex.
    int32_t GetByteSize() const { return componentCount * GetComponentSize(uint32_t(componentType)); }

    SmartPtr<SharedName> semantic;
    int32_t componentCount = 0;
    int32_t componentType = kComponentFloat;
    int32_t offset = 0;
};
using VertexFormat = std::vector<VertexElement>;

class IndexDescription : public virtual RefCountedBase {
public:
    virtual ~IndexDescription() = default;
    virtual int32_t GetFormat() const = 0;
    virtual int32_t GetIndexSize() const = 0;
    virtual int32_t GetIndexCount() const = 0;
    virtual int32_t GetPrimitiveType() const = 0;
};

class VertexDescription : public virtual RefCountedBase {
public:
    virtual ~VertexDescription() = default;
    virtual int32_t GetVertexCount() const = 0;
    virtual int32_t GetStride() const = 0;
    virtual size_t GetByteSize() const = 0;
};

class IndexSource : public IndexDescription {
public:
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
    virtual void CopyTo(void* destination) const = 0;
    virtual const void* GetData() const = 0;

    Event<Delegate<void()>> ChangedEvent;
};

// Indices the source owns: `count` of `indexSize` bytes (2 or 4) each.
class IndexData : public IndexSource {
public:
    IndexData(std::vector<uint8_t> indices, int32_t count, int32_t indexSize, int32_t primitiveType);

    int32_t GetFormat() const override { return 0; }
    int32_t GetIndexSize() const override { return indexSize_; }
    int32_t GetIndexCount() const override { return count_; }
    int32_t GetPrimitiveType() const override { return primitiveType_; }
    void* Lock() override { return indices_.data(); }
    void Unlock() override {}
    void CopyTo(void* destination) const override;
    const void* GetData() const override { return indices_.data(); }

    // Tells the listeners that the indices were changed in place.
    void NotifyChanged() { ChangedEvent.Raise(); }

private:
    std::vector<uint8_t> indices_;
    int32_t count_;
    int32_t indexSize_;
    int32_t primitiveType_;
};

class VertexSource : public VertexDescription {
public:
    virtual uint8_t GetFlag() const = 0;
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
    virtual void CopyTo(void* destination) const = 0;
    virtual const void* GetData() const { return nullptr; }
    virtual const VertexFormat& GetFormat() const = 0;

    Event<Delegate<void(VertexSource*)>> DataChangedEvent;
    Event<Delegate<void(VertexSource*)>> FormatChangedEvent;
};

// Sum of the elements' byte sizes.
int32_t GetPackedVertexSize(const VertexFormat& format);

// The vertex source of ".binmodel" models. Owned data was allocated with new[].
class VertexData : public VertexSource {
public:
    VertexData(const VertexFormat& format, uint8_t* data, bool owns, int32_t count, uint8_t flag,
               bool interleaved);
    ~VertexData() override;

    // Replaces the vertices and tells the listeners.
    void SetData(uint8_t* data, bool owns, int32_t count, uint8_t flag);
    // Replaces the layout and tells the listeners.
    void SetFormat(const VertexFormat& format);

    int32_t GetVertexCount() const override { return count_; }
    // Packed vertex size when interleaved, else 0 (tightly packed single attributes).
    int32_t GetStride() const override { return interleaved_ ? GetPackedVertexSize(format_) : 0; }
    size_t GetByteSize() const override { return size_t(count_) * size_t(GetPackedVertexSize(format_)); }
    uint8_t GetFlag() const override { return flag_; }
    void* Lock() override { return data_; }
    void Unlock() override {}
    void CopyTo(void* destination) const override;
    const void* GetData() const override { return data_; }
    const VertexFormat& GetFormat() const override { return format_; }

private:
    void FreeData();

    uint8_t* data_ = nullptr;
    int32_t count_ = 0;
    VertexFormat format_;
    bool ownsData_ = false;
    uint8_t flag_ = 0;
    bool interleaved_ = false;
};

// The vertex source of object-tree models: owned bytes with a given stride.
class PackedVertexData : public VertexSource {
public:
    PackedVertexData(std::vector<uint8_t> data, int32_t count, const VertexFormat& format, int32_t stride);

    int32_t GetVertexCount() const override { return count_; }
    int32_t GetStride() const override { return stride_; }
    size_t GetByteSize() const override { return size_t(count_) * size_t(stride_); }
    uint8_t GetFlag() const override { return 0; }
    void* Lock() override { return data_.data(); }
    void Unlock() override {}
    void CopyTo(void* destination) const override;
    const void* GetData() const override { return data_.data(); }
    const VertexFormat& GetFormat() const override { return format_; }

private:
    std::vector<uint8_t> data_;
    int32_t count_;
    VertexFormat format_;
    int32_t stride_;
};

}  // namespace Gantry
