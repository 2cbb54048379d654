// One change of a balance, item count or achievement progress, recorded as a
// transaction in the user's data view.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Transaction.h"

namespace Orbwire {

class User;

// Adds the change to the user's open group, or to a group of its own when
// none is open, and rebuilds the view. A change that would take the amount
// below 0 is still recorded and sent; it only fails, with its group, in the
// view.
void RecordCountChange(User& user, CountTransaction* change);

}  // namespace Orbwire
