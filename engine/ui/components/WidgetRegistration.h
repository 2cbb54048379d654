// Hands the widget library's component types to the UI manager, which then
// registers their factories at every start and gives texts the renderer's
// text objects. Call once before the UI starts.
#pragma once

namespace Gantry {

void RegisterWidgetComponents();

}  // namespace Gantry
