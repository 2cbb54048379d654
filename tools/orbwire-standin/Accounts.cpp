/*
 * Keeps player accounts in one JSON state tree and answers sign-in, profile, synchronisation and
 * merge calls from it. AnswerAccountCall picks a handler by service; the user and game handlers
 * first turn a token and device into an account through Authorise, and auth calls are where
 * clients get those tokens. Tokens, identities, accounts and cloud objects sit in separate
 * sections tied together by the account id text. ApplyAccountControls scripts the "controls"
 * section ahead of time, and later answers read it to bend their replies.
 */
#include "tools/orbwire-standin/Accounts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "OrbwireAPI/Public/Crypto.h"
#include "tools/orbwire-standin/GameData.h"
#include "tools/orbwire-standin/ReplyValues.h"

namespace OrbwireStandin {

namespace {

using Orbwire::Value;

// The first account id handed out; ids are decimal texts.
constexpr uint32_t kFirstAccountId = 100001;
// Cap on a scripted huge member (the client refuses far less).
constexpr uint32_t kMaxHugeBytes = 64u << 20;

// Draws four 32-bit random words, so a token is the hex text of 16 bytes. IssueToken uses that
// text directly as the key in the "tokens" section.
std::string NewToken() {
    uint32_t words[4];
    for (uint32_t& w : words) w = Orbwire::RandomNext();
    return Orbwire::HexText(reinterpret_cast<const uint8_t*>(words), sizeof words);
}

// Makes a failed reply: "error" becomes a pair such as [1,"wrong password"] and "result" becomes
// null. A scripted "nextResult" can still replace that null afterwards, in AnswerAccountCall.
void SetError(Value& reply, const std::string& text) {
    Value* e = reply.GetMemberByString("error");
    e->Parse("[]");
    e->AppendInt(1);
    e->AppendString(text.c_str());
    reply.GetMemberByString("result")->SetAsValue(nullptr);
}

// Looks the id up with FindMember first, because GetMemberByString is also how new members come
// into being here; asking it for an unknown id could add an account. Returns null for a missing or
// non-object entry, so callers must check unless they have just made the account.
Value* Account(Value& state, const std::string& id) {
    Value* accounts = Section(state, "accounts");
    const Value* a = accounts->FindMember(id);
    return a != nullptr && a->IsObject() ? accounts->GetMemberByString(id) : nullptr;
}

// Adds an account with empty game data and returns its id. It makes neither a token nor an
// identity, so the caller adds those with IssueToken and AddIdentity as needed.
std::string NewAccount(Value& state, const char* displayName, bool member) {
    Value* counter = state.GetMemberByString("nextAccountId");
    // A state without a numeric counter starts at the first id: the first account is "100001" and
    // the counter is left at 100002 for the next one.
    const uint32_t n = counter->IsNumber() ? counter->AsUInt(kFirstAccountId) : kFirstAccountId;
    counter->SetAsUInt(n + 1);
    const std::string id = std::to_string(n);
    Value* account = Section(state, "accounts")->GetMemberByString(id);
    Value* user = account->GetMemberByString("user");
    user->GetMemberByString("orbwireId")->SetAsString(id.c_str());
    user->GetMemberByString("displayName")->SetAsString(displayName);
    user->GetMemberByString("isMember")->SetAsBool(member);
    account->GetMemberByString("userData")
        ->Parse(
            "{\"achievements\":{},\"bank\":{},\"inventory\":{},\"metaData\":{},\"cloudObjectData\":{},"
            "\"achievements_ts\":0,\"bank_ts\":0,\"inventory_ts\":0,\"metaData_ts\":0}");
    // Holds the outcome of each transaction group by group id; AnswerSync fills it to recognise
    // repeats.
    account->GetMemberByString("groups")->Parse("{}");
    return id;
}

// Binds a new token to one account and one device, the two things Authorise reads back. Tokens
// issued earlier are left in place, so an account can hold several at once.
std::string IssueToken(Value& state, const std::string& account, const std::string& device) {
    const std::string token = NewToken();
    Value* entry = Section(state, "tokens")->GetMemberByString(token);
    entry->GetMemberByString("account")->SetAsString(account.c_str());
    entry->GetMemberByString("device")->SetAsString(device.c_str());
    return token;
}

// The account of a token used from a device, or an error text.
Value* Authorise(Value& state, const Value* token, const Value* device, std::string& error) {
    const Value* entry = Section(state, "tokens")->FindMember(TextOf(token));
    // An empty token, an unknown one and one issued for another device get the same text. A token
    // issued for device "A" and sent with device "B" is thus an "invalid token", not a separate
    // case.
    if (TextOf(token).empty() || entry == nullptr || TextOf(Find(entry, "device")) != TextOf(device)) {
        error = "invalid token";
        return nullptr;
    }
    // The token entry holds only an account id, so the account may be absent even when the token
    // is known. The error text is written only on failure.
    Value* account = Account(state, TextOf(Find(entry, "account")));
    if (account == nullptr) error = "user not found";
    return account;
}

// Some controls work once: nextError, answerOrbwireId, nextResult and hugeUserData are removed
// when used. doMerge and syncStaticData are only read, so they hold for later replies until a
// command sets them again.
Value* Controls(Value& state) {
    return Section(state, "controls");
}

// The account's game data as a reply carries it, with the account's own
// cloud objects (kept with every owner's under "cloudObjects").
void OwnUserData(Value& state, Value& account, Value& out) {
    // Must come before the cloud objects are filled in, since it sets the whole of the output and
    // would overwrite them.
    out.SetAsValue(account.GetMemberByString("userData"));
    const std::string id = TextOf(account.GetMemberByString("user")->FindMember("orbwireId"));
    const Value* objects = Section(state, "cloudObjects")->FindMember(id);
    Value* own = out.GetMemberByString("cloudObjectData");
    own->Parse("{}");
    // The objects stay nested under the owner's id, as in {"100001":{...}}. An account with none
    // gets an empty object.
    if (objects != nullptr && objects->IsObject()) own->GetMemberByString(id)->SetAsValue(objects);
}

// The whole answer of a synchronisation for an account.
void SyncResult(Value& state, Value& account, Value& result) {
    // Starts the result afresh, so anything the caller put there before is lost. LoginResult and
    // AnswerSync are both arranged around this.
    result.Parse("{}");
    Value* user = result.GetMemberByString("user");
    user->SetAsValue(account.GetMemberByString("user"));
    Value* controls = Controls(state);
    // Makes one reply carry a different user id than the account has. It has to follow the copy of
    // "user" above, which would otherwise put the real id back.
    if (const Value* other = controls->FindMember("answerOrbwireId"); other != nullptr && other->IsString()) {
        user->GetMemberByString("orbwireId")->SetAsValue(other);
        // Removed only after the reply has taken the value, because the pointer leads into this
        // very member.
        controls->RemoveMemberByString("answerOrbwireId");
    }
    Value* expired = result.GetMemberByString("expiredTokens");
    // The list defaults to empty, so the reply has an array even when the account has no list or
    // holds something else there.
    expired->Parse("[]");
    if (const Value* e = account.FindMember("expiredTokens"); e != nullptr && e->IsArray())
        expired->SetAsValue(e);
    // Both transaction members start with empty lists. AnswerSync adds ids to them; a login reply
    // leaves them empty.
    result.GetMemberByString("transactionsProcessed")
        ->Parse("{\"success\":[],\"failed\":[],\"deferred\":[]}");
    result.GetMemberByString("transactionsVerified")->Parse("{\"found\":[],\"checked\":[],\"deferred\":[]}");
    OwnUserData(state, account, *result.GetMemberByString("userData"));
    // A newer static-data set, as the test control offers it ({"hash", "url",
    // "hashTable"}); null while the device's set is the newest.
    result.GetMemberByString("staticData")->SetAsValue(controls->FindMember("syncStaticData"));
}

// Applies the transaction groups a request carries, once per account and group id, then reports
// which asked-for ids are known. SyncResult puts the user data in the result before any group has
// run, so OwnUserData is called again at the end to show the new balances.
void AnswerSync(Value& state, Value& account, Value& request, Value& result, int64_t now) {
    SyncResult(state, account, result);
    Value* groups = account.GetMemberByString("groups");
    // The lookups and writes below need an object here, so anything else is replaced by an empty
    // one.
    if (!groups->IsObject()) groups->Parse("{}");
    Value* processed = result.GetMemberByString("transactionsProcessed");
    Value* carried = request.GetMemberByString("transactionsPending");
    // Groups run in the order sent, so a later one sees the user data as earlier ones left it. A
    // request without an array here skips the loop.
    for (int32_t i = 0; carried->IsArray() && i < carried->GetMemberCount(); ++i) {
        Value* group = carried->GetMemberAt(i);
        const Value* id = Find(group, "id");
        // A group without a numeric id could not be remembered or reported, so it is passed over
        // and appears in neither list.
        if (id == nullptr || !id->IsNumber()) continue;
        const std::string key = std::to_string(id->AsUInt(0));
        // If group 7 succeeded before, groups holds "7": true, and sending 7 again only reports
        // success; nothing is added to the bank twice.
        if (const Value* seen = groups->FindMember(key)) {
            // A repeat of a group already applied: its first outcome stands.
            processed->GetMemberByString(seen->AsBool(false) ? "success" : "failed")->AppendValue(id);
            continue;
        }
        // Gets the cloud objects of every owner, not just this account's part, as they are kept
        // outside the account.
        const bool applied = ApplyGroup(*account.GetMemberByString("userData"),
                                        *state.GetMemberByString("cloudObjects"), *group, now);
        // Failures are stored as well. A group that failed keeps that outcome under its id and is
        // not tried again.
        groups->GetMemberByString(key)->SetAsBool(applied);
        processed->GetMemberByString(applied ? "success" : "failed")->AppendValue(id);
    }
    Value* verified = result.GetMemberByString("transactionsVerified");
    Value* asked = request.GetMemberByString("transactionsVerify");
    // Runs after the pending groups, so an id sent in the same request already counts. With 7
    // pending and [7,8] asked, 7 goes to "found" and 8, if never seen, to "checked".
    for (int32_t i = 0; asked->IsArray() && i < asked->GetMemberCount(); ++i) {
        const Value* id = asked->GetMemberAt(i);
        if (!id->IsNumber()) continue;
        // Asks only whether an outcome is stored, not which one: a group that failed is also
        // "found".
        const bool known = groups->FindMember(std::to_string(id->AsUInt(0))) != nullptr;
        verified->GetMemberByString(known ? "found" : "checked")->AppendValue(id);
    }
    // Retired groups stay remembered, so a late repeat is still recognised.
    OwnUserData(state, account, *result.GetMemberByString("userData"));
    // Keeps what the client last said about its device and static data, so a later getAccount
    // command can show it.
    account.GetMemberByString("lastDevice")->SetAsValue(request.GetMemberByString("device"));
    account.GetMemberByString("lastStaticData")->SetAsValue(request.GetMemberByString("staticData"));
}

// Builds the key under which a login is filed in "identities". Service "x" with access token "t1"
// gives "oauth:x:t1". AnswerUser builds the same forms when registering and linking, so a change
// to a prefix or separator must be made in both places. An unknown method gives an empty key,
// which login refuses.
std::string IdentityKey(const Value& p) {
    const std::string method = TextOf(Find(&p, "method"));
    if (method == "email") return "email:" + TextOf(Find(&p, "email"));
    if (method == "facebook") return "facebook:" + TextOf(Find(&p, "fbauth"));
    if (method == "oauth")
        return "oauth:" + TextOf(Find(&p, "service")) + ":" + TextOf(Find(&p, "access_token"));
    return "";
}

// A login's answer: the account's id and new token, and under "sync" the
// same two beside everything a sync reply carries.
void LoginResult(Value& state, Value& account, const std::string& id, const std::string& token,
                 Value& result) {
    result.Parse("{}");
    result.GetMemberByString("token")->SetAsString(token.c_str());
    result.GetMemberByString("id")->SetAsString(id.c_str());
    Value* sync = result.GetMemberByString("sync");
    sync->GetMemberByString("id")->SetAsString(id.c_str());
    sync->GetMemberByString("token")->SetAsString(token.c_str());
    // SyncResult clears its target, so it fills a separate value whose members are then copied
    // across. Handing it "sync" directly would wipe the id and token just set.
    Value answer;
    SyncResult(state, account, answer);
    for (int32_t i = 0; i < answer.GetMemberCount(); ++i)
        sync->GetMemberByString(answer.GetMemberName(i)->AsString(""))->SetAsValue(answer.GetMemberAt(i));
}

// Answers calls whose only parameter is an object at index 0. Returns true on errors too, as an
// error reply is still an answer, and an unknown method is reported here rather than passed on.
bool AnswerAuth(Value& state, const std::string& method, Value& params, Value& reply) {
    Value* p = params.IsArray() && params.GetMemberCount() > 0 ? params.GetMemberAt(0) : nullptr;
    if (p == nullptr || !p->IsObject()) {
        SetError(reply, "bad parameters");
        return true;
    }
    const std::string device = TextOf(Find(p, "deviceId"));
    Value* result = reply.GetMemberByString("result");
    if (method == "guest") {
        // Each guest call makes a new account. It has no identity yet, so only its token leads to
        // it until the user registers or links a service.
        const std::string id = NewAccount(state, "Guest", false);
        const std::string token = IssueToken(state, id, device);
        LoginResult(state, *Account(state, id), id, token, *result);
        return true;
    }
    if (method == "login") {
        const std::string key = IdentityKey(*p);
        const Value* identity = Section(state, "identities")->FindMember(key);
        if (key.empty() || identity == nullptr) {
            SetError(reply, "unknown identity");
            return true;
        }
        // Only email identities are checked against a password. For the other methods the key
        // itself contains the token text, so finding the entry is the check.
        if (TextOf(Find(p, "method")) == "email" &&
            TextOf(Find(identity, "password")) != TextOf(Find(p, "password"))) {
            SetError(reply, "wrong password");
            return true;
        }
        const std::string id = TextOf(Find(identity, "account"));
        Value* account = Account(state, id);
        if (account == nullptr) {
            SetError(reply, "user not found");
            return true;
        }
        // Issued after the last refusal, so a failed login leaves no token behind.
        const std::string token = IssueToken(state, id, device);
        LoginResult(state, *account, id, token, *result);
        const Value* doMerge = Controls(state)->FindMember("doMerge");
        // Sits beside "result" in the reply, not inside it, and is sent only when the control is a
        // boolean.
        if (doMerge != nullptr && doMerge->IsBool()) reply.GetMemberByString("doMerge")->SetAsValue(doMerge);
        return true;
    }
    if (method == "logout") {
        Section(state, "tokens")->RemoveMemberByString(TextOf(Find(p, "token")));
        // The answer is true whether or not the token was known.
        result->SetAsBool(true);
        return true;
    }
    if (method == "sendForgotPasswordEmail") {
        // No mail goes out here; the requested address is appended to a list in the state, where
        // repeats stay as separate entries.
        Value* sent = state.GetMemberByString("forgotPasswordEmails");
        if (!sent->IsArray()) sent->Parse("[]");
        sent->AppendString(TextOf(Find(p, "email")).c_str());
        result->SetAsBool(true);
        return true;
    }
    SetError(reply, "unknown method");
    return true;
}

// Files a login key under an account, overwriting the account of an entry already there. A null
// password adds no "password" member, which is how changePassword tells linked services from email
// logins.
void AddIdentity(Value& state, const std::string& key, const std::string& account, const char* password) {
    Value* identity = Section(state, "identities")->GetMemberByString(key);
    identity->GetMemberByString("account")->SetAsString(account.c_str());
    if (password != nullptr) identity->GetMemberByString("password")->SetAsString(password);
}

// Parameters are the token, the device and then the method's own arguments. The account is
// resolved before the method name is looked at, so an unknown method with a bad token reports the
// token.
bool AnswerUser(Value& state, const std::string& method, Value& params, Value& reply) {
    std::string error;
    Value* account = Authorise(state, Param(params, 0), Param(params, 1), error);
    if (account == nullptr) {
        SetError(reply, error);
        return true;
    }
    const std::string id = TextOf(account->GetMemberByString("user")->FindMember("orbwireId"));
    Value* user = account->GetMemberByString("user");
    Value* result = reply.GetMemberByString("result");
    // Skips the token and device: for changeDisplayName, argument 0 is parameter 2. The text and
    // flag helpers count the same way.
    auto arg = [&](int32_t i) { return Param(params, 2 + i); };
    auto text = [&](int32_t i) { return TextOf(arg(i)); };
    auto flag = [&](int32_t i) { return arg(i) != nullptr && arg(i)->AsBool(false); };
    if (method == "changeEmail") {
        user->GetMemberByString("email")->SetAsString(text(0).c_str());
        result->SetAsString(text(0).c_str());
    } else if (method == "changePassword") {
        Value* identities = Section(state, "identities");
        // Goes through all identities because an account does not list its own. Those without a
        // password are passed over, so a linked service does not gain one.
        for (int32_t i = 0; i < identities->GetMemberCount(); ++i) {
            Value* identity = identities->GetMemberAt(i);
            if (TextOf(identity->FindMember("account")) == id && identity->FindMember("password") != nullptr)
                identity->GetMemberByString("password")->SetAsString(text(1).c_str());
        }
        result->SetAsBool(true);
    } else if (method == "changeDisplayName") {
        user->GetMemberByString("displayName")->SetAsString(text(0).c_str());
        result->SetAsString(text(0).c_str());
    } else if (method == "changeEmailSubscriptions") {
        Value* subscriptions = user->GetMemberByString("emailSubscriptions");
        subscriptions->GetMemberByString("news")->SetAsBool(flag(0));
        subscriptions->GetMemberByString("offers")->SetAsBool(flag(1));
        result->SetAsValue(subscriptions);
    } else if (method == "register") {
        // Checked before anything is written, so a refused registration leaves the account as it
        // was. The arguments are email, password, display name, then the news and offers flags.
        if (Section(state, "identities")->FindMember("email:" + text(0)) != nullptr) {
            SetError(reply, "email in use");
            return true;
        }
        AddIdentity(state, "email:" + text(0), id, text(1).c_str());
        user->GetMemberByString("email")->SetAsString(text(0).c_str());
        user->GetMemberByString("displayName")->SetAsString(text(2).c_str());
        // The current account is upgraded in place: a guest keeps its id, and with it the game
        // data, tokens and remembered groups.
        user->GetMemberByString("isMember")->SetAsBool(true);
        Value* subscriptions = user->GetMemberByString("emailSubscriptions");
        subscriptions->GetMemberByString("news")->SetAsBool(flag(3));
        subscriptions->GetMemberByString("offers")->SetAsBool(flag(4));
        user->GetMemberByString("linkedAccounts")->GetMemberByString("orbwire")->SetAsInt(1);
        result->Parse("{}");
        result->GetMemberByString("email")->SetAsValue(user->GetMemberByString("email"));
        result->GetMemberByString("displayName")->SetAsValue(user->GetMemberByString("displayName"));
        result->GetMemberByString("emailSubscriptions")->SetAsValue(subscriptions);
    } else if (method == "linkFacebook" || method == "linkOAuth") {
        const bool facebook = method == "linkFacebook";
        // Must match what IdentityKey builds, or a later login would not find the link.
        const std::string key = facebook ? "facebook:" + text(0) : "oauth:" + text(0) + ":" + text(1);
        const Value* owner = Section(state, "identities")->FindMember(key);
        // An identity held by another account is refused; linking one's own again passes and
        // rewrites the same entry.
        if (owner != nullptr && TextOf(owner->FindMember("account")) != id) {
            SetError(reply, "account already linked");
            return true;
        }
        AddIdentity(state, key, id, nullptr);
        const std::string service = facebook ? "facebook" : text(0);
        user->GetMemberByString("isMember")->SetAsBool(true);
        user->GetMemberByString("linkedAccounts")->GetMemberByString(service)->SetAsInt(1);
        result->Parse("{}");
        result->GetMemberByString("displayName")->SetAsValue(user->GetMemberByString("displayName"));
        if (!facebook) result->GetMemberByString("service")->SetAsString(service.c_str());
    } else if (method == "renewToken") {
        Value* expired = account->GetMemberByString("expiredTokens");
        if (expired->IsArray()) {
            // Runs backwards because removing an entry moves the later ones down. Going forwards
            // over ["facebook","facebook"] would skip the second.
            for (int32_t i = expired->GetMemberCount() - 1; i >= 0; --i)
                if (TextOf(expired->GetMemberAt(i)) == text(0)) expired->RemoveMemberAt(i);
        }
        result->Parse("{}");
        result->GetMemberByString("service")->SetAsString(text(0).c_str());
    } else {
        SetError(reply, "unknown method");
    }
    return true;
}

// Another account's game data added to this one: counts and balances add
// up; metadata the account has stays its own.
void MergeInto(Value& into, Value& from) {
    // Pairs each section with the member that holds its amount, so one loop can serve all three.
    const char* sections[][2] = {{"bank", "qty"}, {"inventory", "count"}, {"achievements", "progress"}};
    for (const auto& s : sections) {
        Value* source = from.GetMemberByString(s[0]);
        Value* target = into.GetMemberByString(s[0]);
        if (!target->IsObject()) target->Parse("{}");
        for (int32_t i = 0; source->IsObject() && i < source->GetMemberCount(); ++i) {
            const std::string name = source->GetMemberName(i)->AsString("");
            Value* entry = source->GetMemberAt(i);
            if (target->FindMember(name) == nullptr) {
                // An entry the account lacks is taken whole, with all its members, so there is
                // nothing to add up.
                target->GetMemberByString(name)->SetAsValue(entry);
                continue;
            }
            Value* amount = target->GetMemberByString(name)->GetMemberByString(s[1]);
            // With qty 5 here and 3 in the other account, the entry ends at 8. Only the amount
            // changes; its other members stay the account's own, and an absent amount counts as 0.
            amount->SetAsInt(amount->AsInt(0) + entry->GetMemberByString(s[1])->AsInt(0));
        }
    }
    // Metadata the account lacks comes over; its own stays.
    Value* sourceMeta = from.GetMemberByString("metaData");
    Value* targetMeta = into.GetMemberByString("metaData");
    if (!targetMeta->IsObject()) targetMeta->Parse("{}");
    for (int32_t i = 0; sourceMeta->IsObject() && i < sourceMeta->GetMemberCount(); ++i) {
        const std::string name = sourceMeta->GetMemberName(i)->AsString("");
        if (targetMeta->FindMember(name) == nullptr)
            targetMeta->GetMemberByString(name)->SetAsValue(sourceMeta->GetMemberAt(i));
    }
}

// Parameter 3 depends on the method: the request object for sync, the other account's token for
// shouldMerge and merge. Sync therefore returns before that parameter is read as a token.
bool AnswerGame(Value& state, const std::string& method, Value& params, Value& reply, int64_t now) {
    std::string error;
    Value* account = Authorise(state, Param(params, 0), Param(params, 1), error);
    if (account == nullptr) {
        SetError(reply, error);
        return true;
    }
    Value* result = reply.GetMemberByString("result");
    if (method == "sync") {
        Value request;
        if (const Value* p = Param(params, 3)) request.SetAsValue(p);
        // A missing or malformed request becomes an empty one, so the call applies nothing and
        // just reports the account.
        if (!request.IsObject()) request.Parse("{}");
        AnswerSync(state, *account, request, *result, now);
        return true;
    }
    // Uses the same device as the first token, so both accounts must have been signed in on it. On
    // failure the error text is kept for the merge reply, while shouldMerge simply answers false.
    Value* other = Authorise(state, Param(params, 3), Param(params, 1), error);
    if (method == "shouldMerge") {
        // Only a different account that still has its own data is worth merging.
        result->SetAsBool(other != nullptr && other != account && !other->FindMember("mergedInto"));
        return true;
    }
    if (method == "merge") {
        if (other == nullptr || other == account || other->FindMember("mergedInto") != nullptr) {
            SetError(reply, other == nullptr ? error : "nothing to merge");
            return true;
        }
        MergeInto(*account->GetMemberByString("userData"), *other->GetMemberByString("userData"));
        // The merged account's cloud objects replace the account's own.
        Value* objects = Section(state, "cloudObjects");
        const std::string ownId = TextOf(account->GetMemberByString("user")->FindMember("orbwireId"));
        const std::string otherId = TextOf(other->GetMemberByString("user")->FindMember("orbwireId"));
        const Value* theirs = objects->FindMember(otherId);
        if (theirs != nullptr && theirs->IsObject()) {
            auto* t = const_cast<Value*>(theirs);
            Value* mine = objects->GetMemberByString(ownId);
            if (!mine->IsObject()) mine->Parse("{}");
            // Replaces name by name: own {a:1,b:2} with theirs {b:3,c:4} gives {a:1,b:3,c:4}.
            // Objects that only this account has are kept.
            for (int32_t i = 0; i < t->GetMemberCount(); ++i) {
                const std::string name = t->GetMemberName(i)->AsString("");
                mine->GetMemberByString(name)->SetAsValue(t->GetMemberAt(i));
            }
        }
        // Marks the other account as used up. Both shouldMerge and merge test for this member, so
        // its balances cannot be added a second time.
        other->GetMemberByString("mergedInto")
            ->SetAsValue(account->GetMemberByString("user")->GetMemberByString("orbwireId"));
        // An empty request makes the sync apply no groups and simply return the account as it
        // stands after the merge.
        Value empty;
        empty.Parse("{}");
        AnswerSync(state, *account, empty, *result, now);
        return true;
    }
    return false;
}

}  // namespace

// Hands over a scripted error text once: the control is removed, so the next call finds none. The
// text is copied out first, as the pointer leads into the removed member, and it is left untouched
// when the function returns false.
bool TakeNextError(Value& state, std::string& text) {
    Value* controls = Controls(state);
    const Value* next = controls->FindMember("nextError");
    if (next == nullptr || !next->IsString()) return false;
    text = next->AsString("");
    controls->RemoveMemberByString("nextError");
    return true;
}

// Returns false, with the reply unchanged, for services and game methods not handled here. Calls
// it does handle return true even when they fail.
bool AnswerAccountCall(Value& state, const std::string& service, const std::string& method, Value& params,
                       Value& reply, int64_t now) {
    bool handled = false;
    if (service == "auth") handled = AnswerAuth(state, method, params, reply);
    if (service == "user") handled = AnswerUser(state, method, params, reply);
    if (service == "game" && (method == "sync" || method == "shouldMerge" || method == "merge"))
        handled = AnswerGame(state, method, params, reply, now);
    // Leaves before the controls are read, so a call not answered here does not use up a scripted
    // result.
    if (!handled) return false;
    Value* controls = Controls(state);
    const Value* replacement = controls->FindMember("nextResult");
    if (replacement != nullptr) {
        // Swapped in after the handler has run, so the call's changes to the state still happen
        // and only the reply differs. An "error" already set stays.
        reply.GetMemberByString("result")->SetAsValue(replacement);
        controls->RemoveMemberByString("nextResult");
    }
    const Value* huge = controls->FindMember("hugeUserData");
    // Waits for a game call; sign-in and user calls in between leave it pending.
    if (huge != nullptr && huge->IsNumber() && service == "game") {
        // The cap is 67108864 bytes, so a command asking for 100000000 gets 67108864.
        const uint32_t bytes = std::min(huge->AsUInt(0), kMaxHugeBytes);
        const std::string filler(bytes, 'x');
        reply.GetMemberByString("result")
            ->GetMemberByString("userData")
            ->GetMemberByString("metaData")
            ->GetMemberByString("huge")
            ->SetAsString(filler.c_str());
        controls->RemoveMemberByString("hugeUserData");
    }
    return true;
}

// Carries out each part of a test command that is present, in the order written. A getAccount in
// the same command as expiredTokens or revokeToken therefore shows the account before those take
// effect.
void ApplyAccountControls(Value& state, const Value& command, Value& answer) {
    Value* controls = Controls(state);
    for (const char* name :
         {"nextError", "answerOrbwireId", "doMerge", "nextResult", "hugeUserData", "syncStaticData"}) {
        // A name absent from the command leaves that control as it was, so controls can be set
        // over several commands.
        if (const Value* v = command.FindMember(name)) controls->GetMemberByString(name)->SetAsValue(v);
    }
    if (const Value* add = command.FindMember("addAccount"); add != nullptr && add->IsObject()) {
        const std::string id = NewAccount(state, TextOf(add->FindMember("displayName")).c_str(), true);
        Value* account = Account(state, id);
        if (const Value* data = add->FindMember("userData"); data != nullptr && data->IsObject()) {
            // Given members go over the empty defaults one by one: a command with only "bank"
            // still leaves an account with inventory, achievements and the rest.
            Value* target = account->GetMemberByString("userData");
            auto* d = const_cast<Value*>(data);
            for (int32_t i = 0; i < d->GetMemberCount(); ++i)
                target->GetMemberByString(d->GetMemberName(i)->AsString(""))->SetAsValue(d->GetMemberAt(i));
        }
        // Given as a complete key, in the form IdentityKey builds, for example "oauth:x:t1";
        // otherwise a login would not find it.
        const std::string identity = TextOf(add->FindMember("identity"));
        const Value* password = add->FindMember("password");
        if (!identity.empty())
            AddIdentity(state, identity, id,
                        password != nullptr && password->IsString() ? password->AsString("") : nullptr);
        answer.GetMemberByString("id")->SetAsString(id.c_str());
        // A token for a device, for tests that call services without signing in.
        if (const std::string device = TextOf(add->FindMember("device")); !device.empty())
            answer.GetMemberByString("token")->SetAsString(IssueToken(state, id, device).c_str());
    }
    if (const Value* id = command.FindMember("getAccount"); id != nullptr && id->IsString()) {
        Value* account = Account(state, id->AsString(""));
        Value* copy = answer.GetMemberByString("account");
        // An unknown id is answered with a null account. For a known one, the account's cloud
        // objects are then filled in from their own section.
        copy->SetAsValue(account);
        if (account != nullptr) OwnUserData(state, *account, *copy->GetMemberByString("userData"));
    }
    if (const Value* expired = command.FindMember("expiredTokens");
        expired != nullptr && expired->IsObject()) {
        // {"<account id>": ["facebook", ...]}
        auto* e = const_cast<Value*>(expired);
        for (int32_t i = 0; i < e->GetMemberCount(); ++i) {
            // The given list replaces the account's old one rather than adding to it, and ids with
            // no account are skipped.
            Value* account = Account(state, e->GetMemberName(i)->AsString(""));
            if (account != nullptr)
                account->GetMemberByString("expiredTokens")->SetAsValue(e->GetMemberAt(i));
        }
    }
    if (const Value* token = command.FindMember("revokeToken"); token != nullptr && token->IsString()) {
        // The account itself stays; only calls with this token fail from now on, as "invalid
        // token", which lets a test force a new sign-in.
        Section(state, "tokens")->RemoveMemberByString(token->AsString(""));
    }
}

}  // namespace OrbwireStandin
