/*
 * Scalar and vector helpers that settle their edge cases in code: float-to-integer conversions
 * saturate where a plain cast would be undefined, and comparisons have a fixed answer for NaN.
 * Sine and cosine are looked up in one table filled during static initialisation. The only state
 * that changes afterwards is the scratch quotient, which each SetScratchQuotient overwrites for
 * whoever reads it next.
 */
#include "engine/core/math/MathUtil.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Gantry {

namespace {

float g_scratchQuotient = 0.0f;

struct SineTable {
    float values[4096];
    SineTable() {
        for (int i = 0; i < 4096; ++i) values[i] = static_cast<float>(std::sin(2.0 * 3.14159 * i / 4096.0));
    }
};

const SineTable& Sines() {
    // Being a function static, the table is also ready for a SinAngle16 or CosAngle16 call made
    // from another file's start-up code.
    static const SineTable table;
    return table;
}

// Built before the first frame so no caller pays for it mid-game.
const SineTable& g_sinesAtStart = Sines();

}  // namespace

float Sqrt(float value) {
    return std::sqrt(value);
}

uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b) {
    // 12 and 18 go through (18, 12), (12, 6) and (6, 0) to 6. If one argument is 0 the other comes
    // back.
    while (b != 0) {
        uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

float* SetScratchQuotient(float a, float b) {
    g_scratchQuotient = a / b;
    return &g_scratchQuotient;
}

float GetScratchQuotient() {
    return g_scratchQuotient;
}

float Vector2::Normalise() {
    if (x == 0.0f && y == 0.0f) return 0.0f;
    float length = std::sqrt(x * x + y * y);
    if (length != 0.0f) {
        x /= length;
        y /= length;
        return length;
    }
    // Squares of tiny components underflow to 0, so the vector is scaled up and tried again: 1e-30
    // grows to 1e-24, then 1e-18, whose square a float can hold. The vector ends up normalised
    // although the result is 0.
    x *= 1000000.0f;
    y *= 1000000.0f;
    Normalise();
    return 0.0f;
}

const float* GetSineTable() {
    return g_sinesAtStart.values;
}

float SinAngle16(int32_t angle) {
    // Dropping 4 of the 16 bits leaves an index from 0 to 4095: 0x4000, a quarter turn, reads
    // entry 1024, and -1 wraps to 4095.
    return Sines().values[(static_cast<uint32_t>(angle) & 0xFFFFu) >> 4];
}

float CosAngle16(int32_t angle) {
    // Cosine is sine a quarter turn, or 1024 entries, ahead; the mask wraps negative angles as
    // well.
    return Sines().values[((angle >> 4) + 1024) & 4095];
}

int32_t TruncToAngle16(float units) {
    if (!std::isfinite(units)) return 0;
    return static_cast<int32_t>(std::fmod(std::trunc(units), 65536.0f));
}

int32_t TruncToInt32(float value) {
    if (std::isnan(value)) return 0;
    // INT32_MAX has no exact float, so the test uses 2 to the 31st, the first value that does not
    // fit.
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t TruncToUint32(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t ClampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int CompareFloats(float a, float b) {
    if (a >= b) return 1;
    if (a < b) return -1;
    return 0;
}

int CompareWithMargin(float a, float b, float margin) {
    float d = a - b;
    if (d >= margin) return 1;
    if (d < margin) return -1;
    return 0;
}

bool NearlyEqual(float a, float b, float epsilon) {
    // The test is strict, so an epsilon of 0 matches nothing. NaN is never near, nor are two equal
    // infinities, whose difference is NaN.
    return std::fabs(a - b) < epsilon;
}

bool IsNearlyZero(float value, float epsilon) {
    return std::fabs(value) < epsilon;
}

bool NearlyEqualVector2(const Vector2& a, const Vector2& b, float epsilon) {
    return NearlyEqual(a.x, b.x, epsilon) && NearlyEqual(a.y, b.y, epsilon);
}

bool NearlyEqualVector3(const Vector3& a, const Vector3& b, float epsilon) {
    return NearlyEqual(a.x, b.x, epsilon) && NearlyEqual(a.y, b.y, epsilon) && NearlyEqual(a.z, b.z, epsilon);
}

bool NearlyEqual4(const Vector4& a, const Vector4& b, float epsilon) {
    return NearlyEqual(a.x, b.x, epsilon) && NearlyEqual(a.y, b.y, epsilon) &&
           NearlyEqual(a.z, b.z, epsilon) && NearlyEqual(a.w, b.w, epsilon);
}

bool IsUniformVector3(const Vector3& v, float epsilon) {
    // Nearness does not carry over, so all three pairs are tested: 0, 0.9 and 1.8 with epsilon 1
    // pass the first two and fail the last.
    return NearlyEqual(v.x, v.y, epsilon) && NearlyEqual(v.y, v.z, epsilon) && NearlyEqual(v.z, v.x, epsilon);
}

float FloatModulo(float a, float b) {
    float q = a / b;
    // For -1 and 4, q is -0.25 and its floor -1, which gives 4 * 0.75 = 3.
    return b * (q - std::floor(q));
}

int32_t IntModulo(int32_t a, int32_t b) {
    // The built-in remainder takes the sign of a, so -1 and 4 give -1 here. b must not be 0.
    return a % b;
}

float Clamp(float value, float lo, float hi) {
    if (lo <= value && value <= hi) return value;
    if (value < lo) return lo;
    return hi;
}

float Min4(float a, float b, float c, float d) {
    float m = a < b ? a : b;
    m = m < c ? m : c;
    return m < d ? m : d;
}

float Max4(float a, float b, float c, float d) {
    float m = a > b ? a : b;
    m = m > c ? m : c;
    return m > d ? m : d;
}

uint32_t MinValid(uint32_t a, uint32_t b) {
    if (a == 0xFFFFFFFFu) return b;
    // Unset is the largest uint32_t, so an unset b loses this comparison without a test of its
    // own.
    return a < b ? a : b;
}

int32_t MaxValidIndex(int32_t a, int32_t b) {
    if (a == -1) return b;
    // As unsigned, -1 would beat every index, so b has to be ruled out first.
    if (b != -1 && static_cast<uint32_t>(a) < static_cast<uint32_t>(b)) return b;
    return a;
}

uint32_t SecondsToMilliseconds(float seconds) {
    // Saturates as the device's float conversion did, instead of leaving it undefined.
    float ms = seconds * 1000.0f + 0.5f;
    if (!(ms > 0.0f)) return 0;
    // The constant rounds to 2 to the 32nd as a float, so whatever passes this line fits the cast.
    if (ms >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(ms);
}

float MillisecondsToSeconds(uint32_t milliseconds) {
    // A float holds whole numbers exactly only up to 16777216, so beyond about 4.6 hours single
    // milliseconds begin to blur.
    return static_cast<float>(milliseconds) * 0.001f;
}

}  // namespace Gantry
