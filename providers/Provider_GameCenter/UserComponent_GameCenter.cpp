/*
 * Guards the friend list and the lookup of this component on a user: bad indexes and null users
 * yield null, and a null friend is not added.
 */
#include "providers/Provider_GameCenter/UserComponent_GameCenter.h"

namespace Tunemoor {

Gantry::User* UserComponent_GameCenter::GetFriendAt(int32_t index) const {
    if (index < 0 || index >= GetFriendCount()) return nullptr;
    return friends_[static_cast<size_t>(index)].Get();
}

void UserComponent_GameCenter::AddFriend(Gantry::User* user) {
    if (user != nullptr) friends_.emplace_back(user);
}

UserComponent_GameCenter* UserComponent_GameCenter::Find(const Gantry::User* user) {
    if (user == nullptr) return nullptr;
    return dynamic_cast<UserComponent_GameCenter*>(user->GetComponent(kName));
}

}  // namespace Tunemoor
