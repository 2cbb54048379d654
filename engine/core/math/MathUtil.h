// Scalar helpers with explicit tolerance rules, and the 16-bit-angle sine
// table. A full turn is 65536.
#pragma once

#include <cstdint>

#include "engine/core/math/Vector.h"

namespace Gantry {

float Sqrt(float value);
uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b);

// The projection set-up hands intermediate results around through this one
// static float.
float* SetScratchQuotient(float a, float b);
float GetScratchQuotient();

// The 4096-entry table, built with pi taken as 3.14159 (entry 2048 is not 0).
const float* GetSineTable();
float SinAngle16(int32_t angle);
float CosAngle16(int32_t angle);
// A 16-bit angle from a count of units (degrees × 182, say) truncated: the
// tables read only the low 16 bits, which a count too large for an int keeps;
// one that is not finite does not turn.
int32_t TruncToAngle16(float units);
// A float truncated toward zero as an int, for sizes and places read from
// files: one past the int range takes the nearest end, one that is not a
// number gives 0.
int32_t TruncToInt32(float value);
// The same for an unsigned: below 0 and not a number give 0.
uint32_t TruncToUint32(float value);
// A sum taken in 64 bits brought back to an int: the nearest end past it.
int32_t ClampToInt32(int64_t value);

// 1 when a >= b, -1 when a < b, 0 when unordered.
int CompareFloats(float a, float b);
// 1 when a - b >= margin, -1 when below, 0 when unordered.
int CompareWithMargin(float a, float b, float margin);

bool NearlyEqual(float a, float b, float epsilon);
bool IsNearlyZero(float value, float epsilon);
bool NearlyEqualVector2(const Vector2& a, const Vector2& b, float epsilon);
bool NearlyEqualVector3(const Vector3& a, const Vector3& b, float epsilon);
bool NearlyEqual4(const Vector4& a, const Vector4& b, float epsilon);
bool IsUniformVector3(const Vector3& v, float epsilon);

// Result takes the sign of b.
float FloatModulo(float a, float b);
int32_t IntModulo(int32_t a, int32_t b);

// NaN comes back as hi.
float Clamp(float value, float lo, float hi);
float Min4(float a, float b, float c, float d);
float Max4(float a, float b, float c, float d);

// 0xFFFFFFFF means unset.
uint32_t MinValid(uint32_t a, uint32_t b);
// -1 means none; indexes compare as unsigned.
int32_t MaxValidIndex(int32_t a, int32_t b);

uint32_t SecondsToMilliseconds(float seconds);
float MillisecondsToSeconds(uint32_t milliseconds);

}  // namespace Gantry
