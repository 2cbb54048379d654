// What the Game Center sign-in learns about the local player besides the id
// (kept as the user value "GCUserID"): the display name and the friends, each
// an engine user of its own owned here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/SmartPtr.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserComponent.h"

namespace Tunemoor {

class Provider_GameCenter;

class UserComponent_GameCenter final : public Gantry::IUserComponent {
public:
    static constexpr const char* kName = "UserComponent_GameCenter";
    // The user value that holds a friend's display name.
    static constexpr const char* kNameValue = "name";

    explicit UserComponent_GameCenter(Provider_GameCenter* provider) : provider_(provider) {}

    void OnAttach(Gantry::User* user) override { user_ = user; }
    // No online user to let go of.
    int32_t OnDetach(Gantry::User* /*user*/) override {
        user_ = nullptr;
        return 0;
    }
    const char* GetName() const override { return kName; }
    // After every component with a positive priority.
    int32_t GetPriority() const override { return 0; }

    int32_t GetFriendCount() const override { return static_cast<int32_t>(friends_.size()); }
    // Null when the index is out of range.
    Gantry::User* GetFriendAt(int32_t index) const override;
    bool AreFriendsLoaded() const { return friendsLoaded_; }
    const char* GetDisplayName() const override { return displayName_.c_str(); }
    Gantry::User* GetUser() const { return user_; }

    void SetDisplayName(const std::string& name) { displayName_ = name; }
    // The component holds the friend from now on.
    void AddFriend(Gantry::User* user);
    void ClearFriends() { friends_.clear(); }
    void SetFriendsLoaded(bool loaded) { friendsLoaded_ = loaded; }

    // The first Game Center component of the user, or null.
    static UserComponent_GameCenter* Find(const Gantry::User* user);
    Provider_GameCenter* GetProvider() const { return provider_; }

private:
    Provider_GameCenter* provider_;
    std::string displayName_;
    Gantry::User* user_ = nullptr;
    std::vector<Gantry::SmartPtr<Gantry::User>> friends_;
    bool friendsLoaded_ = false;
};

}  // namespace Tunemoor
