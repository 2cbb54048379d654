// A local user: one person on this device (a guest or a signed-in account)
// with named text values and one component per provider. The user store owns
// its users; a user made without a store (a friend from a platform provider)
// is never saved.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/memory/RefCountedBase.h"
#include "engine/core/text/AsciiString.h"
#include "engine/services/users/UserComponent.h"

namespace Gantry {

class RandomSource;
class UserStore;

// Value names the online component keeps on its users.
inline constexpr const char* kUserValueOrbwireId = "owid";
inline constexpr const char* kUserValueOrbwireGuid = "owguid";
inline constexpr const char* kUserValueAuthToken = "owauth";

enum class SaveMode : bool { kNoSave = false, kSave = true };

class User : public virtual RefCountedBase {
public:
    // A fresh id from the user-id generator.
    explicit User(UserStore* store);
    User(UserStore* store, const char* id);
    // No store, no id.
    User();
    ~User() override;
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // The generator of new ids, seeded once; null puts the default back.
    // Tests install their own to get known ids.
    static void SetIdSource(RandomSource* source);

    const char* GetId() const { return id_.CStr(); }
    const char* GetName() const { return name_.CStr(); }
    void SetName(const char* name) { name_ = name; }
    const AsciiString& GetFolder() const { return folder_; }
    UserStore* GetStore() const { return store_; }

    // Takes ownership; the components stay sorted by priority, highest first.
    void AddComponent(IUserComponent* component);
    // Detaches the component; the caller owns it again.
    void RemoveComponent(IUserComponent* component);
    // Detaches every component; the user still frees them when it goes, so a
    // component may remove its own user from inside one of its calls.
    void RemoveAllComponents();
    int32_t GetComponentCount() const { return static_cast<int32_t>(components_.size()); }
    IUserComponent* GetComponentAt(int32_t index) const;
    IUserComponent* GetComponent(const char* name) const;

    void SetValue(const char* name, const char* text, SaveMode save);
    void RemoveValue(const char* name, SaveMode save);
    // The user's own values first, then the components' answers.
    bool HasValue(const char* name) const;
    // "orbwireId" reads as "owid". Null when nobody has a non-empty answer.
    const char* GetValue(const char* name) const;
    const std::map<std::string, std::string>& GetValues() const { return values_; }

    void BeginTransaction();
    void EndTransaction();
    bool IsInTransaction() const { return inTransaction_; }
    const char* GetUserData(const char* section, const char* key) const;
    void SetUserData(const char* section, const char* key, const char* value);

    void Initialise();
    void PrepareSave();
    void AssignSlot(int32_t index);
    void ReleaseSlot();
    int32_t GetSlotIndex() const { return slotIndex_; }
    bool HasSlot() const { return slotIndex_ >= 0; }
    bool IsGuest() const { return isGuest_; }
    void SetGuest(bool guest) { isGuest_ = guest; }
    void Update();

    virtual bool IsLinkedAccount(const char* accountType) const;
    virtual bool IsTokenExpired(const char* service) const;
    virtual void Merge(const char* authToken, const UserMergeDone& done);
    virtual void ShouldMerge(User* other, const UserMergeAnswer& answer);
    virtual void AddSyncListener(const UserSyncListener& listener);
    virtual void RemoveSyncListener(const UserSyncListener& listener);
    virtual void AddSyncDoneListener(const UserSyncDoneListener& listener);
    virtual void RemoveSyncDoneListener(const UserSyncDoneListener& listener);

private:
    static AsciiString MakeId();

    UserStore* store_ = nullptr;
    AsciiString id_;
    AsciiString folder_;
    AsciiString name_;
    std::map<std::string, std::string> values_;
    std::vector<IUserComponent*> components_;
    std::map<std::string, IUserComponent*> componentsByName_;
    std::vector<IUserComponent*> detachedComponents_;
    bool isGuest_ = true;
    int32_t slotIndex_ = -1;
    bool inTransaction_ = false;
};

}  // namespace Gantry
