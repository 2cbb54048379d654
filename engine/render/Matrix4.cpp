/*
 * Does the arithmetic on bare arrays of 16 floats: products, inverses, changes in place, and the
 * perspective, orthographic and look-at builders. None of it reads or sets a Matrix4's kind. A
 * look-at view is built in a compact form of twelve floats and expanded to sixteen when a full
 * matrix is needed.
 */
#include "engine/render/Matrix4.h"

#include <cmath>
#include <cstring>

namespace Gantry {

void Matrix4::Identity(float* out) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// Carries each column of a through b. With a moving by (1, 0, 0) and b scaling by 2, element 12
// comes out as 1 * 2 = 2: the move is scaled too. The result is gathered in r because out may be a
// or b, whose elements are still being read.
void Matrix4::Multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] +
                           a[4 * i + 3] * b[12 + j];
        }
    }
    std::memcpy(out, r, sizeof(r));
}

namespace {

// Determinant of the 3x3 minor of m (indexed m[row * 4 + col]) without row r and column c.
float Minor(const float* m, int r, int c) {
    float v[9];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0; j < 4; ++j) {
            if (j == c) continue;
            v[n++] = m[i * 4 + j];
        }
    }
    // Expands along the first remaining row, v[0] to v[2].
    return v[0] * (v[4] * v[8] - v[5] * v[7]) - v[1] * (v[3] * v[8] - v[5] * v[6]) +
           v[2] * (v[3] * v[7] - v[4] * v[6]);
}

}  // namespace

// The inverse is the transposed cofactors over the determinant, hence cof[j * 4 + i] below.
// Indexing the column-major array by rows works on the transpose, but the inverse of a transpose
// is the transpose of the inverse, so the result is in the same layout as the input.
void Matrix4::Inverse(const float* matrix, float* out) {
    float cof[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sign = ((r + c) & 1) ? -1.0f : 1.0f;
            cof[r * 4 + c] = sign * Minor(matrix, r, c);
        }
    }
    // A singular matrix gives infinities or NaNs: whatever is placed with it
    // lands nowhere, as a transform that collapses everything should.
    float det = matrix[0] * cof[0] + matrix[1] * cof[1] + matrix[2] * cof[2] + matrix[3] * cof[3];
    float inv = 1.0f / det;
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r[i * 4 + j] = cof[j * 4 + i] * inv;
    }
    std::memcpy(out, r, sizeof(r));
}

void Matrix4::TransformPoint(float x, float y, float z, const float* m, float* out) {
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i];
    std::memcpy(out, r, sizeof(r));
}

// Scales the first three rows, translation included, so the scale applies after what m already
// does: an m[12] of 3 with sx 2 becomes 6.
void Matrix4::ApplyScale(float* m, float sx, float sy, float sz) {
    for (int k = 0; k < 4; ++k) {
        m[4 * k] *= sx;
        m[4 * k + 1] *= sy;
        m[4 * k + 2] *= sz;
    }
}

// Turns after what m already does, so the translation turns as well: with sin 1 and cos 0, a move
// of (1, 0) becomes (0, 1). Both elements are read before either is written.
void Matrix4::ApplyRotationZ(float* m, float sin, float cos) {
    for (int k = 0; k < 4; ++k) {
        float a = m[4 * k], b = m[4 * k + 1];
        m[4 * k] = cos * a - sin * b;
        m[4 * k + 1] = sin * a + cos * b;
    }
}

// Moves along m's own axes, before the rest of m applies: when m scales by 2, an x of 3 adds 6 to
// m[12]. Element 15 is left as it is, which suits matrices whose last row is 0, 0, 0, 1.
void Matrix4::ApplyLocalTranslation(float* m, float x, float y, float z) {
    m[12] = ((m[12] + x * m[0]) + y * m[4]) + z * m[8];
    m[13] = ((m[13] + x * m[1]) + y * m[5]) + z * m[9];
    m[14] = ((m[14] + x * m[2]) + y * m[6]) + z * m[10];
}

bool Matrix4::Equal(const float* a, const float* b) {
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// sin and cos are those of half the vertical field of view. Depth runs from -1 at z = -zNear to 1
// at z = -zFar after the division by w. s multiplies every non-zero element, w's included, so it
// cancels in that division.
void BuildPerspectiveMatrix(float sin, float cos, float aspect, float zNear, float zFar, float s,
                            float* out) {
    std::memset(out, 0, 16 * sizeof(float));
    float q = 1.0f / (zNear - zFar);
    out[5] = cos / sin;
    if (s != 1.0f) out[5] *= s;
    out[0] = out[5] / aspect;
    out[10] = (zNear + zFar) * q;
    out[14] = 2.0f * zNear * zFar * q;
    if (s != 1.0f) {
        out[10] *= s;
        out[14] *= s;
    }
    out[11] = -s;
}

// Depth runs from 0 at z = zNear to 1 at z = zFar, unlike the perspective matrix: planes 1 and 11
// give 0.1 * z - 0.1.
void BuildOrthoMatrix(float top, float bottom, float left, float right, float zNear, float zFar, float* out) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = 1.0f / (zFar - zNear);
    out[12] = -(left + right) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[14] = zNear / (zNear - zFar);
    out[15] = 1.0f;
}

float NormalizeVector3(Vector3& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
    return len;
}

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

// The view looks down -z, as z points from the target back to the eye. up need not be of unit
// length or at right angles, but must not be parallel to the line of sight, or x has no direction.
// y needs no normalising: z and x are already unit and perpendicular.
void BuildLookAtMatrix(const Vector3& eye, const Vector3& up, const Vector3& target, LookAtMatrix* out) {
    Vector3 z{eye.x - target.x, eye.y - target.y, eye.z - target.z};
    NormalizeVector3(z);
    Vector3 x = Cross(up, z);
    NormalizeVector3(x);
    Vector3 y = Cross(z, x);
    float* r = out->m;
    r[0] = x.x, r[1] = y.x, r[2] = z.x;
    r[3] = x.y, r[4] = y.y, r[5] = z.y;
    r[6] = x.z, r[7] = y.z, r[8] = z.z;
    // Brings the eye to the origin: from (0, 0, 5) looking at the origin, r[11] is -5, so the
    // target lies 5 in front.
    r[9] = -Dot(x, eye);
    r[10] = -Dot(y, eye);
    r[11] = -Dot(z, eye);
}

void ExpandLookAtMatrix(const LookAtMatrix& rec, float* out) {
    const float* r = rec.m;
    out[0] = r[0], out[1] = r[1], out[2] = r[2], out[3] = 0.0f;
    out[4] = r[3], out[5] = r[4], out[6] = r[5], out[7] = 0.0f;
    out[8] = r[6], out[9] = r[7], out[10] = r[8], out[11] = 0.0f;
    out[12] = r[9], out[13] = r[10], out[14] = r[11], out[15] = 1.0f;
}

}  // namespace Gantry
