/*
 * Tracks a user's transaction groups through three saved lists and builds the view of the user's
 * data with outstanding changes applied. An ended group enters pending; filling a sync request
 * writes it out and moves it to sent; the reply moves it to verified or back to pending; a later
 * request names verified groups for retirement and drops them. The view is rebuilt from the file's
 * data only by RefreshView, so moving groups during a sync does not change it until that is
 * called.
 */
#include "OrbwireAPI/Public/TransactionLedger.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"

namespace Orbwire {

namespace {

std::string GuidOf(IUser* user) {
    const char* guid = user != nullptr ? user->GetGUID() : nullptr;
    return guid != nullptr ? guid : "";
}

// Visits numeric ids in list order and skips other elements. A missing list counts as empty, so
// reply members are optional.
template <typename Visit>
void ForEachId(const Value* list, Visit visit) {
    if (list == nullptr || !list->IsArray()) return;
    Value& ids = const_cast<Value&>(*list);
    for (int32_t i = 0; i < ids.GetMemberCount(); ++i) {
        const Value* id = ids.GetMemberAt(i);
        if (id->IsNumber()) visit(id->AsUInt(0));
    }
}

// Removes groups from the front without writing the list (DropFront
// writes it): the caller decides the order of the writes.
void TakeFront(TransactionList& list, size_t count) {
    for (size_t i = 0; i < count && list.GetCount() > 0; ++i) list.Remove(list.GetGroups().front().Get());
}

}  // namespace

TransactionLedger::TransactionLedger(Client* client, IUser* user, DataFile* userData)
    : client_(client),
      user_(user),
      userData_(userData),
      pending_(
          new TransactionList(client, client->BuildUserPath("UserTransactionsPending.json", GuidOf(user)))),
      sent_(new TransactionList(client, client->BuildUserPath("UserTransactionsSent.json", GuidOf(user)))),
      verified_(new TransactionList(client,
                                    client->BuildUserPath("UserTransactionsVerified.json", GuidOf(user)))) {}

// A group still open is released without being saved; only ended groups are in the lists.
TransactionLedger::~TransactionLedger() {
    SaveLists();
    openGroup_.Reset();
}

void TransactionLedger::Load() {
    pending_->Load();
    sent_->Load();
    verified_->Load();
    RefreshView();
}

// Each save runs before the results are combined; joining the calls themselves with && would skip
// the remaining lists after one failure.
bool TransactionLedger::SaveLists() {
    const bool p = pending_->Save();
    const bool s = sent_->Save();
    const bool v = verified_->Save();
    return p && s && v;
}

// Replaces a group that is already open, which then never reaches pending. Adopt takes over a
// reference instead of adding one, hence the AddRef on the new group.
void TransactionLedger::BeginTransaction() {
    openGroup_ = RefPtr<TransactionGroup>::Adopt([this] {
        auto* group = new TransactionGroup(client_);
        group->AddRef();
        return group;
    }());
}

void TransactionLedger::EndTransaction() {
    // Scripts from the service can end what they never began.
    if (!openGroup_) return;
    // The open group is reset before the refresh, which would otherwise apply it twice, once from
    // pending and once as the open group: a change of +5 would show as +10.
    pending_->Add(openGroup_.Get());
    openGroup_.Reset();
    pending_->Save();
    RefreshView();
}

TransactionGroup* TransactionLedger::GetOpenTransaction() {
    if (!openGroup_) return nullptr;
    openGroup_->AddRef();
    return openGroup_.Get();
}

// Joins the open group if there is one, and the view then shows the change at the next refresh.
// Otherwise it makes a group of its own that is saved and visible on return.
void TransactionLedger::SetMeta(const char* keyPath, const char* value) {
    if (keyPath == nullptr || value == nullptr) return;
    RefPtr<Transaction> change = new MetaDataTransaction(client_, keyPath, value);
    const bool ownGroup = !openGroup_;
    if (ownGroup) BeginTransaction();
    openGroup_->Add(change.Get());
    if (ownGroup) EndTransaction();
}

// Starts from a fresh copy of the file's data, so repeated calls do not add changes up. Groups are
// applied oldest stage first: sent, pending, then open. Verified groups are not applied, and a
// group that refuses leaves the others to go on. Cloud objects are then given the resulting
// section.
void TransactionLedger::RefreshView() {
    view_.SetAsValue(userData_->GetData());
    for (const RefPtr<TransactionGroup>& g : sent_->GetGroups()) g->Apply(view_);
    for (const RefPtr<TransactionGroup>& g : pending_->GetGroups()) g->Apply(view_);
    if (openGroup_) openGroup_->Apply(view_);
    const Value* cloud = view_.FindMember("cloudObjectData");
    if (cloud == nullptr || !cloud->IsObject() || user_ == nullptr) return;
    RefPtr<CloudObjectProvider> provider =
        RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
    RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(user_));
    if (objects) objects->ApplyServerObjects(*cloud);
}

void TransactionLedger::FillSyncRequest(Value& params) {
    Value* verify = params.GetMemberByString("transactionsVerify");
    verify->Parse("[]");
    size_t n = 0;
    // Filled before pending groups move to sent below, so a request does not ask about the groups
    // it is itself delivering.
    for (const RefPtr<TransactionGroup>& g : sent_->GetGroups()) {
        if (n++ == kMaxVerifyIds) break;
        verify->AppendUInt(g->GetId());
    }
    Value* retire = params.GetMemberByString("transactionsRetire");
    retire->Parse("[]");
    n = 0;
    for (const RefPtr<TransactionGroup>& g : verified_->GetGroups()) {
        if (n == kMaxRetireIds) break;
        retire->AppendUInt(g->GetId());
        ++n;
    }
    // Removed after the loop, as removing inside it would invalidate the iteration. n is exactly
    // the number of ids named above, so groups over the limit wait for the next request.
    TakeFront(*verified_, n);
    Value* send = params.GetMemberByString("transactionsPending");
    send->Parse("[]");
    n = 0;
    for (const RefPtr<TransactionGroup>& g : pending_->GetGroups()) {
        if (n == kMaxPendingGroups) break;
        Value item;
        g->ToJSON(item);
        send->AppendValue(&item);
        // The sent list takes its own reference, which keeps the group alive when TakeFront
        // removes it from pending.
        sent_->Add(g.Get());
        ++n;
    }
    TakeFront(*pending_, n);
    // The sent list gained what the pending list lost: written first, so a
    // crash between the two writes leaves a group in both (sent again under
    // its id, which the service recognises), never in neither.
    sent_->Save();
    pending_->Save();
    verified_->Save();
}

// Adopting what Find returns releases its added reference at once. The open group is not looked
// at.
bool TransactionLedger::IsListed(uint32_t id) const {
    for (const TransactionList* list : {pending_.Get(), sent_.Get(), verified_.Get()})
        if (RefPtr<TransactionGroup>::Adopt(list->Find(id))) return true;
    return false;
}

void TransactionLedger::MoveSentToVerified(uint32_t id) {
    // Holds a reference across the removal, which drops the list's own. An id no longer in the
    // sent list is ignored, so a repeated id does no harm.
    RefPtr<TransactionGroup> group = RefPtr<TransactionGroup>::Adopt(sent_->Find(id));
    if (!group) return;
    sent_->Remove(group.Get());
    verified_->Add(group.Get());
}

// The group goes to the front, ahead of those already waiting, so the next request takes it first.
void TransactionLedger::MoveSentToPendingFront(uint32_t id) {
    RefPtr<TransactionGroup> group = RefPtr<TransactionGroup>::Adopt(sent_->Find(id));
    if (!group) return;
    sent_->Remove(group.Get());
    pending_->AddFront(group.Get());
}

void TransactionLedger::ApplySyncResult(const Value& result) {
    if (const Value* processed = result.FindMember("transactionsProcessed");
        processed != nullptr && processed->IsObject()) {
        ForEachId(processed->FindMember("success"), [this](uint32_t id) { MoveSentToVerified(id); });
        // A failed group is settled as well: it is retired like a successful one and not sent
        // again.
        ForEachId(processed->FindMember("failed"), [this](uint32_t id) { MoveSentToVerified(id); });
        ForEachId(processed->FindMember("deferred"), [this](uint32_t id) { MoveSentToPendingFront(id); });
    }
    if (const Value* verified = result.FindMember("transactionsVerified");
        verified != nullptr && verified->IsObject()) {
        // Found ids go first because "checked" may name them too. With found 7 and checked 7 and
        // 9, 7 moves to verified and is no longer in sent when checked is walked, so only 9
        // returns to pending.
        ForEachId(verified->FindMember("found"), [this](uint32_t id) { MoveSentToVerified(id); });
        ForEachId(verified->FindMember("checked"), [this](uint32_t id) { MoveSentToPendingFront(id); });
    }
    // Groups only leave the sent list here: it is written last.
    pending_->Save();
    verified_->Save();
    sent_->Save();
}

}  // namespace Orbwire
