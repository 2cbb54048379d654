// The input event record that devices send and bindings receive, and the
// input codes of the bindings file.
#pragma once

#include <cstdint>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

struct TouchRecord;

// Kind bits (the low 16 bits of the type word).
inline constexpr uint32_t kInputPressed = 0x1;
inline constexpr uint32_t kInputDown = 0x2;
inline constexpr uint32_t kInputReleased = 0x4;
inline constexpr uint32_t kInputUp = 0x8;
inline constexpr uint32_t kInputMoved = 0x10;
// Event classes (the high bits).
inline constexpr uint32_t kInputButton = 0x10000;
inline constexpr uint32_t kInputAxis = 0x20000;
inline constexpr uint32_t kInputAxis2D = 0x40000;
inline constexpr uint32_t kInputKinect = 0x80000;
inline constexpr uint32_t kInputPointer = 0x100000;

// Input codes of the bindings file's input names.
inline constexpr uint32_t kInputMouseButton1 = 126;  // to MouseButton8 = 133
inline constexpr uint32_t kInputMouseAxisX = 134;
inline constexpr uint32_t kInputMouseAxisY = 135;
inline constexpr uint32_t kInputMouseAxisZ = 136;
inline constexpr uint32_t kInputTouch1 = 137;       // to Touch16 = 152
inline constexpr uint32_t kInputTouchAxisX1 = 153;  // to TouchAxisX16 = 168
inline constexpr uint32_t kInputTouchAxisY1 = 169;  // to TouchAxisY16 = 184
inline constexpr uint32_t kInputAccelAxisX = 185;   // Y 186, Z 187
inline constexpr uint32_t kInputPointerCode = 219;

struct InputEvent {
    uint32_t type = 0;
    uint32_t extra = 0;
    // Button code for BUTTON events; for AXIS events the axis code, cut to 8 bits.
    uint32_t code = 0;
    float value = 0.0f;
    float delta = 0.0f;  // AXIS: the change since the previous frame
    uint32_t timeStamp = 0;
    // POINTER events: the device's record of the touch and its event id.
    const TouchRecord* touch = nullptr;
    uint32_t touchId = 0;

    uint32_t GetKinds() const { return type & 0xFFFFu; }
    uint32_t GetInputCode() const { return GetInputCode(*this); }

    // 219 for pointer events, the button or axis code for BUTTON, AXIS or
    // KINECT alone, 0 for anything else (AXIS2D and mixed classes).
    static uint32_t GetInputCode(const InputEvent& event);
    // "{ value=65538, DOWN, BUTTON }"
    static AsciiString TypeToString(uint32_t type);
    static AsciiString ToString(const InputEvent& event);
};

// A process-wide counter; never answers 0.
uint32_t NextInputEventId();

}  // namespace Gantry
