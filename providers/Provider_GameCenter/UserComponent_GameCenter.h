// What the Game Center sign-in learns about the local player besides the id
// (kept as the user value "GCUserID"): the display name and the friends, each
// an engine user of its own owned here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/memory/SmartPtr.h"
#include "engine/services/users/User.h"

namespace Tunemoor {

class Provider_GameCenter;

class UserComponent_GameCenter : public Gantry::UserComponent {
public:
    static constexpr const char* kName = "UserComponent_GameCenter";
    // The user value that holds a friend's display name.
    static constexpr const char* kNameValue = "name";

    explicit UserComponent_GameCenter(Provider_GameCenter* provider) : provider_(provider) {}

    const char* GetName() const { return kName; }
    int32_t GetPriority() const { return 0; }

    int32_t GetFriendCount() const { return static_cast<int32_t>(friends_.size()); }
    // Null when the index is out of range.
    Gantry::User* GetFriendAt(int32_t index) const;
    bool AreFriendsLoaded() const { return friendsLoaded_; }
    const std::string& GetDisplayName() const { return displayName_; }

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
    std::vector<Gantry::SmartPtr<Gantry::User>> friends_;
    bool friendsLoaded_ = false;
};

}  // namespace Tunemoor
