// The widget fixture with the game's component types registered, a screen
// that takes touches, and whole input passes at a pointer position.
#pragma once

#include <cstdio>

#include "Source/Game/UI/GameComponents.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/ui/components/ComponentScreen.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

namespace Tunemoor {

class GameWidgetFixture : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        RegisterGameComponents();
        // The pointer range is 0 to 1 on both axes, which is why Pass divides x by 960 and y by
        // 640.
        Gantry::InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        screen =
            tree.Add<Gantry::ComponentScreen>("ComponentScreen", "s", nullptr, {{"inputEnabled", "True"}});
    }
    // A component of a game type at (x, y), taking touches.
    template <typename T>
    T* Add(const char* type, const char* id, float x, float y, float w, float h,
           Gantry::Component* parent = nullptr) {
        // Properties are given as text: x 100 and y 0 become 100,0,0. A value too long for its
        // buffer would be cut off by snprintf.
        char position[48], width[16], height[16];
        std::snprintf(position, sizeof position, "%g,%g,0", x, y);
        std::snprintf(width, sizeof width, "%g", w);
        std::snprintf(height, sizeof height, "%g", h);
        return tree.Add<T>(
            type, id, parent ? parent : screen,
            {{"inputEnabled", "True"}, {"position", position}, {"width", width}, {"height", height}});
    }
    void Load() {
        tree.Load();
        // One update with zero elapsed time processes the loaded tree without adding to a timed
        // change.
        ui().Update(0.0f);
    }
    // The position goes in first, so the button event is handled at (x, y): 150, 25 is sent as
    // 0.15625 and 0.0390625. The result tells whether the last event was consumed; those of the
    // two position events are dropped.
    bool Pass(float x, float y, uint32_t type, uint32_t code, float value) {
        using namespace Gantry;
        ui().BeginInput();
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisX, x / 960.0f));
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisY, y / 640.0f));
        bool consumed = ui().HandleInputEvent(UITest::MakeEvent(type, code, value));
        ui().EndInput();
        return consumed;
    }
    bool Down(float x, float y) {
        return Pass(x, y, Gantry::kInputButton | Gantry::kInputPressed, Gantry::kInputMouseButton1, 1.0f);
    }
    bool Up(float x, float y) {
        return Pass(x, y, Gantry::kInputButton | Gantry::kInputReleased, Gantry::kInputMouseButton1, 0.0f);
    }
    // Sends the x position a second time as the main event, so its result can be returned.
    bool Move(float x, float y) {
        return Pass(x, y, Gantry::kInputAxis | Gantry::kInputMoved, Gantry::kInputMouseAxisX, x / 960.0f);
    }

    Gantry::ComponentScreen* screen = nullptr;
};

template <typename T>
T PropertyOf(Gantry::Component* c, const char* name) {
    // A missing property reads as T{}, such as false or 0, instead of stopping the test.
    auto* p = c->FindProperty<T>(name);
    return p ? p->GetValue() : T{};
}

}  // namespace Tunemoor
