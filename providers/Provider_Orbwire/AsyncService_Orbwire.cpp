#include "providers/Provider_Orbwire/AsyncService_Orbwire.h"

#include <iterator>

#include "OrbwireAPI/Public/Client.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserStore.h"

AsyncService_Orbwire::~AsyncService_Orbwire() {
    users_.clear();
}

bool AsyncService_Orbwire::Configure() {
    if (client_ != nullptr)
        asyncProvider_ = Orbwire::RefPtr<Orbwire::AsyncProvider>::Adopt(client_->GetAsyncProvider());
    return static_cast<bool>(asyncProvider_);
}

AsyncUser_Orbwire* AsyncService_Orbwire::GetUser(Gantry::User* user) {
    if (user == nullptr) return nullptr;
    const std::string id = user->GetId();
    Gantry::UserStore* store = user->GetStore();
    // A record whose user the store no longer holds belongs to nobody now;
    // its user pointer is compared, never followed.
    if (store != nullptr) {
        for (auto it = users_.begin(); it != users_.end();)
            it = store->FindUser(it->first.c_str()) != it->second.user ? users_.erase(it) : std::next(it);
    }
    auto found = users_.find(id);
    if (found != users_.end() && found->second.user == user) return found->second.record.get();
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    auto asyncUser = Orbwire::RefPtr<Orbwire::AsyncUser>::Adopt(
        asyncProvider_ && libraryUser != nullptr ? asyncProvider_->GetAsyncUser(libraryUser) : nullptr);
    if (!asyncUser) return nullptr;
    Entry& entry = users_[id];
    entry.user = user;
    entry.record = std::make_unique<AsyncUser_Orbwire>(asyncUser.Get(), user);
    return entry.record.get();
}
