// Small float vectors shared by the engine's maths, and the constant tables
// built once at start-up.
#pragma once

namespace Gantry {

struct Vector2 {
    float x = 0.0f, y = 0.0f;

    // Scales to unit length and returns the former length. A vector too short
    // to measure is blown up and normalised anyway, but reports 0.
    float Normalise();
};

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Euler angles of a UI element, one per axis.
struct Rotation {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Row-major 4x4 identity.
inline constexpr float kIdentityMatrix44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
inline constexpr Vector3 kVector3One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 kVector3Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 kVector3UnitX{1.0f, 0.0f, 0.0f};
inline constexpr Vector4 kVector4Zero{};
inline constexpr Vector2 kVector2Zero{};

// Sign triples of the eight corners of a box, in the order bounds code walks them.
inline constexpr Vector3 kBoxCornerSigns[8] = {
    {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1},
};

}  // namespace Gantry
