/*
 * Ties an engine user to its record in the Orbwire client and keeps the two in step. A slot
 * assignment starts a session, which finds or creates the record and, for a guest without a token,
 * may send a guest login; Update polls that login, retries it and stores its answer. The listener
 * brings the client's sync, registration, link and merge answers to the component, which updates
 * the user or calls the engine back. Before a session and after a detach there is no record, and
 * calls that need one do nothing or answer null or false.
 */
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"

#include <cstring>
#include <string>

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/core/Clock.h"
#include "engine/core/Warning.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"

namespace {

// Compared as unsigned, where -1 is the largest 64-bit value, so no clock reading is ever past it
// and no retry falls due.
constexpr int64_t kNoRetry = -1;
constexpr const char* kNotAuthenticated = "not authenticated";
constexpr const char* kTransportError = "error";

int64_t Now() {
    return Gantry::GetClock().WallSeconds();
}

// Section stats and key wins give stats.wins; a null key gives stats alone.
std::string MetaPath(const char* section, const char* key) {
    std::string path = section != nullptr ? section : "";
    if (key != nullptr) {
        path.push_back('.');
        path += key;
    }
    return path;
}

}  // namespace

// ---- listener ------------------------------------------------------------

void UserComponentListener::OnSync(Orbwire::IUser*, int32_t code, const char* message) {
    // The destructor detaches this listener, which may outlast the component, so a callback
    // without a component does nothing.
    if (component_ != nullptr) component_->OnSync(code, message);
}

void UserComponentListener::OnRegister(Orbwire::IUser*, int32_t code, const char*) {
    if (component_ != nullptr) component_->OnRegistered(code);
}

void UserComponentListener::OnLinkFacebook(Orbwire::IUser*, int32_t code, const char*) {
    if (component_ != nullptr) component_->OnLinkedFacebook(code);
}

void UserComponentListener::OnAuthTokenCleared(Orbwire::IUser*) {
    if (component_ != nullptr) component_->OnAuthTokenCleared();
}

void UserComponentListener::OnShouldMerge(Orbwire::IUser*, bool shouldMerge, int32_t, const char*) {
    if (component_ != nullptr) component_->OnShouldMerge(shouldMerge);
}

void UserComponentListener::OnMerge(Orbwire::IUser*, int32_t code, const char* message) {
    if (component_ != nullptr) component_->OnMerge(code, message);
}

// ---- component -----------------------------------------------------------

UserComponent_Orbwire::UserComponent_Orbwire(Provider_Orbwire* provider)
    : provider_(provider), listener_(new UserComponentListener(this)) {}

UserComponent_Orbwire::~UserComponent_Orbwire() {
    guestLogin_.Reset();
    DropLibraryUser();
    listener_->Detach();
}

void UserComponent_Orbwire::DropLibraryUser() {
    // The client may keep the record alive after this reference is gone, so the listener has to
    // come off before the release.
    if (libraryUser_) libraryUser_->RemoveListener(listener_.Get());
    libraryUser_.Reset();
}

int32_t UserComponent_Orbwire::OnDetach(Gantry::User*) {
    // A detached component may outlive the client: hold nothing of it.
    guestLogin_.Reset();
    DropLibraryUser();
    // From here Update, ClearGuestFlag and OnAuthTokenCleared return at once.
    user_ = nullptr;
    return 0;
}

void UserComponent_Orbwire::OnBeforeSave() {
    // A save gives the sync a new set of retries, even after earlier ones were used up.
    syncRetryCount_ = 0;
    if (libraryUser_ && libraryUser_->IsAuthenticated() && user_ != nullptr && user_->HasSlot())
        libraryUser_->ScheduleSync(1);
}

void UserComponent_Orbwire::OnSlotAssigned(int32_t) {
    syncRetryCount_ = 0;
    StartSession();
    if (libraryUser_ && libraryUser_->IsAuthenticated()) libraryUser_->ScheduleSync(1);
}

void UserComponent_Orbwire::StartSession() {
    DropLibraryUser();
    Orbwire::Client* client = provider_ != nullptr ? provider_->GetClient() : nullptr;
    if (client == nullptr || user_ == nullptr) return;
    // The online id decides when there is one; the GUID is tried only without an id. When the
    // chosen lookup finds nothing, a new record is created and its GUID replaces the stored one.
    const char* owid = user_->GetValue(Gantry::kUserValueOrbwireId);
    const char* owguid = user_->GetValue(Gantry::kUserValueOrbwireGuid);
    Orbwire::RefPtr<Orbwire::User> record;
    if (owid != nullptr) {
        record = Orbwire::RefPtr<Orbwire::User>::Adopt(client->FindUser(owid));
    } else if (owguid != nullptr) {
        record = Orbwire::RefPtr<Orbwire::User>::Adopt(client->GetUserByGuid(owguid));
        if (!record)
            Gantry::WarningPrint(
                "Orbwire: a local user's stored online user id (\"%s\") is not an id; a "
                "new one replaces it\n",
                Gantry::kUserValueOrbwireGuid);
    }
    if (!record) {
        record = Orbwire::RefPtr<Orbwire::User>::Adopt(client->CreateUser());
        if (!record) return;
        libraryUser_ = record;
        libraryUser_->AddListener(listener_.Get());
        // Saved at once, so the next session without an online id can find this record instead of
        // creating another.
        user_->SetValue(Gantry::kUserValueOrbwireGuid, record->GetGUID(), Gantry::SaveMode::kSave);
    } else {
        libraryUser_ = record;
        libraryUser_->AddListener(listener_.Get());
    }
    // A stored token makes a guest login needless. Without one, only a guest is logged in from
    // here; for other users nothing is started.
    if (const char* token = user_->GetValue(Gantry::kUserValueAuthToken)) {
        libraryUser_->SetAuthentication(token, user_->GetValue(Gantry::kUserValueOrbwireId),
                                        !user_->IsGuest());
        return;
    }
    if (!user_->IsGuest()) return;
    if (libraryUser_->IsAuthenticated() || libraryUser_->IsRegisteredUser()) return;
    StartGuestLogin();
}

void UserComponent_Orbwire::StartGuestLogin() {
    // A pending request blocks a second one, since a new session, Update and a failed sync can all
    // ask for a login.
    if (guestLogin_ || !libraryUser_ || provider_ == nullptr || provider_->GetClient() == nullptr) return;
    Orbwire::RefPtr<Orbwire::Auth> auth =
        Orbwire::RefPtr<Orbwire::Auth>::Adopt(provider_->GetClient()->GetAuth());
    if (!auth) return;
    guestLogin_ = Orbwire::RefPtr<Orbwire::AuthRequest>::Adopt(auth->Guest(libraryUser_.Get()));
    if (guestLogin_) guestLogin_->Send();
}

// Polled by Update while a request is pending. True means another user has taken the slot, so
// Update must stop there, as this user may already be detached; pending, failed and completed
// logins answer false.
bool UserComponent_Orbwire::FinishGuestLogin() {
    const Orbwire::AuthState state = guestLogin_->GetState();
    if (state == Orbwire::AuthState::kSent) return false;
    if (state != Orbwire::AuthState::kSucceeded) {
        guestLogin_.Reset();
        retryAt_ = Now() + kGuestLoginRetrySeconds;
        return false;
    }
    const char* tokenText = guestLogin_->GetReplyText("token");
    const char* idText = guestLogin_->GetReplyText("id");
    const bool complete = tokenText != nullptr && idText != nullptr;
    // Copied before Reset, since the reply texts may belong to the request and go with it.
    const std::string token = tokenText != nullptr ? tokenText : "";
    const std::string id = idText != nullptr ? idText : "";
    guestLogin_.Reset();

    const char* owid = user_->GetValue(Gantry::kUserValueOrbwireId);
    Gantry::UserStore* store = user_->GetStore();
    // With id 17 stored and 42 in the reply, the local user known by 42 is found or created, given
    // the token and put in this slot. With no stored id, or an equal one, the reply goes to the
    // current user.
    if (idText != nullptr && owid != nullptr && std::strcmp(owid, id.c_str()) != 0 && store != nullptr) {
        // The service answered with another account: its local user takes the slot.
        const int32_t slot = user_->GetSlotIndex();
        Gantry::User* other = store->FindUserByValue(Gantry::kUserValueOrbwireId, id.c_str());
        if (other == nullptr) {
            other = store->CreateUser();
            other->SetValue(Gantry::kUserValueOrbwireId, id.c_str(), Gantry::SaveMode::kNoSave);
        }
        other->SetValue(Gantry::kUserValueAuthToken, token.c_str(), Gantry::SaveMode::kNoSave);
        // Only the SetSlotUser call saves, so the emptied slot is not written on its own.
        store->ClearSlot(slot, Gantry::SaveMode::kNoSave);
        store->SetSlotUser(other, slot, Gantry::SaveMode::kSave);
        return true;
    }
    if (complete) {
        libraryUser_->SetAuthentication(token.c_str(), id.c_str(), false);
        user_->SetValue(Gantry::kUserValueAuthToken, token.c_str(), Gantry::SaveMode::kNoSave);
        user_->SetValue(Gantry::kUserValueOrbwireId, id.c_str(), Gantry::SaveMode::kSave);
    } else {
        retryAt_ = Now() + kGuestLoginRetrySeconds;
    }
    return false;
}

void UserComponent_Orbwire::Update() {
    if (user_ == nullptr) return;
    if (libraryUser_ && guestLogin_) {
        if (FinishGuestLogin()) return;
    } else if (static_cast<uint64_t>(retryAt_) < static_cast<uint64_t>(Now())) {
        // The time is up once the clock is past it: a retry set for 1000 runs at 1001. Clearing it
        // makes the retry run once; another failed login sets it again in FinishGuestLogin.
        retryAt_ = kNoRetry;
        if (libraryUser_ && !libraryUser_->IsAuthenticated()) StartGuestLogin();
    }
    if (libraryUser_ && libraryUser_->IsRegisteredUser() && user_->IsGuest()) ClearGuestFlag();
}

void UserComponent_Orbwire::ClearGuestFlag() {
    if (user_ == nullptr) return;
    user_->SetGuest(false);
    if (Gantry::UserStore* store = user_->GetStore()) store->SaveUsers();
}

bool UserComponent_Orbwire::HasUserData(const char* section, const char* key) {
    return libraryUser_ && libraryUser_->HasMeta(MetaPath(section, key).c_str());
}

const char* UserComponent_Orbwire::GetUserData(const char* section, const char* key) {
    return libraryUser_ ? libraryUser_->GetMeta(MetaPath(section, key).c_str()) : nullptr;
}

void UserComponent_Orbwire::SetUserData(const char* section, const char* key, const char* value) {
    if (libraryUser_) libraryUser_->SetMeta(MetaPath(section, key).c_str(), value);
}

bool UserComponent_Orbwire::HasValue(const char* key) const {
    // Keys here are looked up among the record's linked accounts, not among the values stored on
    // the engine user.
    return libraryUser_ && key != nullptr && libraryUser_->GetLinkedAccountId(key) != nullptr;
}

const char* UserComponent_Orbwire::GetValue(const char* key) const {
    return libraryUser_ && key != nullptr ? libraryUser_->GetLinkedAccountId(key) : nullptr;
}

void UserComponent_Orbwire::BeginTransaction() {
    if (libraryUser_) libraryUser_->BeginTransaction();
}

void UserComponent_Orbwire::EndTransaction() {
    if (libraryUser_) libraryUser_->EndTransaction();
}

const char* UserComponent_Orbwire::GetDisplayName() const {
    return libraryUser_ ? libraryUser_->GetDisplayName() : nullptr;
}

bool UserComponent_Orbwire::IsLinkedAccount(const char* accountType) const {
    return libraryUser_ && libraryUser_->IsLinkedAccount(accountType);
}

bool UserComponent_Orbwire::IsTokenExpired(const char* service) const {
    return libraryUser_ && libraryUser_->IsTokenExpired(service);
}

void UserComponent_Orbwire::Merge(const char* authToken, const Gantry::UserMergeDone& done) {
    // Stored before the request goes out, so an answer given during the call finds it. There is
    // room for one callback: a second Merge replaces the first.
    mergeCallback_ = done;
    if (libraryUser_) libraryUser_->Merge(authToken);
}

void UserComponent_Orbwire::ShouldMerge(Gantry::User* other, const Gantry::UserMergeAnswer& answer) {
    shouldMergeCallback_ = answer;
    if (!libraryUser_ || other == nullptr) return;
    libraryUser_->ShouldMerge(other->GetValue(Gantry::kUserValueOrbwireId),
                              other->GetValue(Gantry::kUserValueAuthToken));
}

void UserComponent_Orbwire::AddSyncListener(const Gantry::UserSyncListener& listener) {
    // Removing first keeps a listener in the list once and moves it to the end.
    // AddSyncDoneListener does not do this, so a listener added twice there is called twice.
    RemoveSyncListener(listener);
    syncListeners_.push_back(listener);
}

void UserComponent_Orbwire::RemoveSyncListener(const Gantry::UserSyncListener& listener) {
    std::erase_if(syncListeners_, [&](const Gantry::UserSyncListener& l) { return l == listener; });
}

void UserComponent_Orbwire::AddSyncDoneListener(const Gantry::UserSyncDoneListener& listener) {
    syncDoneListeners_.push_back(listener);
}

void UserComponent_Orbwire::RemoveSyncDoneListener(const Gantry::UserSyncDoneListener& listener) {
    std::erase_if(syncDoneListeners_, [&](const Gantry::UserSyncDoneListener& l) { return l == listener; });
}

void UserComponent_Orbwire::NotifySyncListeners(int32_t code, const char* message) {
    // Snapshots: a listener may add or remove listeners while it is called.
    const std::vector<Gantry::UserSyncDoneListener> done = syncDoneListeners_;
    for (const Gantry::UserSyncDoneListener& l : done) l();
    // Taken after the done listeners have run, so a sync listener they add is called in this round
    // and one they remove is not.
    const std::vector<Gantry::UserSyncListener> listeners = syncListeners_;
    for (const Gantry::UserSyncListener& l : listeners) l(user_, code == 0, message);
}

void UserComponent_Orbwire::OnSync(int32_t code, const char* message) {
    // Repeating the sync would not help without a login, so a guest login is asked for instead and
    // no retry is counted.
    if (message != nullptr && std::strcmp(message, kNotAuthenticated) == 0) {
        StartGuestLogin();
        NotifySyncListeners(code, message);
        return;
    }
    if (code == 0) syncRetryCount_ = 0;
    // Only a null message or the plain transport error leads to a retry; a failure with another
    // message goes straight to the listeners.
    const bool transportFailure = message == nullptr || std::strcmp(message, kTransportError) == 0;
    if (code != 0 && transportFailure && user_ != nullptr && user_->HasSlot() &&
        syncRetryCount_ < kSyncRetryLimit && libraryUser_) {
        // Listeners hear of each failed attempt, not just the last. At the limit this branch is
        // skipped until a successful sync, a save, a slot assignment or a Facebook link resets the
        // count.
        libraryUser_->ScheduleSync(kSyncRetrySeconds);
        ++syncRetryCount_;
        NotifySyncListeners(code, message);
        return;
    }
    if (libraryUser_ && libraryUser_->IsRegisteredUser() && user_ != nullptr && user_->IsGuest())
        ClearGuestFlag();
    NotifySyncListeners(code, message);
}

void UserComponent_Orbwire::OnRegistered(int32_t code) {
    if (code == 0) ClearGuestFlag();
}

void UserComponent_Orbwire::OnLinkedFacebook(int32_t code) {
    if (code != 0) return;
    syncRetryCount_ = 0;
    ClearGuestFlag();
}

void UserComponent_Orbwire::OnAuthTokenCleared() {
    if (user_ == nullptr) return;
    // Store and slot are read into locals first: clearing the slot or removing the user may detach
    // or destroy this component, and the last step needs both.
    Gantry::UserStore* store = user_->GetStore();
    const int32_t slot = user_->GetSlotIndex();
    if (libraryUser_ && libraryUser_->IsRegisteredUser()) {
        // A registered user stays in the store without its token; only its slot is given up.
        user_->RemoveValue(Gantry::kUserValueAuthToken, Gantry::SaveMode::kSave);
        if (store != nullptr && slot >= 0) store->ClearSlot(slot, Gantry::SaveMode::kNoSave);
    } else if (store != nullptr) {
        // A guest without its token cannot reach its account again.
        store->RemoveUser(user_);
    }
    if (store != nullptr) store->EnsureSlotUser(slot, Gantry::SaveMode::kSave);
}

void UserComponent_Orbwire::OnShouldMerge(bool shouldMerge) {
    // Copied, because the callback may ask again and replace the member while it runs; OnMerge
    // does the same.
    const Gantry::UserMergeAnswer answer = shouldMergeCallback_;
    answer(shouldMerge ? 1 : 0);
}

void UserComponent_Orbwire::OnMerge(int32_t code, const char* /*message*/) {
    // The engine's merge completion takes the success flag only.
    const Gantry::UserMergeDone done = mergeCallback_;
    done(code == 0);
}
