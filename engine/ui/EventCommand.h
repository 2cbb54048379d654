// A command call attached to an event: a registered command name and its
// parameters as text, run in list order.
#pragma once

#include "engine/core/memory/BlockCache.h"
#include "engine/core/text/AsciiString.h"
#include "engine/ui/CommandParameters.h"

#include <utility>

namespace Gantry {

struct EventCommand {
    // Constructors of its own: made by value-initialisation (a list's
    // emplace_back()), an aggregate would have all its bytes zeroed before
    // its members' constructors set them again.
    EventCommand() noexcept {}
    EventCommand(AsciiString commandName, CommandParameters commandParameters = {})
        : name(std::move(commandName)), parameters(std::move(commandParameters)) {}

    AsciiString name;
    CommandParameters parameters;
};

// The commands of one event, in the order they run.
using EventCommandList = CachedVector<EventCommand>;

}  // namespace Gantry
