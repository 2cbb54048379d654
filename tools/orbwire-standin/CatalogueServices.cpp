/*
 * Answers the leaderboard, match, lobby and news calls from the state document, which the handlers
 * change in place so that later calls see the result. AnswerCatalogueCall hands a call to one
 * handler by service name; the handler reads its arguments from parameter 3 on and either fills
 * the result or sets an error text and returns false. The three async services work on the same
 * "matches" section: async_game makes and changes matches, async_user edits and lists them by
 * player, async_lobbies pages through those still open. A result scripted by the tests replaces
 * the answer last, once the handler has succeeded.
 */
#include "tools/orbwire-standin/CatalogueServices.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tools/orbwire-standin/CloudObjectsService.h"
#include "tools/orbwire-standin/ReplyValues.h"

namespace OrbwireStandin {

using Orbwire::Value;

namespace {

// The service's largest lobby page.
constexpr int32_t kMaxLobbyPage = 50;
// Sent when the stored news has no numeric "ttl", or when there is no news at all.
constexpr int32_t kDefaultNewsTtl = 3600;

// Empty only when the token text itself is empty, so callers can take an empty return as a missing
// token.
std::string CallerOf(Value& state, Value& params) {
    const std::string token = TextOf(Param(params, 0));
    const Value* entry = Find(state.FindMember("tokens"), token.c_str());
    const std::string account = TextOf(Find(entry, "account"));
    return account.empty() ? token : account;
}

// The cast only gives access to GetMemberAt; the list is not changed.
bool HasUser(const Value& list, const std::string& id) {
    for (int32_t i = 0; i < list.GetMemberCount(); ++i)
        if (TextOf(const_cast<Value&>(list).GetMemberAt(i)) == id) return true;
    return false;
}

// Removes the first match and stops, which is enough because join and addUserToList check HasUser
// before they append. An id that is not in the list changes nothing.
void RemoveUser(Value& list, const std::string& id) {
    for (int32_t i = 0; i < list.GetMemberCount(); ++i) {
        if (TextOf(list.GetMemberAt(i)) == id) {
            list.RemoveMemberAt(i);
            return;
        }
    }
}

// "userCount" is a stored copy of the length of "users", so this has to run after a change to that
// list and before the match goes into a result.
void CountUsers(Value& match) {
    match.GetMemberByString("userCount")
        ->SetAsUInt(static_cast<uint32_t>(match.GetMemberByString("users")->GetMemberCount()));
}

// ---- leaderboards ---------------------------------------------------------

bool AnswerLeaderboards(Value& state, const std::string& method, Value& params, Value& result,
                        std::string& error) {
    const std::string player = CallerOf(state, params);
    const std::string board = TextOf(Param(params, 3));
    if (player.empty()) {
        error = "invalid token";
        return false;
    }
    // Board id, then player id, lead to one entry, so a player has a single score per board.
    Value* boards = Section(state, "leaderboards");
    if (method == "submitScoreFriendLeaderboard") {
        Value* entry = boards->GetMemberByString(board)->GetMemberByString(player);
        Value* score = Param(params, 4);
        // The newest score replaces the old one even when it is lower: 80 followed by 50 leaves
        // 50. A missing score counts as 0.
        entry->GetMemberByString("score")->SetAsInt(score != nullptr ? score->AsInt(0) : 0);
        entry->GetMemberByString("metaData")->SetAsValue(Param(params, 5));
        result.SetAsBool(true);
        return true;
    }
    if (method != "getFriendLeaderboard") {
        error = "unknown method";
        return false;
    }
    struct Row {
        std::string id;
        int32_t score;
        const Value* meta;
    };
    // The rows cover every player stored on the board; no friend list is consulted.
    std::vector<Row> rows;
    // Looked up with FindMember so that asking for an unknown board is a plain read, answered with
    // an empty list.
    if (const Value* scores = boards->FindMember(board); scores != nullptr && scores->IsObject()) {
        Value& s = const_cast<Value&>(*scores);
        for (int32_t i = 0; i < s.GetMemberCount(); ++i)
            rows.push_back({s.GetMemberName(i)->AsString(""),
                            s.GetMemberAt(i)->GetMemberByString("score")->AsInt(0),
                            s.GetMemberAt(i)->FindMember("metaData")});
    }
    // Highest score first. The stable sort keeps equal scores in stored order: a 10, b 30, c 30
    // come out as b, c, a.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    result.Parse("[]");
    for (const Row& row : rows) {
        // The index equal to the current count is one past the end, so each row is appended.
        Value* entry = result.GetMemberByInt(result.GetMemberCount());
        entry->GetMemberByString("orbwireId")->SetAsString(row.id.c_str());
        // A board entry holds only a score and metadata, so the player id also serves as the
        // display name.
        entry->GetMemberByString("displayName")->SetAsString(row.id.c_str());
        entry->GetMemberByString("score")->SetAsInt(row.score);
        entry->GetMemberByString("metaData")->SetAsValue(row.meta);
    }
    return true;
}

// ---- asynchronous games ---------------------------------------------------

Value* MatchOf(Value& state, Value& params) {
    // Returns the match inside the state, not a copy, so callers' edits persist. The FindMember
    // check comes first so that an unknown id yields null and does not become a new, empty match.
    const std::string id = TextOf(Find(Param(params, 3), "matchId"));
    Value* matches = Section(state, "matches");
    return id.empty() || matches->FindMember(id) == nullptr ? nullptr : matches->GetMemberByString(id);
}

// "create" and "delete" answer on their own. The other methods change the match found by MatchOf
// and then share the tail, which recounts the users and answers with the whole match.
bool AnswerAsyncGame(Value& state, const std::string& method, Value& params, Value& result,
                     std::string& error, uint32_t now) {
    const std::string player = CallerOf(state, params);
    Value* object = Param(params, 3);
    if (object == nullptr || !object->IsObject()) {
        error = "invalid parameters";
        return false;
    }
    if (method == "create") {
        Value* counter = state.GetMemberByString("matchCounter");
        // Raised before use, so the first match is m000001. The counter lives in the state and is
        // not lowered by a delete, so a deleted match's id is not given out again.
        counter->SetAsUInt(counter->AsUInt(0) + 1);
        char id[32];
        // The zero padding makes text order equal creation order (m000009 before m000010), which
        // the lobby paging depends on. This holds up to m999999.
        std::snprintf(id, sizeof id, "m%06u", counter->AsUInt(0));
        Value* match = Section(state, "matches")->GetMemberByString(id);
        match->GetMemberByString("matchId")->SetAsString(id);
        match->GetMemberByString("gameType")->SetAsString(TextOf(object->FindMember("gameType")).c_str());
        match->GetMemberByString("owner")->SetAsString(player.c_str());
        match->GetMemberByString("users")->Parse("[]");
        // The owner is the first user and takes one of the "maxUsers" places: with the default of
        // 2, one more player can join.
        match->GetMemberByString("users")->AppendString(player.c_str());
        match->GetMemberByString("invitedUsers")->Parse("[]");
        const Value* maxUsers = object->FindMember("maxUsers");
        match->GetMemberByString("maxUsers")->SetAsUInt(maxUsers != nullptr ? maxUsers->AsUInt(2) : 2);
        match->GetMemberByString("lobbyOrInProgress")->SetAsString("lobby");
        match->GetMemberByString("completed")->SetAsBool(false);
        match->GetMemberByString("revision")->SetAsUInt(0);
        // "data", "meta" and "crc" give the match the same shape as a cloud object, so
        // updateGameData can use the cloud-object journal code on it.
        match->GetMemberByString("data")->Parse("{}");
        match->GetMemberByString("meta")->Parse("{}");
        match->GetMemberByString("crc")->SetAsUInt(0);
        CountUsers(*match);
        result.SetAsValue(match);
        return true;
    }
    Value* match = MatchOf(state, params);
    if (match == nullptr) {
        error = "Match not found.";
        return false;
    }
    Value* users = match->GetMemberByString("users");
    if (method == "join") {
        // Membership is tested before the limit, so a player who is already in can join again
        // without error, even when the match is full.
        if (!HasUser(*users, player)) {
            if (static_cast<uint32_t>(users->GetMemberCount()) >=
                match->GetMemberByString("maxUsers")->AsUInt(0)) {
                error = "Match is full.";
                return false;
            }
            users->AppendString(player.c_str());
        }
    } else if (method == "leave") {
        // Leaving without being a member also succeeds, and a match whose last user leaves stays
        // stored until it is deleted.
        RemoveUser(*users, player);
    } else if (method == "start") {
        // This takes the match out of the async_lobbies list, which shows only matches marked
        // "lobby".
        match->GetMemberByString("lobbyOrInProgress")->SetAsString("inProgress");
    } else if (method == "end") {
        match->GetMemberByString("completed")->SetAsBool(true);
    } else if (method == "delete") {
        if (TextOf(match->FindMember("owner")) != player) {
            error = "not the owner";
            return false;
        }
        // The id is copied out before the removal because match must not be used afterwards. For
        // the same reason this branch returns here and skips the shared tail.
        const std::string id = TextOf(match->FindMember("matchId"));
        Section(state, "matches")->RemoveMemberByString(id);
        result.GetMemberByString("matchId")->SetAsString(id.c_str());
        return true;
    } else if (method == "updateGameData") {
        const Value* changes = object->FindMember("changes");
        // A journal that fails returns before the revision is raised, so the match stays exactly
        // as it was. When "changes" is absent or not an array, no journal runs but the revision
        // still goes up.
        if (changes != nullptr && changes->IsArray() && !ApplyCloudObjectJournal(*match, *changes, now)) {
            error = "changes do not apply";
            return false;
        }
        // Looked up only now because the journal step overwrites the whole match, and a member
        // pointer taken before it need not still hold.
        Value* revision = match->GetMemberByString("revision");
        revision->SetAsUInt(revision->AsUInt(0) + 1);
    } else if (method != "get") {
        error = "unknown method";
        return false;
    }
    CountUsers(*match);
    result.SetAsValue(match);
    return true;
}

// "list" needs only the caller; the two list-editing methods need a match id, a target user and a
// list name in parameter 3.
bool AnswerAsyncUser(Value& state, const std::string& method, Value& params, Value& result,
                     std::string& error) {
    const std::string player = CallerOf(state, params);
    Value* matches = Section(state, "matches");
    if (method == "list") {
        Value* items = result.GetMemberByString("items");
        items->Parse("[]");
        for (int32_t i = 0; i < matches->GetMemberCount(); ++i) {
            Value* match = matches->GetMemberAt(i);
            // Only membership in "users" counts; a match the player is merely invited to is not
            // listed.
            if (HasUser(*match->GetMemberByString("users"), player)) items->AppendValue(match);
        }
        return true;
    }
    if (method != "addUserToList" && method != "removeUserFromList") {
        error = "unknown method";
        return false;
    }
    Value* match = MatchOf(state, params);
    if (match == nullptr) {
        error = "Match not found.";
        return false;
    }
    Value* object = Param(params, 3);
    // MatchOf has already found a match id in this same parameter, so object is not null here.
    const std::string target = TextOf(object->FindMember("targetOrbwireId"));
    const std::string list = TextOf(object->FindMember("listName"));
    // The name is used below as a member name of the match, so this check keeps the call from
    // reaching other members such as "data" or "owner".
    if (list != "invitedUsers" && list != "users") {
        error = "unknown list";
        return false;
    }
    Value* users = match->GetMemberByString(list);
    // Adding a user twice or removing one who is absent changes nothing and still answers with the
    // match.
    if (method == "addUserToList" && !HasUser(*users, target)) users->AppendString(target.c_str());
    if (method == "removeUserFromList") RemoveUser(*users, target);
    // Needed when the list was "users"; after a change to "invitedUsers" the count comes out the
    // same.
    CountUsers(*match);
    result.SetAsValue(match);
    return true;
}

// Collects the open matches of one game type, sorts them by id and sends one page. No token is
// read, so the answer does not depend on the caller.
bool AnswerAsyncLobbies(Value& state, const std::string& method, Value& params, Value& result,
                        std::string& error) {
    Value* query = Param(params, 3);
    if (method != "list" || query == nullptr || !query->IsObject()) {
        error = method != "list" ? "unknown method" : "invalid parameters";
        return false;
    }
    const std::string gameType = TextOf(query->FindMember("gameType"));
    const Value* limitValue = query->FindMember("limit");
    int32_t limit = limitValue != nullptr ? limitValue->AsInt(kMaxLobbyPage) : kMaxLobbyPage;
    // Out-of-range limits become the largest page rather than an error: 0, -1 and 200 all give 50,
    // while 20 stays 20.
    if (limit <= 0 || limit > kMaxLobbyPage) limit = kMaxLobbyPage;
    const std::string after = TextOf(Find(query->FindMember("exclusiveStartKey"), "matchId"));
    Value* matches = Section(state, "matches");
    std::vector<Value*> lobby;
    for (int32_t i = 0; i < matches->GetMemberCount(); ++i) {
        Value* match = matches->GetMemberAt(i);
        if (TextOf(match->FindMember("gameType")) != gameType) continue;
        if (TextOf(match->FindMember("lobbyOrInProgress")) != "lobby") continue;
        // The start key is the last id of the previous page, so that id itself is skipped too. An
        // empty key starts at the beginning.
        if (!after.empty() && TextOf(match->FindMember("matchId")) <= after) continue;
        lobby.push_back(match);
    }
    // The order must be by id because the start key is compared by id; with another order, pages
    // would skip or repeat matches.
    std::sort(lobby.begin(), lobby.end(), [](Value* a, Value* b) {
        return TextOf(a->FindMember("matchId")) < TextOf(b->FindMember("matchId"));
    });
    Value* items = result.GetMemberByString("items");
    items->Parse("[]");
    for (size_t i = 0; i < lobby.size() && i < static_cast<size_t>(limit); ++i) items->AppendValue(lobby[i]);
    // The key is sent only when matches are left over, and it names the last one sent. With 120
    // matches and a limit of 50, the pages hold 50, 50 and 20, and the third has no key. Exactly
    // 50 matches give one page without a key.
    if (lobby.size() > static_cast<size_t>(limit)) {
        result.GetMemberByString("exclusiveStartKey")
            ->GetMemberByString("matchId")
            ->SetAsString(TextOf(lobby[static_cast<size_t>(limit) - 1]->FindMember("matchId")).c_str());
    }
    return true;
}

// ---- news -----------------------------------------------------------------

bool AnswerNews(Value& state, const std::string& method, Value& params, Value& reply, std::string& error,
                int port) {
    if (method != "sync") {
        error = "unknown method";
        return false;
    }
    const std::string player = CallerOf(state, params);
    if (player.empty()) {
        error = "invalid token";
        return false;
    }
    // Read marks are kept per player and only added to here. The names in the sent object are the
    // news ids; their values are ignored, so an id sent with false is marked as read too.
    Value* read = Section(state, "newsRead")->GetMemberByString(player);
    if (!read->IsObject()) read->Parse("{}");
    if (Value* sent = Param(params, 4); sent != nullptr && sent->IsObject()) {
        for (int32_t i = 0; i < sent->GetMemberCount(); ++i)
            read->GetMemberByString(sent->GetMemberName(i)->AsString(""))->SetAsBool(true);
    }
    const Value* news = state.FindMember("news");
    const std::string hash = TextOf(Find(news, "hash"));
    Value* result = reply.GetMemberByString("result");
    // The client sends the hash of the news it holds. When it equals the stored one, "hash" and
    // "news" are left out and only the read marks and the ttl go back.
    if (news != nullptr && news->IsObject() && TextOf(Param(params, 3)) != hash) {
        result->GetMemberByString("hash")->SetAsString(hash.c_str());
        Value* items = result->GetMemberByString("news");
        items->SetAsValue(news->FindMember("news"));
        // Pictures without a scheme are served by this stand-in.
        for (int32_t i = 0; i < items->GetMemberCount(); ++i) {
            const Value* content = items->GetMemberAt(i)->FindMember("content");
            const std::string image = TextOf(Find(content, "image"));
            // An item without a picture, or with a full URL, is left alone. The rest get the local
            // host and port in front, with the slash added here, so stored paths should not begin
            // with one.
            if (image.empty() || image.find("://") != std::string::npos) continue;
            const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + image;
            items->GetMemberAt(i)->GetMemberByString("content")->GetMemberByString("image")->SetAsString(
                url.c_str());
        }
    }
    // Written after the merge above, so ids sent with this very call are already included.
    result->GetMemberByString("readNews")->SetAsValue(read);
    const Value* ttl = Find(news, "ttl");
    // The ttl belongs beside "result", not in it, which is why this handler takes the whole reply.
    reply.GetMemberByString("ttl")->SetAsInt(ttl != nullptr && ttl->IsNumber() ? ttl->AsInt(0)
                                                                               : kDefaultNewsTtl);
    return true;
}

}  // namespace

// Keep these names in step with the branches of AnswerCatalogueCall; a name listed only here would
// be refused there as an unknown service.
bool IsCatalogueService(const std::string& service) {
    return service == "leaderboards" || service == "async_game" || service == "async_user" ||
           service == "async_lobbies" || service == "news";
}

bool AnswerCatalogueCall(Value& state, const std::string& service, const std::string& method, Value& params,
                         Value& reply, std::string& error, int port, uint32_t now) {
    Value& result = *reply.GetMemberByString("result");
    bool ok = false;
    if (service == "leaderboards")
        ok = AnswerLeaderboards(state, method, params, result, error);
    else if (service == "async_game")
        ok = AnswerAsyncGame(state, method, params, result, error, now);
    else if (service == "async_user")
        ok = AnswerAsyncUser(state, method, params, result, error);
    else if (service == "async_lobbies")
        ok = AnswerAsyncLobbies(state, method, params, result, error);
    else if (service == "news")
        ok = AnswerNews(state, method, params, reply, error, port);
    else
        error = "unknown service";
    // A result scripted by the test control replaces the answer once.
    Value* controls = state.GetMemberByString("controls");
    // A refused call leaves the scripted result waiting for the next call that succeeds. The
    // handler has already run, so its changes to the state stay, and for news the top-level ttl
    // stays as well.
    if (ok && controls->IsObject() && controls->FindMember("nextResult") != nullptr) {
        // The value is taken over before the removal on the next line, which ends the control's
        // hold on it.
        result.SetAsValue(controls->FindMember("nextResult"));
        controls->RemoveMemberByString("nextResult");
    }
    return ok;
}

}  // namespace OrbwireStandin
