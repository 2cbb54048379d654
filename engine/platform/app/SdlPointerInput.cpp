#include "engine/platform/app/SdlPointerInput.h"

#include <SDL2/SDL.h>

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/input/TouchInput.h"

namespace Gantry {

bool SdlPointerInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                SDL_CaptureMouse(SDL_TRUE);  // a release outside the window still ends the touch
                MouseTouch(kTouchBegan, event.button.x, event.button.y);
            }
            return true;
        case SDL_MOUSEMOTION:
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
            Touch(kFirstFingerKey + static_cast<uint32_t>(event.tfinger.fingerId), phase,
                  event.tfinger.x * static_cast<float>(sizes_.drawableWidth),
                  event.tfinger.y * static_cast<float>(sizes_.drawableHeight));
            return true;
        }
        default:
            return false;
    }
}

void SdlPointerInput::MouseTouch(int32_t phase, int32_t x, int32_t y) {
    // Window units and drawable pixels differ on a high-density screen.
    const float scaleX = sizes_.windowWidth > 0 ? static_cast<float>(sizes_.drawableWidth) /
                                                      static_cast<float>(sizes_.windowWidth)
                                                : 1.0f;
    const float scaleY = sizes_.windowHeight > 0 ? static_cast<float>(sizes_.drawableHeight) /
                                                       static_cast<float>(sizes_.windowHeight)
                                                 : 1.0f;
    Touch(kMouseTouchKey, phase, static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY);
}

void SdlPointerInput::Touch(uint32_t key, int32_t phase, float pixelX, float pixelY) {
    PlatformTouch touch{key, pixelX, pixelY};
    ApplicationEvents::GetInstance().OnTouches.Raise(&touch, 1, phase);
    if (sizes_.drawableWidth <= 0 || sizes_.drawableHeight <= 0) return;
    if (TouchInputDevice* device = TouchInputDevice::GetCurrentDevice()) {
        device->SetTouch(key, phase == kTouchEnded ? 0 : 1, pixelX / static_cast<float>(sizes_.drawableWidth),
                         pixelY / static_cast<float>(sizes_.drawableHeight));
    }
}

}  // namespace Gantry
