// 4x4 float matrices in column-major storage (translation in elements 12 to
// 14), the layout GL takes as is. Products are written "a then b".
#pragma once

#include <cstdint>

#include "engine/core/math/Vector.h"

namespace Gantry {

// A look-at view kept as its rotation (three columns of three) and translation.
struct LookAtMatrix {
    float m[12];
};

// What a matrix may hold, so that products and inverses can take short cuts.
enum MatrixKind : int32_t {
    kMatrixIdentity = 0,
    kMatrixTranslation = 1,
    kMatrixRotation = 2,
    kMatrixScale = 3,
    kMatrixUniformScale = 4,
    kMatrixGeneral = 5,
};

struct Matrix4 {
    float m[16];
    // Only a true identity may carry kMatrixIdentity: products copy the other side.
    int32_t kind = kMatrixIdentity;

    Matrix4() { Identity(m); }

    float& At(int row, int column) { return m[4 * column + row]; }
    float At(int row, int column) const { return m[4 * column + row]; }

    // Scale first, then a rotation about z by `degrees`, then the translation.
    static Matrix4 Compose(const Vector3& translation, float degrees, const Vector3& scale);
    // The transform that applies a first and then b (b x a); the kind follows
    // the kind table.
    static Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
    static int32_t ProductKind(int32_t a, int32_t b);
    // The UI's name for the same product: a applied first, then b.
    static Matrix4 Concatenate(const Matrix4& a, const Matrix4& b) { return Multiply(a, b); }
    // Gives the three axes the lengths s.x, s.y and s.z; the kind becomes general.
    static void SetScale(Matrix4& matrix, const Vector3& s);
    // The axis lengths of a matrix that can hold a scale, else (1, 1, 1).
    Vector3 GetScale() const;
    // False for a singular matrix; out is then left alone.
    bool Invert(Matrix4& out) const;

    static void Identity(float* out);
    // out = the transform that applies a first and then b. out may alias a or b.
    static void Multiply(const float* a, const float* b, float* out);
    // By cofactors; a singular matrix gives non-finite values, unreported.
    static void Inverse(const float* matrix, float* out);
    // out = matrix x (x, y, z, 1), no division by w.
    static void TransformPoint(float x, float y, float z, const float* matrix, float* out);
    static void ApplyScale(float* matrix, float sx, float sy, float sz);
    static void ApplyRotationZ(float* matrix, float sin, float cos);
    static void ApplyLocalTranslation(float* matrix, float x, float y, float z);
    static bool Equal(const float* a, const float* b);
};

void BuildPerspectiveMatrix(float sin, float cos, float aspect, float zNear, float zFar, float scale,
                            float* out);
void BuildOrthoMatrix(float top, float bottom, float left, float right, float zNear, float zFar, float* out);
void BuildLookAtMatrix(const Vector3& eye, const Vector3& up, const Vector3& target, LookAtMatrix* out);
void ExpandLookAtMatrix(const LookAtMatrix& record, float* out);

// Normalises in place and returns the former length; zero stays zero.
float NormalizeVector3(Vector3& v);

}  // namespace Gantry
