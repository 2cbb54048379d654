// The store's side of the studio room over the hub's studio seam: bought
// instruments and upgrades show in the room, and a band member says
// something about the first bought item the room has a line for.
#pragma once

#include <memory>

#include "Source/Game/Screens/Store/Shop.h"

namespace Tunemoor {

class IHubStudio;

// Null without a studio.
std::unique_ptr<IShopStudio> MakeStudioShopLink(IHubStudio* studio);

}  // namespace Tunemoor
