/*
 * Turns league operations into "leagues" requests and reports their outcomes to registered
 * listeners. Each public operation builds its request with Begin, appends its own arguments if it
 * has some, then hands it to Send with the member function that will handle the reply. Send
 * numbers the request, and Deliver passes that number to the listeners, so a caller can match an
 * outcome to the call that caused it.
 */
#include "OrbwireAPI/Public/Leagues.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

// One counter serves all Leagues objects, so tickets from different instances do not repeat until
// the integer range is exhausted.
int32_t g_nextTicket = 1;

}  // namespace

// Returns the value before the increment: the first call gives 1 and leaves 2 for the next.
int32_t NextRequestTicket() {
    return g_nextTicket++;
}

// Parameters are positional: auth token, device id, build id, then whatever the operation appends.
// A null user still fills the token slot through Text, so later positions do not shift.
Request Leagues::Begin(IUser* user, const char* method) const {
    Request request("leagues", method);
    Value& params = request.GetParams();
    params.AppendString(Text(user != nullptr ? user->GetAuthToken() : nullptr));
    params.AppendString(client_->GetDeviceId());
    params.AppendString(client_->GetBuildId().c_str());
    return request;
}

// The ticket is stored for the caller before the request goes out, so it is already set if a reply
// arrives during the send. Passing null just skips the store.
void Leagues::Send(Request& request, int32_t* ticket, Handler handler) {
    const int32_t t = NextRequestTicket();
    if (ticket != nullptr) *ticket = t;
    request.Send(client_, this, handler, t);
}

void Leagues::Deliver(Request& request, Value* error, Value* result, Notification notification) {
    const int32_t ticket = request.GetContext();
    listeners_.Notify([&](ILeaguesListener* l) { (l->*notification)(this, ticket, error, result); });
}

void Leagues::GetLeagueData(IUser* user, int32_t* ticket) {
    Request r = Begin(user, "getLeagueData");
    Send(r, ticket, &Leagues::OnGetLeagueData);
}

void Leagues::GetRecentActivity(IUser* user, int32_t* ticket, const char* leagueId) {
    Request r = Begin(user, "getRecentActivity");
    r.GetParams().AppendString(Text(leagueId));
    Send(r, ticket, &Leagues::OnGetRecentActivity);
}

void Leagues::GetRecommendedLeague(IUser* user, int32_t* ticket) {
    Request r = Begin(user, "getRecommendedLeague");
    Send(r, ticket, &Leagues::OnGetRecommendedLeague);
}

void Leagues::GetTopLeagues(IUser* user, int32_t* ticket) {
    Request r = Begin(user, "getTopLeagues");
    Send(r, ticket, &Leagues::OnGetTopLeagues);
}

void Leagues::GetUserInfo(IUser* user, int32_t* ticket) {
    Request r = Begin(user, "getUserInfo");
    Send(r, ticket, &Leagues::OnGetUserInfo);
}

void Leagues::GetUserLeague(IUser* user, int32_t* ticket) {
    Request r = Begin(user, "getUserLeague");
    Send(r, ticket, &Leagues::OnGetUserLeague);
}

void Leagues::JoinLeague(IUser* user, int32_t* ticket, const char* leagueName) {
    Request r = Begin(user, "joinLeague");
    r.GetParams().AppendString(Text(leagueName));
    Send(r, ticket, &Leagues::OnJoinLeague);
}

void Leagues::LeaveLeague(IUser* user, int32_t* ticket) {
    Request r = Begin(user, "leaveLeague");
    Send(r, ticket, &Leagues::OnLeaveLeague);
}

// Score must precede metadata, making them the fourth and fifth parameters.
void Leagues::UpdateLeagueScore(IUser* user, int32_t* ticket, int32_t score, const Value* metadata) {
    Request r = Begin(user, "updateLeagueScore");
    r.GetParams().AppendInt(score);
    r.GetParams().AppendValue(metadata);
    Send(r, ticket, &Leagues::OnUpdateLeagueScore);
}

void Leagues::UpdateUser(IUser* user, int32_t* ticket, const Value* metadata) {
    Request r = Begin(user, "updateUser");
    r.GetParams().AppendValue(metadata);
    Send(r, ticket, &Leagues::OnUpdateUser);
}

}  // namespace Orbwire
