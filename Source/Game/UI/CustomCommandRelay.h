// The game's relay of the UI command "Custom": the command's execution
// raises it with the component whose event list issued the command and its
// one or two texts ("" for a missing one). Screens listen to it for the
// sounds and animations their screen files ask for.
#pragma once

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"

namespace Gantry {
class Component;
}

namespace Tunemoor {

class CustomCommandRelay {
public:
    using Listener = Gantry::Delegate<void(Gantry::Component*, const char*, const char*)>;
    using RelayEvent = Gantry::Event<Listener>;

    static RelayEvent& GetEvent();
    static void Raise(Gantry::Component* issuer, const char* first, const char* second);
};

}  // namespace Tunemoor
