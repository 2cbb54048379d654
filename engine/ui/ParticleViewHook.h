// Gives the particle layers the UI's scale and camera.
#pragma once

namespace Gantry {

// Installs the UI manager's scale and camera into the particle effect manager.
void InstallParticleViewHook();

}  // namespace Gantry
