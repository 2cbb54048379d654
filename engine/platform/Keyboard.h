// The on-screen keyboard: the UI starts it once and, while it is shown, hands
// it the keys that no focus holder took.
#pragma once

#include <cstdint>

namespace Gantry {

class Keyboard {
public:
    static Keyboard& GetInstance();
    // Tests put a recording keyboard in place; null restores the platform's.
    static void SetInstanceForTests(Keyboard* keyboard);

    virtual ~Keyboard() = default;
    virtual void Initialise() { initialised = 1; }
    virtual void Key(uint32_t inputCode) { (void)inputCode; }

    uint8_t initialised = 0;
    uint8_t shown = 0;
};

}  // namespace Gantry
