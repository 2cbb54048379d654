/*
 * Works out which input code an event is looked up by, writes events as text for people to read,
 * and hands out event ids.
 */
#include "engine/platform/input/InputEvent.h"

#include <atomic>

namespace Gantry {

// Exactly one class bit must be set: 0x100002 gives 219 and 0x10002 gives the button code, while
// 0x30000, button and axis together, gives 0.
uint32_t InputEvent::GetInputCode(const InputEvent& event) {
    uint32_t classes = event.type & 0xFFFF0000u;
    if (event.type >= kInputPointer) return classes == kInputPointer ? kInputPointerCode : 0;
    if (classes == kInputButton) return event.code;
    if (classes == kInputAxis || classes == kInputKinect) return event.code & 0xFFFFu;
    return 0;
}

AsciiString InputEvent::TypeToString(uint32_t type) {
    static const struct {
        uint32_t bit;
        const char* name;
    } kNames[] = {{kInputPressed, ", PRESSED"}, {kInputDown, ", DOWN"},     {kInputReleased, ", RELEASED"},
                  {kInputUp, ", UP"},           {kInputMoved, ", MOVED"},   {kInputButton, ", BUTTON"},
                  {kInputAxis, ", AXIS"},       {kInputAxis2D, ", AXIS2D"}, {kInputKinect, ", KINECT"},
                  {kInputPointer, ", POINTER"}};
    AsciiString text("{ value=");
    text.AppendUInt(type);
    // Each name brings its own leading comma, which works because the number always comes first.
    for (const auto& n : kNames)
        if (type & n.bit) text.Append(n.name);
    text.Append(" }");
    return text;
}

AsciiString InputEvent::ToString(const InputEvent& event) {
    AsciiString text("InputEvent\n{\n  eventType = ");
    text.Append(TypeToString(event.type));
    text.Append(";\n  timeStamp = ");
    text.AppendUInt(event.timeStamp);
    text.Append(";\n}");
    return text;
}

// fetch_add answers the old value, hence the + 1: the first id is 1. When the counter wraps, the
// sum is 0 and the loop draws again, giving 1.
uint32_t NextInputEventId() {
    static std::atomic<uint32_t> counter{0};
    uint32_t id = counter.fetch_add(1, std::memory_order_acq_rel) + 1;
    while (id == 0) id = counter.fetch_add(1, std::memory_order_acq_rel) + 1;
    return id;
}

}  // namespace Gantry
