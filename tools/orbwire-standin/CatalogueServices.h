// The stand-in's catalogue services, kept in the state document:
//   "leaderboards": board id -> player id -> {"score", "metaData"}
//   "matches": match id -> the match ({"matchId", "gameType", "owner",
//              "users", "invitedUsers", "maxUsers", "lobbyOrInProgress",
//              "completed", "revision", "userCount", "data", "meta", "crc"})
//   "news": {"hash", "news": [...], "ttl"}; "newsRead": player -> {id: true}
// A caller is the account of its token, or the token text itself when the
// stand-in does not know it (tests need no login for these services).
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

bool IsCatalogueService(const std::string& service);

// Fills the reply's "result" (and, for news, its top-level "ttl"); false with
// an error text when the call is refused.
bool AnswerCatalogueCall(Orbwire::Value& state, const std::string& service, const std::string& method,
                         Orbwire::Value& params, Orbwire::Value& reply, std::string& error, int port,
                         uint32_t now);

}  // namespace OrbwireStandin
