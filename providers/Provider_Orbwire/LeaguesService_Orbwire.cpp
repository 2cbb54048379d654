/*
 * Turns league operations into requests to the online service and the replies into delegate calls.
 * An operation packs its arguments into one lambda that sends and its reply handling into another;
 * Send looks up the slot's user and the leagues object, registers a LeaguesRequestListener and
 * runs the sending lambda, which passes the listener's ticket field to the library. The listener
 * hands a reply on only if kind and ticket match. When Send returns false the operation answers
 * its delegate itself with failure values, so the operations return true either way. The league id
 * stored by joins and lookups is read back by GetRecentActivity.
 */
#include "providers/Provider_Orbwire/LeaguesService_Orbwire.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Leagues.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Public/Value.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/LeagueReplies.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"

namespace {

using namespace LeagueReplies;
using Kind = LeaguesService_Orbwire::RequestKind;

constexpr const char* kLeaguesSection = "leagues";
constexpr const char* kLeagueIdKey = "leagueID";
// JoinLeague compares these texts with the whole error message; any other wording is reported as
// an internal error.
constexpr const char* kInappropriateName = "league name contains inappropriate word";
constexpr const char* kLeagueFull = "new league is full";

// Hears the reply of one request: the one of its kind carrying its ticket.
// The leagues object's listener set holds its only reference; the listener
// removes itself once it has answered.
class LeaguesRequestListener final : public Orbwire::ILeaguesListener {
public:
    LeaguesRequestListener(Kind kind, Gantry::SmartPtr<Gantry::UserSlot> slot,
                           LeaguesService_Orbwire::ReplyHandler onReply)
        : kind_(kind), slot_(std::move(slot)), onReply_(std::move(onReply)) {}

    // The library writes the ticket straight into the listener through this address. Copying it
    // over after the send would be too late for a reply raised inside the send, because Reply
    // needs it for the comparison.
    int32_t* GetTicketField() { return &ticket_; }

    void OnGetLeagueData(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kGetLeagueData, l, t, e, r);
    }
    void OnGetRecentActivity(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kGetRecentActivity, l, t, e, r);
    }
    void OnGetRecommendedLeague(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e,
                                Orbwire::Value* r) override {
        Reply(Kind::kGetRecommendedLeague, l, t, e, r);
    }
    void OnGetTopLeagues(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kGetTopLeagues, l, t, e, r);
    }
    void OnGetUserInfo(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kGetUserInfo, l, t, e, r);
    }
    void OnGetUserLeague(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kGetUserLeague, l, t, e, r);
    }
    void OnJoinLeague(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kJoinLeague, l, t, e, r);
    }
    void OnLeaveLeague(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kLeaveLeague, l, t, e, r);
    }
    void OnUpdateLeagueScore(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kUpdateLeagueScore, l, t, e, r);
    }
    void OnUpdateUser(Orbwire::Leagues* l, int32_t t, Orbwire::Value* e, Orbwire::Value* r) override {
        Reply(Kind::kUpdateUser, l, t, e, r);
    }

private:
    void Reply(Kind kind, Orbwire::Leagues* leagues, int32_t ticket, Orbwire::Value* error,
               Orbwire::Value* result) {
        // Replies to other requests can reach this listener too, so both the kind and the ticket
        // have to match.
        if (kind != kind_ || ticket != ticket_ || answered_) return;
        // Set before the handler runs, so a matching reply raised from inside the handler cannot
        // answer the delegate a second time.
        answered_ = true;
        // Stands in for a missing error or result, which lets the handlers call IsNull or IsObject
        // without testing the pointers. It lives only for this call, so a handler must not keep
        // the pointers it gets.
        Orbwire::Value null;
        onReply_(error != nullptr ? error : &null, result != nullptr ? result : &null,
                 slot_ ? slot_->user.Get() : nullptr);
        // Has to stay the last statement: the listener may be destroyed inside it together with
        // its handler and slot reference, so no member may be touched afterwards.
        if (leagues != nullptr) leagues->RemoveListener(this);  // the last reference goes here
    }

    Kind kind_;
    // The slot is held rather than the user. The user is looked up when the reply arrives, and the
    // handler gets null if the slot is empty by then.
    Gantry::SmartPtr<Gantry::UserSlot> slot_;
    LeaguesService_Orbwire::ReplyHandler onReply_;
    int32_t ticket_ = 0;
    bool answered_ = false;
};

// Saves the id in the user's data, wrapped in a transaction if asked. An empty id is written like
// any other, which is how LeaveLeague clears the stored one; without a user nothing happens.
void StoreLeagueId(Gantry::User* user, const std::string& leagueId, bool inTransaction) {
    if (user == nullptr) return;
    if (inTransaction) user->BeginTransaction();
    user->SetUserData(kLeaguesSection, kLeagueIdKey, leagueId.c_str());
    if (inTransaction) user->EndTransaction();
}

}  // namespace

const Gantry::AsciiString& LeaguesService_Orbwire::GetProviderName() const {
    // Built on the first call and kept, so the returned reference stays valid after the call.
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

// All checks come before the listener is created. False therefore means that onReply has not run
// and will not run, and the caller must answer its delegate. After true the answer belongs to
// onReply, which may already have run by the time this returns.
bool LeaguesService_Orbwire::Send(RequestKind kind, int32_t userSlot, const Sender& send,
                                  ReplyHandler onReply) {
    if (!IsActive() || client_ == nullptr) return false;
    Gantry::UserStore* store = Gantry::ServiceManager::GetInstance().GetUserStore();
    // With four slots, 0 to 3 pass while -1 and 4 are refused.
    if (store == nullptr || userSlot < 0 || userSlot >= store->GetSlotCount()) return false;
    Gantry::SmartPtr<Gantry::UserSlot> slot = store->GetSlot(userSlot);
    Gantry::User* user = slot ? slot->user.Get() : nullptr;
    auto* component = user != nullptr
                          ? static_cast<UserComponent_Orbwire*>(user->GetComponent(kOrbwireComponentName))
                          : nullptr;
    if (component == nullptr) return false;
    // This reference keeps the leagues object alive until Send returns, even if the reply comes
    // inside the send.
    Orbwire::RefPtr<Orbwire::Leagues> leagues =
        Orbwire::RefPtr<Orbwire::Leagues>::Adopt(client_->GetLeagues());
    if (!leagues) return false;
    // Registered before the request goes: a transport that fails at once
    // answers inside the send, and the listener may be gone after it.
    auto* listener = new LeaguesRequestListener(kind, slot, std::move(onReply));
    leagues->AddListener(listener);
    send(*leagues, component->GetLibraryUser(), listener->GetTicketField());
    return true;
}

// The delegate gets a code, the league id and the league's size. Each failure passes an empty id
// and -1 as the size, so the code alone tells the reasons apart.
bool LeaguesService_Orbwire::JoinLeague(const Gantry::JoinLeagueCallback& done, const char* leagueName,
                                        int32_t userSlot) {
    // A null name is sent as an empty string.
    const std::string name = leagueName != nullptr ? leagueName : "";
    const bool sent = Send(
        RequestKind::kJoinLeague, userSlot,
        [name](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.JoinLeague(u, t, name.c_str()); },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User* user) {
            if (error->IsNull()) {
                // A missing or non-numeric count is taken as 0, and the join still counts as a
                // success.
                const Orbwire::Value* countValue = result->IsObject() ? result->FindMember("count") : nullptr;
                const int32_t count =
                    countValue != nullptr && countValue->IsNumber() ? countValue->AsInt(0) : 0;
                const std::string leagueId =
                    result->IsObject() ? TextMember(*result, "leagueId") : std::string();
                StoreLeagueId(user, leagueId, true);
                Gantry::NamedEvent event("joined_league");
                event.SetInt("league_size", count);
                // A count of 3 means others were already in the league and gives "specified"; a
                // count of 1, or the 0 of a missing count, gives "created".
                event.SetString("process", count > 1 ? "specified" : "created");
                event.Send();
                // The id's text belongs to a local string, so the delegate has to copy it to keep
                // it beyond the call.
                done(Gantry::kJoinJoined, leagueId.c_str(), count);
                return;
            }
            // The message is expected as the second element of an error array. An array holding
            // some value and then "new league is full" ends as kJoinLeagueFull; an array of one
            // element, or an error of another type, leaves the message empty and ends as
            // kJoinInternalError.
            const Orbwire::Value* text =
                error->IsArray() && error->GetMemberCount() > 1 ? error->GetMemberAt(1) : nullptr;
            const std::string message =
                text != nullptr && text->IsString() ? text->AsString("") : std::string();
            int32_t code = Gantry::kJoinInternalError;
            const char* reason = "internal_error";
            if (message == kInappropriateName) {
                code = Gantry::kJoinBadName;
                reason = "bad_name";
            } else if (message == kLeagueFull) {
                code = Gantry::kJoinLeagueFull;
                reason = "full";
            }
            done(code, "", -1);
            Gantry::NamedEvent event("joined_league_failed");
            event.SetString("reason", reason);
            event.Send();
        });
    // The reply handler will not run in this case, so this is the delegate's only answer. No event
    // is sent for it.
    if (!sent) done(Gantry::kJoinNotSent, "", -1);
    return true;
}

bool LeaguesService_Orbwire::GetUserLeague(const Gantry::LeagueTextCallback& done, int32_t userSlot) {
    const bool sent = Send(
        RequestKind::kGetUserLeague, userSlot,
        [](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.GetUserLeague(u, t); },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User* user) {
            if (!error->IsNull()) return done(false, "");
            // A result that is not a string still counts as success with an empty id, and the line
            // below then overwrites the stored id with it.
            const std::string leagueId = result->IsString() ? result->AsString("") : std::string();
            StoreLeagueId(user, leagueId, true);
            done(true, leagueId.c_str());
        });
    if (!sent) done(false, "");
    return true;
}

bool LeaguesService_Orbwire::LeaveLeague(const Gantry::LeagueDoneCallback& done, int32_t userSlot) {
    const bool sent = Send(
        RequestKind::kLeaveLeague, userSlot,
        [](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.LeaveLeague(u, t); },
        [done](Orbwire::Value* error, Orbwire::Value*, Gantry::User* user) {
            // On an error the stored league id stays as it was and no event goes out.
            if (!error->IsNull()) return done(false);
            StoreLeagueId(user, std::string(), false);
            Gantry::NamedEvent("left_league").Send();
            done(true);
        });
    if (!sent) done(false);
    return true;
}

namespace {

// Score and profile updates: a metadata text sent as a string value.
LeaguesService_Orbwire::ReplyHandler DoneOnly(const Gantry::LeagueDoneCallback& done) {
    // Success is the absence of an error; the result is ignored. The delegate is captured by copy
    // because the reply may come after the caller's reference has ended.
    return [done](Orbwire::Value* error, Orbwire::Value*, Gantry::User*) { done(error->IsNull()); };
}

}  // namespace

bool LeaguesService_Orbwire::UpdateLeagueScore(const Gantry::LeagueDoneCallback& done, int32_t score,
                                               const char* metadata, int32_t userSlot) {
    // Null metadata becomes an empty string value, not a null value.
    const std::string text = metadata != nullptr ? metadata : "";
    const bool sent = Send(
        RequestKind::kUpdateLeagueScore, userSlot,
        [score, text](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) {
            // The value exists only while this lambda runs, so the library has to read the
            // metadata within the call.
            Orbwire::Value value;
            value.SetAsString(text.c_str());
            l.UpdateLeagueScore(u, t, score, &value);
        },
        DoneOnly(done));
    if (!sent) done(false);
    return true;
}

bool LeaguesService_Orbwire::UpdateUser(const Gantry::LeagueDoneCallback& done, const char* metadata,
                                        int32_t userSlot) {
    const std::string text = metadata != nullptr ? metadata : "";
    const bool sent = Send(
        RequestKind::kUpdateUser, userSlot,
        [text](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) {
            Orbwire::Value value;
            value.SetAsString(text.c_str());
            l.UpdateUser(u, t, &value);
        },
        DoneOnly(done));
    if (!sent) done(false);
    return true;
}

bool LeaguesService_Orbwire::GetUserInfo(const Gantry::LeagueUsersCallback& done, int32_t userSlot) {
    const bool sent = Send(
        RequestKind::kGetUserInfo, userSlot,
        [](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.GetUserInfo(u, t); },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User*) {
            // No ttl is read from this reply: the last argument is 0 on success and failure alike.
            // The users are read from the result itself, while GetLeagueData takes them from
            // Results.
            if (!error->IsNull()) return done(false, {}, 0);
            done(true, ReadUsers(result), 0);
        });
    if (!sent) done(false, {}, 0);
    return true;
}

bool LeaguesService_Orbwire::GetLeagueData(const Gantry::LeagueUsersCallback& done, int32_t userSlot) {
    const bool sent = Send(
        RequestKind::kGetLeagueData, userSlot,
        [](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.GetLeagueData(u, t); },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User*) {
            if (!error->IsNull()) return done(false, {}, kLeaguesDefaultTtl);
            // Dereferencing needs no test because Reply puts a null value in place of a missing
            // result.
            done(true, ReadUsers(Results(*result)), Ttl(*result));
        });
    if (!sent) done(false, {}, kLeaguesDefaultTtl);
    return true;
}

// Sends the stored league id along, so it reflects the last successful join, lookup or leave made
// through this service, unless other code has changed that entry.
bool LeaguesService_Orbwire::GetRecentActivity(const Gantry::LeagueActivityCallback& done, int32_t userSlot) {
    Gantry::UserStore* store = Gantry::ServiceManager::GetInstance().GetUserStore();
    // The slot is checked here as well as in Send because the id must be read before the sending
    // lambda is built. A bad slot only yields an empty id at this point; Send then refuses the
    // same slot and nothing is sent.
    Gantry::SmartPtr<Gantry::UserSlot> slot =
        store != nullptr && userSlot >= 0 && userSlot < store->GetSlotCount() ? store->GetSlot(userSlot)
                                                                              : nullptr;
    const char* stored =
        slot && slot->user ? slot->user->GetUserData(kLeaguesSection, kLeagueIdKey) : nullptr;
    // Copied at once, so the request does not depend on the user's data keeping its text in place.
    const std::string leagueId = stored != nullptr ? stored : "";
    const bool sent = Send(
        RequestKind::kGetRecentActivity, userSlot,
        [leagueId](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) {
            l.GetRecentActivity(u, t, leagueId.c_str());
        },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User*) {
            if (!error->IsNull()) return done(false, {}, kLeaguesDefaultTtl);
            done(true, ReadActivity(Results(*result)), Ttl(*result));
        });
    if (!sent) done(false, {}, kLeaguesDefaultTtl);
    return true;
}

// Takes no slot and asks for the user of slot 0.
bool LeaguesService_Orbwire::GetRecommendedLeague(const Gantry::LeagueTextCallback& done) {
    const bool sent = Send(
        RequestKind::kGetRecommendedLeague, 0,
        [](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.GetRecommendedLeague(u, t); },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User*) {
            // Unlike GetUserLeague, a result that is not a string is a failure here, and the
            // failure text is null rather than empty. On success the text belongs to the reply and
            // lasts only for the delegate's call.
            if (error->IsNull() && result->IsString()) return done(true, result->AsString(""));
            done(false, nullptr);
        });
    if (!sent) done(false, nullptr);
    return true;
}

// Also asks for the user of slot 0, so it fails when nobody is in that slot, even if other slots
// are taken.
bool LeaguesService_Orbwire::GetTopLeagues(const Gantry::LeagueScoresCallback& done) {
    const bool sent = Send(
        RequestKind::kGetTopLeagues, 0,
        [](Orbwire::Leagues& l, Orbwire::User* u, int32_t* t) { l.GetTopLeagues(u, t); },
        [done](Orbwire::Value* error, Orbwire::Value* result, Gantry::User*) {
            if (!error->IsNull()) return done(false, {}, kLeaguesDefaultTtl);
            done(true, ReadScores(Results(*result)), Ttl(*result));
        });
    if (!sent) done(false, {}, kLeaguesDefaultTtl);
    return true;
}
