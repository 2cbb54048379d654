// A user's pending changes to its game data: the open group, the pending,
// sent and verified lists on disk, and the data view (the confirmed data
// with every sent, pending and open group applied). The user record owns one
// and forwards its transaction operations; the synchronisation moves groups
// between the lists through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;

class TransactionLedger {
public:
    // What one synchronisation request carries at most.
    static constexpr size_t kMaxVerifyIds = 100;
    static constexpr size_t kMaxRetireIds = 100;
    static constexpr size_t kMaxPendingGroups = 50;

    // The user is not owned (it owns the ledger); the confirmed data is the
    // user's "UserData.json".
    TransactionLedger(Client* client, IUser* user, DataFile* userData);
    TransactionLedger(const TransactionLedger&) = delete;
    TransactionLedger& operator=(const TransactionLedger&) = delete;
    ~TransactionLedger();

    // Loads the three lists and builds the view.
    void Load();
    bool SaveLists();

    // Groups do not nest: a Begin while a group is open replaces it, and the
    // replaced group's changes are dropped.
    void BeginTransaction();
    // Without an open group: nothing happens.
    void EndTransaction();
    bool IsTransactionOpen() const { return static_cast<bool>(openGroup_); }
    TransactionGroup* GetOpenTransaction();  // reference added, or null
    // One metadata change; in its own group unless one is open.
    void SetMeta(const char* keyPath, const char* value);
    // The view; no reference added.
    Value* GetData() { return &view_; }
    void RefreshView();

    TransactionList& GetPending() { return *pending_; }
    TransactionList& GetSent() { return *sent_; }
    TransactionList& GetVerified() { return *verified_; }
    // The group is in one of the three lists.
    bool IsListed(uint32_t id) const;

    // Fills "transactionsVerify" (sent ids), "transactionsRetire" (verified
    // ids, which leave the verified list) and "transactionsPending" (pending
    // groups, which move to the sent list), each within its limit; saves.
    void FillSyncRequest(Value& params);
    // A reply's "transactionsProcessed" and "transactionsVerified": sent
    // groups that were processed or found become verified; deferred or
    // "checked" ones go back to the front of the pending list. Saves.
    void ApplySyncResult(const Value& result);

private:
    void MoveSentToVerified(uint32_t id);
    void MoveSentToPendingFront(uint32_t id);

    Client* client_;
    IUser* user_;
    RefPtr<DataFile> userData_;
    RefPtr<TransactionList> pending_;
    RefPtr<TransactionList> sent_;
    RefPtr<TransactionList> verified_;
    RefPtr<TransactionGroup> openGroup_;
    Value view_;
};

}  // namespace Orbwire
