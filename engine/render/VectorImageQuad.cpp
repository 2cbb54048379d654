/*
 * Draws a vector image as a textured quad whose raster matches its size in screen pixels. Setup
 * stores the placement, creates the source, calls Layout and then makes the texture. Layout
 * projects the quad's corners to pixels, derives the raster's size and affine map from them, and
 * records the size, rotation and position fraction it worked from. Draw reuses that raster and
 * builds a world matrix from the difference between the record and the current values, so a new
 * size, rotation or position shows without a new raster.
 */
#include "engine/render/VectorImageQuad.h"

#include "engine/core/math/MathUtil.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"
#include "engine/render/vector/VectorImageTextureSource.h"

#include <algorithm>
#include <cmath>

namespace Gantry {

namespace {

int32_t Angle16(float radians) {
    return TruncToAngle16(radians * 180.0f / 3.14159f * 182.0f);
}

// A raster side in whole pixels; a span no raster can have (not finite, or
// past 32 bits) gets none.
uint32_t RasterSide(float pixels) {
    return pixels >= 0.0f && pixels < 4294967296.0f ? uint32_t(pixels) : 0u;
}

// The pixel span [lo, hi) of corners symmetric about 0; never empty, so that
// a quad under one pixel still gets a raster and nothing divides by zero.
void PixelSpan(const float* p, float* lo, float* size) {
    const float mn = std::min({p[0], p[1], p[2], p[3]});
    const float mx = std::max({p[0], p[1], p[2], p[3]});
    // Ends round to the nearest whole pixel, halves outward: corners at -10.3 and 10.3 give -10
    // and a size of 20, at -10.5 and 10.5 they give -11 and 22. Corners at -0.4 and 0.4 truncate
    // to an empty span and take the one-pixel fallback.
    float a = std::trunc(mn - 0.5f), b = std::trunc(mx + 0.5f);
    if (b - a < 1.0f) a = -0.5f, b = 0.5f;
    *lo = a;
    *size = b - a;
}

}  // namespace

float WrapAngle(float angle) {
    // An endless angle has no turn to take off.
    if (std::isinf(angle)) return 0.0f;
    // Past 2^27 a step of one turn no longer changes a float: whole turns
    // come off at once.
    if (std::fabs(angle) > 134217728.0f) angle = std::fmod(angle, 6.28318f);
    while (angle > 3.14159f) angle -= 6.28318f;
    while (angle < -3.14159f) angle += 6.28318f;
    return angle;
}

VectorImageQuad::VectorImageQuad() = default;
VectorImageQuad::~VectorImageQuad() = default;

void VectorImageQuad::Setup(const SmartPtr<VectorImageRenderer>& image, const Vector3& position,
                            const Vector2& size, float rotation, const VectorQuadTransform* transform) {
    m_position = position;
    m_size = size;
    m_rotation = WrapAngle(rotation);
    // Not owned, and read again by each Layout, so it must outlive its use here or be replaced
    // through SetTransform.
    m_transform = transform;
    VectorImageParams zero;
    zero.a = zero.d = 0.0f;
    m_source = new VectorImageTextureSource(image, zero);
    // Runs before the texture is created, so the source already has its real raster parameters by
    // then.
    Layout();
    m_texture = Texture2D::Create(m_source.Get(), 0, 1);
}

void VectorImageQuad::Layout() {
    if (!m_source) return;
    m_snapshotFraction =
        Vector3{m_position.x - std::trunc(m_position.x), m_position.y - std::trunc(m_position.y), 0};
    m_snapshotSize = m_size;
    m_snapshotRotation = m_rotation;

    float local[16];
    Matrix4::Identity(local);
    Matrix4::ApplyScale(local, m_size.x, m_size.y, 1.0f);
    Matrix4::ApplyRotationZ(local, float(std::sin(double(m_rotation))), float(std::cos(double(m_rotation))));
    float owner[16];
    Matrix4::Identity(owner);
    if (m_transform != nullptr) Matrix4::Multiply(m_transform->affine.m, m_transform->view.m, owner);
    float full[16];
    Matrix4::Multiply(local, owner, full);

    // A mirrored owner keeps the drawing upright.
    const float flip = m_transform != nullptr && m_transform->affine.m[5] < 0.0f ? -1.0f : 1.0f;
    const float corners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
    RenderDevice& device = RenderDevice::GetInstance();
    const float halfW = float(unsigned(device.GetViewportWidth())) / 2.0f;
    const float halfH = float(unsigned(device.GetViewportHeight())) / 2.0f;
    float vx[4], vy[4], vz[4], px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        const float cx = corners[i][0], cy = corners[i][1] * flip;
        // The translation terms (12 to 14) are left out, so the corners stay symmetric about 0 as
        // PixelSpan expects.
        vx[i] = full[0] * cx + full[4] * cy;
        vy[i] = full[1] * cx + full[5] * cy;
        vz[i] = full[2] * cx + full[6] * cy;
        px[i] = vx[i] * halfW;
        py[i] = vy[i] * halfH;
    }
    float x0, w, y0, h;
    PixelSpan(px, &x0, &w);
    PixelSpan(py, &y0, &h);
    m_params.width = RasterSide(w);
    m_params.height = RasterSide(h);
    m_params.unused = 0;
    // a and b follow the quad's width edge, c and d its height edge, as fractions of the raster.
    // An unrotated quad spanning -10 to 10 has w = 20, so a = 0.5 + 0.5 = 1 and tx = -0.5 + 0.5 =
    // 0.
    m_params.a = px[1] / w - px[0] / w;
    m_params.b = py[1] / h - py[0] / h;
    m_params.c = px[2] / w - px[0] / w;
    m_params.d = py[2] / h - py[0] / h;
    m_params.tx = -0.5f - x0 / w;
    m_params.ty = -0.5f - y0 / h;
    m_source->SetParams(m_params);

    float inverse[16];
    Matrix4::Inverse(owner, inverse);
    for (int i = 0; i < 4; ++i) {
        UIVertex& v = m_vertices[i];
        v.x = inverse[0] * vx[i] + inverse[4] * vy[i] + inverse[8] * vz[i];
        v.y = inverse[1] * vx[i] + inverse[5] * vy[i] + inverse[9] * vz[i];
        v.z = 0.0f;
        v.nx = 0.0f, v.ny = 0.0f, v.nz = 1.0f;
        v.r = v.g = v.b = v.a = 255.0f;
        v.u = px[i] / w + 0.5f;
        v.v = py[i] / h + 0.5f;
    }
}

void VectorImageQuad::Draw() {
    if (!m_source) return;
    MatrixStack& stack = MatrixStack::GetInstance();
    float world[16];
    Matrix4::Identity(world);
    const int32_t back = Angle16(-m_snapshotRotation), turn = Angle16(m_rotation);
    // Undoes the recorded turn before stretching, so that the scale acts along the quad's own
    // axes; the current turn follows. With nothing changed the two turns cancel.
    Matrix4::ApplyRotationZ(world, SinAngle16(back), CosAngle16(back));
    const float sx = m_snapshotSize.x != 0.0f ? m_size.x / m_snapshotSize.x : 1.0f;
    const float sy = m_snapshotSize.y != 0.0f ? m_size.y / m_snapshotSize.y : 1.0f;
    Matrix4::ApplyScale(world, sx, sy, 1.0f);
    Matrix4::ApplyRotationZ(world, SinAngle16(turn), CosAngle16(turn));
    // Shifts by the whole-pixel part plus any movement since Layout: laid out at x = 10.75 the
    // shift is 10, and after a move to 12.25 it is 11.5.
    world[12] += m_position.x - m_snapshotFraction.x;
    world[13] += m_position.y - m_snapshotFraction.y;
    world[14] += m_position.z;
    stack.SetCurrent(MatrixStack::kWorld, world);
    stack.Upload(1);
    if (m_texture) m_texture->Bind();
    DrawTriangleStrip(m_vertices, 4, 1, nullptr, nullptr);
    if (m_texture) m_texture->Unbind(1);
}

}  // namespace Gantry
