/*
 * Keeps each user's cloud objects and exchanges them with the service. The provider holds the
 * known kinds and one CloudObjects per user, which in turn caches its stores by owner and object
 * ID. Tracked stores, the user's own, travel with the user's synchronisation: CollectPendingEdits
 * gathers their edits into a transaction group and ApplyServerObjects brings the server's data
 * back. Untracked stores, those of friends, are sent by RefreshObject and UpdateObjects, and
 * OnReply settles them. Each such request has a ticket that links it to its result.
 */
#include "OrbwireAPI/Public/CloudObject.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/Leagues.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

constexpr const char* kTrackedRefused = "cannot call update on a sync object";
constexpr const char* kNothingToUpdate = "no objects to update";

}  // namespace

// ---- provider ---------------------------------------------------------------

CloudObjects* CloudObjectProvider::GetCloudObjects(IUser* user) {
    // The map is keyed by the user's address. Its entry also holds a reference to the user, so the
    // address cannot pass to another user while the entry exists.
    if (user == nullptr) return nullptr;
    auto it = users_.find(user);
    if (it == users_.end()) {
        RefPtr<CloudObjects> objects = new CloudObjects(client_, this, user);
        it = users_.emplace(user, std::make_pair(RefPtr<IUser>(user), objects)).first;
    }
    CloudObjects* objects = it->second.second.Get();
    objects->AddRef();
    return objects;
}

// Entries of the wrong type are skipped one by one. A kind that is already known is updated in
// place, so pointers to it stay valid, and a kind absent from the new catalogue is kept.
void CloudObjectProvider::LoadKinds(const Value& catalogue) {
    if (!catalogue.IsObject()) return;
    Value& c = const_cast<Value&>(catalogue);
    for (int32_t i = 0; i < c.GetMemberCount(); ++i) {
        const Value* name = c.GetMemberName(i);
        const Value* entry = c.GetMemberAt(i);
        if (!name->IsString() || !entry->IsObject()) continue;
        RefPtr<CloudObjectKind>& kind = kinds_[name->AsString("")];
        if (!kind) kind = new CloudObjectKind();
        const Value* owner = entry->FindMember("owner");
        if (owner != nullptr && owner->IsString() && std::string(owner->AsString("")) == "user")
            kind->SetOwnedByUser(true);
        const Value* access = entry->FindMember("access");
        if (access != nullptr && access->IsObject()) {
            const Value* friends = access->FindMember("friends");
            if (friends != nullptr && friends->IsNumber())
                kind->SetAccessLevel(CloudObjectKind::kFriendsAccess, friends->AsUInt(0));
        }
    }
}

// Returns a borrowed pointer with no reference added, unlike GetCloudObjects. The provider keeps
// ownership.
CloudObjectKind* CloudObjectProvider::FindKind(const std::string& objectId) const {
    auto it = kinds_.find(objectId);
    return it != kinds_.end() ? it->second.Get() : nullptr;
}

void CloudObjectProvider::Clear() {
    // The entries are destroyed from a local map, so code that calls back into the provider
    // meanwhile finds an empty map and not one half torn down.
    auto users = std::move(users_);
    users_.clear();
    users.clear();
    listeners_.Clear();
}

// ---- a user's objects -------------------------------------------------------

CloudObjects::CloudObjects(Client* client, CloudObjectProvider* provider, IUser* user)
    : client_(client), provider_(provider), user_(user) {}

// The stores go before the user, because they were built with a plain pointer to it.
CloudObjects::~CloudObjects() {
    objects_.clear();
    user_.Reset();
    listeners_.Clear();
}

// A cached store is returned as it was first made: tracked matters only for a new one. A new store
// needs a known kind, so this gives nullptr until LoadKinds has seen the object ID. The caller
// must release the result.
LocalDataStore* CloudObjects::GetStore(const std::string& ownerId, const std::string& objectId,
                                       bool tracked) {
    auto owner = objects_.find(ownerId);
    if (owner != objects_.end()) {
        auto it = owner->second.find(objectId);
        if (it != owner->second.end()) {
            it->second->AddRef();
            return it->second.Get();
        }
    }
    if (provider_->FindKind(objectId) == nullptr) return nullptr;
    RefPtr<LocalDataStore> made = new LocalDataStore(client_, user_.Get(), ownerId, objectId, tracked);
    // A journal an earlier run took for a synchronisation it did not live
    // to settle is settled now, while the user's lists still tell.
    if (auto* owner = dynamic_cast<User*>(user_.Get()); tracked && owner != nullptr)
        made->SettleHandedJournal([owner](uint32_t id) { return owner->IsTransactionGroupListed(id); });
    objects_[ownerId].emplace(objectId, made);
    LocalDataStore* store = made.Get();
    store->AddRef();
    return store;
}

// A user without an Orbwire ID has no owner name to file objects under, so it gets nullptr until
// it has one.
LocalDataStore* CloudObjects::GetObject(const char* objectId) {
    const char* owner = user_->GetOrbwireID();
    if (owner == nullptr || owner[0] == '\0' || objectId == nullptr) return nullptr;
    return GetStore(owner, objectId, true);
}

// The friend's objects are made untracked, which keeps them out of CollectPendingEdits and lets
// RefreshObject and UpdateObjects accept them.
LocalDataStore* CloudObjects::GetFriendObject(FriendUser* record, const char* objectId) {
    const char* ownerId = record != nullptr ? record->GetId("orbwireId") : nullptr;
    if (ownerId == nullptr || ownerId[0] == '\0' || objectId == nullptr) return nullptr;
    return GetStore(ownerId, objectId, false);
}

// Expects {"<ownerId>": {"<objectId>": {...}}}. Stores not yet in memory are made on the way, and
// objects of an unknown kind are passed over.
void CloudObjects::ApplyServerObjects(const Value& objectData) {
    if (!objectData.IsObject()) return;
    Value& owners = const_cast<Value&>(objectData);
    for (int32_t i = 0; i < owners.GetMemberCount(); ++i) {
        const Value* owner = owners.GetMemberName(i);
        Value* objects = owners.GetMemberAt(i);
        if (!owner->IsString() || !objects->IsObject()) continue;
        for (int32_t j = 0; j < objects->GetMemberCount(); ++j) {
            const Value* id = objects->GetMemberName(j);
            const Value* server = objects->GetMemberAt(j);
            if (!id->IsString() || !server->IsObject()) continue;
            RefPtr<LocalDataStore> store =
                RefPtr<LocalDataStore>::Adopt(GetStore(owner->AsString(""), id->AsString(""), true));
            if (store) store->Rebase(*server);
        }
    }
}

// Writes the checksum of each tracked store under its owner and ID, whether it has edits or not.
// The group is made at the first store with pending edits, so without edits the result is nullptr.
// Otherwise the caller owns the returned reference.
TransactionGroup* CloudObjects::CollectPendingEdits(Value& cloudObjectData,
                                                    const std::function<bool(uint32_t)>& isGroupListed) {
    TransactionGroup* group = nullptr;
    for (auto& [owner, objects] : objects_) {
        for (auto& [id, store] : objects) {
            if (!store->IsTracked()) continue;
            cloudObjectData.GetMemberByString(owner)->GetMemberByString(id)->SetAsUInt(store->GetCrc());
            store->SettleHandedJournal(isGroupListed);
            if (!store->HasPendingEdits()) continue;
            if (group == nullptr) {
                group = new TransactionGroup(client_);
                group->AddRef();
            }
            // The store gets the group's ID along with the request, so that SettleHandedJournal
            // can later ask whether that group is still listed.
            CloudObjectTransaction* edits = store->TakePendingEdits(group->GetId());
            if (edits == nullptr) continue;
            group->Add(edits);
            // Gives up the reference that came with the edits, now that the group has been given
            // them.
            edits->Release();
        }
    }
    return group;
}

void CloudObjects::SettleHandedJournals(const std::function<bool(uint32_t)>& isGroupListed) {
    for (auto& [owner, objects] : objects_)
        for (auto& [id, store] : objects) store->SettleHandedJournal(isGroupListed);
}

// An entry is [name, key, edits] if there are pending edits and [name, key, checksum] if not. The
// first form moves the journal to in flight, so call this only for a request that will be sent.
void CloudObjects::AppendEntry(Value& entries, LocalDataStore* object) {
    Value entry;
    entry.AppendString(object->GetName().c_str());
    entry.AppendString(object->GetKey().c_str());
    if (object->HasPendingEdits()) {
        entry.AppendValue(&object->MoveJournalToInFlight());
    } else {
        entry.AppendUInt(object->GetCrc());
    }
    entries.AppendValue(&entry);
}

void CloudObjects::RefreshObject(LocalDataStore* object, int32_t* ticket) {
    const int32_t t = NextRequestTicket();
    // The ticket is written before anything is notified, because a refusal calls the listeners
    // within this call and they may compare it.
    if (ticket != nullptr) *ticket = t;
    if (object == nullptr) return;
    if (object->IsTracked()) {
        Notify(t, CloudObjectsCode::kRefused, kTrackedRefused);
        return;
    }
    Value entries;
    // Read before AppendEntry, which moves the pending edits away: asked afterwards, the store
    // could no longer tell which method to use.
    const bool update = object->HasPendingEdits();
    AppendEntry(entries, object);
    Send(update ? "updateObjects" : "getObjects", entries, t);
}

void CloudObjects::UpdateObjects(LocalDataStore* const* objects, int32_t count, int32_t* ticket) {
    const int32_t t = NextRequestTicket();
    if (ticket != nullptr) *ticket = t;
    if (count <= 0 || objects == nullptr) {
        Notify(t, CloudObjectsCode::kRefused, kNothingToUpdate);
        return;
    }
    // All objects are checked before the first entry is built. One null or tracked object thus
    // refuses the whole call with every journal still where it was.
    for (int32_t i = 0; i < count; ++i) {
        if (objects[i] == nullptr || objects[i]->IsTracked()) {
            Notify(t, CloudObjectsCode::kRefused, kTrackedRefused);
            return;
        }
    }
    Value entries;
    for (int32_t i = 0; i < count; ++i) AppendEntry(entries, objects[i]);
    Send("updateObjects", entries, t);
}

// The parameters go by position: token, device ID, build ID, entries. The ticket travels as the
// request's context, from which OnReply reads it back.
void CloudObjects::Send(const char* method, const Value& entries, int32_t ticket) {
    Request request("cloudObject", method);
    Value& params = request.GetParams();
    params.AppendString(Text(user_->GetAuthToken()));
    params.AppendString(client_->GetDeviceId());
    params.AppendString(client_->GetBuildId().c_str());
    params.AppendValue(&entries);
    request.Send(client_, this, &CloudObjects::OnReply, ticket);
}

// Elements are matched to stores by owner and object ID, not by their place in the request.
// Malformed elements and those without a store are skipped, and the ticket still ends as done.
void CloudObjects::OnReply(Request& request, Value* error, Value* result) {
    const int32_t ticket = request.GetContext();
    if (!error->IsNull()) {
        const std::string message = ReplyErrorText(error);
        Notify(ticket, CloudObjectsCode::kFailed, message.c_str());
        return;
    }
    if (!result->IsArray()) {
        Notify(ticket, CloudObjectsCode::kFailed, "error");
        return;
    }
    for (int32_t i = 0; i < result->GetMemberCount(); ++i) {
        const Value* element = result->GetMemberAt(i);
        if (!element->IsObject()) continue;
        const Value* owner = element->FindMember("ownerId");
        const Value* id = element->FindMember("cloudObjectId");
        if (owner == nullptr || id == nullptr || !owner->IsString() || !id->IsString()) continue;
        auto objects = objects_.find(owner->AsString(""));
        if (objects == objects_.end()) continue;
        auto store = objects->second.find(id->AsString(""));
        if (store == objects->second.end()) continue;
        // The edits in flight have been answered, so they are dropped before the store is rebased
        // on the server's data. Saving comes last so that the file holds the outcome.
        store->second->ClearInFlight();
        store->second->Rebase(*element);
        store->second->Save();
    }
    Notify(ticket, CloudObjectsCode::kDone, nullptr);
}

void CloudObjects::Notify(int32_t ticket, CloudObjectsCode code, const char* message) {
    listeners_.Notify(
        [&](ICloudObjectsListener* l) { l->OnCloudObjectsResult(this, ticket, code, message); });
}

}  // namespace Orbwire
