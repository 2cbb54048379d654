/*
 * Translates pointer states into touch lists and forwards each kind of event to the scene. Names
 * shift on the way: a plain move becomes OnPointerOver, and a drag becomes OnPointerMoved.
 */
#include "Source/Game/Scene/StudioPointerInput.h"

#include "Source/Game/Scene/GameCamera.h"

namespace Tunemoor {

TouchList StudioPointerInput::ToTouches(const States& states) const {
    // Without a camera movements stay unscaled; with a view 960 wide, dx 0.1 becomes 96 points.
    // Null states are skipped.
    float width = 1.0f, height = 1.0f;
    if (camera_ != nullptr) {
        const float* rect = camera_->GetViewRectangle();
        width = rect[2] - rect[0];
        height = rect[3] - rect[1];
    }
    TouchList touches;
    for (const PointerState* s : states)
        if (s != nullptr) touches.push_back(TouchPoint{{s->x, s->y}, {s->dx * width, s->dy * height}});
    return touches;
}

void StudioPointerInput::OnPointerPressed(const States& states) {
    scene_.OnPointerPressed(ToTouches(states));
}

void StudioPointerInput::OnPointerMoved(const States& states) {
    scene_.OnPointerOver(ToTouches(states));
}

void StudioPointerInput::OnPointerReleased(const States& states) {
    scene_.OnPointerReleased(ToTouches(states));
}

void StudioPointerInput::OnPointerDragged(const States& states) {
    scene_.OnPointerMoved(ToTouches(states));
}

}  // namespace Tunemoor
