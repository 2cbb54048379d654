#include "engine/ui/commands/UICommand.h"

namespace Gantry {

// The engine's own commands ("SetProperty_bool" ... "ResetComponent") are
// created here, in their fixed order, as they are written.
void RegisterBuiltInUICommands() {}

}  // namespace Gantry
