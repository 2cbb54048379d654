/*
 * Keeps each delayed call in a table under an id and gives the event bus only that id. When the
 * time is up, Fire looks the id up and calls the controller only if its guard is still current.
 */
#include "Source/Game/UI/ControllerCalls.h"

#include <map>

#include "Source/Game/EventBus.h"

namespace Tunemoor {

namespace {

struct PendingCall {
    ControllerCallGuard guard;
    ControllerCall call;
    intptr_t argument = 0;
};

struct PendingCalls {
    std::map<intptr_t, PendingCall> calls;
    intptr_t nextId = 1;
};

PendingCalls& Pending() {
    static PendingCalls pending;
    return pending;
}

void Fire(intptr_t id) {
    auto& calls = Pending().calls;
    auto it = calls.find(id);
    if (it == calls.end()) return;
    // Copied and erased before the call, which may itself schedule calls or reset the table. The
    // entry is gone even when the guard turns the call down.
    const PendingCall entry = it->second;
    calls.erase(it);
    if (entry.guard.IsCurrent() && !entry.call.IsEmpty()) entry.call.Invoke(entry.argument);
}

}  // namespace

void ScheduleControllerCall(const UIController* owner, const ControllerCall& call, float seconds,
                            intptr_t argument) {
    PendingCalls& pending = Pending();
    const intptr_t id = pending.nextId++;
    pending.calls[id] = PendingCall{ControllerCallGuard(owner), call, argument};
    EventBus::GetInstance()->Schedule(EventBus::DelayedDelegate(&Fire), seconds, id);
}

size_t CountPendingControllerCalls() {
    return Pending().calls.size();
}

void ResetControllerCallsForTests() {
    Pending() = PendingCalls{};
}

}  // namespace Tunemoor
