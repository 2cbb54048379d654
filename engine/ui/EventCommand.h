// A command call attached to an event: a registered command name and its
// parameters as text, run in list order.
#pragma once

#include "engine/core/memory/BlockCache.h"
#include "engine/core/text/AsciiString.h"
#include "engine/ui/CommandParameters.h"

namespace Gantry {

struct EventCommand {
    AsciiString name;
    CommandParameters parameters;
};

// The commands of one event, in the order they run.
using EventCommandList = CachedVector<EventCommand>;

}  // namespace Gantry
