/*
 * Turns JSON objects from the server into lists of league records. The pointer from Results can go
 * straight to a reader, since null or a value that is not an object gives an empty list. Each
 * reader walks the members by index, passes over entries it cannot use, and reads fields through
 * helpers that check the type first.
 */
#include "providers/Provider_Orbwire/LeagueReplies.h"

#include <algorithm>
#include <string>
#include <utility>

#include "OrbwireAPI/Public/Value.h"
#include "providers/Provider_Orbwire/LeaguesService_Orbwire.h"

namespace LeagueReplies {

std::string TextMember(const Orbwire::Value& object, const char* name) {
    const Orbwire::Value* v = object.FindMember(name);
    return v != nullptr && v->IsString() ? v->AsString("") : std::string();
}

namespace {

// With textToo a string is handed to AsFloat as well; without it a score sent as the text "12.5"
// reads as 0.
float NumberMember(const Orbwire::Value& object, const char* name, bool textToo = false) {
    const Orbwire::Value* v = object.FindMember(name);
    if (v == nullptr || !(v->IsNumber() || (textToo && v->IsString()))) return 0.0f;
    return v->AsFloat(0.0f);
}

// A time sent as text is not converted: it reads as 0, just like a missing one.
uint64_t TimeMember(const Orbwire::Value& object, const char* name) {
    const Orbwire::Value* v = object.FindMember(name);
    return v != nullptr && v->IsNumber() ? v->AsUInt(0) : 0;
}

}  // namespace

int32_t Ttl(Orbwire::Value& result) {
    const Orbwire::Value* ttl = result.IsObject() ? result.FindMember("ttl") : nullptr;
    return ttl != nullptr ? ttl->AsInt(kLeaguesDefaultTtl) : kLeaguesDefaultTtl;
}

Orbwire::Value* Results(Orbwire::Value& result) {
    // The cast drops only the const of the returned pointer; result itself is not const. The
    // pointer leads into result and must not outlive it.
    return result.IsObject() ? const_cast<Orbwire::Value*>(result.FindMember("results")) : nullptr;
}

std::vector<Gantry::LeagueUser> ReadUsers(Orbwire::Value* value) {
    std::vector<Gantry::LeagueUser> users;
    if (value == nullptr || !value->IsObject()) return users;
    for (int32_t i = 0; i < value->GetMemberCount(); ++i) {
        const Orbwire::Value* entry = value->GetMemberAt(i);
        // Skipped entries leave no gap, so a position in the list may differ from the member's
        // index in the reply.
        if (entry == nullptr || !entry->IsObject()) continue;
        Gantry::LeagueUser user;
        // The id is the member's name, not a field: {"u1": {"displayName": "Fox"}} gives id "u1"
        // and name "Fox".
        user.id = value->GetMemberName(i)->AsString("");
        user.displayName = TextMember(*entry, "displayName");
        user.countryId = TextMember(*entry, "countryId");
        user.userMetaData = TextMember(*entry, "userMetaData");
        user.todayScoreMetaData = TextMember(*entry, "todayScoreMetaData");
        user.yesterdayScoreMetaData = TextMember(*entry, "yesterdayScoreMetaData");
        user.todayScore = NumberMember(*entry, "todayScore");
        user.yesterdayScore = NumberMember(*entry, "yesterdayScore");
        user.todayScoreTs = TimeMember(*entry, "todayScoreTs");
        user.yesterdayScoreTs = TimeMember(*entry, "yesterdayScoreTs");
        users.push_back(std::move(user));
    }
    return users;
}

std::vector<Gantry::LeagueActivity> ReadActivity(Orbwire::Value* value) {
    std::vector<Gantry::LeagueActivity> entries;
    if (value == nullptr || !value->IsObject()) return entries;
    for (int32_t i = 0; i < value->GetMemberCount(); ++i) {
        const Orbwire::Value* entry = value->GetMemberAt(i);
        if (entry == nullptr || !entry->IsObject()) continue;
        Gantry::LeagueActivity activity;
        activity.displayName = TextMember(*entry, "displayName");
        activity.countryId = TextMember(*entry, "countryId");
        activity.leagueId = TextMember(*entry, "leagueId");
        activity.score = NumberMember(*entry, "score", true);
        // A missing type, or any text other than "global", gives false.
        activity.isGlobal = TextMember(*entry, "type") == "global";
        // Here the member's name carries the time, so it is read as a number, and entries stay in
        // the reply's order.
        activity.timestamp = value->GetMemberName(i)->AsUInt(0);
        entries.push_back(std::move(activity));
    }
    return entries;
}

std::vector<Gantry::LeagueScore> ReadScores(Orbwire::Value* value) {
    std::vector<Gantry::LeagueScore> scores;
    if (value == nullptr || !value->IsObject()) return scores;
    for (int32_t i = 0; i < value->GetMemberCount(); ++i) {
        const Orbwire::Value* entry = value->GetMemberAt(i);
        const Orbwire::Value* score =
            entry != nullptr && entry->IsObject() ? entry->FindMember("score") : nullptr;
        // An entry without a numeric score is left out, where ReadUsers would keep it with a score
        // of 0.
        if (score == nullptr || !score->IsNumber()) continue;
        scores.push_back({value->GetMemberName(i)->AsString(""), score->AsFloat(0.0f)});
    }
    // Equal scores keep the reply's order: a with 5, b with 9 and c with 5 come out as b, a, c.
    std::stable_sort(
        scores.begin(), scores.end(),
        [](const Gantry::LeagueScore& a, const Gantry::LeagueScore& b) { return a.score > b.score; });
    return scores;
}

}  // namespace LeagueReplies
