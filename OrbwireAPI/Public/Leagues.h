// League calls: one request per operation, the reply handed unread to the
// listeners with the caller's ticket.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

// Turns each league operation into a request and its reply into a listener callback. A public
// method names a private handler of this class for its request, and that handler passes the reply
// to Deliver together with the listener method to call. The object itself holds just the client
// and the listeners; the ticket ties a callback to the call that caused it.
class Client;
class Leagues;

// The next number of the one ticket counter shared by leagues, asynchronous
// games and cloud objects; the first is 1.
int32_t NextRequestTicket();

// All callbacks share one signature so that a single pointer type, Leagues::Notification, can name
// any of them; changing one alone breaks its handler's call to Deliver.
class ILeaguesListener : public RefCounted {
public:
    // The number is the ticket. Since its counter is shared, a listener must not expect
    // consecutive values: if a cloud object takes 2 between two league calls, those calls hold 1
    // and 3.
    virtual void OnGetLeagueData(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnGetRecentActivity(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnGetRecommendedLeague(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnGetTopLeagues(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnGetUserInfo(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnGetUserLeague(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnJoinLeague(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnLeaveLeague(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnUpdateLeagueScore(Leagues*, int32_t, Value*, Value*) {}
    virtual void OnUpdateUser(Leagues*, int32_t, Value*, Value*) {}
};

// The destructor is private, so an instance cannot live on the stack or be deleted directly; it is
// made with new and given up through its reference count.
class Leagues : public RefCounted {
public:
    // Keeps a bare pointer and adds no reference, so the client must outlive every use this object
    // makes of it.
    explicit Leagues(Client* client) : client_(client) {}

    // Registration is for the whole object, not for one call, so a listener tells its own replies
    // apart by ticket.
    virtual void AddListener(ILeaguesListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(ILeaguesListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    virtual void GetLeagueData(IUser* user, int32_t* ticket);
    virtual void GetRecentActivity(IUser* user, int32_t* ticket, const char* leagueId);
    virtual void GetRecommendedLeague(IUser* user, int32_t* ticket);
    virtual void GetTopLeagues(IUser* user, int32_t* ticket);
    virtual void GetUserInfo(IUser* user, int32_t* ticket);
    virtual void GetUserLeague(IUser* user, int32_t* ticket);
    // Takes a league's name where GetRecentActivity takes an id; both are plain texts, so the
    // compiler will not catch a mix-up.
    virtual void JoinLeague(IUser* user, int32_t* ticket, const char* leagueName);
    virtual void LeaveLeague(IUser* user, int32_t* ticket);
    // A null metadata value is sent as null.
    virtual void UpdateLeagueScore(IUser* user, int32_t* ticket, int32_t score, const Value* metadata);
    virtual void UpdateUser(IUser* user, int32_t* ticket, const Value* metadata);
    virtual void Initialise() {}

    void Start() {}

private:
    using Notification = void (ILeaguesListener::*)(Leagues*, int32_t, Value*, Value*);
    using Handler = void (Leagues::*)(Request&, Value*, Value*);
    ~Leagues() override = default;
    // The request with the three common parameters: token, device id, build id.
    Request Begin(IUser* user, const char* method) const;
    void Send(Request& request, int32_t* ticket, Handler handler);
    // Calling through a pointer to a virtual member still reaches the listener's override, which
    // lets one function serve every operation.
    void Deliver(Request& request, Value* error, Value* result, Notification notification);

    // A Handler has no parameter for the notification, so each operation needs its own small
    // function to supply it. A new operation needs a listener callback, a public method and a
    // handler like this one.
    void OnGetLeagueData(Request& r, Value* e, Value* v) {
        Deliver(r, e, v, &ILeaguesListener::OnGetLeagueData);
    }
    void OnGetRecentActivity(Request& r, Value* e, Value* v) {
        Deliver(r, e, v, &ILeaguesListener::OnGetRecentActivity);
    }
    void OnGetRecommendedLeague(Request& r, Value* e, Value* v) {
        Deliver(r, e, v, &ILeaguesListener::OnGetRecommendedLeague);
    }
    void OnGetTopLeagues(Request& r, Value* e, Value* v) {
        Deliver(r, e, v, &ILeaguesListener::OnGetTopLeagues);
    }
    void OnGetUserInfo(Request& r, Value* e, Value* v) { Deliver(r, e, v, &ILeaguesListener::OnGetUserInfo); }
    void OnGetUserLeague(Request& r, Value* e, Value* v) {
        Deliver(r, e, v, &ILeaguesListener::OnGetUserLeague);
    }
    void OnJoinLeague(Request& r, Value* e, Value* v) { Deliver(r, e, v, &ILeaguesListener::OnJoinLeague); }
    void OnLeaveLeague(Request& r, Value* e, Value* v) { Deliver(r, e, v, &ILeaguesListener::OnLeaveLeague); }
    void OnUpdateLeagueScore(Request& r, Value* e, Value* v) {
        Deliver(r, e, v, &ILeaguesListener::OnUpdateLeagueScore);
    }
    void OnUpdateUser(Request& r, Value* e, Value* v) { Deliver(r, e, v, &ILeaguesListener::OnUpdateUser); }

    Client* client_;
    ListenerSet<ILeaguesListener> listeners_;
};

}  // namespace Orbwire
