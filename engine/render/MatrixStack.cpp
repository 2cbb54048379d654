/*
 * Holds the current world, view, projection and texture matrices in one shared object that hands
 * them to the shader manager, and the camera that fills in view and projection. The camera's
 * setters record values and mark it dirty. Apply then builds both matrices through the stack and
 * keeps copies, which later calls load again while nothing has changed. LookAt does not upload,
 * whereas Perspective and Ortho do, so the view has to be set before the projection.
 */
#include "engine/render/MatrixStack.h"

#include "engine/core/math/MathUtil.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/ShaderManager.h"

#include <cstring>

namespace Gantry {

// The counter moves on even when the new matrix equals the old one. m must not overlap current, as
// memcpy needs separate memory.
void MatrixStackEntry::Set(const float* m) {
    std::memcpy(current, m, sizeof(current));
    ++counter;
}

// The counter goes on rather than back to zero, so that a reset also shows as a change.
void MatrixStackEntry::Reset() {
    depth = 0;
    Matrix4::Identity(saved);
    Matrix4::Identity(current);
    ++counter;
}

MatrixStack& MatrixStack::GetInstance() {
    static MatrixStack stack;
    return stack;
}

MatrixStack::MatrixStack() {
    for (MatrixStackEntry& s : m_stacks) {
        Matrix4::Identity(s.current);
        Matrix4::Identity(s.saved);
    }
}

void MatrixStack::Reset() {
    for (MatrixStackEntry& s : m_stacks) s.Reset();
}

void MatrixStack::Perspective(float sin, float cos, float aspect, float zNear, float zFar, float* out) {
    float m[16];
    BuildPerspectiveMatrix(sin, cos, aspect, zNear, zFar, 1.0f, m);
    m_stacks[kProjection].Set(m);
    if (out != nullptr) std::memcpy(out, m, sizeof(m));
    Upload(0);
}

void MatrixStack::Ortho(float top, float bottom, float left, float right, float zNear, float zFar,
                        float* out) {
    float m[16];
    BuildOrthoMatrix(top, bottom, left, right, zNear, zFar, m);
    m_stacks[kProjection].Set(m);
    if (out != nullptr) std::memcpy(out, m, sizeof(m));
    Upload(0);
}

// The view reaches the shader manager only with the next Upload(0).
void MatrixStack::LookAt(const Vector3& eye, const Vector3& up, const Vector3& target, LookAtMatrix* out) {
    LookAtMatrix rec;
    BuildLookAtMatrix(eye, up, target, &rec);
    float m[16];
    ExpandLookAtMatrix(rec, m);
    m_stacks[kView].Set(m);
    if (out != nullptr) *out = rec;
}

// Any value but 0 leaves out the view and projection; the world and texture matrices are sent
// either way.
void MatrixStack::Upload(int worldOnly) {
    ShaderManager& sm = ShaderManager::GetInstance();
    if (worldOnly == 0) {
        sm.SetViewMatrix(m_stacks[kView].current);
        sm.SetProjectionMatrix(m_stacks[kProjection].current);
    }
    sm.SetWorldMatrix(m_stacks[kWorld].current);
    sm.SetTextureMatrix(m_stacks[kTexture].current);
}

// Elements 0, 4 and 8 are the diagonal of the three columns of three, so the view starts with no
// rotation and no translation.
Camera::Camera() {
    for (int i = 0; i < 12; ++i) m_view.m[i] = 0.0f;
    m_view.m[0] = m_view.m[4] = m_view.m[8] = 1.0f;
    Matrix4::Identity(m_projection);
    Matrix4::Identity(m_inverseViewRotation);
}

// In mode 1 the picture area comes from the device's viewport, and width and height are merely
// stored. In mode 0 they go to SetPerspective, where height sets the angle and width counts only
// through its ratio to height. Other modes change nothing.
void Camera::SetViewport(float zNear, float zFar, float width, float height, int mode) {
    if (mode == 1) {
        m_viewA = width;
        m_viewB = height;
        ViewportRect vp;
        RenderDevice::GetInstance().GetViewport(&vp);
        const float rect[4] = {float(vp.left), float(vp.top), float(vp.right), float(vp.bottom)};
        SetOrthographic(zNear, zFar, rect);
    } else if (mode == 0) {
        SetPerspective(zNear, zFar, width, height);
    }
}

// Puts the zoom back to 1 and the offset to zero, as SetOrthographic does, so both have to be set
// after this call. Position, target and up are kept.
void Camera::SetPerspective(float zNear, float zFar, float a, float b) {
    m_near = zNear;
    m_far = zFar;
    m_viewA = a;
    m_viewB = b;
    m_mode = 0;
    std::memset(m_rect, 0, sizeof(m_rect));
    m_zoom = 1.0f;
    m_offset = Vector3{};
    m_dirty = 1;
}

void Camera::SetOrthographic(float zNear, float zFar, const float* rectangle) {
    m_offset = Vector3{};
    m_dirty = 1;
    m_mode = 1;
    m_zoom = 1.0f;
    std::memcpy(m_rect, rectangle, sizeof(m_rect));
    m_near = zNear;
    m_far = zFar;
}

void Camera::Apply() {
    if (m_mode == 1) {
        UpdateOrthographic();
    } else if (m_mode == 0) {
        UpdatePerspective();
    }
}

void Camera::SetTarget(const Vector3& v) {
    m_target = v;
    m_dirty = 1;
}

void Camera::SetPosition(const Vector3& v) {
    m_position = v;
    m_dirty = 1;
}

void Camera::SetUp(const Vector3& v) {
    m_up = v;
    m_dirty = 1;
}

// The zoom is a divisor in both projections, so it must not be zero.
void Camera::SetProjectionParameter(float zoom) {
    m_zoom = zoom;
    m_dirty = 1;
}

void Camera::SetOffset(const Vector3& offset) {
    m_offset = offset;
    m_dirty = 1;
}

// With the translation cleared, the inverse holds only the camera's axes in world space, for
// turning directions.
void Camera::StoreInverseViewRotation() {
    float view[16];
    ExpandLookAtMatrix(m_view, view);
    view[12] = view[13] = view[14] = 0.0f;
    Matrix4::Inverse(view, m_inverseViewRotation);
}

namespace {

void LoadStoredView(const LookAtMatrix& view, const float* projection) {
    MatrixStack& ms = MatrixStack::GetInstance();
    float v[16];
    ExpandLookAtMatrix(view, v);
    ms.SetCurrent(MatrixStack::kView, v);
    ms.SetCurrent(MatrixStack::kProjection, projection);
    ms.Upload(0);
}

// Undoes ExpandLookAtMatrix: keeps the first three rows of each column, so that element 12 goes to
// m[9], and drops the constant last row.
void CopyCurrentView(LookAtMatrix* out) {
    const float* v = MatrixStack::GetInstance().Current(MatrixStack::kView);
    const int columns[4] = {0, 4, 8, 12};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) out->m[c * 3 + r] = v[columns[c] + r];
    }
}

}  // namespace

void Camera::UpdatePerspective() {
    MatrixStack& ms = MatrixStack::GetInstance();
    if (m_dirty) {
        // The offset is added to eye and target alike, so it shifts the camera without turning it.
        const Vector3 eye{m_position.x + m_offset.x, m_position.y + m_offset.y, m_position.z + m_offset.z};
        const Vector3 target{m_target.x + m_offset.x, m_target.y + m_offset.y, m_target.z + m_offset.z};
        ms.LookAt(eye, m_up, target);
        // A larger zoom narrows the angle: an m_viewB of 30 at zoom 2 gives 15 * 182 = 2730. The
        // aspect ratio does not depend on the zoom.
        const uint16_t angle = static_cast<uint16_t>(TruncToAngle16(m_viewB / m_zoom * 182.0f));
        ms.Perspective(SinAngle16(angle), CosAngle16(angle), m_viewA / m_viewB, m_near, m_far);
        CopyCurrentView(&m_view);
        std::memcpy(m_projection, ms.Current(MatrixStack::kProjection), sizeof(m_projection));
        StoreInverseViewRotation();
        m_dirty = 0;
    } else {
        LoadStoredView(m_view, m_projection);
    }
    ms.ResetWorld();
}

void Camera::UpdateOrthographic() {
    MatrixStack& ms = MatrixStack::GetInstance();
    const float width = m_rect[2] - m_rect[0], height = m_rect[3] - m_rect[1];
    // Only the size is compared, because the projection is centred on the eye and does not use the
    // rectangle's position.
    const bool sizeChanged = height != m_rememberedRect[3] - m_rememberedRect[1] ||
                             width != m_rememberedRect[2] - m_rememberedRect[0];
    if (m_dirty || sizeChanged) {
        const Vector3 eye{m_position.x + m_offset.x, m_position.y + m_offset.y, m_position.z + m_offset.z};
        const Vector3 target{m_target.x + m_offset.x, m_target.y + m_offset.y, m_target.z + m_offset.z};
        ms.LookAt(eye, m_up, target);
        CopyCurrentView(&m_view);
        // A rectangle of 800 x 600 at zoom 2 shows 400 x 300 units, from -200 to 200 across and
        // -150 to 150 up.
        const float w = width / m_zoom, h = height / m_zoom;
        // The planes are negated because the view looks down -z: a point m_near in front of the
        // eye has z = -m_near and gets depth 0.
        ms.Ortho(h / 2, -h / 2, -w / 2, w / 2, -m_near, -m_far);
        std::memcpy(m_projection, ms.Current(MatrixStack::kProjection), sizeof(m_projection));
        StoreInverseViewRotation();
        m_dirty = 0;
    } else {
        LoadStoredView(m_view, m_projection);
    }
    std::memcpy(m_rememberedRect, m_rect, sizeof(m_rect));
    ms.ResetWorld();
}

}  // namespace Gantry
