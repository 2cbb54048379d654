// The local users of this device: they sit in numbered slots (slot 0 is the
// current player), are found by id or by value, and are kept in two records:
// "Users" in the shared key store and "LocalUsers" in the device's own. When
// the device's record remembers another user in a slot than the shared one
// names, the store offers to merge that user's online progress into the
// slot's user. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/events/Event.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/memory/SmartPtr.h"
#include "engine/core/text/AsciiString.h"
#include "engine/services/users/AccountMerge.h"
#include "engine/services/users/User.h"

namespace Json {
class Value;
}

namespace Gantry {

class UserStore;

inline constexpr const char* kUsersRecord = "Users";
inline constexpr const char* kLocalUsersRecord = "LocalUsers";
inline constexpr const char* kUserStoreName = "corvale_userstore";
inline constexpr int32_t kUserStoreVersion = 100;
// How often the shared record is read again, for the maker's other applications' changes.
inline constexpr int64_t kUserStoreReloadSeconds = 5;

struct UserSlot : public virtual RefCountedBase {
    SmartPtr<User> user;  // null while the slot is empty
    // Raised on every change of the slot's user.
    Event<Delegate2<void, UserStore*, UserSlot*>> onChanged;
};

class UserStore {
public:
    explicit UserStore(const char* folder);
    // Saves "Users" first.
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    // Loads the records, fills every slot (one at least) and saves.
    void Start();
    // Reloads the shared record every five seconds, then updates each slot's user.
    void Update();

    void SetSlotCount(int32_t count);
    int32_t GetSlotCount() const { return static_cast<int32_t>(slots_.size()); }
    // Null for an index out of range.
    SmartPtr<UserSlot> GetSlot(int32_t index) const;
    int32_t GetUserCount() const { return static_cast<int32_t>(users_.size()); }
    User* GetUserAt(int32_t index) const;
    User* FindUser(const char* id) const;
    User* FindUserByValue(const char* name, const char* value) const;

    // A new user with every provider's component; the caller initialises it.
    User* CreateUser();
    // Takes the user out of its slot and the store; it stays alive (without
    // components) until the store goes, so pointers held elsewhere stay valid.
    void RemoveUser(User* user);

    // Only into an existing empty slot. Saves when asked, whatever the answer.
    bool SetSlotUser(User* user, int32_t slot, SaveMode save);
    bool ClearSlot(int32_t slot, SaveMode save);
    bool ClearSlotOfUser(User* user, SaveMode save);
    // Puts the last free guest (in id order), or a new user, into an empty slot.
    bool EnsureSlotUser(int32_t slot, SaveMode save);

    void OnUserValueSet(User* user, const char* name, const char* value, SaveMode save);
    void OnUserValueRemoved(User* user, const char* name, SaveMode save);

    void SaveUsers();
    void LoadUsers();
    void SaveLocalUsers();
    void LoadLocalUsers();

    // Account merges. The one handler (the game's) is handed each merge the
    // store offers; every listener hears how each merge ended (its sender is
    // the target user).
    using MergeHandler = Delegate1<void, AccountMerge*>;
    using MergeListener = Delegate2<void, void*, int>;
    void SetMergeHandler(const MergeHandler& handler) { mergeHandler_ = handler; }
    // A listener already added is not added twice.
    void AddListener(const MergeListener& listener);
    void RemoveListener(const MergeListener& listener);
    // False when nobody takes the merge.
    bool OfferMerge(AccountMerge* merge);
    void ReportMergeFinished(void* sender, int result);
    AccountMerge* GetPendingMerge() const { return pendingMerge_.get(); }

    const AsciiString& GetFolder() const { return folder_; }
    int64_t GetNextReloadTime() const { return nextReload_; }
    const std::string& GetLastUsersText() const { return lastUsersText_; }

    // The records' texts as the store would write them now.
    std::string BuildUsersText() const;
    std::string BuildLocalUsersText() const;

private:
    void FireSlotChanged(int32_t slot);
    void ApplyUsers(const Json::Value& record);
    void OnShouldMergeAnswer(int32_t answer);
    void OnMergeFinished(User* user, int32_t result);
    std::vector<User*> UsersInIdOrder() const;

    AsciiString folder_;
    std::string lastUsersText_;
    std::string lastLocalUsersText_;
    std::vector<SmartPtr<User>> users_;
    std::vector<SmartPtr<UserSlot>> slots_;
    std::map<std::string, User*> usersById_;
    // Value name -> value -> id of the user that holds it.
    std::map<std::string, std::map<std::string, std::string>> valueIndex_;
    std::vector<SmartPtr<User>> removedUsers_;
    MergeHandler mergeHandler_;
    std::unique_ptr<AccountMerge> pendingMerge_;
    std::vector<MergeListener> mergeListeners_;
    int64_t nextReload_ = 0;
};

}  // namespace Gantry
