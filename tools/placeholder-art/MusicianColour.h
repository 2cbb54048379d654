// The one colour each musician wears in the sample art: its card and big
// portrait (placeholder-art) and the shirt of its studio figure and head
// portrait (raw-writer) take it from here, so a player knows the figure by
// its card.
#pragma once

#include <cstdint>

namespace PlaceholderArt {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// A light colour of its own for every number: hues a golden angle apart, so
// neighbouring numbers never look alike, with three brightness steps.
Rgb DistinctColour(int number);

}  // namespace PlaceholderArt
