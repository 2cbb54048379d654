// The launch image drawn over the view's picture before the game's renderer is
// up: one textured quad through a throw-away program, so that a player sees
// the image as soon as the GL context is there instead of an empty window
// while the game initialises. Leaves no program, buffer or binding behind.
#pragma once

#include <cstdint>

namespace Gantry {

class LaunchImageQuad {
public:
    // Clears the bound framebuffer black and draws the texture (its whole
    // area) stretched over the picture: pictureWidth x pictureHeight, its
    // lower-left corner pictureLeft, pictureBottom from the framebuffer's (a
    // window of another shape holds the picture centred). False when the
    // program cannot be built or GL reports an error; the framebuffer then
    // holds at most the clear. Turned, the image is shown three quarters of a
    // turn round (clockwise as seen): its top row runs up the picture's left
    // side, so a portrait image fills a landscape picture.
    static bool Draw(uint32_t glTexture, int32_t pictureLeft, int32_t pictureBottom, int32_t pictureWidth,
                     int32_t pictureHeight, bool turned = false);
};

}  // namespace Gantry
