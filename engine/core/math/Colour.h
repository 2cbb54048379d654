// RGBA colour, one byte per channel; packed as a u32 with red in the lowest byte.
#pragma once

#include <cstdint>

namespace Gantry {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Colour() = default;
    constexpr Colour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}

    void SetPacked(uint32_t packed);
    uint32_t GetPacked() const;

    // Each channel b - t * (b - a), truncated: t = 0 gives b, t = 1 gives a.
    static Colour Lerp(const Colour& a, const Colour& b, float t);

    bool operator==(const Colour& other) const { return GetPacked() == other.GetPacked(); }
};

inline constexpr Colour kColourBlack{0, 0, 0, 255};
inline constexpr Colour kColourWhite{255, 255, 255, 255};
inline constexpr Colour kColourBlue{0, 0, 255, 255};
inline constexpr Colour kColourGreen{0, 255, 0, 255};
inline constexpr Colour kColourRed{255, 0, 0, 255};
inline constexpr Colour kColourCyan{0, 255, 255, 255};
inline constexpr Colour kColourYellow{255, 255, 0, 255};
inline constexpr Colour kColourMagenta{255, 0, 255, 255};

}  // namespace Gantry
