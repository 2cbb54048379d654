// Leagues: server-side groups of players who compete on a score. Every
// operation answers its delegate exactly once (at once when the service
// cannot send); userSlot indexes the user store's slots (0 is the primary
// user). Lists passed to a delegate live only for the call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/services/Service.h"

namespace Gantry {

// One member of a league.
struct LeagueUser {
    std::string id;
    std::string displayName;
    std::string countryId;
    std::string userMetaData;
    std::string todayScoreMetaData;
    std::string yesterdayScoreMetaData;
    float todayScore = 0.0f;
    float yesterdayScore = 0.0f;
    uint64_t todayScoreTs = 0;
    uint64_t yesterdayScoreTs = 0;
};

// One entry of a league's recent activity.
struct LeagueActivity {
    std::string displayName;
    std::string countryId;
    std::string leagueId;
    bool isGlobal = false;
    float score = 0.0f;
    uint64_t timestamp = 0;
};

struct LeagueScore {
    std::string name;
    float score = 0.0f;
};

enum JoinLeagueResult : int32_t {
    kJoinNotSent = 0,  // inactive service, or no online user in the slot
    kJoinJoined = 1,
    kJoinInternalError = 2,
    kJoinLeagueFull = 3,
    kJoinBadName = 4,
};

// (JoinLeagueResult, league id, member count)
using JoinLeagueCallback = Delegate<void(int32_t, const char*, int32_t)>;
// (ok, league id or name; null when there is none)
using LeagueTextCallback = Delegate<void(bool, const char*)>;
using LeagueDoneCallback = Delegate<void(bool)>;
// (ok, list, ttl in seconds as the service gives it)
using LeagueUsersCallback = Delegate<void(bool, const std::vector<LeagueUser>&, int32_t)>;
using LeagueActivityCallback = Delegate<void(bool, const std::vector<LeagueActivity>&, int32_t)>;
using LeagueScoresCallback = Delegate<void(bool, const std::vector<LeagueScore>&, int32_t)>;

class ILeaguesService : public Service {
public:
    static constexpr const char* kInterfaceName = "ILeaguesService";
    // Every operation answers true; the outcome reaches the delegate.
    virtual bool JoinLeague(const JoinLeagueCallback& done, const char* leagueName, int32_t userSlot) = 0;
    virtual bool GetUserLeague(const LeagueTextCallback& done, int32_t userSlot) = 0;
    virtual bool LeaveLeague(const LeagueDoneCallback& done, int32_t userSlot) = 0;
    virtual bool UpdateLeagueScore(const LeagueDoneCallback& done, int32_t score, const char* metadata,
                                   int32_t userSlot) = 0;
    virtual bool UpdateUser(const LeagueDoneCallback& done, const char* metadata, int32_t userSlot) = 0;
    virtual bool GetUserInfo(const LeagueUsersCallback& done, int32_t userSlot) = 0;
    virtual bool GetLeagueData(const LeagueUsersCallback& done, int32_t userSlot) = 0;
    virtual bool GetRecentActivity(const LeagueActivityCallback& done, int32_t userSlot) = 0;
    virtual bool GetRecommendedLeague(const LeagueTextCallback& done) = 0;
    virtual bool GetTopLeagues(const LeagueScoresCallback& done) = 0;
};

}  // namespace Gantry
