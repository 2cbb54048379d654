/*
 * Turns fixed curves of byte samples into floats by linear interpolation. Each table copies its
 * samples when constructed, and the derived classes differ only in the array they pass on. The
 * getters share one constant instance per curve, and Sample changes no state, so the tables can be
 * read from several places at once.
 */
#include "engine/core/math/Easing.h"

#include <cstring>

namespace Gantry {

namespace {

// This array and the four after it hold 100 entries, the count their constructors pass below; a
// change of length has to be made in both places.
const uint8_t kEaseInOut[100] = {
    0,   0,   0,   1,   2,   2,   3,   3,   4,   5,   6,   7,   7,   9,   10,  11,  12,  13,  15,  16,
    18,  19,  21,  23,  25,  27,  29,  31,  33,  35,  38,  40,  43,  45,  49,  52,  55,  59,  63,  67,
    71,  75,  80,  85,  90,  97,  103, 110, 118, 126, 135, 143, 150, 156, 162, 168, 173, 178, 183, 187,
    191, 195, 199, 202, 205, 208, 211, 214, 217, 219, 222, 224, 227, 229, 231, 233, 234, 235, 237, 239,
    241, 242, 242, 244, 245, 246, 247, 248, 248, 250, 251, 251, 252, 252, 253, 253, 254, 254, 255, 255};

const uint8_t kEaseInSteep[100] = {
    0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,
    1,  1,  2,  2,  3,   3,   3,   3,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   10,  10,
    11, 12, 13, 13, 14,  15,  16,  17,  18,  19,  20,  21,  22,  24,  25,  26,  28,  29,  30,  32,
    33, 36, 37, 39, 41,  43,  45,  46,  49,  51,  53,  56,  59,  61,  64,  67,  70,  73,  76,  80,
    83, 87, 91, 95, 100, 105, 109, 115, 121, 126, 133, 140, 147, 156, 166, 176, 189, 203, 223, 255};

const uint8_t kEaseIn[100] = {
    0,   0,   0,   0,   0,   1,   1,   2,   2,   3,   3,   5,   5,   6,   7,   7,   8,   9,   10,  10,
    11,  12,  13,  13,  14,  16,  17,  19,  20,  21,  23,  25,  27,  28,  30,  33,  35,  37,  38,  41,
    43,  44,  47,  49,  52,  55,  58,  61,  63,  67,  71,  75,  78,  82,  86,  90,  93,  97,  101, 105,
    109, 113, 117, 121, 124, 128, 132, 135, 140, 143, 147, 151, 155, 158, 162, 166, 170, 174, 178, 181,
    185, 189, 193, 197, 201, 205, 208, 212, 216, 220, 223, 227, 231, 235, 239, 242, 246, 249, 252, 255};

const uint8_t kEaseOutSteep[100] = {
    0,   34,  54,  69,  81,  92,  101, 109, 116, 123, 130, 136, 142, 147, 152, 156, 161, 165, 169, 172,
    176, 179, 183, 186, 188, 191, 194, 197, 200, 202, 204, 207, 209, 211, 213, 215, 216, 219, 220, 222,
    224, 225, 227, 228, 230, 231, 232, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 244, 245,
    245, 246, 247, 248, 248, 249, 249, 249, 250, 250, 250, 251, 252, 252, 253, 253, 253, 253, 254, 254,
    254, 254, 254, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

const uint8_t kEaseOut[100] = {
    0,   4,   8,   12,  16,  20,  24,  27,  31,  35,  39,  43,  47,  50,  54,  58,  62,  66,  69,  73,
    77,  81,  85,  89,  93,  97,  101, 105, 108, 112, 116, 120, 123, 127, 131, 135, 139, 143, 146, 150,
    154, 158, 162, 166, 169, 173, 177, 181, 185, 189, 192, 194, 198, 200, 203, 205, 208, 210, 212, 214,
    216, 219, 221, 222, 224, 225, 228, 229, 231, 232, 233, 235, 236, 237, 238, 240, 241, 242, 243, 244,
    245, 246, 246, 247, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 253, 253, 254, 254, 255, 255};

}  // namespace

// samples must hold at least count bytes, and count must be at least 1, because Sample reads the
// entry at count_ - 1.
EasingTable::EasingTable(const uint8_t* samples, uint16_t count)
    : samples_(new uint8_t[count]), count_(count) {
    std::memcpy(samples_.get(), samples, count);
}

float EasingTable::Sample(float t) const {
    // Before the start (or NaN) reads as the start rather than extrapolating.
    if (!(t > 0.0f)) t = 0.0f;
    // 100 samples have 99 gaps between them. For t = 0.5 x is 49.5, halfway between samples 49 and
    // 50; in kEaseInOut these are 126 and 135, so the result is 130.5 / 255, about 0.512.
    float x = t * static_cast<float>(count_ - 1);
    // Compared before the cast, since converting a float too large for uint32_t is undefined;
    // infinity takes this way too.
    uint32_t i = x >= static_cast<float>(count_) ? count_ : static_cast<uint32_t>(x);
    // Keeps the read of i + 1 inside the array: t = 1 gives i = 99, which has no right-hand
    // neighbour.
    if (i + 1 >= count_) return samples_[count_ - 1] / 255.0f;
    float a = samples_[i];
    float b = samples_[i + 1];
    return a / 255.0f + (x - static_cast<float>(i)) * (b - a) / 255.0f;
}

EaseInOutTable::EaseInOutTable() : EasingTable(kEaseInOut, 100) {}
EaseInSteepTable::EaseInSteepTable() : EasingTable(kEaseInSteep, 100) {}
EaseInTable::EaseInTable() : EasingTable(kEaseIn, 100) {}
EaseOutSteepTable::EaseOutSteepTable() : EasingTable(kEaseOutSteep, 100) {}
EaseOutTable::EaseOutTable() : EasingTable(kEaseOut, 100) {}

const EasingTable& GetEaseInOut() {
    // C++ initialises a function's static once even when several threads make the first call
    // together.
    static const EaseInOutTable table;
    return table;
}

const EasingTable& GetEaseInSteep() {
    static const EaseInSteepTable table;
    return table;
}

const EasingTable& GetEaseIn() {
    static const EaseInTable table;
    return table;
}

const EasingTable& GetEaseOutSteep() {
    static const EaseOutSteepTable table;
    return table;
}

// As with the other getters, the reference lasts until static objects are destroyed, so callers
// may keep it and must not delete it.
const EasingTable& GetEaseOut() {
    static const EaseOutTable table;
    return table;
}

}  // namespace Gantry
