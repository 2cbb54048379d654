/*
 * Answers the league calls out of a JSON state that the caller hands in. AnswerLeagues first turns
 * the token into an account id, then makes sure the league sections exist, and only then picks the
 * branch for the method, so those sections are there even after a call that only reads. Joining
 * stores a prefixed league id in the player's record, and score reports cut the prefix off again
 * to find the league by name. Answers are built in result; a failure sets error and returns false.
 */
#include "tools/orbwire-standin/LeaguesService.h"

#include "tools/orbwire-standin/ReplyValues.h"

namespace OrbwireStandin {

namespace {

using Orbwire::Value;

// How long the game may keep a list before asking again, in seconds.
constexpr int32_t kListTtl = 60;
// Parameters after token, device and build id.
constexpr int32_t kFirstOwnParam = 3;
constexpr const char* kLeagueIdPrefix = "league-";
// The leagues a fresh state lists, with their standing scores.
constexpr std::pair<const char*, int32_t> kSeedLeagues[] = {{"Garage", 120}, {"Club", 340}, {"Arena", 75}};

// Seeds only while "list" is absent, so later calls neither reset the scores nor refill a list
// that has been emptied.
Value* Leagues(Value& state) {
    Value* leagues = Section(state, "leagues");
    if (leagues->FindMember("list") == nullptr) {
        Value* list = Section(*leagues, "list");
        for (const auto& [name, score] : kSeedLeagues) {
            Value* l = Section(*list, name);
            l->GetMemberByString("score")->SetAsInt(score);
            l->GetMemberByString("count")->SetAsInt(0);
        }
    }
    return leagues;
}

// The account a token names, or empty.
std::string AccountOf(Value& state, const Value* token) {
    const Value* entry = Section(state, "tokens")->FindMember(TextOf(token));
    return entry != nullptr && entry->IsObject() ? TextOf(entry->FindMember("account")) : "";
}

// Walks from accounts to id, user and field, and gives "" as soon as a step is missing or not an
// object, so callers can write the text without checks.
std::string AccountText(Value& state, const std::string& id, const char* field) {
    const Value* account = Section(state, "accounts")->FindMember(id);
    const Value* user = account != nullptr && account->IsObject() ? account->FindMember("user") : nullptr;
    return user != nullptr && user->IsObject() ? TextOf(user->FindMember(field)) : "";
}

// One member record as the game reads it.
void WriteUser(Value& state, const std::string& id, Value& player, Value& out) {
    out.Parse("{}");
    out.GetMemberByString("displayName")->SetAsString(AccountText(state, id, "displayName").c_str());
    out.GetMemberByString("countryId")->SetAsString(AccountText(state, id, "countryId").c_str());
    for (const char* text : {"userMetaData", "todayScoreMetaData"})
        out.GetMemberByString(text)->SetAsString(TextOf(player.FindMember(text)).c_str());
    // A player who has not reported a score yet has no number here; the defaults make both members
    // 0.
    out.GetMemberByString("todayScore")->SetAsInt(player.GetMemberByString("todayScore")->AsInt(0));
    out.GetMemberByString("todayScoreTs")->SetAsUInt(player.GetMemberByString("todayScoreTs")->AsUInt(0));
}

// On return results points into result, so it is usable only while result lives and is not parsed
// again.
void ListAnswer(Value& result, Value*& results) {
    result.Parse("{}");
    result.GetMemberByString("ttl")->SetAsInt(kListTtl);
    results = result.GetMemberByString("results");
    results->Parse("{}");
}

// A reported score goes into the player's league's activity, under its
// second (moved on while taken); the best score so far is a "global" entry.
void RecordActivity(Value& state, Value& leagues, const std::string& id, const std::string& leagueId,
                    int32_t score, uint32_t now) {
    Value* best = leagues.GetMemberByString("bestScore");
    // The first score of all is global, since bestScore is not a number yet; a tie is not. Scores
    // 50, 50, 51 give global, league, global.
    const bool global = !best->IsNumber() || score > best->AsInt(0);
    if (global) best->SetAsInt(score);
    Value* entries = Section(*Section(leagues, "activity"), leagueId.c_str());
    // Entries are keyed by second, so a second report within one would otherwise overwrite the
    // first. With 1000 and 1001 taken, a report at 1000 is stored under 1002.
    uint32_t stamp = now;
    while (entries->FindMember(std::to_string(stamp)) != nullptr) ++stamp;
    Value* entry = entries->GetMemberByString(std::to_string(stamp));
    entry->GetMemberByString("displayName")->SetAsString(AccountText(state, id, "displayName").c_str());
    entry->GetMemberByString("countryId")->SetAsString(AccountText(state, id, "countryId").c_str());
    entry->GetMemberByString("leagueId")->SetAsString(leagueId.c_str());
    entry->GetMemberByString("score")->SetAsInt(score);
    entry->GetMemberByString("type")->SetAsString(global ? "global" : "league");
}

}  // namespace

bool AnswerLeagues(Value& state, const std::string& method, Value& params, Value& result, std::string& error,
                   uint32_t now) {
    // The token is looked at before the method, so a bad token with an unknown method answers
    // "invalid token".
    const std::string id = AccountOf(state, Param(params, 0));
    if (id.empty()) {
        error = "invalid token";
        return false;
    }
    Value* leagues = Leagues(state);
    Value* list = Section(*leagues, "list");
    Value* player = Section(*Section(*leagues, "players"), id.c_str());
    // The league id as it was before this call, held as a copy; empty means the player is in no
    // league.
    const std::string joined = TextOf(player->FindMember("league"));
    const Value* first = Param(params, kFirstOwnParam);
    const Value* second = Param(params, kFirstOwnParam + 1);

    if (method == "joinLeague") {
        const std::string name = TextOf(first);
        if (name.empty()) {
            error = "league name contains inappropriate word";
            return false;
        }
        // Section makes a league that does not exist yet, so joining under a new name founds it.
        Value* league = Section(*list, name.c_str());
        Value* count = league->GetMemberByString("count");
        // This tallies joins: 0 becomes 1, and the same player joining again makes it 2.
        count->SetAsInt(count->AsInt(0) + 1);
        // A league just founded has no score; 0 is stored so that getTopLeagues has a number to
        // list.
        if (!league->GetMemberByString("score")->IsNumber()) league->GetMemberByString("score")->SetAsInt(0);
        const std::string leagueId = kLeagueIdPrefix + name;
        player->GetMemberByString("league")->SetAsString(leagueId.c_str());
        result.Parse("{}");
        result.GetMemberByString("leagueId")->SetAsString(leagueId.c_str());
        result.GetMemberByString("count")->SetAsValue(count);
    } else if (method == "leaveLeague") {
        player->RemoveMemberByString("league");
        result.SetAsBool(true);
    } else if (method == "getUserLeague") {
        result.SetAsString(joined.c_str());
    } else if (method == "updateLeagueScore") {
        const int32_t score = first != nullptr ? first->AsInt(0) : 0;
        player->GetMemberByString("todayScore")->SetAsInt(score);
        player->GetMemberByString("todayScoreMetaData")->SetAsString(TextOf(second).c_str());
        player->GetMemberByString("todayScoreTs")->SetAsUInt(now);
        if (!joined.empty()) {
            // Cuts the 7 characters of the prefix, so "league-Garage" becomes "Garage". This
            // relies on the stored id having the prefix joinLeague puts there.
            Value* total = Section(*list, joined.substr(std::string(kLeagueIdPrefix).size()).c_str())
                               ->GetMemberByString("score");
            // Reports add up: Garage at 120 with a report of 30 stands at 150, while the player's
            // todayScore holds just the last report.
            total->SetAsInt(total->AsInt(0) + score);
            RecordActivity(state, *leagues, id, joined, score, now);
        }
        result.SetAsInt(score);
    } else if (method == "updateUser") {
        player->GetMemberByString("userMetaData")->SetAsString(TextOf(first).c_str());
        result.SetAsBool(true);
    } else if (method == "getUserInfo") {
        result.Parse("{}");
        WriteUser(state, id, *player, *result.GetMemberByString(id));
    } else if (method == "getLeagueData") {
        Value* results = nullptr;
        ListAnswer(result, results);
        Value* players = Section(*leagues, "players");
        // Without a league the loop does not run and results stays an empty object. The caller's
        // own record is among those listed.
        for (int32_t i = 0; !joined.empty() && i < players->GetMemberCount(); ++i) {
            Value* other = players->GetMemberAt(i);
            if (!other->IsObject() || TextOf(other->FindMember("league")) != joined) continue;
            const std::string otherId = players->GetMemberName(i)->AsString("");
            WriteUser(state, otherId, *other, *results->GetMemberByString(otherId));
        }
    } else if (method == "getRecentActivity") {
        Value* results = nullptr;
        ListAnswer(result, results);
        // The parameter is a league id such as "league-Garage", not the name, because
        // RecordActivity files entries under the id.
        const Value* entries = Section(*leagues, "activity")->FindMember(TextOf(first));
        if (entries != nullptr) results->SetAsValue(entries);
    } else if (method == "getTopLeagues") {
        Value* results = nullptr;
        ListAnswer(result, results);
        for (int32_t i = 0; i < list->GetMemberCount(); ++i) {
            const std::string name = list->GetMemberName(i)->AsString("");
            results->GetMemberByString(name)->GetMemberByString("score")->SetAsValue(
                list->GetMemberAt(i)->GetMemberByString("score"));
        }
    } else if (method == "getRecommendedLeague") {
        // The league fewest have joined; none when there is no league at all.
        int32_t pick = -1;
        // The strict comparison keeps the earliest of equals: counts 2, 1, 1 pick index 1.
        for (int32_t i = 0; i < list->GetMemberCount(); ++i) {
            const int32_t count = list->GetMemberAt(i)->GetMemberByString("count")->AsInt(0);
            if (pick < 0 || count < list->GetMemberAt(pick)->GetMemberByString("count")->AsInt(0)) pick = i;
        }
        if (pick >= 0) result.SetAsString(list->GetMemberName(pick)->AsString(""));
    } else {
        error = "unknown method";
        return false;
    }
    return true;
}

}  // namespace OrbwireStandin
