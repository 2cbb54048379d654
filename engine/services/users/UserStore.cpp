/*
 * Keeps the device's users, their slots and the two stored records in step. Start loads, fills the
 * empty slots and saves; Update rereads the shared record on a timer and then updates the slot
 * users. Saving passes the last text known to be stored along with the new one, and a refused
 * write turns into a load, so changes from both sides meet in ApplyUsers. Loading a new shared
 * text also reads the device's record, which can lead through ShouldMerge and its answer to an
 * account merge. users_ owns the users, while the id map holds plain pointers that must be dropped
 * together with them.
 */
#include "engine/services/users/UserStore.h"

#include <json/json.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/JsonReader.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/KeyStore.h"

namespace Gantry {

namespace {

// A slot member's name as "%d" reads it: leading space, a sign and digits,
// whatever follows them; -1 when no number starts it. A number past the int
// range is no slot either.
int32_t SlotIndexOf(const std::string& name) {
    const char* start = name.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // a good number.
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // "12abc" gives 12 and "abc" gives -1. The explicit bounds matter where long has 64 bits:
    // 3000000000 fits there but not in the result.
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return -1;
    return static_cast<int32_t>(value);
}

// An empty indentation puts everything on one line. JsonCpp keeps object members sorted by name,
// so equal state gives equal text, which the comparisons with the last texts rely on.
std::string WriteCompact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

}  // namespace

UserStore::UserStore(const char* folder) {
    std::string text = folder != nullptr ? folder : "";
    std::replace(text.begin(), text.end(), '\\', '/');
    // User::Initialise appends the id directly, so the folder must end in a slash: "C:\save"
    // becomes "C:/save/", and null or empty becomes "/".
    if (text.empty() || text.back() != '/') text.push_back('/');
    folder_ = text.c_str();
    slots_.push_back(new UserSlot);
}

UserStore::~UserStore() {
    // Must come before the users are cleared, as the text is built from them.
    SaveUsers();
    // The providers are gone by now: the users take their remaining
    // components with them.
    users_.clear();
    removedUsers_.clear();
}

void UserStore::Start() {
    nextReload_ = GetClock().WallSeconds() + kUserStoreReloadSeconds;
    // Loading comes first so that the record's users get their slots; only slots still empty are
    // then filled. Those steps use kNoSave and one save follows. The record cannot fill slots
    // beyond the present count, so a larger count has to be set before Start.
    LoadUsers();
    if (slots_.empty()) SetSlotCount(1);
    for (int32_t i = 0; i < GetSlotCount(); ++i) EnsureSlotUser(i, SaveMode::kNoSave);
    SaveUsers();
}

void UserStore::Update() {
    const int64_t now = GetClock().WallSeconds();
    if (now >= nextReload_) {
        // Counted from now, not from the missed time, so a long pause costs one reload: due at 100
        // and reached at 137, the next is at 142.
        nextReload_ = now + kUserStoreReloadSeconds;
        LoadUsers();
    }
    // Goes by index and rereads the size, because an update may change the slots; the SmartPtr
    // holds the user through its own call.
    for (size_t i = 0; i < slots_.size(); ++i) {
        SmartPtr<User> user = slots_[i]->user;
        if (user) user->Update();
    }
}

void UserStore::SetSlotCount(int32_t count) {
    if (count < 0) count = 0;
    while (GetSlotCount() < count) slots_.push_back(new UserSlot);
    while (GetSlotCount() > count) {
        SmartPtr<User> user = slots_.back()->user;
        // Clearing before the pop lets components and slot listeners hear of it. The user stays in
        // the store, and a guest can be picked again by EnsureSlotUser.
        if (user) ClearSlotOfUser(user.Get(), SaveMode::kNoSave);
        slots_.pop_back();
    }
}

SmartPtr<UserSlot> UserStore::GetSlot(int32_t index) const {
    if (index < 0 || index >= GetSlotCount()) return nullptr;
    return slots_[static_cast<size_t>(index)];
}

User* UserStore::GetUserAt(int32_t index) const {
    if (index < 0 || index >= GetUserCount()) return nullptr;
    return users_[static_cast<size_t>(index)].Get();
}

User* UserStore::FindUser(const char* id) const {
    if (id == nullptr) return nullptr;
    auto found = usersById_.find(id);
    return found != usersById_.end() ? found->second : nullptr;
}

User* UserStore::FindUserByValue(const char* name, const char* value) const {
    if (name == nullptr || value == nullptr) return nullptr;
    auto byName = valueIndex_.find(name);
    if (byName == valueIndex_.end()) return nullptr;
    auto byValue = byName->second.find(value);
    // The index holds ids, not pointers, so an id that is no longer in the store ends as null in
    // FindUser.
    return byValue != byName->second.end() ? FindUser(byValue->second.c_str()) : nullptr;
}

User* UserStore::CreateUser() {
    SmartPtr<User> user(new User(this));
    // Ids come from a generator seeded once; a repeat would be a fault there.
    while (usersById_.count(user->GetId()) != 0) user = new User(this);
    // The components are attached before the user can be found in the store. The user has no
    // folder or slot yet; EnsureSlotUser goes on to initialise and seat it.
    ServiceManager::GetInstance().CreateUserComponents(user.Get());
    usersById_[user->GetId()] = user.Get();
    users_.push_back(user);
    return user.Get();
}

void UserStore::RemoveUser(User* user) {
    if (user == nullptr) return;
    // Holds the user while the slot and users_ let go of it, until removedUsers_ takes over.
    SmartPtr<User> keep(user);
    ClearSlotOfUser(user, SaveMode::kNoSave);
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        if (slots_[static_cast<size_t>(i)]->user.Get() == user) {
            slots_[static_cast<size_t>(i)]->user = nullptr;
            FireSlotChanged(i);
            break;
        }
    }
    auto byId = usersById_.find(user->GetId());
    // The pointer is compared too, so another user object under the same id would keep its entry.
    if (byId != usersById_.end() && byId->second == user) usersById_.erase(byId);
    for (auto& [name, values] : valueIndex_)
        std::erase_if(values, [&](const auto& entry) { return entry.second == user->GetId(); });
    auto found =
        std::find_if(users_.begin(), users_.end(), [&](const SmartPtr<User>& u) { return u.Get() == user; });
    // The last user fills the gap, so indexes for GetUserAt shift: removing A from A, B, C leaves
    // C, B.
    if (found != users_.end()) {
        *found = users_.back();
        users_.pop_back();
    }
    // Kept before the components are detached, so a component that removes its own user can return
    // into live objects. The save comes last, when the id map no longer lists the user.
    removedUsers_.push_back(keep);
    user->RemoveAllComponents();
    SaveUsers();
}

bool UserStore::SetSlotUser(User* user, int32_t slot, SaveMode save) {
    bool done = false;
    SmartPtr<UserSlot> target = GetSlot(slot);
    if (target && !target->user) {
        target->user = user;
        // Listeners run before AssignSlot, so the slot already names the user while its own
        // GetSlotIndex is not yet updated.
        FireSlotChanged(slot);
        if (user != nullptr) user->AssignSlot(slot);
        done = true;
    }
    if (save == SaveMode::kSave) SaveUsers();
    return done;
}

bool UserStore::ClearSlot(int32_t slot, SaveMode save) {
    bool done = false;
    SmartPtr<UserSlot> target = GetSlot(slot);
    if (target && target->user) {
        SmartPtr<User> user = target->user;
        // Released while the slot still points at the user; by the time listeners hear of the
        // change, the slot is empty and the user's index is -1.
        user->ReleaseSlot();
        target->user = nullptr;
        FireSlotChanged(slot);
        done = true;
    }
    if (save == SaveMode::kSave) SaveUsers();
    return done;
}

bool UserStore::ClearSlotOfUser(User* user, SaveMode save) {
    for (int32_t i = 0; i < GetSlotCount(); ++i)
        if (user != nullptr && slots_[static_cast<size_t>(i)]->user.Get() == user) return ClearSlot(i, save);
    // A user without a slot means no save, even with kSave, unlike ClearSlot.
    return false;
}

bool UserStore::EnsureSlotUser(int32_t slot, SaveMode save) {
    SmartPtr<UserSlot> target = GetSlot(slot);
    if (!target || target->user) {
        if (save == SaveMode::kSave) SaveUsers();
        return false;
    }
    User* chosen = nullptr;
    // No break: with free guests "0a", "3c" and "f1" the last one, "f1", is taken.
    for (User* user : UsersInIdOrder())
        if (user->IsGuest() && !user->HasSlot()) chosen = user;
    const bool created = chosen == nullptr;
    if (created) chosen = CreateUser();
    SmartPtr<User> keep(chosen);
    chosen->Initialise();
    const bool done = SetSlotUser(chosen, slot, save);
    // Component calls in Initialise may have filled the slot meanwhile. A user made just for it is
    // then removed again, but a guest that already existed stays.
    if (!done && created) RemoveUser(chosen);
    return done;
}

void UserStore::OnUserValueSet(User* user, const char* name, const char* value, SaveMode save) {
    if (user == nullptr || name == nullptr || value == nullptr) return;
    // One value under a name leads to one user; the last to set it wins.
    valueIndex_[name][value] = user->GetId();
    if (save == SaveMode::kSave) SaveUsers();
}

void UserStore::OnUserValueRemoved(User* user, const char* name, SaveMode save) {
    if (user == nullptr || name == nullptr) return;
    auto byName = valueIndex_.find(name);
    if (byName == valueIndex_.end()) return;
    auto& values = byName->second;
    // The caller does not know the old value, so the entry is found by the user's id. Without such
    // an entry nothing is saved.
    auto found = std::find_if(values.begin(), values.end(),
                              [&](const auto& entry) { return entry.second == user->GetId(); });
    if (found == values.end()) return;
    values.erase(found);
    if (save == SaveMode::kSave) SaveUsers();
}

// A copy, so callers may add or remove users while they walk it; removed ones stay alive in
// removedUsers_.
std::vector<User*> UserStore::UsersInIdOrder() const {
    std::vector<User*> ordered;
    for (const auto& [id, user] : usersById_) ordered.push_back(user);
    return ordered;
}

std::string UserStore::BuildUsersText() const {
    Json::Value record(Json::objectValue);
    record["name"] = kUserStoreName;
    record["version"] = kUserStoreVersion;
    Json::Value& users = record["users"] = Json::Value(Json::objectValue);
    for (const auto& [id, user] : usersById_) {
        Json::Value entry(Json::objectValue);
        // Stays null for a user without values, which ApplyUsers skips because it is not an
        // object.
        Json::Value& idMap = entry["idMap"];
        for (const auto& [name, text] : user->GetValues()) idMap[name] = text;
        entry["isGuest"] = user->IsGuest();
        users[id] = entry;
    }
    Json::Value& slots = record["slots"] = Json::Value(Json::objectValue);
    // Empty slots are left out rather than written as null, so a reader leaves its own slot of
    // that number alone.
    for (int32_t i = 0; i < GetSlotCount(); ++i)
        if (User* user = slots_[static_cast<size_t>(i)]->user.Get()) slots[std::to_string(i)] = user->GetId();
    return WriteCompact(record);
}

std::string UserStore::BuildLocalUsersText() const {
    Json::Value record(Json::objectValue);
    Json::Value& slots = record["slots"] = Json::Value(Json::objectValue);
    for (int32_t i = 0; i < GetSlotCount(); ++i) {
        User* user = slots_[static_cast<size_t>(i)]->user.Get();
        if (user == nullptr) continue;
        Json::Value entry(Json::objectValue);
        entry["localGUID"] = user->GetId();
        const char* token = user->GetValue(kUserValueAuthToken);
        // Written as "" when missing, because LoadLocalUsers skips an entry whose token is not a
        // string.
        entry["owauth"] = token != nullptr ? token : "";
        slots[std::to_string(i)] = entry;
    }
    return WriteCompact(record);
}

void UserStore::SaveUsers() {
    // Components may still change values here, so this precedes building the text. They must use
    // kNoSave, as kSave would enter SaveUsers again.
    for (User* user : UsersInIdOrder()) user->PrepareSave();
    const std::string text = BuildUsersText();
    SaveLocalUsers();
    if (KeyStore::Write(kUsersRecord, text, lastUsersText_)) {
        // Remembering our own text keeps the next LoadUsers from applying it as news.
        lastUsersText_ = text;
    } else {
        // Another application changed the record: take theirs.
        LoadUsers();
    }
}

void UserStore::LoadUsers() {
    std::string text;
    // An unchanged or missing shared record ends the load here, so the device's record is not read
    // either.
    if (!KeyStore::Read(kUsersRecord, text) || text.empty() || text == lastUsersText_) return;
    Json::Value record;
    if (!ParseJson(text, record) || !record.isObject()) {
        // lastUsersText_ is left alone, so the same broken text is parsed and reported again at
        // the next reload.
        WarningPrint("UserStore: the stored \"%s\" record is not JSON; keeping the users we have\n",
                     kUsersRecord);
    } else {
        ApplyUsers(record);
        lastUsersText_ = text;
    }
    LoadLocalUsers();
}

// Adds and updates, but does not itself remove users or values the record lacks. Its changes use
// kNoSave, since saving halfway would write a mix of both states.
void UserStore::ApplyUsers(const Json::Value& record) {
    const Json::Value& users = record["users"];
    if (users.isObject()) {
        for (const std::string& id : users.getMemberNames()) {
            const Json::Value& entry = users[id];
            if (!entry.isObject()) continue;
            SmartPtr<User> user(FindUser(id.c_str()));
            const bool made = !user;
            if (made) {
                user = new User(this, id.c_str());
                ServiceManager::GetInstance().CreateUserComponents(user.Get());
            }
            const Json::Value& idMap = entry["idMap"];
            if (idMap.isObject()) {
                for (const std::string& name : idMap.getMemberNames()) {
                    const Json::Value& value = idMap[name];
                    if (value.isString()) user->SetValue(name.c_str(), value.asCString(), SaveMode::kNoSave);
                }
            }
            const Json::Value& guest = entry["isGuest"];
            // A missing or non-boolean flag counts as false, although a new User starts as a
            // guest.
            user->SetGuest(guest.isBool() && guest.asBool());
            if (made) {
                // The values are set by now, so components can read them in OnUserInitialised.
                user->Initialise();
                usersById_[id] = user.Get();
                users_.push_back(user);
            }
        }
    }
    // Handled after the users, because a slot may name a user this same record has just added.
    const Json::Value& slots = record["slots"];
    if (!slots.isObject()) return;
    for (const std::string& name : slots.getMemberNames()) {
        const int32_t index = SlotIndexOf(name);
        const Json::Value& id = slots[name];
        if (index < 0 || index >= GetSlotCount() || id.isNull()) continue;
        // An id that is unknown or not a string gives null, which empties the slot.
        User* user = id.isString() ? FindUser(id.asCString()) : nullptr;
        User* current = slots_[static_cast<size_t>(index)]->user.Get();
        if (current == user) continue;
        // SetSlotUser fills only empty slots, so the present user leaves first. With A in 0 and B
        // in 1, a record of 0:B, 1:A clears both slots and seats B in 0; the next pass finds slot
        // 1 empty and A free, and seats A there.
        if (current != nullptr) ClearSlot(index, SaveMode::kNoSave);
        // A user that sits in another slot moves: one user, one slot.
        if (user != nullptr && user->HasSlot()) ClearSlot(user->GetSlotIndex(), SaveMode::kNoSave);
        SetSlotUser(user, index, SaveMode::kNoSave);
    }
}

void UserStore::SaveLocalUsers() {
    const std::string text = BuildLocalUsersText();
    // The remembered text moves on only after a successful write, so it matches what this store
    // last wrote or read.
    if (LocalKeyStore::Write(kLocalUsersRecord, text, lastLocalUsersText_)) lastLocalUsersText_ = text;
}

void UserStore::LoadLocalUsers() {
    std::string text;
    Json::Value record;
    if (LocalKeyStore::Read(kLocalUsersRecord, text) && !text.empty() && text != lastLocalUsersText_ &&
        ParseJson(text, record) && record.isObject()) {
        const Json::Value& slots = record["slots"];
        if (slots.isObject()) {
            for (const std::string& name : slots.getMemberNames()) {
                const Json::Value& entry = slots[name];
                const int32_t index = SlotIndexOf(name);
                if (!entry.isObject() || index < 0 || index >= GetSlotCount()) continue;
                const Json::Value& guid = entry["localGUID"];
                const Json::Value& token = entry["owauth"];
                if (!guid.isString() || !token.isString()) continue;
                User* slotUser = slots_[static_cast<size_t>(index)]->user.Get();
                User* localUser = FindUser(guid.asCString());
                // A merge needs two different known users: the one seated now and the one this
                // device remembers for the slot.
                if (slotUser == nullptr || localUser == nullptr || slotUser == localUser) continue;
                localUser->SetValue(kUserValueAuthToken, token.asCString(), SaveMode::kNoSave);
                // Set before ShouldMerge, since an answer that comes inside that call is dropped
                // when no merge is pending.
                pendingMerge_ = std::make_unique<AccountMerge>(
                    localUser, slotUser, AccountMerge::Completion(this, &UserStore::OnMergeFinished));
                slotUser->ShouldMerge(localUser, UserMergeAnswer(this, &UserStore::OnShouldMergeAnswer));
            }
        }
        // The text just read becomes the known one that SaveLocalUsers hands to Write. That save
        // records the present slot users, so the same difference is not found again at the next
        // load.
        lastLocalUsersText_ = text;
    }
    SaveLocalUsers();
}

void UserStore::OnShouldMergeAnswer(int32_t answer) {
    if (answer != 1 || !pendingMerge_) return;
    // With no handler to take the merge, the store starts it at once; otherwise it does not start
    // it here.
    if (!OfferMerge(pendingMerge_.get())) pendingMerge_->Start();
}

void UserStore::OnMergeFinished(User* user, int32_t result) {
    ReportMergeFinished(user, result);
}

void UserStore::FireSlotChanged(int32_t slot) {
    // The SmartPtr keeps the slot alive if a listener shrinks the slot list.
    SmartPtr<UserSlot> target = GetSlot(slot);
    if (target) target->onChanged.Raise(this, target.Get());
}

void UserStore::AddListener(const MergeListener& listener) {
    if (!listener) return;
    // Adding a listener again moves it to the end of the calling order.
    RemoveListener(listener);
    mergeListeners_.push_back(listener);
}

void UserStore::RemoveListener(const MergeListener& listener) {
    std::erase_if(mergeListeners_, [&](const MergeListener& existing) { return existing == listener; });
}

bool UserStore::OfferMerge(AccountMerge* merge) {
    if (merge == nullptr || !mergeHandler_) return false;
    mergeHandler_(merge);
    return true;
}

void UserStore::ReportMergeFinished(void* sender, int result) {
    // A listener may remove itself while it hears the report.
    const std::vector<MergeListener> listeners = mergeListeners_;
    // A listener removed during the loop still hears this report, and one added hears only the
    // next.
    for (const MergeListener& listener : listeners) listener(sender, result);
}

}  // namespace Gantry
