// What the layers under the shell take from SDL: the first display's
// density and size (the retina and tablet answers), opening a link outside
// the game, and the platform's message box.
// The game installs it as it starts, before it opens its window.
#pragma once

namespace Gantry {

void InstallSdlSystem();

}  // namespace Gantry
