// A screen for the scrolling widgets' tests, touches fed through the UI
// manager's real input routing and frames stepped at 1/60 s by hand.
#pragma once

#include <cstdio>

#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/ui/components/ComponentScreen.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

namespace WidgetTest {

constexpr float kFrame = 1.0f / 60.0f;

// Tests add widgets below the screen, call Load once the tree is complete, and then mix touches
// with Step.
class ScrollingFixture : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // Axis events carry values from 0 to 1, which is why Pass divides by 960 and 640.
        Gantry::InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        screen = tree.Add("ComponentScreen", "s", nullptr, {{"inputEnabled", "True"}});
    }
    void Load() {
        tree.Load();
        // An update of zero time lets the components do their first update without moving any
        // animation on.
        ui().Update(0.0f);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) ui().Update(kFrame);
    }
    // One complete input pass. Both axes go in before the button, so the press is tested at the
    // new position. A type of 0 sends movement alone and returns false.
    bool Pass(float x, float y, uint32_t type, uint32_t code, float value = 1.0f) {
        using namespace Gantry;
        ui().BeginInput();
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisX, x / 960.0f));
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisY, y / 640.0f));
        bool consumed = type ? ui().HandleInputEvent(UITest::MakeEvent(type, code, value)) : false;
        ui().EndInput();
        return consumed;
    }
    void Down(float x, float y) {
        Pass(x, y, Gantry::kInputButton | Gantry::kInputPressed, Gantry::kInputMouseButton1);
    }
    void Move(float x, float y) { Pass(x, y, 0, 0); }
    void Up(float x, float y) {
        Pass(x, y, Gantry::kInputButton | Gantry::kInputReleased, Gantry::kInputMouseButton1, 0.0f);
    }
    // Four buffers take turns, so up to four results can be used in one property list; a fifth
    // call overwrites the first.
    static const char* Text(float value) {
        static char buffer[4][32];
        static int next = 0;
        char* out = buffer[next++ % 4];
        snprintf(out, 32, "%g", value);
        return out;
    }

    Gantry::Component* screen = nullptr;
};

}  // namespace WidgetTest
