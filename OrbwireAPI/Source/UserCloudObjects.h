// Where a user's synchronisation meets its cloud objects: the versions and
// pending journals of the tracked stores go out, the server's copies come in.
#pragma once

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;
class TransactionGroup;
class User;

// Writes owner id -> object id -> crc of each tracked store into crcs and
// returns one group with the stores' pending journals, or null when none
// had edits. crcs stays null when no store is tracked.
RefPtr<TransactionGroup> CollectCloudObjectEdits(Client* client, User* user, Value& crcs);

// Rebases the user's tracked stores on the view's copies of their objects.
void ApplyCloudObjectsToStores(Client* client, User* user, const Value* cloudObjectData);

}  // namespace Orbwire
