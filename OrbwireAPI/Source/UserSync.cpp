// Synchronisation of a user with the service ("game" "sync") and the account
// merge ("shouldMerge", "merge").
#include <ctime>

#include "engine/core/Clock.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/CloudObject.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/StaticData.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/TransactionLedger.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

// The wait before Sync tries again while the client has no universe yet.
constexpr int32_t kRetryWithoutUniverseSeconds = 1;
// The stamps sent with a synchronisation, telling the service how recent our copies are.
// metaData_ts is listed here but not in kSections, because metadata is replaced whole and not
// entry by entry.
constexpr const char* kStampNames[] = {"inventory_ts", "bank_ts", "achievements_ts", "metaData_ts"};

// Pairs a part of the user data with its stamp, so that ApplyServerUserData can treat the parts
// alike.
struct Section {
    const char* name;
    const char* stamp;
};
constexpr Section kSections[] = {
    {"achievements", "achievements_ts"}, {"bank", "bank_ts"}, {"inventory", "inventory_ts"}};

// Looks a member up without creating it and accepts a null or non-object parent. Lookups can
// therefore be chained, as with "user" and then "orbwireId", and a gap at any level comes out as
// null.
const Value* SyncMember(const Value* object, const char* name) {
    return object != nullptr && object->IsObject() ? object->FindMember(name) : nullptr;
}

// A member that is there but holds null counts as absent, so a null in a reply does not overwrite
// stored data.
bool IsPresent(const Value* v) {
    return v != nullptr && !v->IsNull();
}

void Notify(User* user, int32_t code, const char* message) {
    user->NotifyListeners([&](IUserListener* l) { l->OnSync(user, code, message); });
}

// Asks the service whether two accounts should become one once both users
// have reported a synchronisation; the reply goes to the asking user.
class MergeQuestion : public IUserListener {
public:
    MergeQuestion(Client* client, User* user, std::string token, std::string otherToken, int32_t countdown)
        : client_(client),
          user_(user),
          token_(std::move(token)),
          otherToken_(std::move(otherToken)),
          countdown_(countdown) {}

    // Each user's report counts once, because the listener leaves that user's list at once. For
    // two accounts the countdown runs 2, 1, 0 and the question goes out on the second report; for
    // one account it starts at 1 and goes out on the first. The result code is not looked at, so a
    // failed synchronisation counts as well.
    void OnSync(IUser* notifier, int32_t, const char*) override {
        // The listener list may hold the last reference to this object; without one of its own,
        // removing itself could destroy it in the middle of the call.
        RefPtr<MergeQuestion> self(this);
        notifier->RemoveListener(this);
        if (countdown_ <= 0 || --countdown_ > 0) return;
        Request request("game", "shouldMerge");
        request.GetParams().AppendString(token_.c_str());
        request.GetParams().AppendString(client_->GetDeviceId());
        request.GetParams().AppendString(client_->GetBuildId().c_str());
        request.GetParams().AppendString(otherToken_.c_str());
        request.Send(client_, this, &MergeQuestion::OnReply, 0);
    }

    void OnReply(Request&, Value* error, Value* result) {
        // The user moves into a local, which keeps it alive through the notification while this
        // object lets go of it. A second reply would find no user and return.
        RefPtr<User> user = user_;
        user_.Reset();
        if (!user) return;
        // Only a boolean is an answer. A result of another type without an error is reported as a
        // failure with the text "error".
        if (error->IsNull() && result->IsBool()) {
            const bool should = result->AsBool(false);
            user->NotifyListeners([&](IUserListener* l) {
                l->OnShouldMerge(user.Get(), should, static_cast<int32_t>(UserResultCode::kDone), nullptr);
            });
            return;
        }
        const std::string message = error->IsNull() ? "error" : ReplyErrorText(error);
        user->NotifyListeners([&](IUserListener* l) {
            l->OnShouldMerge(user.Get(), false, static_cast<int32_t>(UserResultCode::kFailed),
                             message.c_str());
        });
    }

private:
    Client* client_;
    RefPtr<User> user_;
    std::string token_;
    std::string otherToken_;
    int32_t countdown_;
};

}  // namespace

// Here the build id is the third parameter, ahead of the method's own arguments, whereas the
// account requests put it last. The two helpers are therefore not interchangeable.
Request User::BeginGameRequest(const char* method) {
    Request request("game", method);
    request.GetParams().AppendString(Text(GetAuthToken()));
    request.GetParams().AppendString(client_->GetDeviceId());
    request.GetParams().AppendString(client_->GetBuildId().c_str());
    return request;
}

// Starts a synchronisation if nothing stands in its way. The first three obstacles are each
// reported through OnSync at once, so a waiting MergeQuestion gets its count. A missing universe
// is not reported: the attempt is postponed and Update calls back in here.
void User::Sync() {
    if (syncInFlight_) {
        // A second request while one is under way is not queued. It is reported with kDone, so a
        // listener needs the message to tell it from a finished synchronisation.
        Notify(this, static_cast<int32_t>(UserResultCode::kDone), "pending sync");
        return;
    }
    if (!client_->PeekHost()->IsReachable()) {
        Notify(this, static_cast<int32_t>(UserResultCode::kNoConnection), "no connection");
        return;
    }
    if (!IsAuthenticated()) {
        Notify(this, static_cast<int32_t>(UserResultCode::kDone), "not authenticated");
        return;
    }
    if (client_->GetUniverse().empty()) {
        ScheduleSync(kRetryWithoutUniverseSeconds);
        return;
    }
    Request request = BeginGameRequest("sync");
    // Asking for the member at index count grows the array by one. After token, device id and
    // build id the count is 3, so the synchronisation object becomes element 3.
    Value* params = request.GetParams().GetMemberByInt(request.GetParams().GetMemberCount());
    BuildSyncParams(*params);
    // Set before sending: a request that fails at once answers inside Send.
    syncInFlight_ = true;
    request.Send(client_, this, &User::OnSyncReply, 0);
}

// Fills the one object that a synchronisation sends. The order at the end matters: the cloud
// objects' edits join the pending list first, the ledger then writes its request from that list,
// and only afterwards are the handed-over journals settled.
void User::BuildSyncParams(Value& params) {
    params.GetMemberByString("device")->SetAsValue(&client_->GetDeviceRecord());
    StaticData* staticData = client_->GetStaticData();
    params.GetMemberByString("staticData")
        ->SetAsString(staticData != nullptr ? staticData->GetStaticDataHash().c_str() : "");
    Value* userData = params.GetMemberByString("userData");
    const Value* data = userData_->GetData();
    // A stamp we do not have goes out as null, because SyncMember returns null and SetAsValue
    // turns that into a null value.
    for (const char* stamp : kStampNames)
        userData->GetMemberByString(stamp)->SetAsValue(SyncMember(data, stamp));

    // The tracked cloud objects: their versions go in the request, their
    // journals in one group at the front of the pending list.
    RefPtr<CloudObjectProvider> provider =
        RefPtr<CloudObjectProvider>::Adopt(client_->GetCloudObjectProvider());
    // Adopt takes over the reference that the getter returned, without adding another. The result
    // may be null, which is why the cloud objects are checked before each use.
    RefPtr<CloudObjects> objects = RefPtr<CloudObjects>::Adopt(provider->GetCloudObjects(this));
    auto isGroupListed = [this](uint32_t id) { return IsTransactionGroupListed(id); };
    if (objects) {
        Value* crcs = userData->GetMemberByString("cloudObjectData");
        RefPtr<TransactionGroup> edits =
            RefPtr<TransactionGroup>::Adopt(objects->CollectPendingEdits(*crcs, isGroupListed));
        // The group has to be listed before FillSyncRequest runs, or its edits would miss this
        // request.
        if (edits) ledger_->GetPending().AddFront(edits.Get());
    }
    ledger_->FillSyncRequest(params);
    // The journals' group is on disk now: the documents may forget them.
    if (objects) objects->SettleHandedJournals(isGroupListed);
}

// There is a single slot for scheduled work: a later call moves the due time, earlier or later,
// and does not add a second synchronisation.
void User::ScheduleSync(int32_t seconds) {
    syncScheduled_ = true;
    // The engine's clock, so that a manual clock steps scheduled work too.
    syncDueTime_ = Gantry::GetClock().WallSeconds() + seconds;
}

// Meant to be called repeatedly; it runs the scheduled synchronisation once its time has come.
void User::Update() {
    const int64_t now = Gantry::GetClock().WallSeconds();
    if (!syncScheduled_) return;
    if (syncInFlight_) {
        // Falling due while one is on its way drops it: the edits made
        // meanwhile stay pending for the next synchronisation asked for.
        if (now >= syncDueTime_) syncScheduled_ = false;
        return;
    }
    if (now < syncDueTime_) return;
    // Cleared before Sync, because Sync may schedule itself again; clearing it afterwards would
    // lose that retry.
    syncScheduled_ = false;
    Sync();
}

void User::OnSyncReply(Request&, Value* error, Value* result) {
    // A listener may let go of the user during the notifications, so a reference is held until the
    // reply is fully applied.
    RefPtr<User> keep(this);
    ApplySyncReply(error, result);
}

// Applies a reply in steps: error, identity, profile, expired tokens, ledger, user data, static
// data, and last the report of success. OnMergeReply passes its result through here as well.
// Listeners hear kDone only when all of it is in place.
void User::ApplySyncReply(Value* error, Value* result) {
    // Cleared before any notification, so that a listener which calls Sync from its callback
    // starts a new one instead of hearing "pending sync".
    syncInFlight_ = false;
    if (error != nullptr && !error->IsNull()) {
        const std::string message = ReplyErrorText(error);
        Notify(this, static_cast<int32_t>(UserResultCode::kFailed), message.c_str());
        ClearTokenOnAuthError(error);
        return;
    }
    const Value* account = SyncMember(result, "user");
    const Value* replyId = SyncMember(account, "orbwireId");
    const char* ownId = GetOrbwireID();
    // Nothing is stored until the reply is known to belong to this user; a missing id on either
    // side counts as a mismatch. The comparison also comes before the profile is overwritten.
    if (replyId == nullptr || !replyId->IsString() || ownId == nullptr ||
        std::string(replyId->AsString("")) != ownId) {
        Notify(this, static_cast<int32_t>(UserResultCode::kFailed), "incorrect orbwireId in response");
        return;
    }
    GetProfile()->SetAsValue(account);

    // The reply's list replaces the old set. Without an array in the reply the set stays empty and
    // OnTokensExpired is not called; an empty array does call it, with a count of 0.
    expiredTokens_.clear();
    const Value* expired = SyncMember(result, "expiredTokens");
    if (expired != nullptr && expired->IsArray()) {
        auto* list = const_cast<Value*>(expired);
        std::vector<const char*> names;
        for (int32_t i = 0; i < list->GetMemberCount(); ++i) {
            const Value* e = list->GetMemberAt(i);
            if (e != nullptr && e->IsString()) {
                expiredTokens_.insert(e->AsString(""));
                // The cast picks the overload that takes a length pointer, since a bare nullptr
                // would fit both. For a string it returns the value's own bytes, which stay valid
                // while the reply does.
                names.push_back(e->AsString(static_cast<size_t*>(nullptr)));
            } else {
                // An entry that is no string keeps its place as a null pointer, so positions match
                // the reply and a listener must expect nulls.
                names.push_back(nullptr);
            }
        }
        const auto count = static_cast<int32_t>(names.size());
        listeners_.Notify([&](IUserListener* l) { l->OnTokensExpired(this, names.data(), count); });
    }

    ledger_->ApplySyncResult(*result);
    profile_->Save();

    // On an object this lookup creates a missing member as null. The user data is then still saved
    // and the view refreshed, although there is nothing to merge.
    Value* userData = result->IsObject() ? result->GetMemberByString("userData") : nullptr;
    if (userData != nullptr) ApplyServerUserData(userData);

    const Value* staticData = SyncMember(result, "staticData");
    // A newer static-data set; the update checks the offer's shape and address.
    if (IsPresent(staticData) && client_->GetStaticData() != nullptr)
        client_->GetStaticData()->OfferFromReply(*staticData);

    Notify(this, static_cast<int32_t>(UserResultCode::kDone), nullptr);
}

// Merges the reply into the stored user data, then saves and refreshes the view even if the reply
// held nothing usable. With ours {"a":1,"b":2} and a reply section {"b":3} the result is
// {"a":1,"b":3}.
void User::ApplyServerUserData(Value* reply) {
    Value* data = userData_->GetData();
    if (reply != nullptr && reply->IsObject()) {
        for (const Section& section : kSections) {
            const Value* stamp = reply->FindMember(section.stamp);
            if (IsPresent(stamp)) data->GetMemberByString(section.stamp)->SetAsValue(stamp);
            // Entries the reply names replace ours; the others stay. A section
            // of another type carries no entries.
            Value* entries = reply->GetMemberByString(section.name);
            if (!entries->IsObject()) continue;
            Value* target = data->GetMemberByString(section.name);
            // A target of another type is made an empty object first, so that entries can be added
            // to it by name.
            if (!target->IsObject()) target->Parse("{}");
            for (int32_t i = 0; i < entries->GetMemberCount(); ++i) {
                Value* name = entries->GetMemberName(i);
                target->GetMemberByString(name->AsString(""))->SetAsValue(entries->GetMemberAt(i));
            }
        }
        // Metadata is not merged like the sections: when present, the reply's value replaces ours
        // as a whole.
        const Value* metaStamp = reply->FindMember("metaData_ts");
        if (IsPresent(metaStamp)) data->GetMemberByString("metaData_ts")->SetAsValue(metaStamp);
        const Value* meta = reply->FindMember("metaData");
        if (IsPresent(meta)) data->GetMemberByString("metaData")->SetAsValue(meta);
        Value* objects = reply->GetMemberByString("cloudObjectData");
        if (objects->IsObject()) {
            Value* target = data->GetMemberByString("cloudObjectData");
            if (!target->IsObject()) target->Parse("{}");
            // Cloud objects are merged two levels deep, by owner and then by object. An owner or
            // object that the reply leaves out keeps its stored copy.
            for (int32_t i = 0; i < objects->GetMemberCount(); ++i) {
                Value* owner = objects->GetMemberAt(i);
                Value* ownerName = objects->GetMemberName(i);
                if (!owner->IsObject() || !ownerName->IsString()) continue;
                Value* ownerTarget = target->GetMemberByString(ownerName->AsString(""));
                if (!ownerTarget->IsObject()) ownerTarget->Parse("{}");
                for (int32_t j = 0; j < owner->GetMemberCount(); ++j) {
                    Value* objectName = owner->GetMemberName(j);
                    if (!objectName->IsString()) continue;
                    ownerTarget->GetMemberByString(objectName->AsString(""))
                        ->SetAsValue(owner->GetMemberAt(j));
                }
            }
        }
    }
    userData_->Save();
    RefreshView();
}

// Synchronises both accounts before the merge question is put, so that the service judges current
// data. The answer arrives later through OnShouldMerge on this user.
void User::ShouldMerge(const char* otherOrbwireId, const char* otherAuthToken) {
    RefPtr<User> other = RefPtr<User>::Adopt(client_->FindUser(otherOrbwireId));
    if (!other) {
        // Without its record the other account cannot be synchronised first.
        listeners_.Notify([&](IUserListener* l) {
            l->OnShouldMerge(this, false, static_cast<int32_t>(UserResultCode::kFailed), "error");
        });
        return;
    }
    // The same user on both sides reports only once, so waiting for two reports would never end.
    const int32_t countdown = other.Get() == this ? 1 : 2;
    RefPtr<MergeQuestion> question =
        new MergeQuestion(client_, this, Text(GetAuthToken()), Text(otherAuthToken), countdown);
    // Listening before the synchronisations start, so that one which reports
    // at once is counted too.
    AddListener(question.Get());
    if (other.Get() != this) other->AddListener(question.Get());
    Sync();
    if (other.Get() != this) other->Sync();
}

void User::Merge(const char* otherAuthToken) {
    Request request = BeginGameRequest("merge");
    request.GetParams().AppendString(Text(otherAuthToken));
    request.Send(client_, this, &User::OnMergeReply, 0);
}

void User::OnMergeReply(Request&, Value* error, Value* result) {
    RefPtr<User> keep(this);
    // A merge answers with the same kind of result as a synchronisation, so it is applied the same
    // way. Listeners hear OnSync first and OnMerge after it.
    if (error->IsNull()) {
        ApplySyncReply(error, result);
        listeners_.Notify([&](IUserListener* l) {
            l->OnMerge(this, static_cast<int32_t>(UserResultCode::kDone), nullptr);
        });
        return;
    }
    const std::string message = ReplyErrorText(error);
    listeners_.Notify([&](IUserListener* l) {
        l->OnMerge(this, static_cast<int32_t>(UserResultCode::kFailed), message.c_str());
    });
}

}  // namespace Orbwire
