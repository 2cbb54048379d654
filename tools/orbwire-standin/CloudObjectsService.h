// The stand-in's cloud objects: its copy of each object ({"data", "meta",
// "crc"} under owner id and object id) and the "cloudObject" methods. The
// journals are replayed with the client library's own interpreter, so the
// stand-in's copy changes exactly as the device's does.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

// Replays a journal on one stored object and raises its crc; a journal that
// fails leaves the object as it was. The synchronisation uses it too.
bool ApplyCloudObjectJournal(Orbwire::Value& object, const Orbwire::Value& journal, uint32_t now);

// The reply entry of one stored object.
void WriteCloudObjectEntry(const std::string& ownerId, const std::string& objectId,
                           const Orbwire::Value& object, Orbwire::Value& entry);

// "getObjects" and "updateObjects" on the state's "cloudObjects" member.
// params: token, device, build, then the entries.
bool AnswerCloudObject(Orbwire::Value& state, const std::string& method, Orbwire::Value& params,
                       Orbwire::Value& result, std::string& error, uint32_t now);

}  // namespace OrbwireStandin
