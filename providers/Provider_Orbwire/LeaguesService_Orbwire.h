// Leagues on the online service: each operation sends one league request
// for the slot's online user and answers its delegate once, from the reply
// that carries its own ticket. The player's league id is kept in the user's
// data ("leagues"/"leagueID"); joins and leaves are announced as the named
// events "joined_league", "joined_league_failed" and "left_league".
#pragma once

#include <cstdint>
#include <functional>

#include "engine/services/ILeaguesService.h"

namespace Gantry {
class User;
}
namespace Orbwire {
class Client;
class Leagues;
class User;
class Value;
}  // namespace Orbwire

// The ttl reported when a reply names none.
inline constexpr int32_t kLeaguesDefaultTtl = 90;

class LeaguesService_Orbwire final : public Gantry::ILeaguesService {
public:
    // The client is not owned.
    explicit LeaguesService_Orbwire(Orbwire::Client* client) : client_(client) {}

    bool Configure() override { return true; }
    const Gantry::AsciiString& GetProviderName() const override;

    bool JoinLeague(const Gantry::JoinLeagueCallback& done, const char* leagueName,
                    int32_t userSlot) override;
    bool GetUserLeague(const Gantry::LeagueTextCallback& done, int32_t userSlot) override;
    bool LeaveLeague(const Gantry::LeagueDoneCallback& done, int32_t userSlot) override;
    bool UpdateLeagueScore(const Gantry::LeagueDoneCallback& done, int32_t score, const char* metadata,
                           int32_t userSlot) override;
    bool UpdateUser(const Gantry::LeagueDoneCallback& done, const char* metadata, int32_t userSlot) override;
    bool GetUserInfo(const Gantry::LeagueUsersCallback& done, int32_t userSlot) override;
    bool GetLeagueData(const Gantry::LeagueUsersCallback& done, int32_t userSlot) override;
    bool GetRecentActivity(const Gantry::LeagueActivityCallback& done, int32_t userSlot) override;
    bool GetRecommendedLeague(const Gantry::LeagueTextCallback& done) override;
    bool GetTopLeagues(const Gantry::LeagueScoresCallback& done) override;

    // The request kinds, one listener each.
    enum class RequestKind : int32_t {
        kGetLeagueData,
        kGetRecentActivity,
        kGetRecommendedLeague,
        kGetTopLeagues,
        kGetUserInfo,
        kGetUserLeague,
        kJoinLeague,
        kLeaveLeague,
        kUpdateLeagueScore,
        kUpdateUser,
    };
    // (error, result) of the reply; the slot's user, when it still has one.
    using ReplyHandler =
        std::function<void(Orbwire::Value* error, Orbwire::Value* result, Gantry::User* user)>;
    // Sends one request: (leagues, online user, ticket out).
    using Sender = std::function<void(Orbwire::Leagues& leagues, Orbwire::User* user, int32_t* ticket)>;

private:
    // False when the service cannot send for that slot (the caller then
    // answers its failure arguments).
    bool Send(RequestKind kind, int32_t userSlot, const Sender& send, ReplyHandler onReply);

    Orbwire::Client* client_;
};
