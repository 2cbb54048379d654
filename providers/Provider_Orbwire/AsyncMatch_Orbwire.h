// One local user's asynchronous games (AsyncUser_Orbwire) and the records of
// their matches (AsyncMatch_Orbwire). A caller keeps a record only until the
// next reply that drops it: a list reply deletes the records it replaces, a
// match reply the player records. Requests answer their delegate once with
// the library's status code, and with no record once their match is gone.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Async.h"
#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/FriendsService_Orbwire.h"
#include "providers/Provider_Orbwire/UserData_Orbwire.h"

namespace Gantry {
class User;
}

class AsyncMatch_Orbwire;
class AsyncUser_Orbwire;

// Status codes of the requests.
enum AsyncStatus : int32_t {
    kAsyncDone = 0,
    kAsyncNothingToDo = 1,
    kAsyncServiceError = 2,
    kAsyncBadReply = 3,
    kAsyncMatchFull = 4,
};

using AsyncStatusCallback = Gantry::Delegate1<void, int32_t>;
using AsyncMatchCallback = Gantry::Delegate2<void, int32_t, AsyncMatch_Orbwire*>;

class AsyncMatchRequestListener final : public Orbwire::IAsyncGamesListener {
public:
    AsyncMatchRequestListener(AsyncMatch_Orbwire* owner, Orbwire::AsyncGames* match,
                              const AsyncMatchCallback& done)
        : owner_(owner), match_(match), done_(done) {}
    void OnMatchUpdated(int32_t ticket, int32_t code, Orbwire::AsyncGames* match) override;
    void Detach() { owner_ = nullptr; }
    int32_t* Ticket() { return &ticket_; }

private:
    AsyncMatch_Orbwire* owner_;
    Orbwire::AsyncGames* match_;  // the library match whose listener set holds this
    AsyncMatchCallback done_;
    int32_t ticket_ = 0;
};

class AsyncMatch_Orbwire {
public:
    explicit AsyncMatch_Orbwire(Orbwire::AsyncGames* match) : match_(match) {}
    virtual ~AsyncMatch_Orbwire();
    AsyncMatch_Orbwire(const AsyncMatch_Orbwire&) = delete;
    AsyncMatch_Orbwire& operator=(const AsyncMatch_Orbwire&) = delete;

    const char* GetGameType() const { return match_->GetGameType(); }
    const char* GetMatchId() const { return match_->GetMatchId(); }
    // 1 lobby, 2 in progress.
    int32_t GetState() const { return match_->GetState(); }
    int32_t GetUserCount() const { return match_->GetUserCount(); }
    int32_t GetInvitedUserCount() const { return match_->GetInvitedUserCount(); }
    // Kept until the next reply to a request of this match.
    FriendUser_Orbwire* GetUser(int32_t index) { return UserAt(users_, index, false); }
    FriendUser_Orbwire* GetInvitedUser(int32_t index) { return UserAt(invitedUsers_, index, true); }
    bool IsCompleted() const { return match_->IsCompleted(); }
    bool IsOwner() const { return match_->IsOwner(); }
    // The match's shared data document, made on first request; null when
    // the match has none.
    UserData_Orbwire* GetData();
    void Join(const AsyncMatchCallback& done);
    void Leave(const AsyncMatchCallback& done);
    void Start(const AsyncMatchCallback& done);
    // Sends the pending changes of the data document.
    void SendData(const AsyncMatchCallback& done);
    void End(const AsyncMatchCallback& done);
    void Refresh(const AsyncMatchCallback& done);
    // A null player sends nothing and calls nothing.
    void InviteUser(FriendUser_Orbwire* user, const AsyncMatchCallback& done);
    void UninviteUser(FriendUser_Orbwire* user, const AsyncMatchCallback& done);
    Orbwire::AsyncGames* GetMatch() const { return match_.Get(); }

    // A reply to one of this match's requests.
    void OnReply(AsyncMatchRequestListener* listener);

private:
    using Send = void (*)(Orbwire::AsyncGames&, int32_t*, const char*);
    void Request(const AsyncMatchCallback& done, Send send, const char* userId = nullptr);
    FriendUser_Orbwire* UserAt(std::vector<std::unique_ptr<FriendUser_Orbwire>>& users, int32_t index,
                               bool invited);

    Orbwire::RefPtr<Orbwire::AsyncGames> match_;
    std::vector<std::unique_ptr<FriendUser_Orbwire>> users_;
    std::vector<std::unique_ptr<FriendUser_Orbwire>> invitedUsers_;
    std::set<AsyncMatchRequestListener*> pendingRequests_;
    std::unique_ptr<UserData_Orbwire> data_;
};

class AsyncUserRequestListener final : public Orbwire::IAsyncUserListener {
public:
    AsyncUserRequestListener(AsyncUser_Orbwire* owner, const AsyncStatusCallback& status,
                             const AsyncMatchCallback& created)
        : owner_(owner), status_(status), created_(created) {}
    void OnLobbyPage(int32_t ticket, int32_t code) override;
    void OnUserMatchesListed(int32_t ticket, int32_t code) override;
    void OnMatchCreated(int32_t ticket, int32_t code, Orbwire::AsyncGames* match) override;
    void OnMatchDeleted(int32_t ticket, int32_t code, const char* matchId) override;
    void Detach() { owner_ = nullptr; }
    int32_t* Ticket() { return &ticket_; }

private:
    // Leaves the library object; the owner forgets it.
    void Finish();
    AsyncUser_Orbwire* owner_;
    AsyncStatusCallback status_;
    AsyncMatchCallback created_;
    int32_t ticket_ = 0;
};

class AsyncUser_Orbwire final : public Gantry::IAsyncUser {
public:
    AsyncUser_Orbwire(Orbwire::AsyncUser* asyncUser, Gantry::User* user)
        : asyncUser_(asyncUser), user_(user) {}
    ~AsyncUser_Orbwire() override;

    void CreateMatch(const char* gameType, int32_t maxUsers, const AsyncMatchCallback& done);
    void BrowseLobby(const char* gameType, const AsyncStatusCallback& done);
    void ListMatches(const AsyncStatusCallback& done);
    void NextLobbyPage(const AsyncStatusCallback& done);
    void PreviousLobbyPage(const AsyncStatusCallback& done);
    // A null record answers kAsyncNothingToDo at once.
    void DeleteMatch(AsyncMatch_Orbwire* match, const AsyncStatusCallback& done);
    int32_t GetLobbyMatchCount() const { return asyncUser_->GetLobbyMatchCount(); }
    AsyncMatch_Orbwire* GetLobbyMatch(int32_t index);
    int32_t GetMatchCount() const { return asyncUser_->GetUserMatchCount(); }
    AsyncMatch_Orbwire* GetMatch(int32_t index);
    AsyncMatch_Orbwire* FindMatch(const char* matchId);
    // The library caps the size and answers for it.
    bool SetLobbyPageSize(int32_t size) { return asyncUser_->SetLobbyPageSize(static_cast<uint32_t>(size)); }
    Orbwire::AsyncUser* GetAsyncUser() const { return asyncUser_.Get(); }
    Gantry::User* GetUser() const { return user_; }

    // The replies (through the request listeners).
    void OnLobbyPage();
    void OnUserMatchesListed();
    AsyncMatch_Orbwire* OnMatchCreated(Orbwire::AsyncGames* match);
    void OnMatchDeleted(const char* matchId);
    void Forget(AsyncUserRequestListener* listener) { pending_.erase(listener); }

private:
    using Records = std::map<std::string, std::unique_ptr<AsyncMatch_Orbwire>>;
    AsyncUserRequestListener* Listen(const AsyncStatusCallback& status, const AsyncMatchCallback& created);
    // The record of a library match in the map (made when missing); takes
    // over the reference the library getter added.
    AsyncMatch_Orbwire* Adopt(Records& records, Orbwire::AsyncGames* match);
    AsyncMatch_Orbwire* Replace(Records& records, Orbwire::AsyncGames* match);
    static void Drop(Records& records, const std::string& matchId);

    Orbwire::RefPtr<Orbwire::AsyncUser> asyncUser_;
    Records matches_;
    Records lobbyMatches_;
    std::set<AsyncUserRequestListener*> pending_;
    Gantry::User* user_;  // not owned
};
