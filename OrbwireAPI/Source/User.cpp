/*
 * Holds one user's records and answers questions about them. Loading opens the local data, profile
 * and user data files under the user's GUID, then gives the last to a ledger that keeps the
 * transaction groups and the combined view. Metadata is read from that view and changed through
 * the ledger, while account details come straight from the profile and local data. The ledger
 * depends on the files, so it is created after them and released before them.
 */
#include "OrbwireAPI/Public/User.h"

#include <cstdio>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/LuaReference.h"
#include "OrbwireAPI/Public/Transaction.h"
#include "OrbwireAPI/Public/TransactionLedger.h"

namespace Orbwire {

namespace {

constexpr size_t kGuidBytes = 16;

std::string NewGuid() {
    uint8_t bytes[kGuidBytes];
    RandomFill(bytes, sizeof bytes);
    return HexText(bytes, sizeof bytes);
}

// Splits a key path at ".": empty names stay, except one after the last dot.
std::vector<std::string> SplitKeyPath(const char* key) {
    std::vector<std::string> names;
    std::string current;
    for (const char* p = key; *p != '\0'; ++p) {
        // A dot always ends a name, even an empty one: ".a" gives "" and then "a".
        if (*p == '.') {
            names.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    // Only an empty name after a final "." is dropped: "" names the member
    // with the empty name.
    if (!current.empty() || names.empty()) names.push_back(current);
    return names;
}

// Accepts true, 1 and 1.0. Other numbers such as 2, and text such as "true", do not count.
bool IsTrueOrOne(const Value* v) {
    if (v == nullptr) return false;
    if (v->IsBool()) return v->AsBool(false);
    // 1.5 is not 1, though it reads as 1 when taken as a whole number.
    if (v->IsFloat()) return v->AsFloat(0.0f) == 1.0f;
    return v->IsNumber() && v->AsInt(0) == 1;
}

// Any text counts as a link too, including an empty one.
bool CountsAsLinked(const Value* v) {
    return IsTrueOrOne(v) || (v != nullptr && v->IsString());
}

}  // namespace

User::User(Client* client, const std::string& guid) : client_(client), guid_(guid) {
    Load();
}

// Without a GUID a random one is made, so this user starts on file paths of its own.
User::User(Client* client) : client_(client), guid_(NewGuid()) {
    Load();
}

void User::Load() {
    if (client_ != nullptr && client_->GetLuaVM() != nullptr)
        scriptTable_ = RefPtr<LuaReference>::Adopt(client_->GetLuaVM()->NewScriptTable());
    // The result of loading is not checked: the file object is used either way, and its getters
    // fall back when members are missing.
    auto open = [this](const char* name) {
        RefPtr<DataFile> file = new DataFile(client_, client_->BuildUserPath(name, guid_));
        file->Load();
        return file;
    };
    localData_ = open(kUserLocalDataName);
    profile_ = open(kUserProfileName);
    userData_ = open(kUserDataName);
    // Comes after the files because the ledger takes userData_ and asks this user for its GUID. It
    // is stored before it loads, since loading refreshes the view and passes this user on to the
    // cloud objects.
    ledger_ = std::make_unique<TransactionLedger>(client_, this, userData_.Get());
    ledger_->Load();
}

// Saving needs the ledger, so it comes before the reset. The ledger's own destructor saves its
// lists once more.
User::~User() {
    SaveAll();
    ledger_.reset();
    listeners_.Clear();
    queue_.clear();
}

void User::SaveAll() {
    localData_->Save();
    profile_->Save();
    userData_->Save();
    ledger_->SaveLists();
}

// The view with sent, pending and open groups applied; GetServerUserData gives the file's data
// without them.
Value* User::GetData() {
    return ledger_->GetData();
}
// The ledger does not exist until Load creates it; a call before that gets false.
bool User::IsTransactionGroupListed(uint32_t id) const {
    return ledger_ != nullptr && ledger_->IsListed(id);
}

TransactionList& User::GetPendingList() {
    return ledger_->GetPending();
}
TransactionList& User::GetSentList() {
    return ledger_->GetSent();
}
TransactionList& User::GetVerifiedList() {
    return ledger_->GetVerified();
}

Value* User::GetProfile() {
    return profile_->GetData();
}
Value* User::GetLocalData() {
    return localData_->GetData();
}
Value* User::GetServerUserData() {
    return userData_->GetData();
}

// The lookup creates what it reads, as every member lookup does: a member
// read and not found is written back as null with the file's next save.
const char* User::TextMember(const DataFile* file, const char* name) {
    const Value* v = const_cast<DataFile*>(file)->GetData()->GetMemberByString(name);
    // A null pointer stands for both missing and not text, which lets each caller pick its own
    // fallback.
    return v->IsString() ? v->AsString(static_cast<size_t*>(nullptr)) : nullptr;
}

// Unlike TextMember, this does not create a missing member, so asking leaves the profile
// unchanged.
const Value* User::ProfileMember(const char* name) const {
    return profile_->GetData()->FindMember(name);
}

// The profile wins; the local id, stored by SetAuthentication, serves while the profile has none.
const char* User::GetOrbwireID() const {
    const char* id = TextMember(profile_.Get(), "orbwireId");
    return id != nullptr ? id : TextMember(localData_.Get(), "orbwireId");
}

// Only a missing or non-text name becomes "Guest"; an empty name is returned as it is.
const char* User::GetDisplayName() const {
    const char* name = TextMember(profile_.Get(), "displayName");
    return name != nullptr ? name : "Guest";
}

// Looser than IsTrueOrOne: a whole number other than 0 counts, so 2 means registered.
bool User::IsRegisteredUser() const {
    const Value* v = const_cast<DataFile*>(profile_.Get())->GetData()->GetMemberByString("isMember");
    if (v->IsBool()) return v->AsBool(false);
    return v->IsNumber() && v->AsInt(0) != 0;
}

const char* User::GetCountryCode() const {
    return TextMember(profile_.Get(), "countryId");
}

// For callers that need some country; GetCountryCode returns null when it is not known.
const char* User::GetCountry() const {
    const char* code = GetCountryCode();
    return code != nullptr ? code : "US";
}

const char* User::GetEmail() const {
    return TextMember(profile_.Get(), "email");
}
const char* User::GetUsername() const {
    return TextMember(profile_.Get(), "username");
}
const char* User::GetAuthToken() const {
    return TextMember(localData_.Get(), "authToken");
}

// Tells only that a token is stored, not that a service would still accept it.
bool User::IsAuthenticated() const {
    const char* token = GetAuthToken();
    return token != nullptr && token[0] != '\0';
}

void User::ClearAuthToken() {
    // Written with the record's next save; a token revived by a crash is
    // refused again and cleared again.
    localData_->GetData()->GetMemberByString("authToken")->SetAsValue(nullptr);
    // Listeners are told after the token is gone, so one that asks IsAuthenticated gets false.
    listeners_.Notify([this](IUserListener* l) { l->OnAuthTokenCleared(this); });
}

// Binds this user to one id for good: with "u1" stored, a call for "u2" returns false before
// anything is written, while "u1" may come again with a new token.
bool User::SetAuthentication(const char* authToken, const char* orbwireId, bool isMember) {
    if (orbwireId == nullptr) return false;
    Value* local = localData_->GetData();
    const Value* bound = local->FindMember("orbwireId");
    if (bound != nullptr && bound->IsString() && std::string(bound->AsString("")) != orbwireId) return false;
    local->GetMemberByString("orbwireId")->SetAsString(orbwireId);
    client_->RegisterUserGuid(guid_, orbwireId);
    Value* token = local->GetMemberByString("authToken");
    // A null token still binds the id but leaves the user unauthenticated.
    if (authToken != nullptr) {
        token->SetAsString(authToken);
    } else {
        token->SetAsValue(nullptr);
    }
    profile_->GetData()->GetMemberByString("isMember")->SetAsBool(isMember);
    localData_->Save();
    profile_->Save();
    return true;
}

bool User::IsTokenExpired(const char* service) const {
    return service != nullptr && expiredTokens_.count(service) != 0;
}

// The walk creates what it passes through, as the member lookup does, and a
// text met on the way becomes an object: the view is rebuilt from the files
// and groups at its next refresh.
const Value* User::FindMeta(const char* key) {
    Value* node = ledger_->GetData()->GetMemberByString("metaData");
    for (const std::string& name : SplitKeyPath(key)) {
        // Stops at the first gap. For "a.b" without "a", the first pass creates "a" as null and
        // the second returns here, so "b" is not created.
        if (node->IsNull()) return nullptr;
        node = node->GetMemberByString(name);
    }
    // The last member may itself be null or not text, so callers still test its type.
    return node;
}

// An empty result can mean missing, not text or truly empty; HasMeta tells a stored empty text
// apart.
const char* User::GetMeta(const char* key) {
    if (key == nullptr) return "";
    const Value* v = FindMeta(key);
    return v != nullptr && v->IsString() ? v->AsString(static_cast<size_t*>(nullptr)) : "";
}

bool User::HasMeta(const char* key) {
    // Tested before the walk, which would turn a text found at metaData into an object.
    if (key == nullptr || !ledger_->GetData()->GetMemberByString("metaData")->IsObject()) return false;
    const Value* v = FindMeta(key);
    return v != nullptr && v->IsString();
}

void User::PushQueuedObject(RefCounted* object) {
    if (object != nullptr) queue_.emplace_back(object);
}

RefCounted* User::PopQueuedObject() {
    if (queue_.empty()) return nullptr;
    // The added reference keeps the object alive when the erase drops the queue's; the caller must
    // release it. Objects come out in the order they were pushed.
    RefCounted* object = queue_.front().Get();
    object->AddRef();
    queue_.erase(queue_.begin());
    return object;
}

bool User::IsLinkedAccount(const char* accountType) const {
    const Value* linked = ProfileMember("linkedAccounts");
    if (accountType == nullptr || linked == nullptr) return false;
    return CountsAsLinked(linked->FindMember(accountType));
}

int32_t User::GetLinkedAccountCount() const {
    const Value* linked = ProfileMember("linkedAccounts");
    if (linked == nullptr || !linked->IsObject()) return 0;
    auto* l = const_cast<Value*>(linked);
    int32_t count = 0;
    for (int32_t i = 0; i < l->GetMemberCount(); ++i)
        if (CountsAsLinked(l->GetMemberAt(i))) ++count;
    return count;
}

// The index counts only members that are true or 1. With a: 1, b: 0, c: true, index 1 skips b and
// gives "c"; an index past the last match gives null.
const char* User::GetLinkedAccount(int32_t index) const {
    const Value* linked = ProfileMember("linkedAccounts");
    if (linked == nullptr || !linked->IsObject() || index < 0) return nullptr;
    auto* l = const_cast<Value*>(linked);
    int32_t seen = 0;
    for (int32_t i = 0; i < l->GetMemberCount(); ++i) {
        if (!IsTrueOrOne(l->GetMemberAt(i))) continue;
        if (seen++ == index) return l->GetMemberName(i)->AsString(static_cast<size_t*>(nullptr));
    }
    return nullptr;
}

// Reads a separate member from the link flags, so an id can be returned whatever linkedAccounts
// says.
const char* User::GetLinkedAccountId(const char* accountType) const {
    const Value* ids = ProfileMember("linkedAccountIds");
    if (accountType == nullptr || ids == nullptr) return nullptr;
    const Value* id = ids->FindMember(accountType);
    return id != nullptr && id->IsString() ? id->AsString(static_cast<size_t*>(nullptr)) : nullptr;
}

// Text does not count here, unlike for linked accounts.
bool User::IsSubscribed(const char* name) const {
    const Value* subscriptions = ProfileMember("emailSubscriptions");
    if (name == nullptr || subscriptions == nullptr) return false;
    return IsTrueOrOne(subscriptions->FindMember(name));
}

// Null when no group is open; otherwise the caller owns a reference and must release it.
TransactionGroup* User::GetOpenTransaction() {
    return ledger_->GetOpenTransaction();
}
void User::BeginTransaction() {
    ledger_->BeginTransaction();
}
void User::EndTransaction() {
    ledger_->EndTransaction();
}
void User::SetMeta(const char* key, const char* value) {
    ledger_->SetMeta(key, value);
}
void User::RefreshView() {
    ledger_->RefreshView();
}

}  // namespace Orbwire
