/*
 * Sends a user's match requests to the library and turns the replies into cached records and
 * delegate calls. Each request has its own listener, registered before sending and matched to its
 * reply by a ticket number. A reply first updates the owning record, which discards what has
 * become stale, and then runs the caller's delegate. Match records are cached by match id and
 * player records by index, both made on first request.
 */
#include "providers/Provider_Orbwire/AsyncMatch_Orbwire.h"

// ---- match records --------------------------------------------------------------

void AsyncMatchRequestListener::OnMatchUpdated(int32_t ticket, int32_t code, Orbwire::AsyncGames* /*match*/) {
    // A match calls its whole listener set, so each listener picks out its own reply. With
    // requests 7 and 8 open on one match, reply 8 passes here only in the listener whose ticket is
    // 8.
    if (ticket != ticket_) return;
    Orbwire::RefPtr<AsyncMatchRequestListener> keep = this;
    // Copied because owner_ is cleared before the delegate runs, and the delegate still gets the
    // record. It is null after Detach.
    AsyncMatch_Orbwire* owner = owner_;
    if (owner != nullptr) owner->OnReply(this);
    owner_ = nullptr;
    const AsyncMatchCallback done = done_;
    if (done) done(code, owner);
    match_->RemoveListener(this);
}

// The listeners stay in the library match's set, so only their pointer back to this record is cut.
AsyncMatch_Orbwire::~AsyncMatch_Orbwire() {
    // Their replies still reach their delegates, with no record.
    for (AsyncMatchRequestListener* listener : pendingRequests_) listener->Detach();
    data_.reset();
    users_.clear();
    invitedUsers_.clear();
}

// The data document in data_ is kept across replies; only the player records go.
void AsyncMatch_Orbwire::OnReply(AsyncMatchRequestListener* listener) {
    pendingRequests_.erase(listener);
    // The match was refilled: the player records are made afresh on request.
    users_.clear();
    invitedUsers_.clear();
}

FriendUser_Orbwire* AsyncMatch_Orbwire::UserAt(std::vector<std::unique_ptr<FriendUser_Orbwire>>& users,
                                               int32_t index, bool invited) {
    if (index < 0) return nullptr;
    const size_t at = static_cast<size_t>(index);
    // Slots fill in any order: asking for index 3 first makes four slots, with 0 to 2 empty until
    // they are requested.
    if (at < users.size() && users[at]) return users[at].get();
    auto player = Orbwire::RefPtr<Orbwire::FriendUser>::Adopt(invited ? match_->GetInvitedUser(index)
                                                                      : match_->GetMatchUser(index));
    if (!player) return nullptr;
    if (users.size() <= at) users.resize(at + 1);
    users[at] = std::make_unique<FriendUser_Orbwire>(player.Get());
    return users[at].get();
}

// A missing document is not remembered, so a later call asks the library again.
UserData_Orbwire* AsyncMatch_Orbwire::GetData() {
    if (data_) return data_.get();
    auto store = Orbwire::RefPtr<Orbwire::LocalDataStore>::Adopt(match_->GetMatchData());
    if (store) data_ = std::make_unique<UserData_Orbwire>(store.Get());
    return data_.get();
}

void AsyncMatch_Orbwire::Request(const AsyncMatchCallback& done, Send send, const char* userId) {
    Orbwire::RefPtr<AsyncMatchRequestListener> listener =
        new AsyncMatchRequestListener(this, match_.Get(), done);
    // A plain pointer, valid while the match's listener set holds the listener. OnReply takes it
    // out before that reference is dropped.
    pendingRequests_.insert(listener.Get());
    // Registered first: the library may answer inside the call.
    Orbwire::RefPtr<Orbwire::AsyncGames> match = match_;
    match->AddListener(listener.Get());
    // The ticket pointer leads into the listener itself, so the number the library writes is the
    // one OnMatchUpdated compares. Requests without a player pass a null userId, which their
    // lambdas ignore.
    send(*match, listener->Ticket(), userId);
}

void AsyncMatch_Orbwire::Join(const AsyncMatchCallback& done) {
    Request(done, [](Orbwire::AsyncGames& m, int32_t* t, const char*) { m.Join(t); });
}
void AsyncMatch_Orbwire::Leave(const AsyncMatchCallback& done) {
    Request(done, [](Orbwire::AsyncGames& m, int32_t* t, const char*) { m.Leave(t); });
}
void AsyncMatch_Orbwire::Start(const AsyncMatchCallback& done) {
    Request(done, [](Orbwire::AsyncGames& m, int32_t* t, const char*) { m.Start(t); });
}
void AsyncMatch_Orbwire::SendData(const AsyncMatchCallback& done) {
    Request(done, [](Orbwire::AsyncGames& m, int32_t* t, const char*) { m.UpdateGameData(t); });
}
void AsyncMatch_Orbwire::End(const AsyncMatchCallback& done) {
    Request(done, [](Orbwire::AsyncGames& m, int32_t* t, const char*) { m.End(t); });
}
void AsyncMatch_Orbwire::Refresh(const AsyncMatchCallback& done) {
    Request(done, [](Orbwire::AsyncGames& m, int32_t* t, const char*) { m.Get(t); });
}
void AsyncMatch_Orbwire::InviteUser(FriendUser_Orbwire* user, const AsyncMatchCallback& done) {
    if (user == nullptr) return;
    Request(
        done, [](Orbwire::AsyncGames& m, int32_t* t, const char* id) { m.InviteUser(id, t); },
        user->GetId("orbwireId"));
}
void AsyncMatch_Orbwire::UninviteUser(FriendUser_Orbwire* user, const AsyncMatchCallback& done) {
    if (user == nullptr) return;
    Request(
        done, [](Orbwire::AsyncGames& m, int32_t* t, const char* id) { m.UninviteUser(id, t); },
        user->GetId("orbwireId"));
}

// ---- user record ------------------------------------------------------------------

void AsyncUserRequestListener::Finish() {
    // RemoveListener gives up the library's reference, the only lasting one, so this local one
    // keeps the object alive until owner_ is cleared.
    Orbwire::RefPtr<AsyncUserRequestListener> keep = this;
    if (owner_ != nullptr) {
        owner_->Forget(this);
        owner_->GetAsyncUser()->RemoveListener(this);
    }
    owner_ = nullptr;
}

void AsyncUserRequestListener::OnLobbyPage(int32_t ticket, int32_t code) {
    if (ticket != ticket_) return;
    if (owner_ != nullptr) owner_->OnLobbyPage();
    // Finish can free this listener, so the delegate is copied first and no member is touched
    // afterwards. The other replies follow the same order.
    const AsyncStatusCallback status = status_;
    Finish();
    if (status) status(code);
}

void AsyncUserRequestListener::OnUserMatchesListed(int32_t ticket, int32_t code) {
    if (ticket != ticket_) return;
    // The owner updates its maps before the delegate runs, so getters called from the delegate
    // already see the new state.
    if (owner_ != nullptr) owner_->OnUserMatchesListed();
    const AsyncStatusCallback status = status_;
    Finish();
    if (status) status(code);
}

void AsyncUserRequestListener::OnMatchCreated(int32_t ticket, int32_t code, Orbwire::AsyncGames* match) {
    if (ticket != ticket_) return;
    // After Detach, or when the library sends no match, the delegate still runs, with the status
    // code and a null record.
    AsyncMatch_Orbwire* record =
        owner_ != nullptr && match != nullptr ? owner_->OnMatchCreated(match) : nullptr;
    const AsyncMatchCallback created = created_;
    Finish();
    if (created) created(code, record);
}

void AsyncUserRequestListener::OnMatchDeleted(int32_t ticket, int32_t code, const char* matchId) {
    if (ticket != ticket_) return;
    if (owner_ != nullptr && matchId != nullptr) owner_->OnMatchDeleted(matchId);
    const AsyncStatusCallback status = status_;
    Finish();
    if (status) status(code);
}

// Unlike the requests of a match, these listeners also leave the library's set, so their delegates
// are not called once the user record is gone. Detach comes first because RemoveListener may free
// the listener.
AsyncUser_Orbwire::~AsyncUser_Orbwire() {
    for (AsyncUserRequestListener* listener : pending_) {
        listener->Detach();
        asyncUser_->RemoveListener(listener);
    }
    matches_.clear();
    lobbyMatches_.clear();
}

AsyncUserRequestListener* AsyncUser_Orbwire::Listen(const AsyncStatusCallback& status,
                                                    const AsyncMatchCallback& created) {
    auto* listener = new AsyncUserRequestListener(this, status, created);
    pending_.insert(listener);
    asyncUser_->AddListener(listener);  // the library's set holds the only reference
    return listener;
}

void AsyncUser_Orbwire::CreateMatch(const char* gameType, int32_t maxUsers, const AsyncMatchCallback& done) {
    // Keeps the library object alive if the reply arrives inside the call and its delegate deletes
    // this record. Listen runs while the arguments are evaluated, so the listener is registered
    // before the request goes out.
    Orbwire::RefPtr<Orbwire::AsyncUser> library = asyncUser_;
    library->CreateMatch(gameType, static_cast<uint32_t>(maxUsers),
                         Listen(AsyncStatusCallback(), done)->Ticket());
}

void AsyncUser_Orbwire::BrowseLobby(const char* gameType, const AsyncStatusCallback& done) {
    Orbwire::RefPtr<Orbwire::AsyncUser> library = asyncUser_;
    library->BrowseLobby(gameType, Listen(done, AsyncMatchCallback())->Ticket());
}

void AsyncUser_Orbwire::ListMatches(const AsyncStatusCallback& done) {
    Orbwire::RefPtr<Orbwire::AsyncUser> library = asyncUser_;
    library->ListUserMatches(Listen(done, AsyncMatchCallback())->Ticket());
}

void AsyncUser_Orbwire::NextLobbyPage(const AsyncStatusCallback& done) {
    Orbwire::RefPtr<Orbwire::AsyncUser> library = asyncUser_;
    library->NextLobbyPage(Listen(done, AsyncMatchCallback())->Ticket());
}

void AsyncUser_Orbwire::PreviousLobbyPage(const AsyncStatusCallback& done) {
    Orbwire::RefPtr<Orbwire::AsyncUser> library = asyncUser_;
    library->PreviousLobbyPage(Listen(done, AsyncMatchCallback())->Ticket());
}

void AsyncUser_Orbwire::DeleteMatch(AsyncMatch_Orbwire* match, const AsyncStatusCallback& done) {
    if (match == nullptr) {
        if (done) done(kAsyncNothingToDo);
        return;
    }
    // Copied because OnMatchDeleted drops the record, and the id must stay readable for the whole
    // call even if the reply comes inside it.
    const std::string matchId = match->GetMatchId();
    Orbwire::RefPtr<Orbwire::AsyncUser> library = asyncUser_;
    library->DeleteMatch(matchId.c_str(), Listen(done, AsyncMatchCallback())->Ticket());
}

AsyncMatch_Orbwire* AsyncUser_Orbwire::Adopt(Records& records, Orbwire::AsyncGames* match) {
    // Taking over the reference first releases it on every path. A new record takes its own, and a
    // known id returns the existing record unchanged.
    auto held = Orbwire::RefPtr<Orbwire::AsyncGames>::Adopt(match);
    if (!held) return nullptr;
    auto found = records.find(held->GetMatchId());
    if (found != records.end()) return found->second.get();
    return Replace(records, held.Get());
}

// Any earlier record of that id is deleted, so pointers to it end here.
AsyncMatch_Orbwire* AsyncUser_Orbwire::Replace(Records& records, Orbwire::AsyncGames* match) {
    const std::string matchId = match->GetMatchId();
    Drop(records, matchId);
    std::unique_ptr<AsyncMatch_Orbwire>& record = records[matchId];
    record = std::make_unique<AsyncMatch_Orbwire>(match);
    return record.get();
}

void AsyncUser_Orbwire::Drop(Records& records, const std::string& matchId) {
    auto found = records.find(matchId);
    if (found == records.end()) return;
    // Out of the map before it goes, so nothing reached from its destructor finds it.
    std::unique_ptr<AsyncMatch_Orbwire> record = std::move(found->second);
    records.erase(found);
}

AsyncMatch_Orbwire* AsyncUser_Orbwire::GetLobbyMatch(int32_t index) {
    return Adopt(lobbyMatches_, asyncUser_->GetLobbyMatch(index));
}

AsyncMatch_Orbwire* AsyncUser_Orbwire::GetMatch(int32_t index) {
    return Adopt(matches_, asyncUser_->GetUserMatch(index));
}

AsyncMatch_Orbwire* AsyncUser_Orbwire::FindMatch(const char* matchId) {
    // A null id cannot be turned into the map's string key.
    if (matchId == nullptr) return nullptr;
    auto found = matches_.find(matchId);
    if (found != matches_.end()) return found->second.get();
    return Adopt(matches_, asyncUser_->FindUserMatch(matchId));
}

void AsyncUser_Orbwire::OnLobbyPage() {
    // Moved out first, so the map is already empty when the old records are destroyed at the end
    // of the function. The clear is needed because a moved-from map has no guaranteed content.
    Records dropped = std::move(lobbyMatches_);
    lobbyMatches_.clear();
}

void AsyncUser_Orbwire::OnUserMatchesListed() {
    Records dropped = std::move(matches_);
    matches_.clear();
}

AsyncMatch_Orbwire* AsyncUser_Orbwire::OnMatchCreated(Orbwire::AsyncGames* match) {
    // The lobby and the user's own list each get a separate record over the same library match.
    // The delegate receives the one from matches_.
    Replace(lobbyMatches_, match);
    return Replace(matches_, match);
}

void AsyncUser_Orbwire::OnMatchDeleted(const char* matchId) {
    Drop(matches_, matchId);
    Drop(lobbyMatches_, matchId);
}
