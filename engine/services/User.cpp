/*
 * Keeps local users, the components attached to them and the slots they sit in. The store's start
 * fills the empty slots, and its update then drives each slot's user, which drives its components.
 * Every change of a slot's user goes through one function, which has the service manager release
 * and create components around the swap and then tells the slot's listeners. The store also passes
 * merge offers to a single handler and merge results to a list of listeners.
 */
#include "engine/services/User.h"

#include "engine/core/Clock.h"
#include "engine/services/ServiceManager.h"

namespace Gantry {

User::~User() {
    for (auto& [name, component] : m_components) delete component;
}

// The pointer refers to the stored text, so it lasts until that value is set again or removed.
const char* User::GetValue(const char* key) const {
    if (key == nullptr) return nullptr;
    auto found = m_values.find(key);
    return found != m_values.end() ? found->second.c_str() : nullptr;
}

// A null value removes the key, whereas an empty text is stored like any other.
void User::SetValue(const char* key, const char* value) {
    if (key == nullptr) return;
    if (value == nullptr) {
        m_values.erase(key);
    } else {
        m_values[key] = value;
    }
}

void User::AddComponent(const char* name, UserComponent* component) {
    if (name == nullptr) return;
    UserComponent*& slot = m_components[name];
    // Adding the same component again must not delete it. A different one replaces and deletes the
    // old; a new name starts with a null slot, where delete does nothing.
    if (slot != component) delete slot;
    slot = component;
}

void User::RemoveComponent(const char* name) {
    if (name == nullptr) return;
    auto found = m_components.find(name);
    if (found == m_components.end()) return;
    delete found->second;
    m_components.erase(found);
}

UserComponent* User::GetComponent(const char* name) const {
    if (name == nullptr) return nullptr;
    auto found = m_components.find(name);
    return found != m_components.end() ? found->second : nullptr;
}

void User::Update() {
    for (auto& [name, component] : m_components)
        if (component != nullptr) component->Update();
}

UserStore::UserStore(const char* folder) : m_folder(folder) {}

UserStore::~UserStore() = default;

void UserStore::Start() {
    m_nextReload = GetClock().WallSeconds() + 5;
    LoadUsers();
    // A slot count set before the start is kept.
    if (m_slots.empty()) SetSlotCount(1);
    for (int32_t i = 0; i < GetSlotCount(); ++i)
        if (!m_slots[static_cast<size_t>(i)]->user) SetUser(i, new User);
    SaveUsers();
}

void UserStore::Update() {
    int64_t now = GetClock().WallSeconds();
    if (now >= m_nextReload) {
        // Counted from now, not from the missed time: due at 105 but reached at 107, the next
        // reload is at 112, so a long pause causes one reload only.
        m_nextReload = now + 5;
        LoadUsers();
    }
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // The copy holds a reference, so the user survives its own update even if that empties the
        // slot.
        SmartPtr<User> user = m_slots[i]->user;
        if (user) user->Update();
    }
}

SmartPtr<UserSlot> UserStore::GetSlot(int32_t index) const {
    if (index < 0 || index >= GetSlotCount()) return nullptr;
    return m_slots[static_cast<size_t>(index)];
}

void UserStore::SetSlotCount(int32_t count) {
    if (count < 0) count = 0;
    while (GetSlotCount() > count) {
        // Emptied while still in the list, so components are released and listeners hear of it
        // before the slot goes.
        SetUser(GetSlotCount() - 1, nullptr);
        m_slots.pop_back();
    }
    while (GetSlotCount() < count) m_slots.push_back(new UserSlot);
}

// Setting the user already there does nothing and raises no event. The local references keep slot
// and old user alive to the end, and the event comes last, so listeners find the new user in place
// after its components were requested.
void UserStore::SetUser(int32_t index, User* user) {
    SmartPtr<UserSlot> slot = GetSlot(index);
    if (!slot || slot->user.Get() == user) return;
    SmartPtr<User> old = slot->user;
    ServiceManager& manager = ServiceManager::GetInstance();
    if (old) manager.ReleaseUserComponents(old.Get());
    slot->user = user;
    if (user != nullptr) manager.CreateUserComponents(user);
    slot->onChanged.Raise(this, slot.Get());
}

void UserStore::AddListener(const MergeListener& listener) {
    if (!listener) return;
    for (const MergeListener& existing : m_mergeListeners)
        if (existing == listener) return;
    m_mergeListeners.push_back(listener);
}

void UserStore::RemoveListener(const MergeListener& listener) {
    std::erase_if(m_mergeListeners, [&](const MergeListener& existing) { return existing == listener; });
}

// True means that the handler was given the merge, not that the accounts were merged; that is
// reported separately.
bool UserStore::OfferMerge(AccountMerge* merge) {
    if (merge == nullptr || !m_mergeHandler) return false;
    m_mergeHandler(merge);
    return true;
}

void UserStore::ReportMergeFinished(void* sender, int result) {
    // A listener may remove itself while it hears the report.
    const std::vector<MergeListener> listeners = m_mergeListeners;
    // The list is fixed when the report starts, so a listener added meanwhile first hears the next
    // one.
    for (const MergeListener& listener : listeners) listener(sender, result);
}

}  // namespace Gantry
