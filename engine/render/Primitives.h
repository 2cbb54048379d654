// Immediate drawing of short UIVertex arrays, and the GL buffer objects that
// meshes keep their vertices and indices in. While the sprite batch is open a
// draw becomes a batch entry; otherwise it streams through a ring of buffers.
#pragma once

#include "engine/core/memory/RefCountedBase.h"
#include "engine/render/GLResource.h"
#include "engine/render/UIVertex.h"

#include <cstddef>
#include <cstdint>

namespace Gantry {

class Texture;
class Material;
class TextureAtlasPage;

constexpr int kStreamBufferCount = 50;

// Primitive types 1 lines, 2 line strip, 3 triangles, 4 triangle strip,
// 5 triangle fan; any other value draws nothing.
void DrawPrimitives(const UIVertex* vertices, int count, int primitiveType, int blend, Material* material,
                    Texture* texture);
// The texture comes from the atlas page when the draw happens: a page whose
// texture is replaced later in the frame still draws with the new one.
void DrawAtlasPrimitives(const UIVertex* vertices, int count, int primitiveType, TextureAtlasPage* page,
                         int blend, Material* material);
void DrawAtlasTriangles(const UIVertex* vertices, int count, TextureAtlasPage* page, int blend,
                        Material* material = nullptr);
void DrawTriangleStrip(const UIVertex* vertices, int count, int blend, Material* material, Texture* texture);
void DrawDebugLine(const float* a, const float* b, const float* transform, uint32_t colour);
void InitStreamBuffers();
// The stream buffer the next immediate draw uses (0..49).
int GetNextStreamBuffer();
uint32_t GetStreamBufferName(int index);
// Forgets the stream buffers, as after a lost context; the next draw makes new ones.
void ReleaseStreamBuffers();

// GL mode of an index buffer's primitive type (0 points ... 5 triangle fan);
// anything else is GL_POINTS.
uint32_t MapPrimitiveType(int indexPrimitiveType);

class GLBuffer : public GLResource, public virtual RefCountedBase {
public:
    explicit GLBuffer(uint32_t target) : m_target(target) {}
    ~GLBuffer() override;

    // Keeps the storage while the new size lies between half and all of the
    // capacity; otherwise reallocates to exactly the new size.
    void SetData(const void* data, size_t size);
    // Per-frame data: respecifies the whole store with the new contents, so
    // the driver hands a draw still reading the old store a fresh one instead
    // of waiting (orphaning). The buffer stays bound for the draw that follows.
    void Stream(const void* data, size_t size);
    void Bind() const;
    void Release() override;
    void Restore() override {}

    size_t GetCapacity() const { return m_capacity; }
    size_t GetSize() const { return m_size; }
    uint32_t GetName() const { return m_name; }
    uint32_t GetTarget() const { return m_target; }

private:
    size_t m_capacity = 0;
    size_t m_size = 0;
    uint32_t m_name = 0;
    uint32_t m_target;
};

class GLIndexBuffer : public GLBuffer {
public:
    GLIndexBuffer();
};

class GLVertexBuffer : public GLBuffer {
public:
    GLVertexBuffer();
};

}  // namespace Gantry
