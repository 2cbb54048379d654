/*
 * Turns a number into a fixed RGB colour by the HSV formula, so the same number gives the same
 * colour on every call.
 */
#include "MusicianColour.h"

#include <cmath>

namespace PlaceholderArt {

Rgb DistinctColour(int number) {
    constexpr double kGoldenAngle = 137.508;
    constexpr double kSaturation = 0.55;
    const double values[] = {0.95, 0.80, 0.65};
    const double hue = std::fmod(number * kGoldenAngle, 360.0) / 60.0;
    // The double remainder keeps the index in 0 to 2 for negative numbers too.
    const double v = values[((number % 3) + 3) % 3], c = v * kSaturation;
    // For number 1 the hue is 2.2918, v 0.80, c 0.44, x 0.128 and m 0.36, which gives (92, 204,
    // 125).
    const double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto byte = [m](double channel) { return static_cast<uint8_t>(std::lround((channel + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

}  // namespace PlaceholderArt
