// The stand-in's accounts: "auth" (guest, login, logout, forgotten
// password), "user" (the account record's eight changes) and the account
// side of "game" (sync, shouldMerge, merge). Everything lives in the state
// document, so a restarted stand-in keeps its accounts:
//   "accounts": id -> {"user": account object, "userData": game data,
//                      "groups": group id -> outcome, "expiredTokens": [...]}
//   "tokens": token -> {"account": id, "device": device id}
//   "identities": "email:<address>" | "facebook:<fbauth>" |
//                 "oauth:<service>:<access token>" -> {"account": id, ...}
//   "controls": what the test control route scripted for the next calls.
#pragma once

#include <cstdint>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

// Answers into the reply object ({"error": ..., "result": ...}); false when
// the service/method pair is not an account call.
bool AnswerAccountCall(Orbwire::Value& state, const std::string& service, const std::string& method,
                       Orbwire::Value& params, Orbwire::Value& reply, int64_t now);

// Test controls (under the state lock): "addAccount" (with "device": also a token), "getAccount",
// "nextError", "answerOrbwireId", "doMerge", "expiredTokens", "hugeUserData",
// "nextResult", "syncStaticData", "revokeToken". Answers go into answer.
void ApplyAccountControls(Orbwire::Value& state, const Orbwire::Value& command, Orbwire::Value& answer);

// A scripted error text for the next call, taken once.
bool TakeNextError(Orbwire::Value& state, std::string& text);

}  // namespace OrbwireStandin
