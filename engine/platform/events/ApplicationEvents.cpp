/*
 * Creates the single events hub on first request and hands out references to it.
 */
#include "engine/platform/events/ApplicationEvents.h"

#include <memory>

namespace Gantry {

namespace {
std::unique_ptr<ApplicationEvents>& Holder() {
    static std::unique_ptr<ApplicationEvents> hub;
    return hub;
}
}  // namespace

ApplicationEvents& ApplicationEvents::GetInstance() {
    std::unique_ptr<ApplicationEvents>& hub = Holder();
    if (!hub) hub.reset(new ApplicationEvents);
    return *hub;
}

// Destroys the old hub, so references taken earlier must not be used.
void ApplicationEvents::ResetForTests() {
    Holder().reset(new ApplicationEvents);
}

}  // namespace Gantry
