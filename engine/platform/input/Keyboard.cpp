/*
 * Hands out the process's one keyboard, built on first request, unless a test has set its own in
 * front.
 */
#include "engine/platform/input/Keyboard.h"

#include "engine/platform/input/Keyboard_Linux.h"

namespace Gantry {

namespace {
Keyboard* g_testKeyboard = nullptr;
}

Keyboard& Keyboard::GetInstance() {
    static Keyboard_Linux keyboard;
    return g_testKeyboard ? *g_testKeyboard : keyboard;
}

void Keyboard::SetInstanceForTests(Keyboard* keyboard) {
    g_testKeyboard = keyboard;
}

}  // namespace Gantry
