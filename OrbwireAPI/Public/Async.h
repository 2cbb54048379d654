// Asynchronous games: turn-by-turn matches kept on the service. Each user
// browses a paged lobby of one game type and lists its own matches; every
// match carries its own requests. Requests hand back a ticket and the
// matching notice carries it again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

// Keeps a local picture of the service's matches that callers read at once, while changes travel
// as requests and come back as replies. The provider maps a user to its AsyncUser, which holds two
// match lists, one for the lobby and one for the user's own matches. Each request names a private
// reply method that receives an error and a result, and listeners then hear a ticket and a status
// code. Paging relies on the game type, page and size remembered between calls, so BrowseLobby has
// to come before NextLobbyPage or PreviousLobbyPage.
class AsyncGames;
class Client;
class FriendUser;
class LocalDataStore;
class Request;
class User;

// Codes of the asynchronous-game notices.
enum AsyncStatus : int32_t {
    // The enum is unscoped, so a code passes into the notices' int32_t parameters without a cast.
    kAsyncDone = 0,
    kAsyncNothingToDo = 1,
    kAsyncServiceError = 2,
    kAsyncMalformedReply = 3,
    kAsyncMatchFull = 4,
};

// Scoped, unlike AsyncStatus, so GetState must cast it: a match in progress reads as 2. No state
// has the value 0.
enum class AsyncMatchState : int32_t { kLobby = 1, kInProgress = 2 };

// The empty bodies let a listener override just the notices it wants. Mark overrides as such: a
// signature that differs slightly would compile, and the empty body would still run.
class IAsyncUserListener : public RefCounted {
public:
    virtual void OnLobbyPage(int32_t /*ticket*/, int32_t /*code*/) {}
    virtual void OnUserMatchesListed(int32_t /*ticket*/, int32_t /*code*/) {}
    virtual void OnMatchCreated(int32_t /*ticket*/, int32_t /*code*/, AsyncGames*) {}
    virtual void OnMatchDeleted(int32_t /*ticket*/, int32_t /*code*/, const char* /*matchId*/) {}
};

class IAsyncGamesListener : public RefCounted {
public:
    virtual void OnMatchUpdated(int32_t /*ticket*/, int32_t /*code*/, AsyncGames*) {}
};

class AsyncGames : public RefCounted {
public:
    AsyncGames(Client* client, User* user, const std::string& matchId);
    virtual void AddListener(IAsyncGamesListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IAsyncGamesListener* l) { listeners_.Remove(l); }
    // Points into the member string, so copy the text if it must outlive this object or a later
    // Fill.
    virtual const char* GetGameType() const { return gameType_.c_str(); }
    virtual const char* GetMatchId() const { return matchId_.c_str(); }
    virtual int32_t GetState() const { return static_cast<int32_t>(state_); }
    virtual uint32_t GetRevision() const { return revision_; }
    virtual bool IsCompleted() const { return completed_; }
    virtual bool IsOwner() const;
    virtual LocalDataStore* GetMatchData();  // reference added
    virtual int32_t GetUserCount() const { return static_cast<int32_t>(users_.size()); }
    virtual FriendUser* GetMatchUser(int32_t index);  // reference added
    virtual int32_t GetInvitedUserCount() const { return static_cast<int32_t>(invited_.size()); }
    virtual FriendUser* GetInvitedUser(int32_t index);  // reference added
    virtual void Join(int32_t* ticket);
    virtual void Leave(int32_t* ticket);
    virtual void Start(int32_t* ticket);
    virtual void End(int32_t* ticket);
    virtual void Get(int32_t* ticket);
    virtual void UpdateGameData(int32_t* ticket);
    virtual void InviteUser(const char* userId, int32_t* ticket);
    virtual void UninviteUser(const char* userId, int32_t* ticket);
    virtual void Reserved() {}

    // The separate userCount_ field, not the length of users_. If the field is 4 and three users
    // are held, this returns 4 while GetUserCount returns 3, so bound an index for GetMatchUser by
    // GetUserCount.
    uint32_t GetUserCountField() const { return userCount_; }
    const std::string& GetOwner() const { return owner_; }
    // Every member is read with its default, so a missing one resets the field.
    void Fill(const Value& reply);
    // {"matchId", "gameType", "lobbyOrInProgress"}.
    void WriteMatchKey(Value& key) const;

private:
    using Handler = void (AsyncGames::*)(Request&, Value*, Value*);
    // Private, so a match can't be deleted directly or made on the stack; it goes when its last
    // reference is released. Defined out of line because the RefPtr members hold types that are
    // only declared here.
    ~AsyncGames() override;
    // The handler is a member pointer, so a new kind of reply needs a method with the same three
    // parameters.
    void Send(const char* service, const char* method, const Value& object, int32_t* ticket, Handler handler);
    void SendWithKey(const char* service, const char* method, int32_t* ticket, Handler handler);
    void Notify(int32_t ticket, int32_t code);
    void OnJoinReply(Request& r, Value* error, Value* result);
    void OnLeaveReply(Request& r, Value* error, Value* result);
    void OnRefreshReply(Request& r, Value* error, Value* result);
    void OnGameDataReply(Request& r, Value* error, Value* result);
    void SendListChange(const char* method, const char* userId, int32_t* ticket);

    ListenerSet<IAsyncGamesListener> listeners_;
    // Holds no reference: the client owns the provider through its catalogues, and a counted
    // pointer back would form a cycle that keeps them all alive.
    Client* client_;
    RefPtr<User> user_;
    std::string owner_;
    std::string matchId_;
    std::string gameType_;
    uint32_t userCount_ = 0;
    uint32_t revision_ = 0;
    AsyncMatchState state_ = AsyncMatchState::kLobby;
    std::vector<RefPtr<FriendUser>> users_;
    std::vector<RefPtr<FriendUser>> invited_;
    bool completed_ = false;
    RefPtr<LocalDataStore> matchData_;
};

// Matches in the order added, one reference each.
class AsyncMatchList {
public:
    // Doesn't look for duplicates: adding a match twice stores it twice, and GetCount counts both.
    void Add(AsyncGames* match) { matches_.push_back(RefPtr<AsyncGames>(match)); }
    void Remove(const std::string& matchId);
    int32_t GetCount() const { return static_cast<int32_t>(matches_.size()); }
    AsyncGames* FindById(const std::string& matchId) const;  // reference added
    AsyncGames* GetAt(int32_t index) const;                  // reference added

private:
    std::vector<RefPtr<AsyncGames>> matches_;
};

class AsyncUser : public RefCounted {
public:
    // The service's largest lobby page.
    static constexpr uint32_t kMaxPageSize = 50;

    AsyncUser(Client* client, User* user);
    virtual void AddListener(IAsyncUserListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IAsyncUserListener* l) { listeners_.Remove(l); }
    virtual void ListUserMatches(int32_t* ticket);
    virtual void BrowseLobby(const char* gameType, int32_t* ticket);
    virtual void NextLobbyPage(int32_t* ticket);
    virtual void PreviousLobbyPage(int32_t* ticket);
    virtual void DeleteMatch(const char* matchId, int32_t* ticket);
    virtual void CreateMatch(const char* gameType, uint32_t maxUsers, int32_t* ticket);
    virtual int32_t GetLobbyMatchCount() const;
    virtual AsyncGames* GetLobbyMatch(int32_t index);  // reference added
    virtual AsyncGames* FindLobbyMatch(const char* matchId);
    virtual int32_t GetUserMatchCount() const;
    virtual AsyncGames* GetUserMatch(int32_t index);
    virtual AsyncGames* FindUserMatch(const char* matchId);
    virtual bool SetLobbyPageSize(uint32_t size);

    uint32_t GetPage() const { return page_; }
    uint32_t GetPageSize() const { return pageSize_; }
    // Refers to the member itself, so copy the value to keep it beyond this object or a later
    // change of key.
    const Value& GetLobbyKey() const { return lobbyKey_; }

private:
    using Handler = void (AsyncUser::*)(Request&, Value*, Value*);
    ~AsyncUser() override;
    Request Begin(const char* service, const char* method) const;
    // Takes no game type or page, so what it asks for can come only from the members, which must
    // be set before the call.
    void FetchLobbyPage(int32_t* ticket);
    // Makes a match of each list item whose "matchId" is a text.
    void AddItems(AsyncMatchList& list, const Value& items);
    AsyncGames* AddItem(AsyncMatchList& list, const Value& item);
    void OnLobbyReply(Request& r, Value* error, Value* result);
    void OnListReply(Request& r, Value* error, Value* result);
    void OnCreateReply(Request& r, Value* error, Value* result);
    void OnDeleteReply(Request& r, Value* error, Value* result);

    ListenerSet<IAsyncUserListener> listeners_;
    Client* client_;
    RefPtr<User> user_;
    // Separate from userMatches_, so removing a match from one list leaves the other as it was. A
    // match that a caller still references outlives its removal from both.
    std::unique_ptr<AsyncMatchList> lobby_;
    std::unique_ptr<AsyncMatchList> userMatches_;
    Value lobbyKey_;
    std::string lobbyGameType_;
    uint32_t page_ = 1;
    // Starts at the ceiling, so pages hold 50 matches unless SetLobbyPageSize changes it; page_
    // counts from 1, not 0.
    uint32_t pageSize_ = kMaxPageSize;
};

class AsyncProvider : public RefCounted {
public:
    explicit AsyncProvider(Client* client) : client_(client) {}
    virtual AsyncUser* GetAsyncUser(User* user);  // reference added
    virtual void RemoveAsyncUser(User* user);
    virtual void Update() {}
    virtual void Initialise() {}
    void Clear() { users_.clear(); }

private:
    // Can be defaulted here because AsyncUser is already complete, which releasing the map's
    // entries needs.
    ~AsyncProvider() override = default;
    Client* client_;
    // The key is a bare pointer without a reference. The AsyncUser stored beside it holds a
    // counted one to its user, which keeps the address from being reused by another user while the
    // entry exists.
    std::map<User*, RefPtr<AsyncUser>> users_;
};

}  // namespace Orbwire
