/*
 * Converts a colour to and from its packed form and blends two colours channel by channel.
 */
#include "engine/core/math/Colour.h"

namespace Gantry {

void Colour::SetPacked(uint32_t packed) {
    // The casts keep the low byte: 0xFF804020 gives r 0x20, g 0x40, b 0x80 and a 0xFF.
    r = static_cast<uint8_t>(packed);
    g = static_cast<uint8_t>(packed >> 8);
    b = static_cast<uint8_t>(packed >> 16);
    a = static_cast<uint8_t>(packed >> 24);
}

uint32_t Colour::GetPacked() const {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

namespace {
uint8_t LerpChannel(uint8_t a, uint8_t b, float t) {
    // The weight t belongs to a: with a = 100, b = 200 and t = 0.25 this gives 175.
    float v = static_cast<float>(b) - t * (static_cast<float>(b) - static_cast<float>(a));
    // Out-of-range t must not turn into undefined conversions.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}
}  // namespace

Colour Colour::Lerp(const Colour& a, const Colour& b, float t) {
    return Colour(LerpChannel(a.r, b.r, t), LerpChannel(a.g, b.g, t), LerpChannel(a.b, b.b, t),
                  LerpChannel(a.a, b.a, t));
}

}  // namespace Gantry
