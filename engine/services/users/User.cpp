/*
 * Keeps a user's text values and passes work on to its components, which sit in one list sorted by
 * priority. Questions go down that list and stop at the first useful answer, while slot, save,
 * transaction and listener calls reach every component in it. Value changes land in the user's own
 * map first and are then reported to the store, if there is one. Initialise must run after the id
 * is set, since the folder handed to the components is built from it.
 */
#include "engine/services/users/User.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "engine/core/math/Random.h"
#include "engine/services/users/UserStore.h"

namespace Gantry {

namespace {

constexpr const char* kDefaultName = "No Name";
constexpr int kIdBytes = 16;

// Seeded once: users made within one second must still get distinct ids.
MersenneTwister& DefaultIdSource() {
    static MersenneTwister source(static_cast<uint32_t>(std::random_device{}()) ^
                                  static_cast<uint32_t>(std::time(nullptr)));
    return source;
}

// Not owned: MakeId reads it for each new id, so an installed source must live until it is
// replaced or set back to null.
RandomSource* g_idSource = nullptr;

}  // namespace

void User::SetIdSource(RandomSource* source) {
    g_idSource = source;
}

AsciiString User::MakeId() {
    RandomSource& source = g_idSource != nullptr ? *g_idSource : DefaultIdSource();
    // Two hex digits per byte plus the ending zero: 16 * 2 + 1 = 33. Each snprintf writes two
    // digits and a zero that the next pass overwrites; a byte of 10 gives "0a".
    char text[kIdBytes * 2 + 1];
    for (int i = 0; i < kIdBytes; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", static_cast<unsigned>(source.NextU32() % 256));
    return AsciiString(text);
}

User::User(UserStore* store) : store_(store), id_(MakeId()), name_(kDefaultName) {}

User::User(UserStore* store, const char* id) : store_(store), id_(id), name_(kDefaultName) {}

User::User() : name_(kDefaultName) {}

User::~User() {
    // RemoveAllComponents moves pointers from one list to the other, so none is deleted twice. A
    // component given back by RemoveComponent is in neither list and is left to its caller.
    for (IUserComponent* component : components_) delete component;
    for (IUserComponent* component : detachedComponents_) delete component;
}

void User::AddComponent(IUserComponent* component) {
    if (component == nullptr) return;
    components_.push_back(component);
    // The sort is stable, so components of equal priority keep the order they were added in:
    // adding 5, 10, 5 gives 10, first 5, second 5.
    std::stable_sort(components_.begin(), components_.end(), [](IUserComponent* a, IUserComponent* b) {
        return a->GetPriority() > b->GetPriority();
    });
    componentsByName_[component->GetName()] = component;
    // Attached last, so the component can already find itself through the user.
    component->OnAttach(this);
}

void User::RemoveComponent(IUserComponent* component) {
    if (component == nullptr) return;
    auto found = std::find(components_.begin(), components_.end(), component);
    if (found != components_.end()) components_.erase(found);
    auto named = componentsByName_.find(component->GetName());
    // A later component with the same name may have taken over this entry; only the component's
    // own entry is erased.
    if (named != componentsByName_.end() && named->second == component) componentsByName_.erase(named);
    component->OnDetach(this);
}

void User::RemoveAllComponents() {
    // RemoveComponent erases from components_, so the loop needs a copy.
    const std::vector<IUserComponent*> copy = components_;
    for (IUserComponent* component : copy) {
        RemoveComponent(component);
        detachedComponents_.push_back(component);
    }
}

IUserComponent* User::GetComponentAt(int32_t index) const {
    if (index < 0 || index >= GetComponentCount()) return nullptr;
    return components_[static_cast<size_t>(index)];
}

IUserComponent* User::GetComponent(const char* name) const {
    if (name == nullptr) return nullptr;
    auto found = componentsByName_.find(name);
    return found != componentsByName_.end() ? found->second : nullptr;
}

void User::SetValue(const char* name, const char* text, SaveMode save) {
    if (name == nullptr) return;
    if (text == nullptr) text = "";
    // Stored before the store is told, because a kSave there writes the record from this map at
    // once.
    values_[name] = text;
    if (store_ != nullptr) store_->OnUserValueSet(this, name, text, save);
}

void User::RemoveValue(const char* name, SaveMode save) {
    if (name == nullptr) return;
    values_.erase(name);
    if (store_ != nullptr) store_->OnUserValueRemoved(this, name, save);
}

bool User::HasValue(const char* name) const {
    if (name == nullptr) return false;
    if (values_.count(name) != 0) return true;
    for (IUserComponent* component : components_)
        if (component->HasValue(name)) return true;
    return false;
}

const char* User::GetValue(const char* name) const {
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, "orbwireId") == 0) name = kUserValueOrbwireId;
    auto found = values_.find(name);
    // The user's own value wins even when it is empty, whereas an empty answer from a component is
    // passed over. The pointer holds only until that value is changed or removed.
    if (found != values_.end()) return found->second.c_str();
    for (IUserComponent* component : components_) {
        const char* answer = component->GetValue(name);
        if (answer != nullptr && answer[0] != '\0') return answer;
    }
    return nullptr;
}

void User::BeginTransaction() {
    // The flag goes up before the components begin and comes down after they end, so
    // IsInTransaction is true inside both of their calls.
    inTransaction_ = true;
    for (IUserComponent* component : components_) component->BeginTransaction();
}

void User::EndTransaction() {
    for (IUserComponent* component : components_) component->EndTransaction();
    inTransaction_ = false;
}

const char* User::GetUserData(const char* section, const char* key) const {
    for (IUserComponent* component : components_)
        if (const char* answer = component->GetUserData(section, key)) return answer;
    return nullptr;
}

void User::SetUserData(const char* section, const char* key, const char* value) {
    if (components_.empty()) return;
    for (IUserComponent* component : components_) {
        // Writes go to the component that already holds the key, so no second copy arises
        // elsewhere. A key nobody holds goes to the component of highest priority.
        if (component->HasUserData(section, key)) {
            component->SetUserData(section, key, value);
            return;
        }
    }
    components_.front()->SetUserData(section, key, value);
}

void User::Initialise() {
    if (store_ != nullptr) {
        // Assigned afresh rather than appended to, so a second Initialise gives the same path:
        // store folder "save/" and id "ab" give "save/ab/".
        folder_ = store_->GetFolder();
        folder_.Append(id_);
        folder_.AppendChar('/');
    }
    for (IUserComponent* component : components_) component->OnUserInitialised();
}

void User::PrepareSave() {
    for (IUserComponent* component : components_) component->OnBeforeSave();
}

void User::AssignSlot(int32_t index) {
    // Set before the calls, so components read the new index from GetSlotIndex; ReleaseSlot does
    // the reverse and lets them still see the old one.
    slotIndex_ = index;
    // A component may change the slots (an account switch); walk a copy.
    const std::vector<IUserComponent*> copy = components_;
    for (IUserComponent* component : copy) component->OnSlotAssigned(index);
}

void User::ReleaseSlot() {
    for (IUserComponent* component : components_) component->OnSlotReleased();
    slotIndex_ = -1;
}

void User::Update() {
    // A component may remove its own user here; the copy keeps the loop valid and
    // detachedComponents_ keeps the objects alive.
    const std::vector<IUserComponent*> copy = components_;
    for (IUserComponent* component : copy) component->Update();
}

bool User::IsLinkedAccount(const char* accountType) const {
    for (IUserComponent* component : components_)
        if (component->IsLinkedAccount(accountType)) return true;
    return false;
}

bool User::IsTokenExpired(const char* service) const {
    for (IUserComponent* component : components_)
        if (component->IsTokenExpired(service)) return true;
    return false;
}

void User::Merge(const char* authToken, const UserMergeDone& done) {
    for (IUserComponent* component : components_) component->Merge(authToken, done);
}

void User::ShouldMerge(User* other, const UserMergeAnswer& answer) {
    for (IUserComponent* component : components_) component->ShouldMerge(other, answer);
}

void User::AddSyncListener(const UserSyncListener& listener) {
    // Reaches only the components attached now; one added later does not get the listener.
    for (IUserComponent* component : components_) component->AddSyncListener(listener);
}

void User::RemoveSyncListener(const UserSyncListener& listener) {
    for (IUserComponent* component : components_) component->RemoveSyncListener(listener);
}

void User::AddSyncDoneListener(const UserSyncDoneListener& listener) {
    for (IUserComponent* component : components_) component->AddSyncDoneListener(listener);
}

void User::RemoveSyncDoneListener(const UserSyncDoneListener& listener) {
    for (IUserComponent* component : components_) component->RemoveSyncDoneListener(listener);
}

}  // namespace Gantry
