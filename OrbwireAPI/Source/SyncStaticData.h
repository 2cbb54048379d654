// A synchronisation reply may name a newer static-data set; this hands a
// well-formed offer to the static-data update.
#pragma once

#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;

// Ignores offers whose "hash" or "url" is not text or whose "hashTable" is
// not an object.
void OfferStaticDataUpdate(Client* client, const Value* staticData);

}  // namespace Orbwire
