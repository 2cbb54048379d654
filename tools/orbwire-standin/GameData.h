// How the stand-in applies a client's transaction group to its copy of an
// account's game data: all of the group or nothing.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

// False, nothing changed, when any transaction fails (an add that would take
// an amount below 0, a metadata member that is not text, a journal that does
// not replay, an unknown kind). Cloud-object journals change the objects
// kept under owner id and object id in cloudObjects.
bool ApplyGroup(Orbwire::Value& userData, Orbwire::Value& cloudObjects, Orbwire::Value& group, int64_t now);

}  // namespace OrbwireStandin
