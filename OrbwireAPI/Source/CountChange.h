// One change of a balance, item count or achievement progress, recorded as a
// transaction in the user's data view.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Transaction.h"

namespace Orbwire {

class User;

// Adds the change to the user's open group, or to a group of its own when
// none is open, and rebuilds the view. A change the view shows would take
// the amount below 0 is not recorded at all: applied inside a group it would
// only fail there and still travel to the service. False when refused.
bool RecordCountChange(User& user, CountTransaction* change, const char* section, const char* amountMember);

}  // namespace Orbwire
