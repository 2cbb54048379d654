// The start screen's credits roll over a blackout: filled from the credits
// table when it opens, closed by a tap (a touch that moved less than 4
// units), refilled at its next opening.
#pragma once

#include "engine/core/math/Vector.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class StartScreen;

class CreditsPanel {
public:
    // A touch that moved this far is a drag, not a tap.
    static constexpr float kTapDistance = 4.0f;
    static constexpr float kHeadingHeight = 200.0f;
    static constexpr float kNameHeight = 40.0f;
    static constexpr float kHeadingFontSize = 40.0f;
    static constexpr float kNameFontSize = 30.0f;

    explicit CreditsPanel(StartScreen& screen) : screen_(screen) {}

    void Bind();
    void Reset() { touchDown_ = false; }
    void FillCredits();
    bool IsTouchDown() const { return touchDown_; }

private:
    void OnCreditsButton(class ComponentButtonPush*);
    void OnTouchDown(Gantry::Component*, const Gantry::Vector2& point, bool& handled);
    void OnTouchUp(Gantry::Component*, const Gantry::Vector2& point, bool& handled);

    StartScreen& screen_;
    bool touchDown_ = false;
    Gantry::Vector2 touchStart_{};
};

}  // namespace Tunemoor
