// The window's mouse and fingers as touches: listeners get pixels of the picture,
// the touch device the share of the picture, at the window's current size.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/platform/app/SdlPointerInput.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/input/TouchInput.h"

namespace {

// One recorded touch, used for both outputs: x and y are picture pixels in one list and shares
// from 0 to 1 in the other. The phase differs as well, being a kTouch value for listeners and 1
// for down or 0 for up at the touch device.
struct Seen {
    uint32_t key;
    int32_t phase;
    float x, y;
};

class TouchRecorder : public Gantry::TouchInputDevice {
public:
    void SetTouch(uint32_t key, int32_t phase, float x, float y) override {
        shares.push_back({key, phase, x, y});
    }
    std::vector<Seen> shares;
};

// Connects one input object to both outputs, the application's touch event and the current touch
// device, so a single SDL event can be compared in pixels and in shares.
class SdlPointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::ApplicationEvents::GetInstance().OnTouches.AddListener(this, &SdlPointerInputTest::OnTouches);
        Gantry::TouchInputDevice::SetCurrentDevice(&device);
    }
    // The device is a member of the fixture, so the global pointer to it has to be cleared before
    // the fixture is destroyed.
    void TearDown() override {
        Gantry::TouchInputDevice::SetCurrentDevice(nullptr);
        Gantry::ApplicationEvents::ResetForTests();
    }
    void OnTouches(const Gantry::PlatformTouch* touches, int32_t count, int32_t phase) {
        for (int32_t i = 0; i < count; ++i)
            pixels.push_back({touches[i].key, phase, touches[i].x, touches[i].y});
    }
    static SDL_Event Click(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        // SDL marks mouse events made from touches with SDL_TOUCH_MOUSEID; 0 makes this a click of
        // a real mouse.
        event.button.which = 0;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    TouchRecorder device;
    std::vector<Seen> pixels;
    Gantry::SdlPointerInput input;
};

// A window point is scaled to drawable pixels, moved by the picture's corner and divided by the
// picture's size. In the high-density widened case (480, 320) doubles to (960, 640), less the
// corner (240, 0) is (720, 640), and over 960 by 640 that gives 0.75 and 1.0.
TEST_F(SdlPointerInputTest, AClickMapsThroughTheWindowsCurrentSize) {
    struct Case {
        const char* what;
        // Window size, drawable size, then the picture's corner and size in drawable pixels. The
        // cases with four numbers leave the picture out and expect it to fill the drawable.
        Gantry::ViewSizes sizes;
        float pixelX, pixelY;  // of a click at the window point (480, 320)
        float shareX, shareY;
    };
    const Case cases[] = {
        {"the start-up window", {960, 640, 960, 640}, 480.0f, 320.0f, 0.5f, 0.5f},
        {"a window made larger", {1920, 1280, 1920, 1280}, 480.0f, 320.0f, 0.25f, 0.25f},
        {"a window made smaller", {480, 320, 480, 320}, 480.0f, 320.0f, 1.0f, 1.0f},
        {"a high-density window", {960, 640, 1920, 1280}, 960.0f, 640.0f, 0.5f, 0.5f},
        // A window of another shape holds the picture centred: the click is read in it.
        {"a window widened past the picture",
         {1440, 640, 1440, 640, 240, 0, 960, 640},
         240.0f,
         320.0f,
         0.25f,
         0.5f},
        {"a window made taller than the picture",
         {960, 1000, 960, 1000, 0, 180, 960, 640},
         480.0f,
         140.0f,
         0.5f,
         0.21875f},
        {"a high-density widened window",
         {720, 320, 1440, 640, 240, 0, 960, 640},
         720.0f,
         640.0f,
         0.75f,
         1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The input object lives through all the cases, so the records are emptied to leave one
        // touch per click.
        pixels.clear();
        device.shares.clear();
        input.SetSizes(c.sizes);
        ASSERT_TRUE(input.Handle(Click(480, 320)));
        ASSERT_EQ(pixels.size(), 1u);
        EXPECT_EQ(pixels[0].key, Gantry::SdlPointerInput::kMouseTouchKey);
        EXPECT_EQ(pixels[0].phase, Gantry::kTouchBegan);
        EXPECT_FLOAT_EQ(pixels[0].x, c.pixelX);
        EXPECT_FLOAT_EQ(pixels[0].y, c.pixelY);
        ASSERT_EQ(device.shares.size(), 1u);
        EXPECT_EQ(device.shares[0].phase, 1);
        EXPECT_FLOAT_EQ(device.shares[0].x, c.shareX);
        EXPECT_FLOAT_EQ(device.shares[0].y, c.shareY);
    }
}

// SDL gives finger positions as shares of the window: 0.25 of 1920 is pixel 480, less the 160
// pixel edge is 320, and 320 of 1600 is a share of 0.2. The height has no edge, so 0.75 stays
// 0.75.
TEST_F(SdlPointerInputTest, FingersAreSharesOfTheWindowAndOtherEventsAreLeftAlone) {
    // A picture 160 pixels in from the drawable's left edge.
    input.SetSizes({960, 640, 1920, 1280, 160, 0, 1600, 1280});
    SDL_Event finger{};
    finger.type = SDL_FINGERUP;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    ASSERT_TRUE(input.Handle(finger));
    ASSERT_EQ(pixels.size(), 1u);
    // Each finger's key is its SDL id added to a base.
    EXPECT_EQ(pixels[0].key, Gantry::SdlPointerInput::kFirstFingerKey + 3);
    EXPECT_EQ(pixels[0].phase, Gantry::kTouchEnded);
    EXPECT_FLOAT_EQ(pixels[0].x, 320.0f);
    EXPECT_FLOAT_EQ(pixels[0].y, 960.0f);
    ASSERT_EQ(device.shares.size(), 1u);
    EXPECT_EQ(device.shares[0].phase, 0);
    EXPECT_FLOAT_EQ(device.shares[0].x, 0.2f);
    EXPECT_FLOAT_EQ(device.shares[0].y, 0.75f);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(input.Handle(key));
    // Still the one entry from the finger, so the key press reached no listener.
    EXPECT_EQ(pixels.size(), 1u);
}

}  // namespace
