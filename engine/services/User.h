// Local users and the slots that hold them. This is the least the service
// layer needs: users with named values and per-frame updates, slots with a
// change event, and a store that fills its slots at start-up. The online
// providers bring the stored users and the account handling.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"

// An offer to merge two accounts; the online providers define it and the
// store only passes it on.
struct AccountMerge;

namespace Gantry {

// What a provider attaches to a user; updated every frame with the user.
class UserComponent {
public:
    virtual ~UserComponent() = default;
    virtual void Update() {}
};

class User : public virtual RefCountedBase {
public:
    // The value text, or null when the user has none.
    const char* GetValue(const char* key) const;
    void SetValue(const char* key, const char* value);

    // The user owns its components; the name is the provider's.
    void AddComponent(const char* name, UserComponent* component);
    void RemoveComponent(const char* name);
    UserComponent* GetComponent(const char* name) const;
    void Update();

    ~User() override;

private:
    std::map<std::string, std::string> m_values;
    std::map<std::string, UserComponent*> m_components;
};

class UserStore;

struct UserSlot : public virtual RefCountedBase {
    SmartPtr<User> user;  // null while nobody is signed in
    Event<Delegate2<void, UserStore*, UserSlot*>> onChanged;
};

class UserStore {
public:
    explicit UserStore(const char* folder);
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // Loads the users, makes one slot when there is none, puts a new user in
    // every empty slot and saves.
    void Start();
    // Reloads every five seconds, then updates each slot's user.
    void Update();

    SmartPtr<UserSlot> GetSlot(int32_t index) const;
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }
    void SetSlotCount(int32_t count);
    // Puts the user into the slot (null empties it), releasing and creating
    // the providers' components and raising the slot's change event.
    void SetUser(int32_t index, User* user);

    void LoadUsers() {}
    void SaveUsers() {}

    // Account merges. The one handler (the game's) is handed each merge the
    // providers offer; every listener hears how each merge ended (1 merged).
    using MergeHandler = Delegate1<void, AccountMerge*>;
    using MergeListener = Delegate2<void, void*, int>;
    void SetMergeHandler(const MergeHandler& handler) { m_mergeHandler = handler; }
    // A listener already added is not added twice.
    void AddListener(const MergeListener& listener);
    void RemoveListener(const MergeListener& listener);
    // False when nobody takes the merge: the caller then declines it.
    bool OfferMerge(AccountMerge* merge);
    void ReportMergeFinished(void* sender, int result);

    const AsciiString& GetFolder() const { return m_folder; }
    int64_t GetNextReloadTime() const { return m_nextReload; }

private:
    AsciiString m_folder;
    std::vector<SmartPtr<UserSlot>> m_slots;
    int64_t m_nextReload = 0;
    MergeHandler m_mergeHandler;
    std::vector<MergeListener> m_mergeListeners;
};

}  // namespace Gantry
