#include "engine/ui/UIEvent.h"

#include <cstring>

#include "engine/ui/commands/UICommand.h"

namespace Gantry {

namespace {

bool Is(const AsciiString& name, const char* keyword) {
    return std::strcmp(name.CStr(), keyword) == 0;
}

}  // namespace

int RunCommandList(const EventCommandList& list, Component* context) {
    if (list.empty()) return 1;
    // A command may change the list it runs from (a clone, a definition being
    // applied): walk a copy.
    EventCommandList commands = list;
    int state = kUICommandContinue;
    for (const EventCommand& entry : commands) {
        if (Is(entry.name, "else")) {
            state = (state == kUICommandContinue) ? kUICommandSkipToElse : kUICommandContinue;
        } else if (Is(entry.name, "endif")) {
            if (state == kUICommandSkipToElse) state = kUICommandContinue;
        } else if (Is(entry.name, "exit")) {
            if (state == kUICommandContinue) state = kUICommandStop;
        } else if (state == kUICommandContinue) {
            state = ExecuteUICommand(context, entry.name.CStr(), entry.parameters);
        }
        if (state == kUICommandStop) return 0;
    }
    return 1;
}

}  // namespace Gantry
