// The game's own UI component types. The UI manager calls this at every
// start, after the widget library's types (see TunemoorGame::RegisterComponentTypes).
#pragma once

namespace Tunemoor {

void RegisterGameComponents();

}  // namespace Tunemoor
