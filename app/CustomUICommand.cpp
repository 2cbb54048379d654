/*
 * Passes the texts of a screen's command first to the listeners of one shared event, then to
 * CustomCommandRelay.
 */
#include "app/CustomUICommand.h"

#include <string>

#include "Source/Game/UI/CustomCommandRelay.h"

namespace Tunemoor {

CustomUICommand::ExecutedEvent& CustomUICommand::OnExecuted() {
    // One event for all command objects, made on first use, so listeners can subscribe without
    // having a command.
    static ExecutedEvent event;
    return event;
}

const Gantry::AsciiString* CustomUICommand::GetParameterDefinitions(int32_t& count) const {
    // Static because the caller receives a pointer into it.
    static const Gantry::AsciiString kTypes[2] = {"String", "String"};
    count = 2;
    return kTypes;
}

int32_t CustomUICommand::Execute(Gantry::Component* context, const Gantry::CommandParameters& parameters) {
    // Copies: a listener may change the screen that owns the parameters.
    const std::string first = parameters.size() > 0 ? parameters[0].CStr() : "";
    const std::string second = parameters.size() > 1 ? parameters[1].CStr() : "";
    OnExecuted().Raise(static_cast<int32_t>(parameters.size()), first.c_str(), second.c_str());
    // The relay gets no count, so it cannot tell a missing argument from an empty one.
    CustomCommandRelay::Raise(context, first.c_str(), second.c_str());
    return 1;
}

}  // namespace Tunemoor
