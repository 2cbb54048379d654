// What the training screen uses of its screen file, for the sample-data lint.
#pragma once

#include <vector>

#include "Source/Game/Screens/Common/ScreenUses.h"

namespace Tunemoor {

std::vector<ScreenUse> GetTrainingScreenUses();

}  // namespace Tunemoor
