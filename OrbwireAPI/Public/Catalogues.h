// The client's catalogue areas, made with the client and fed from each
// verified static-data set.
#pragma once

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/Async.h"
#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/News.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Store.h"

namespace Orbwire {

class Client;
class StaticData;

struct Catalogues {
    explicit Catalogues(Client* client);
    Catalogues(const Catalogues&) = delete;
    Catalogues& operator=(const Catalogues&) = delete;
    // Drops the per-user objects first, so no user outlives the client.
    ~Catalogues();

    // The file table: "v3" needs all of its nine files, "v2" its five;
    // otherwise nothing is applied.
    void Apply(const StaticData& data, bool isV3);

    Client* client;
    RefPtr<BankProvider> bank;
    RefPtr<InventoryProvider> inventory;
    RefPtr<StoreProvider> store;
    RefPtr<AchievementProvider> achievements;
    RefPtr<LeaderboardProvider> leaderboards;
    RefPtr<AsyncProvider> async;
    RefPtr<NewsProvider> news;
};

}  // namespace Orbwire
