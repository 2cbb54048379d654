/*
 * Mirrors matches held by the online service and sends the user's actions on them. AsyncUser holds
 * two lists, the user's own matches and a paged lobby, filled with AsyncGames objects built from
 * replies. A call that sends a request takes a ticket, which travels as the request's context and
 * comes back to the listeners with a result code. Replies that carry a match go through Fill,
 * which replaces the local picture before the listeners are told. Match lookups hand out a
 * reference that the caller must adopt or release.
 */
#include "OrbwireAPI/Public/Async.h"

#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/Leagues.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/CatalogueRead.h"
#include "OrbwireAPI/Source/HandOut.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

using namespace CatalogueRead;

constexpr const char* kMatchDataKey = "matchData";
// Fill compares against this word and WriteMatchKey sends it back, so it must keep the service's
// spelling.
constexpr const char* kInProgress = "inProgress";
constexpr const char* kLobby = "lobby";
// Compared with the whole error text in OnJoinReply; any difference in spelling would turn a full
// match into a general service error.
constexpr const char* kMatchFull = "Match is full.";
constexpr const char* kInvitedList = "invitedUsers";

// Callers run this before Send, so the ticket is already in the caller's variable even if a
// listener fires before the method returns. A null out is allowed.
int32_t TakeTicket(int32_t* out) {
    const int32_t t = NextRequestTicket();
    if (out != nullptr) *out = t;
    return t;
}

// Serves calls that are answered without a request: the listener gets the number already in the
// caller's variable, or 0 without one. The variable must therefore be initialised before the call.
int32_t CurrentTicket(const int32_t* ticket) {
    return ticket != nullptr ? *ticket : 0;
}

// Token, device id and build id lead the positional parameters, and a method's own object is
// appended after them. A null user gives an empty token.
Request BeginAsyncRequest(Client* client, User* user, const char* service, const char* method) {
    Request request(service, method);
    Value& params = request.GetParams();
    params.AppendString(Text(user != nullptr ? user->GetAuthToken() : nullptr));
    params.AppendString(client->GetDeviceId());
    params.AppendString(client->GetBuildId().c_str());
    return request;
}

// Returns empty text for a missing member, so callers cannot tell absent from empty.
std::string TextMember(const Value& v, const char* name) {
    std::string out;
    String(v, name, out);
    return out;
}

// A missing member gives 0, the same as a stored 0.
uint32_t UIntMember(const Value& v, const char* name) {
    const Value* m = Find(&v, name);
    return m != nullptr ? m->AsUInt(0) : 0;
}

}  // namespace

// ---- one match --------------------------------------------------------------

AsyncGames::AsyncGames(Client* client, User* user, const std::string& matchId)
    : client_(client), user_(user), matchId_(matchId) {
    // The store is bound to this match id from the start; Fill later feeds it each reply.
    matchData_ = RefPtr<LocalDataStore>(new LocalDataStore(client, user, matchId, kMatchDataKey, false));
}

AsyncGames::~AsyncGames() = default;

bool AsyncGames::IsOwner() const {
    // A user without an id owns nothing, and the null test must come first because comparing a
    // std::string with a null pointer is undefined.
    const char* id = user_ ? user_->GetOrbwireID() : nullptr;
    return id != nullptr && owner_ == id;
}

LocalDataStore* AsyncGames::GetMatchData() {
    return Hand(matchData_);
}

FriendUser* AsyncGames::GetMatchUser(int32_t index) {
    if (index < 0 || index >= GetUserCount()) return nullptr;
    return Hand(users_[static_cast<size_t>(index)]);
}

FriendUser* AsyncGames::GetInvitedUser(int32_t index) {
    if (index < 0 || index >= GetInvitedUserCount()) return nullptr;
    return Hand(invited_[static_cast<size_t>(index)]);
}

void AsyncGames::Fill(const Value& reply) {
    // The reply lists bare ids while FriendUser::Fill reads a record, so each id is first wrapped
    // in a small object. The list is emptied before the lookup, so a reply without the array
    // leaves no old users behind.
    const auto fillUsers = [this, &reply](std::vector<RefPtr<FriendUser>>& list, const char* name) {
        list.clear();
        const Value* ids = Array(reply, name);
        if (ids == nullptr) return;
        for (int32_t i = 0; i < ids->GetMemberCount(); ++i) {
            Value record;
            // A number is its text; null, object and array give an empty id.
            const Value* id = At(*ids, i);
            record.GetMemberByString("orbwireId")->SetAsString(id != nullptr ? id->AsString("") : "");
            RefPtr<FriendUser> user = new FriendUser(client_);
            user->Fill(record);  // an id that is no file name stays unset
            // Added even when the id was unusable, which keeps indexes in step with the reply's
            // array.
            list.push_back(user);
        }
    };
    fillUsers(users_, "users");
    fillUsers(invited_, "invitedUsers");
    // Anything but the exact word, a missing member included, counts as lobby.
    state_ = TextMember(reply, "lobbyOrInProgress") == kInProgress ? AsyncMatchState::kInProgress
                                                                   : AsyncMatchState::kLobby;
    // Reset first so that a reply without the member does not keep an earlier true.
    completed_ = false;
    Bool(reply, "completed", completed_);
    matchData_->Rebase(reply);
    userCount_ = UIntMember(reply, "userCount");
    revision_ = UIntMember(reply, "revision");
    gameType_ = TextMember(reply, "gameType");
    owner_ = TextMember(reply, "owner");
}

// The service is sent game type and state along with the id, both as the last Fill left them.
void AsyncGames::WriteMatchKey(Value& key) const {
    key.GetMemberByString("matchId")->SetAsString(matchId_.c_str());
    key.GetMemberByString("gameType")->SetAsString(gameType_.c_str());
    key.GetMemberByString("lobbyOrInProgress")
        ->SetAsString(state_ == AsyncMatchState::kInProgress ? kInProgress : kLobby);
}

void AsyncGames::Send(const char* service, const char* method, const Value& object, int32_t* ticket,
                      Handler handler) {
    // The ticket becomes the request's context, and the reply handlers get it back through
    // GetContext.
    const int32_t t = TakeTicket(ticket);
    Request request = BeginAsyncRequest(client_, user_.Get(), service, method);
    request.GetParams().AppendValue(&object);
    request.Send(client_, this, handler, t);
}

void AsyncGames::SendWithKey(const char* service, const char* method, int32_t* ticket, Handler handler) {
    Value key;
    WriteMatchKey(key);
    Send(service, method, key, ticket, handler);
}

void AsyncGames::Notify(int32_t ticket, int32_t code) {
    listeners_.Notify([&](IAsyncGamesListener* l) { l->OnMatchUpdated(ticket, code, this); });
}

void AsyncGames::Join(int32_t* ticket) {
    SendWithKey("async_game", "join", ticket, &AsyncGames::OnJoinReply);
}
void AsyncGames::Leave(int32_t* ticket) {
    SendWithKey("async_game", "leave", ticket, &AsyncGames::OnLeaveReply);
}
// Start, End and Get share one handler, because a successful reply to each is read as a full match
// and put through Fill.
void AsyncGames::Start(int32_t* ticket) {
    SendWithKey("async_game", "start", ticket, &AsyncGames::OnRefreshReply);
}
void AsyncGames::End(int32_t* ticket) {
    SendWithKey("async_game", "end", ticket, &AsyncGames::OnRefreshReply);
}
void AsyncGames::Get(int32_t* ticket) {
    SendWithKey("async_game", "get", ticket, &AsyncGames::OnRefreshReply);
}

void AsyncGames::UpdateGameData(int32_t* ticket) {
    Value object;
    WriteMatchKey(object);
    // The recorded changes move to the in-flight set as they are sent. OnGameDataReply clears that
    // set once the service has accepted them.
    object.GetMemberByString("changes")->SetAsValue(&matchData_->MoveJournalToInFlight());
    Send("async_game", "updateGameData", object, ticket, &AsyncGames::OnGameDataReply);
}

// Inviting and uninviting differ only in the method name. The reply is treated as a fresh match,
// so invited_ changes when it arrives, not here.
void AsyncGames::SendListChange(const char* method, const char* userId, int32_t* ticket) {
    Value object;
    WriteMatchKey(object);
    object.GetMemberByString("targetOrbwireId")->SetAsString(Text(userId));
    object.GetMemberByString("listName")->SetAsString(kInvitedList);
    Send("async_user", method, object, ticket, &AsyncGames::OnRefreshReply);
}

void AsyncGames::InviteUser(const char* userId, int32_t* ticket) {
    SendListChange("addUserToList", userId, ticket);
}
void AsyncGames::UninviteUser(const char* userId, int32_t* ticket) {
    SendListChange("removeUserFromList", userId, ticket);
}

void AsyncGames::OnJoinReply(Request& r, Value* error, Value* result) {
    if (!error->IsNull()) {
        // Joining is the one action whose error text is examined, so that listeners can tell a
        // full match from other failures.
        Notify(r.GetContext(), ReplyErrorText(error) == kMatchFull ? kAsyncMatchFull : kAsyncServiceError);
        return;
    }
    if (!result->IsObject()) {
        Notify(r.GetContext(), kAsyncMalformedReply);
        return;
    }
    // Filled before the notice, so listeners already see the joined state.
    Fill(*result);
    Notify(r.GetContext(), kAsyncDone);
}

void AsyncGames::OnLeaveReply(Request& r, Value* error, Value*) {
    // The result is not read and Fill is not called, so the user lists keep what they held before
    // leaving.
    Notify(r.GetContext(), error->IsNull() ? kAsyncDone : kAsyncServiceError);
}

void AsyncGames::OnRefreshReply(Request& r, Value* error, Value* result) {
    if (!error->IsNull()) {
        Notify(r.GetContext(), kAsyncServiceError);
    } else if (!result->IsObject()) {
        Notify(r.GetContext(), kAsyncMalformedReply);
    } else {
        Fill(*result);
        Notify(r.GetContext(), kAsyncDone);
    }
}

void AsyncGames::OnGameDataReply(Request& r, Value* error, Value* result) {
    // Cleared before OnRefreshReply, because its Fill calls Rebase, which should run without the
    // changes just accepted. After an error or a malformed reply the in-flight set is left alone.
    if (error->IsNull() && result->IsObject()) matchData_->ClearInFlight();
    OnRefreshReply(r, error, result);
}

// ---- match lists ------------------------------------------------------------

void AsyncMatchList::Remove(const std::string& matchId) {
    for (auto it = matches_.begin(); it != matches_.end(); ++it) {
        if ((*it)->GetMatchId() == matchId) {
            matches_.erase(it);
            // Stops here because erase invalidates the iterator; one call removes at most one
            // match.
            return;
        }
    }
}

// Returns a reference the caller owns, or null when the id is not listed.
AsyncGames* AsyncMatchList::FindById(const std::string& matchId) const {
    for (const RefPtr<AsyncGames>& m : matches_)
        if (m->GetMatchId() == matchId) return Hand(m);
    return nullptr;
}

AsyncGames* AsyncMatchList::GetAt(int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return Hand(matches_[static_cast<size_t>(index)]);
}

// ---- per-user object --------------------------------------------------------

AsyncUser::AsyncUser(Client* client, User* user) : client_(client), user_(user) {}
AsyncUser::~AsyncUser() = default;

Request AsyncUser::Begin(const char* service, const char* method) const {
    return BeginAsyncRequest(client_, user_.Get(), service, method);
}

void AsyncUser::ListUserMatches(int32_t* ticket) {
    // Dropped before the request goes out, so the match count reads 0 until OnListReply builds a
    // new list.
    userMatches_.reset();
    const int32_t t = TakeTicket(ticket);
    Request request = Begin("async_user", "list");
    request.Send(client_, this, &AsyncUser::OnListReply, t);
}

void AsyncUser::BrowseLobby(const char* gameType, int32_t* ticket) {
    // Kept for the requests of later pages and for OnCreateReply, which compares new matches with
    // it.
    lobbyGameType_ = Text(gameType);
    // Key, page and list are reset together. A null key on page 1 means start from the beginning,
    // while on a later page it means the lobby has ended.
    lobbyKey_.SetAsValue(nullptr);
    page_ = 1;
    lobby_.reset();
    FetchLobbyPage(ticket);
}

void AsyncUser::FetchLobbyPage(int32_t* ticket) {
    const int32_t t = TakeTicket(ticket);
    // The page was raised by NextLobbyPage before this call, so it is taken back and the last page
    // stays current. Listeners are told at once, with no request.
    if (lobbyKey_.IsNull() && page_ > 1) {
        // The service said earlier that the lobby ends here.
        --page_;
        listeners_.Notify([t](IAsyncUserListener* l) { l->OnLobbyPage(t, kAsyncDone); });
        return;
    }
    Value object;
    object.GetMemberByString("gameType")->SetAsString(lobbyGameType_.c_str());
    object.GetMemberByString("limit")->SetAsUInt(pageSize_);
    // Continues after the last item of the previous reply; without the key the service is asked
    // for the first page.
    if (!lobbyKey_.IsNull()) object.GetMemberByString("exclusiveStartKey")->SetAsValue(&lobbyKey_);
    Request request = Begin("async_lobbies", "list");
    request.GetParams().AppendValue(&object);
    request.Send(client_, this, &AsyncUser::OnLobbyReply, t);
}

// Moves forward within the matches already loaded and asks the service for more only when the new
// page would be empty. Without a lobby list there is nothing to page through.
void AsyncUser::NextLobbyPage(int32_t* ticket) {
    if (!lobby_) {
        const int32_t t = CurrentTicket(ticket);
        listeners_.Notify([t](IAsyncUserListener* l) { l->OnLobbyPage(t, kAsyncNothingToDo); });
        return;
    }
    ++page_;
    // Widened to 64 bits so that page times size cannot wrap.
    const uint64_t listed = static_cast<uint64_t>(lobby_->GetCount());
    const uint64_t size = pageSize_;
    // With size 10 and 10 matches listed, moving to page 2 gives 10 <= 10 and fetches. With 15
    // listed, 15 <= 10 is false, so the five already loaded are shown.
    if (listed < page_ * size && listed <= size * (page_ - 1)) {
        FetchLobbyPage(ticket);
        return;
    }
    const int32_t t = CurrentTicket(ticket);
    listeners_.Notify([t](IAsyncUserListener* l) { l->OnLobbyPage(t, kAsyncDone); });
}

// Needs no request, because lobby_ keeps the matches of earlier pages. On page 1 the page stays
// put and the call still reports done.
void AsyncUser::PreviousLobbyPage(int32_t* ticket) {
    const int32_t t = CurrentTicket(ticket);
    if (!lobby_) {
        listeners_.Notify([t](IAsyncUserListener* l) { l->OnLobbyPage(t, kAsyncNothingToDo); });
        return;
    }
    if (page_ > 1) --page_;
    listeners_.Notify([t](IAsyncUserListener* l) { l->OnLobbyPage(t, kAsyncDone); });
}

void AsyncUser::DeleteMatch(const char* matchId, int32_t* ticket) {
    const int32_t t = TakeTicket(ticket);
    const std::string id = Text(matchId);
    RefPtr<AsyncGames> match;
    // Adopt takes over the reference that FindById hands out; a plain assignment would add another
    // and leak the match. The user's own list is searched first, then the lobby.
    if (userMatches_) match = RefPtr<AsyncGames>::Adopt(userMatches_->FindById(id));
    if (!match && lobby_) match = RefPtr<AsyncGames>::Adopt(lobby_->FindById(id));
    // Unknown matches and those of other owners are answered locally, without troubling the
    // service.
    if (!match || !match->IsOwner()) {
        listeners_.Notify([t](IAsyncUserListener* l) { l->OnMatchDeleted(t, kAsyncNothingToDo, nullptr); });
        return;
    }
    Value key;
    match->WriteMatchKey(key);
    Request request = Begin("async_game", "delete");
    request.GetParams().AppendValue(&key);
    // The lists stay unchanged for now; OnDeleteReply removes the match once the service confirms.
    request.Send(client_, this, &AsyncUser::OnDeleteReply, t);
}

void AsyncUser::CreateMatch(const char* gameType, uint32_t maxUsers, int32_t* ticket) {
    const int32_t t = TakeTicket(ticket);
    Value object;
    object.GetMemberByString("gameType")->SetAsString(Text(gameType));
    // New matches are requested in the lobby state; Start is a separate step.
    object.GetMemberByString("lobbyOrInProgress")->SetAsString(kLobby);
    object.GetMemberByString("maxUsers")->SetAsUInt(maxUsers);
    Request request = Begin("async_game", "create");
    request.GetParams().AppendValue(&object);
    request.Send(client_, this, &AsyncUser::OnCreateReply, t);
}

// Counts the matches on the current page, not in the whole list. With 25 listed, size 10 and page
// 3, 20 come before, so the answer is 5. A page beyond the end gives 0 rather than a negative
// number.
int32_t AsyncUser::GetLobbyMatchCount() const {
    if (!lobby_) return 0;
    const int64_t n = lobby_->GetCount();
    const int64_t s = pageSize_;
    if (n <= s) return static_cast<int32_t>(n);
    const int64_t before = s * (static_cast<int64_t>(page_) - 1);
    const int64_t rest = n - before;
    return static_cast<int32_t>(rest < 0 ? 0 : (rest < s ? rest : s));
}

AsyncGames* AsyncUser::GetLobbyMatch(int32_t index) {
    if (!lobby_ || index < 0) return nullptr;
    // Turns a position on the page into one in the whole list: index 2 on page 3 with size 10 is
    // entry 22. The 64-bit sum cannot overflow before the range check.
    const int64_t at = index + static_cast<int64_t>(pageSize_) * (static_cast<int64_t>(page_) - 1);
    if (at >= lobby_->GetCount()) return nullptr;
    return lobby_->GetAt(static_cast<int32_t>(at));
}

AsyncGames* AsyncUser::FindLobbyMatch(const char* matchId) {
    return lobby_ ? lobby_->FindById(Text(matchId)) : nullptr;
}

int32_t AsyncUser::GetUserMatchCount() const {
    return userMatches_ ? userMatches_->GetCount() : 0;
}

AsyncGames* AsyncUser::GetUserMatch(int32_t index) {
    return userMatches_ ? userMatches_->GetAt(index) : nullptr;
}

AsyncGames* AsyncUser::FindUserMatch(const char* matchId) {
    return userMatches_ ? userMatches_->FindById(Text(matchId)) : nullptr;
}

bool AsyncUser::SetLobbyPageSize(uint32_t size) {
    // A size above the limit is cut down to it rather than refused, and the result is true either
    // way. Paging goes back to page 1, since page numbers depend on the size.
    pageSize_ = size > kMaxPageSize ? kMaxPageSize : size;
    lobbyKey_.SetAsValue(nullptr);
    page_ = 1;
    return true;
}

// Builds a new match object from one reply item and adds it to the list. An item that is not an
// object or has no matchId is skipped with null.
AsyncGames* AsyncUser::AddItem(AsyncMatchList& list, const Value& item) {
    std::string id;
    if (!item.IsObject() || !String(item, "matchId", id)) return nullptr;
    RefPtr<AsyncGames> match = new AsyncGames(client_, user_.Get(), id);
    match->Fill(item);
    list.Add(match.Get());
    return match.Get();
}

void AsyncUser::AddItems(AsyncMatchList& list, const Value& items) {
    if (!items.IsArray()) return;
    for (int32_t i = 0; i < items.GetMemberCount(); ++i) AddItem(list, *At(items, i));
}

void AsyncUser::OnLobbyReply(Request& r, Value* error, Value* result) {
    const int32_t t = r.GetContext();
    int32_t code = kAsyncDone;
    if (!error->IsNull()) {
        code = kAsyncServiceError;
    } else if (!result->IsObject()) {
        code = kAsyncMalformedReply;
    } else {
        const Value* key = result->FindMember("exclusiveStartKey");
        // A reply without the key makes lobbyKey_ null, which FetchLobbyPage later takes as the
        // end of the lobby.
        lobbyKey_.SetAsValue(key);
        // New items join the existing list, so earlier pages remain available for going back.
        if (!lobby_) lobby_ = std::make_unique<AsyncMatchList>();
        const Value* items = Array(*result, "items");
        if (items != nullptr) AddItems(*lobby_, *items);
        // The service had nothing for the page just requested, so the step forward is undone and
        // the user stays on the last page with matches.
        if ((items == nullptr || items->GetMemberCount() == 0) && page_ > 1) --page_;
    }
    listeners_.Notify([t, code](IAsyncUserListener* l) { l->OnLobbyPage(t, code); });
}

void AsyncUser::OnListReply(Request& r, Value* error, Value* result) {
    const int32_t t = r.GetContext();
    int32_t code = kAsyncDone;
    if (!error->IsNull()) {
        code = kAsyncServiceError;
    } else if (!result->IsObject()) {
        code = kAsyncMalformedReply;
    } else {
        // The list is created even when the reply has no items, so an empty answer leaves an empty
        // list instead of none.
        if (!userMatches_) userMatches_ = std::make_unique<AsyncMatchList>();
        if (const Value* items = Array(*result, "items")) AddItems(*userMatches_, *items);
    }
    listeners_.Notify([t, code](IAsyncUserListener* l) { l->OnUserMatchesListed(t, code); });
}

void AsyncUser::OnCreateReply(Request& r, Value* error, Value* result) {
    const int32_t t = r.GetContext();
    if (!error->IsNull() || !result->IsObject()) {
        const int32_t code = error->IsNull() ? kAsyncMalformedReply : kAsyncServiceError;
        listeners_.Notify([t, code](IAsyncUserListener* l) { l->OnMatchCreated(t, code, nullptr); });
        return;
    }
    if (!userMatches_) userMatches_ = std::make_unique<AsyncMatchList>();
    AddItem(*userMatches_, *result);
    // The new match also belongs in the lobby if that game type is being browsed. AddItem builds a
    // separate object for each list, so a later change to one does not show in the other.
    if (TextMember(*result, "gameType") == lobbyGameType_) {
        if (!lobby_) lobby_ = std::make_unique<AsyncMatchList>();
        AddItem(*lobby_, *result);
    }
    // Listeners receive the object from the user's own list; match holds its reference until the
    // notice is over.
    RefPtr<AsyncGames> match =
        RefPtr<AsyncGames>::Adopt(userMatches_->FindById(TextMember(*result, "matchId")));
    listeners_.Notify([&](IAsyncUserListener* l) { l->OnMatchCreated(t, kAsyncDone, match.Get()); });
}

void AsyncUser::OnDeleteReply(Request& r, Value* error, Value* result) {
    const int32_t t = r.GetContext();
    if (!error->IsNull() || !result->IsObject()) {
        const int32_t code = error->IsNull() ? kAsyncMalformedReply : kAsyncServiceError;
        listeners_.Notify([t, code](IAsyncUserListener* l) { l->OnMatchDeleted(t, code, nullptr); });
        return;
    }
    // The id comes from the reply, not from the call that asked for the deletion. Both lists are
    // searched because a match can be in each.
    const std::string id = TextMember(*result, "matchId");
    if (userMatches_) userMatches_->Remove(id);
    if (lobby_) lobby_->Remove(id);
    listeners_.Notify([&](IAsyncUserListener* l) { l->OnMatchDeleted(t, kAsyncDone, id.c_str()); });
}

// ---- provider ---------------------------------------------------------------

AsyncUser* AsyncProvider::GetAsyncUser(User* user) {
    if (user == nullptr) return nullptr;
    // The map lookup makes an empty slot for a new user, which the next line fills; later calls
    // hand out the same object with its lists and page.
    RefPtr<AsyncUser>& slot = users_[user];
    if (!slot) slot = new AsyncUser(client_, user);
    return Hand(slot);
}

void AsyncProvider::RemoveAsyncUser(User* user) {
    // Releases the provider's reference only, so the object lives on while callers hold it. A
    // later GetAsyncUser starts a new one.
    users_.erase(user);
}

}  // namespace Orbwire
