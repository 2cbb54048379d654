// What the stand-in answers about friends and downloadable files: the
// "friends" service, profile pictures and the newest static-data set of its
// state folder.
#pragma once

#include <string>

#include "OrbwireAPI/Public/Value.h"
#include "tools/orbwire-standin/StateStore.h"

namespace OrbwireStandin {

// "getGlobalFriends" and "getProductFamilyFriends" from the state's
// "friends" {"global": [...], "product": [...]}. A "profileImage" without a
// scheme is served by this stand-in: "http://127.0.0.1:<port>/" is put before it.
bool AnswerFriends(StateStore& state, int port, const std::string& method, Orbwire::Value& params,
                   Orbwire::Value& result, std::string& error);

// The set described by "<state>/static/set.json" ({"hash", "hashTable"}) as a
// sync reply's "staticData" {hash, url, hashTable}, when its hash differs from
// the one the client sent; false when there is none or the client has it.
bool OfferStaticData(const std::string& stateFolder, int port, const std::string& clientHash,
                     Orbwire::Value& offer);

// Files under "<state>/<folder>/": a plain name only.
bool ReadServedFile(const std::string& stateFolder, const char* folder, const std::string& name,
                    std::string& bytes);

}  // namespace OrbwireStandin
