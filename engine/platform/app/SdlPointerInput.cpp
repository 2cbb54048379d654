/*
 * Turns SDL mouse and finger events into touches in pixels of the picture, for the touch listeners
 * and the touch device. Handle picks out the pointer events, MouseTouch and PictureTouch convert
 * the position, and Touch either sends the result at once or queues it in held_. FrameDone has to
 * run after each frame: it forgets the changes the device has read and replays the queue, and
 * without it a held touch would never be sent.
 */
#include "engine/platform/app/SdlPointerInput.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/input/TouchInput.h"

namespace Gantry {

bool SdlPointerInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a finger as a mouse, marked SDL_TOUCH_MOUSEID. Without this
            // check one finger would arrive twice, under the mouse's key and under its own.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                SDL_CaptureMouse(SDL_TRUE);  // a release outside the window still ends the touch
                MouseTouch(kTouchBegan, event.button.x, event.button.y);
            }
            return true;
        case SDL_MOUSEMOTION:
            // Movement without the left button held makes no touch.
            if ((event.motion.state & SDL_BUTTON_LMASK) != 0 && event.motion.which != SDL_TOUCH_MOUSEID)
                MouseTouch(kTouchMoved, event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                SDL_CaptureMouse(SDL_FALSE);
                MouseTouch(kTouchEnded, event.button.x, event.button.y);
            }
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int32_t phase = event.type == SDL_FINGERDOWN ? kTouchBegan
                                  : event.type == SDL_FINGERUP ? kTouchEnded
                                                               : kTouchMoved;
            // Finger positions are already shares of the window.
            PictureTouch(kFirstFingerKey + static_cast<uint32_t>(event.tfinger.fingerId), phase,
                         event.tfinger.x * static_cast<float>(sizes_.drawableWidth),
                         event.tfinger.y * static_cast<float>(sizes_.drawableHeight));
            return true;
        }
        default:
            return false;
    }
}

// With a window 960 wide and a drawable of 1920 pixels, x 100 becomes 200. A window size of 0
// keeps the scale at 1 instead of dividing by zero.
void SdlPointerInput::MouseTouch(int32_t phase, int32_t x, int32_t y) {
    // Window units and drawable pixels differ on a high-density screen.
    const float scaleX = sizes_.windowWidth > 0 ? static_cast<float>(sizes_.drawableWidth) /
                                                      static_cast<float>(sizes_.windowWidth)
                                                : 1.0f;
    const float scaleY = sizes_.windowHeight > 0 ? static_cast<float>(sizes_.drawableHeight) /
                                                       static_cast<float>(sizes_.windowHeight)
                                                 : 1.0f;
    PictureTouch(kMouseTouchKey, phase, static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY);
}

// With the picture 100 pixels from the left, drawable x 350 becomes 250. Positions beside the
// picture are not clamped, so x 40 becomes -60.
void SdlPointerInput::PictureTouch(uint32_t key, int32_t phase, float drawableX, float drawableY) {
    const bool held = sizes_.HoldsPicture();
    Touch(key, phase, drawableX - static_cast<float>(held ? sizes_.pictureLeft : 0),
          drawableY - static_cast<float>(held ? sizes_.pictureTop : 0));
}

float SdlPointerInput::PictureWidth() const {
    return static_cast<float>(sizes_.HoldsPicture() ? sizes_.pictureWidth : sizes_.drawableWidth);
}

float SdlPointerInput::PictureHeight() const {
    return static_cast<float>(sizes_.HoldsPicture() ? sizes_.pictureHeight : sizes_.drawableHeight);
}

bool SdlPointerInput::Waits(uint32_t key) const {
    for (const Held& h : held_)
        if (h.key == key) return true;
    return false;
}

// In a quick click the press is sent and noted in changed_; the release then finds that note and
// goes to held_ until FrameDone sees that the device has read.
void SdlPointerInput::Touch(uint32_t key, int32_t phase, float pixelX, float pixelY) {
    const Held touch{key, phase, pixelX, pixelY};
    const auto downAt = std::find(down_.begin(), down_.end(), key);
    const bool isDown = downAt != down_.end();
    // A second press of a key that is down, or a release of one that is not, changes nothing and
    // is never the reason for waiting.
    const bool changes = (phase == kTouchBegan && !isDown) || (phase == kTouchEnded && isDown);
    const bool changedThisFrame =
        std::any_of(changed_.begin(), changed_.end(), [key](const Change& c) { return c.key == key; });
    // Once something waits for a key, its moves must wait too, or they would overtake the held
    // release or press.
    if (Waits(key) || (changes && changedThisFrame)) {
        held_.push_back(touch);
        return;
    }
    if (changes) {
        const TouchInputDevice* device = TouchInputDevice::GetCurrentDevice();
        changed_.push_back({key, device != nullptr ? device->GetReadCount() : 0});
        if (isDown) {
            down_.erase(downAt);
        } else {
            down_.push_back(key);
        }
    }
    Send(touch);
}

void SdlPointerInput::FrameDone() {
    // A change the device has not read yet still holds what follows it.
    const TouchInputDevice* device = TouchInputDevice::GetCurrentDevice();
    // Without a device nobody will read the change, so it is dropped and the queue moves on.
    std::erase_if(changed_, [device](const Change& c) {
        return device == nullptr || device->GetReadCount() != c.readCount;
    });
    std::vector<Held> waiting;
    // The queue is emptied first because Touch looks into held_ and may append to it. Left in
    // place, the old entries would make every touch wait again. After press, release, press, the
    // second press is queued once more behind the release.
    waiting.swap(held_);
    for (const Held& touch : waiting) Touch(touch.key, touch.phase, touch.pixelX, touch.pixelY);
}

void SdlPointerInput::Send(const Held& touch) {
    PlatformTouch platform{touch.key, touch.pixelX, touch.pixelY};
    ApplicationEvents::GetInstance().OnTouches.Raise(&platform, 1, touch.phase);
    // The listeners have their pixels by now; the device needs a share of the picture, which a
    // size of 0 cannot give.
    if (PictureWidth() <= 0.0f || PictureHeight() <= 0.0f) return;
    if (TouchInputDevice* device = TouchInputDevice::GetCurrentDevice()) {
        device->SetTouch(touch.key, touch.phase == kTouchEnded ? 0 : 1, touch.pixelX / PictureWidth(),
                         touch.pixelY / PictureHeight());
    }
}

}  // namespace Gantry
