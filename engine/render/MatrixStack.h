// The four matrices that reach the shaders (projection, view, world,
// texture) and the camera that computes view and projection.
#pragma once

#include "engine/core/math/Vector.h"
#include "engine/render/Matrix4.h"

#include <cstdint>

namespace Gantry {

struct MatrixStackEntry {
    float current[16];
    float saved[16];  // only the first saved matrix is ever written
    uint8_t depth = 0;
    uint32_t counter = 1;

    // Replaces the current matrix and counts the change.
    void Set(const float* m);
    void Reset();
};

class MatrixStack {
public:
    enum Which { kProjection = 0, kView = 1, kWorld = 2, kTexture = 3 };

    static MatrixStack& GetInstance();
    virtual ~MatrixStack() = default;

    void Reset();
    void Perspective(float sin, float cos, float aspect, float zNear, float zFar, float* out = nullptr);
    void Ortho(float top, float bottom, float left, float right, float zNear, float zFar,
               float* out = nullptr);
    void LookAt(const Vector3& eye, const Vector3& up, const Vector3& target, LookAtMatrix* out = nullptr);
    // Hands the matrices to the shader manager: all four, or only world and
    // texture when worldOnly is set.
    void Upload(int worldOnly);

    MatrixStackEntry& Get(Which which) { return m_stacks[which]; }
    const float* Current(Which which) const { return m_stacks[which].current; }
    void SetCurrent(Which which, const float* m) { m_stacks[which].Set(m); }
    void ResetWorld() { m_stacks[kWorld].Reset(); }

private:
    MatrixStack();
    MatrixStackEntry m_stacks[4];
};

class Camera {
public:
    Camera();
    virtual ~Camera() = default;

    virtual void UpdatePerspective();
    virtual void UpdateOrthographic();
    virtual void SetViewport(float zNear, float zFar, float width, float height, int mode);
    virtual void SetPerspective(float zNear, float zFar, float a, float b);
    virtual void SetOrthographic(float zNear, float zFar, const float* rectangle);
    virtual void Apply();
    virtual float GetAspect() const { return m_viewA / m_viewB; }
    virtual float GetViewValueA() const { return m_viewA; }
    virtual float GetViewValueB() const { return m_viewB; }
    virtual void SetTarget(const Vector3& v);
    virtual const Vector3& GetTarget() const { return m_target; }
    virtual void SetPosition(const Vector3& v);
    virtual const Vector3& GetPosition() const { return m_position; }
    virtual void SetUp(const Vector3& v);
    virtual const Vector3& GetUp() const { return m_up; }

    // The zoom; -1 mirrors both axes of an orthographic projection.
    void SetProjectionParameter(float zoom);
    void SetOffset(const Vector3& offset);

    const LookAtMatrix& GetView() const { return m_view; }
    const float* GetProjection() const { return m_projection; }
    const float* GetInverseViewRotation() const { return m_inverseViewRotation; }
    bool IsDirty() const { return m_dirty != 0; }

protected:
    void StoreInverseViewRotation();

    LookAtMatrix m_view;
    float m_projection[16];
    float m_inverseViewRotation[16];
    Vector3 m_position{0, 0, 1};
    Vector3 m_target{0, 0, 0};
    Vector3 m_up{0, 1, 0};
    Vector3 m_offset{0, 0, 0};
    uint8_t m_dirty = 1;
    float m_rememberedRect[4] = {0, 0, 0, 0};
    float m_viewA = 0.0f;
    float m_viewB = 0.0f;
    float m_rect[4] = {0, 0, 0, 0};
    float m_near = 1.0f;
    float m_far = 1000.0f;
    float m_zoom = 1.0f;
    int32_t m_mode = 0;
};

}  // namespace Gantry
