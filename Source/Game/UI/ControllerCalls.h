// Delayed calls into screen controllers. The event bus holds plain delegates;
// a controller that closes or drops its screen before the call falls due
// must not be called into, so the call goes through here and is dropped when
// the controller's opening generation has moved on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Game/UI/UIController.h"
#include "engine/core/events/Delegate.h"

namespace Tunemoor {

using ControllerCall = Gantry::Delegate1<void, intptr_t>;

// Calls `call` with `argument` after `seconds` of game updates, unless
// `owner` has closed, reopened or unloaded since.
void ScheduleControllerCall(const UIController* owner, const ControllerCall& call, float seconds,
                            intptr_t argument);
// Calls scheduled and not yet fired or dropped.
size_t CountPendingControllerCalls();
void ResetControllerCallsForTests();

}  // namespace Tunemoor
