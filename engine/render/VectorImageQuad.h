// A vector image drawn as one quad whose raster is made at the exact pixel
// size the quad covers on screen, so that texels fall on screen pixels.
#pragma once

#include "engine/core/math/Vector.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/render/Matrix4.h"
#include "engine/render/UIVertex.h"
#include "engine/render/vector/VectorImageRenderer.h"

namespace Gantry {

class Texture;
class VectorImageTextureSource;

// The owner's transform from its local space to clip space: an affine part
// followed by a second matrix, both expanded to 4 x 4.
struct VectorQuadTransform {
    Matrix4 affine;
    Matrix4 view;
};

// Brings a radian angle into -3.14159..3.14159.
float WrapAngle(float angle);

class VectorImageQuad {
public:
    VectorImageQuad();
    ~VectorImageQuad();
    VectorImageQuad(const VectorImageQuad&) = delete;
    VectorImageQuad& operator=(const VectorImageQuad&) = delete;

    void Setup(const SmartPtr<VectorImageRenderer>& image, const Vector3& position, const Vector2& size,
               float rotation, const VectorQuadTransform* transform);
    // Rasterises again for the current size, rotation and owner transform.
    void Layout();
    // Draws the last raster, moved, stretched and turned to the current values.
    void Draw();

    void SetPosition(const Vector3& position) { m_position = position; }
    void SetSize(const Vector2& size) { m_size = size; }
    void SetRotation(float rotation) { m_rotation = WrapAngle(rotation); }
    void SetTransform(const VectorQuadTransform* transform) { m_transform = transform; }

    float GetRotation() const { return m_rotation; }
    const UIVertex* GetVertices() const { return m_vertices; }
    const VectorImageParams& GetRasterParameters() const { return m_params; }
    VectorImageTextureSource* GetSource() const { return m_source.Get(); }
    Texture* GetTexture() const { return m_texture.Get(); }

private:
    Vector3 m_position;
    Vector2 m_size{1.0f, 1.0f};
    float m_rotation = 0.0f;
    Vector3 m_snapshotFraction;
    Vector2 m_snapshotSize{1.0f, 1.0f};
    float m_snapshotRotation = 0.0f;
    SmartPtr<VectorImageTextureSource> m_source;
    SmartPtr<Texture> m_texture;
    const VectorQuadTransform* m_transform = nullptr;
    UIVertex m_vertices[4];
    VectorImageParams m_params;
};

}  // namespace Gantry
