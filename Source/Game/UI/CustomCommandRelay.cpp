/*
 * Hands each raised command to the listeners of one shared event, created on first use, with null
 * texts turned into empty strings.
 */
#include "Source/Game/UI/CustomCommandRelay.h"

namespace Tunemoor {

CustomCommandRelay::RelayEvent& CustomCommandRelay::GetEvent() {
    static RelayEvent event;
    return event;
}

void CustomCommandRelay::Raise(Gantry::Component* issuer, const char* first, const char* second) {
    GetEvent().Raise(issuer, first != nullptr ? first : "", second != nullptr ? second : "");
}

}  // namespace Tunemoor
