// Reading the leagues service's replies: server JSON into the engine's
// league records. Members that are missing or of another type read as
// empty; the top leagues come sorted by score, highest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/ILeaguesService.h"

namespace Orbwire {
class Value;
}

namespace LeagueReplies {

// The member's text when it is a string, else the empty text.
std::string TextMember(const Orbwire::Value& object, const char* name);
// The reply's "ttl", or the default when it names none.
int32_t Ttl(Orbwire::Value& result);
// The reply's "results" member; null when there is none.
Orbwire::Value* Results(Orbwire::Value& result);
// One record per member whose value is an object, keyed by the member name.
std::vector<Gantry::LeagueUser> ReadUsers(Orbwire::Value* value);
std::vector<Gantry::LeagueActivity> ReadActivity(Orbwire::Value* value);
std::vector<Gantry::LeagueScore> ReadScores(Orbwire::Value* value);

}  // namespace LeagueReplies
