// 4x4 float matrices in column-major storage (translation in elements 12 to
// 14), the layout GL takes as is. Products are written "a then b".
#pragma once

#include "engine/core/Vector.h"

namespace Gantry {

// A look-at view kept as its rotation (three columns of three) and translation.
struct LookAtMatrix {
    float m[12];
};

struct Matrix4 {
    float m[16];

    static void Identity(float* out);
    // out = the transform that applies a first and then b. out may alias a or b.
    static void Multiply(const float* a, const float* b, float* out);
    // Returns false (and writes the identity) when the matrix has no inverse.
    static bool Inverse(const float* matrix, float* out);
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
