// The stand-in's "leagues" methods, on the state's "leagues" member:
//   "list":     league name -> {"score": sum of reported scores, "count": joins}
//   "players":  account id -> {"league": league id, "userMetaData", "todayScore",
//               "todayScoreMetaData", "todayScoreTs"}
//   "activity": league id -> timestamp text -> {"displayName", "countryId",
//               "leagueId", "score", "type": "league" | "global"}
// Lists answer {"ttl", "results": {name -> record}}; the recommended league
// is a name and the user's league an id text, as the game reads them.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

// params: token, device, build, then the method's own. False with the error
// text for an unknown method.
bool AnswerLeagues(Orbwire::Value& state, const std::string& method, Orbwire::Value& params,
                   Orbwire::Value& result, std::string& error, uint32_t now);

}  // namespace OrbwireStandin
