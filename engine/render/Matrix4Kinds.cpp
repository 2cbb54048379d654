/*
 * Implements the part of Matrix4 that keeps a kind beside the elements and uses it to save work.
 * Compose chooses the kind from its arguments, products combine two kinds through a table, and the
 * scale and inverse methods read it to decide what can be skipped. The kind is never checked
 * against the elements, so code that writes elements directly must set it as well: a matrix left
 * marked as identity is dropped from products.
 */
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/render/Matrix4.h"

namespace Gantry {

namespace {

constexpr float kComposeTolerance = 0.0001f;

bool Near(float a, float b) {
    return std::fabs(a - b) < kComposeTolerance;
}

}  // namespace

Matrix4 Matrix4::Compose(const Vector3& t, float degrees, const Vector3& s) {
    Matrix4 out;
    // Parts within the tolerance of doing nothing are left out altogether: a scale of 1.00005 on
    // all axes becomes exactly 1. The tests for rotation and translation are negated comparisons,
    // so a NaN counts as present.
    bool unitScale = Near(s.x, 1.0f) && Near(s.y, 1.0f) && Near(s.z, 1.0f);
    bool rotated = !(std::fabs(degrees) < kComposeTolerance);
    bool translated = !(Near(t.x, 0.0f) && Near(t.y, 0.0f) && Near(t.z, 0.0f));
    if (unitScale && !rotated && !translated) return out;

    float c = 1.0f, sn = 0.0f;
    if (rotated) {
        float radians = degrees * 0.017453292f;
        c = std::cos(radians);
        sn = std::sin(radians);
    }
    float sx = unitScale ? 1.0f : s.x, sy = unitScale ? 1.0f : s.y, sz = unitScale ? 1.0f : s.z;
    // Rotation x scale: the scale applies first.
    out.At(0, 0) = c * sx;
    // Turned by 90 degrees with an sx of 2, the x axis becomes about (0, 2, 0).
    out.At(1, 0) = sn * sx;
    out.At(0, 1) = -sn * sy;
    out.At(1, 1) = c * sy;
    out.At(2, 2) = sz;
    if (translated) {
        out.At(0, 3) = t.x;
        out.At(1, 3) = t.y;
        out.At(2, 3) = t.z;
        out.kind = (unitScale && !rotated) ? kMatrixTranslation : kMatrixGeneral;
    } else if (rotated) {
        out.kind = unitScale ? kMatrixRotation : kMatrixGeneral;
    } else {
        // Only a scale is left here, the identity having returned above. Equal factors are marked
        // kMatrixScale too.
        out.kind = kMatrixScale;
    }
    return out;
}

// Rows are a, columns b, and the table is symmetric. Two rotations stay a rotation, a uniform
// scale with a plain one gives a plain one (3), and a translation with a rotation is general (5).
int32_t Matrix4::ProductKind(int32_t a, int32_t b) {
    static const int32_t kTable[6][6] = {
        {0, 1, 2, 3, 4, 5}, {1, 1, 5, 5, 5, 5}, {2, 5, 2, 5, 5, 5},
        {3, 5, 5, 3, 3, 5}, {4, 5, 5, 3, 4, 5}, {5, 5, 5, 5, 5, 5},
    };
    if (a < 0 || a > 5 || b < 0 || b > 5) return kMatrixGeneral;
    return kTable[a][b];
}

Matrix4 Matrix4::Multiply(const Matrix4& a, const Matrix4& b) {
    if (a.kind == kMatrixIdentity) return b;
    if (b.kind == kMatrixIdentity) return a;
    Matrix4 out;
    Multiply(a.m, b.m, out.m);
    out.kind = ProductKind(a.kind, b.kind);
    return out;
}

void Matrix4::SetScale(Matrix4& matrix, const Vector3& s) {
    // These kinds may have axes of other lengths, which are brought to 1 first: an axis of length
    // 4 with a factor of 2 ends at 2, not 8. An axis of length zero has no direction and stays
    // zero.
    bool scalable = matrix.kind == kMatrixScale || matrix.kind == kMatrixGeneral;
    if (!scalable && Near(s.x, 1.0f) && Near(s.y, 1.0f) && Near(s.z, 1.0f)) return;
    const float factors[3] = {s.x, s.y, s.z};
    for (int axis = 0; axis < 3; ++axis) {
        float* a = &matrix.m[4 * axis];
        if (scalable) {
            float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            if (length > 0.0f)
                for (int i = 0; i < 3; ++i) a[i] /= length;
        }
        for (int i = 0; i < 3; ++i) a[i] *= factors[axis];
    }
    matrix.kind = kMatrixGeneral;
}

// Lengths carry no sign, so a mirrored axis such as (0, -3, 0) gives 3.
Vector3 Matrix4::GetScale() const {
    if (kind != kMatrixScale && kind != kMatrixGeneral) return {1.0f, 1.0f, 1.0f};
    auto length = [this](int axis) {
        const float* a = &m[4 * axis];
        return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    };
    return {length(0), length(1), length(2)};
}

bool Matrix4::Invert(Matrix4& out) const {
    if (kind == kMatrixIdentity) {
        out = *this;
        return true;
    }
    // Gauss-Jordan with partial pivoting on [A | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = At(r, c);
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Takes the largest element left in the column, so that a zero on the diagonal, as in a
        // matrix swapping x and y, does not stop the inversion.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col])) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        // Clears the column above and below the pivot, so the left half ends as the identity and
        // the right half as the inverse, with no back substitution.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    // Written only once every pivot has passed, so out is untouched on failure and may be this
    // matrix itself.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.At(r, c) = static_cast<float>(a[r][c + 4]);
    out.kind = kMatrixGeneral;
    return true;
}

}  // namespace Gantry
