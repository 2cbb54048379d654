#include "OrbwireAPI/Source/SyncStaticData.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/StaticData.h"

namespace Orbwire {

void OfferStaticDataUpdate(Client* client, const Value* staticData) {
    if (client == nullptr || staticData == nullptr || !staticData->IsObject()) return;
    const Value* hash = staticData->FindMember("hash");
    const Value* url = staticData->FindMember("url");
    const Value* table = staticData->FindMember("hashTable");
    if (hash == nullptr || !hash->IsString() || url == nullptr || !url->IsString() || table == nullptr ||
        !table->IsObject())
        return;
    StaticData* manager = client->GetStaticData();
    if (manager == nullptr) return;
    // TODO(static-data update): manager->BeginUpdate(hash, url, hashTable)
    // once the download path exists; the offer is dropped until then.
}

}  // namespace Orbwire
