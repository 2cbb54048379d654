// Mouse and finger events of the window, turned into the platform's touches:
// the touch listeners get pixels of the picture (which a window of another
// shape holds centred), the touch device gets the share of the picture. The
// mapping follows the window's current size, so a resized (or high-density)
// window still hits what is under the pointer.
#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;

namespace Gantry {

struct ViewSizes {
    // The window in SDL's window units (mouse coordinates), and its drawable in pixels.
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    // The picture in the drawable, in pixels from its top left; a width or
    // height of 0 is the whole drawable.
    int pictureLeft = 0;
    int pictureTop = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;

    bool HoldsPicture() const { return pictureWidth > 0 && pictureHeight > 0; }
};

class SdlPointerInput {
public:
    // The mouse is touch key 1; SDL fingers follow from 2.
    static constexpr uint32_t kMouseTouchKey = 1;
    static constexpr uint32_t kFirstFingerKey = 2;

    void SetSizes(const ViewSizes& sizes) { sizes_ = sizes; }
    const ViewSizes& GetSizes() const { return sizes_; }
    // False when the event is no pointer event; it is then left alone.
    bool Handle(const SDL_Event& event);
    // After each frame: the touch device reads a touch's state once a frame,
    // so a press and its release that arrive before the same frame (a quick
    // click) would never be seen. A touch changes state at most once a frame:
    // what follows a change waits for the next frame in which the device read
    // it (a frame whose game update did not run reads nothing), in order.
    void FrameDone();

private:
    struct Change {
        uint32_t key;
        uint32_t readCount;  // the device's read count when the change was sent
    };
    struct Held {
        uint32_t key;
        int32_t phase;
        float pixelX, pixelY;
    };
    void Touch(uint32_t key, int32_t phase, float pixelX, float pixelY);
    void Send(const Held& touch);
    bool Waits(uint32_t key) const;
    // A mouse position in window units, in drawable pixels.
    void MouseTouch(int32_t phase, int32_t x, int32_t y);

    // Drawable pixels, as pixels of the picture.
    void PictureTouch(uint32_t key, int32_t phase, float drawableX, float drawableY);
    float PictureWidth() const;
    float PictureHeight() const;

    ViewSizes sizes_;
    std::vector<uint32_t> down_;   // touches the device was last told are down
    std::vector<Change> changed_;  // touches that began or ended and the device has not read
    std::vector<Held> held_;
};

}  // namespace Gantry
