// Screen steps that need a component: a path that finds nothing (a damaged
// or older screen file) is logged once and the step is skipped, never
// dereferenced.
#pragma once

#include "Source/Game/UI/ComponentPath.h"

namespace Gantry {
class ComponentVisual;
class ComponentText;
}  // namespace Gantry

namespace Tunemoor {

Gantry::Component* RequireComponent(ComponentPath& path);
Gantry::ComponentVisual* RequireVisual(ComponentPath& path);
Gantry::ComponentText* RequireText(ComponentPath& path);
// The same for a path built on the spot (an indexed path).
Gantry::Component* RequireComponent(const std::string& path);

// How many distinct paths have been reported missing.
size_t CountMissingComponentPaths();
void ResetMissingComponentPathsForTests();

}  // namespace Tunemoor
