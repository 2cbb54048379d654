#include "OrbwireAPI/Source/UserCloudObjects.h"

#include "OrbwireAPI/Public/Transaction.h"

namespace Orbwire {

// The cloud-object container of a user is not part of the library yet: no
// store is tracked, so a synchronisation carries no journals and nothing is
// rebased.
RefPtr<TransactionGroup> CollectCloudObjectEdits(Client*, User*, Value&) { return RefPtr<TransactionGroup>(); }

void ApplyCloudObjectsToStores(Client*, User*, const Value*) {}

}  // namespace Orbwire
