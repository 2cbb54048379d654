// The launch image drawn over the whole view before the game's renderer is
// up: one textured quad through a throw-away program, so that a player sees
// the image as soon as the GL context is there instead of an empty window
// while the game initialises. Leaves no program, buffer or binding behind.
#pragma once

#include <cstdint>

namespace Gantry {

class LaunchImageQuad {
public:
    // Clears the view and draws the texture (its whole area) stretched over
    // it. False when the program cannot be built or GL reports an error; the
    // view then holds at most the clear.
    static bool Draw(uint32_t glTexture, int32_t viewWidth, int32_t viewHeight);
};

}  // namespace Gantry
