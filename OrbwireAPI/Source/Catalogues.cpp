/*
 * Holds the catalogue providers of one client and fills them from a set of static-data files.
 * Apply first checks that the kinds its format needs are present, and only then passes each file
 * to the provider that reads it, so an incomplete set leaves what was loaded before in place. The
 * Client methods at the end forward to this object and hand out its providers with a reference
 * added for the caller.
 */
#include "OrbwireAPI/Public/Catalogues.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/LuaScripts.h"
#include "OrbwireAPI/Public/StaticData.h"

namespace Orbwire {

namespace {

const StaticDataKind kV3Kinds[] = {
    StaticDataKind::kItems,        StaticDataKind::kLeaderboards, StaticDataKind::kPaymentProviders,
    StaticDataKind::kAchievements, StaticDataKind::kCurrencies,   StaticDataKind::kScripts,
    StaticDataKind::kItemGroups,   StaticDataKind::kCloudObjects, StaticDataKind::kSettings};
const StaticDataKind kV2Kinds[] = {StaticDataKind::kCatalogue, StaticDataKind::kCategories,
                                   StaticDataKind::kPaymentProviders, StaticDataKind::kAchievements,
                                   StaticDataKind::kCurrencies};

// A missing file and a file whose data is a JSON null both come back as nullptr, so callers have
// one test for "not available".
const Value* DataOf(const StaticData& data, StaticDataKind kind) {
    const SignedDataFile* file = data.GetFile(kind);
    return file != nullptr && !file->GetData()->IsNull() ? file->GetData() : nullptr;
}

}  // namespace

Catalogues::Catalogues(Client* owner)
    : client(owner),
      bank(new BankProvider(owner)),
      inventory(new InventoryProvider(owner)),
      store(new StoreProvider(owner)),
      achievements(new AchievementProvider(owner)),
      leaderboards(new LeaderboardProvider(owner)),
      async(new AsyncProvider(owner)),
      news(new NewsProvider(owner)) {}

// Getters hand out references, so a provider may live on after this object. Clear empties it now
// instead of at its last release.
Catalogues::~Catalogues() {
    news->Clear();
    async->Clear();
    leaderboards->Clear();
    achievements->Clear();
    inventory->Clear();
    bank->Clear();
}

// The newer format needs the nine kinds of kV3Kinds, the older one the five of kV2Kinds. One
// absent kind ends the call before the first load.
void Catalogues::Apply(const StaticData& data, bool isV3) {
    if (isV3) {
        for (StaticDataKind k : kV3Kinds)
            if (DataOf(data, k) == nullptr) return;
        // Dereferences without a test, which holds only because the loop above has checked the
        // kind. A kind read here must therefore also stand in kV3Kinds.
        const auto file = [&](StaticDataKind k) -> const Value& { return *DataOf(data, k); };
        store->LoadV3(file(StaticDataKind::kItems), file(StaticDataKind::kPaymentProviders),
                      file(StaticDataKind::kItemGroups));
        achievements->LoadAchievements(file(StaticDataKind::kAchievements), true);
        bank->LoadCurrencies(file(StaticDataKind::kCurrencies), true);
        leaderboards->LoadLeaderboards(file(StaticDataKind::kLeaderboards));
        // The getter has already added a reference. Adopt takes that one over, so it is released
        // at the end of the block.
        RefPtr<CloudObjectProvider> kinds =
            RefPtr<CloudObjectProvider>::Adopt(client->GetCloudObjectProvider());
        kinds->LoadKinds(file(StaticDataKind::kCloudObjects));
        RefPtr<Settings> settings = RefPtr<Settings>::Adopt(client->GetSettings());
        settings->Apply(&file(StaticDataKind::kSettings));
        // Scripts run last, when the providers and settings they may ask for are filled. A client
        // without a game family has no registry.
        if (LuaScriptRegistry* scripts = client->GetScriptRegistry())
            scripts->RunClientScripts(file(StaticDataKind::kScripts));
        return;
    }
    for (StaticDataKind k : kV2Kinds)
        if (DataOf(data, k) == nullptr) return;
    const auto file = [&](StaticDataKind k) -> const Value& { return *DataOf(data, k); };
    store->LoadV2(file(StaticDataKind::kCatalogue), file(StaticDataKind::kCategories),
                  file(StaticDataKind::kPaymentProviders));
    achievements->LoadAchievements(file(StaticDataKind::kAchievements), false);
    bank->LoadCurrencies(file(StaticDataKind::kCurrencies), false);
    // Settings are optional in the older format: their absence skips this step and does not stop
    // the load.
    if (const Value* settings = DataOf(data, StaticDataKind::kSettings)) {
        RefPtr<Settings> s = RefPtr<Settings>::Adopt(client->GetSettings());
        s->Apply(settings);
    }
}

}  // namespace Orbwire

namespace Orbwire {

namespace {

// Adds the reference that the caller of a getter must release.
template <typename T>
T* HandOut(const RefPtr<T>& p) {
    p->AddRef();
    return p.Get();
}

}  // namespace

BankProvider* Client::GetBankProvider() {
    return HandOut(catalogues_->bank);
}
InventoryProvider* Client::GetInventoryProvider() {
    return HandOut(catalogues_->inventory);
}
StoreProvider* Client::GetStoreProvider() {
    return HandOut(catalogues_->store);
}
AchievementProvider* Client::GetAchievementProvider() {
    return HandOut(catalogues_->achievements);
}
LeaderboardProvider* Client::GetLeaderboardProvider() {
    return HandOut(catalogues_->leaderboards);
}
AsyncProvider* Client::GetAsyncProvider() {
    return HandOut(catalogues_->async);
}
NewsProvider* Client::GetNewsProvider() {
    return HandOut(catalogues_->news);
}

void Client::ApplyCatalogues(const StaticData& data, bool isV3) {
    catalogues_->Apply(data, isV3);
}

}  // namespace Orbwire
