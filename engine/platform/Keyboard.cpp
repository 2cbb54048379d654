/*
 * Hands out one shared keyboard, built on first use, unless a replacement is installed, which is
 * not owned here.
 */
#include "engine/platform/Keyboard.h"

namespace Gantry {

namespace {
Keyboard* g_testKeyboard = nullptr;
}

Keyboard& Keyboard::GetInstance() {
    static Keyboard keyboard;
    return g_testKeyboard ? *g_testKeyboard : keyboard;
}

void Keyboard::SetInstanceForTests(Keyboard* keyboard) {
    g_testKeyboard = keyboard;
}

}  // namespace Gantry
