// How the stand-in applies a client's transaction group to its copy of an
// account's game data: all of the group or nothing.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

// False, data unchanged, when any transaction fails (an add that would take
// an amount below 0, a metadata member that is not text, an unknown kind).
bool ApplyGroup(Orbwire::Value& userData, Orbwire::Value& group, int64_t now);

// Replays a cloud object's journal on its node ({"data", "meta", "crc"}) and
// raises its crc; false when the journal does not replay.
bool ApplyCloudJournal(Orbwire::Value& node, const Orbwire::Value& journal, uint32_t now);

}  // namespace OrbwireStandin
