/*
 * Creates and caches one record of asynchronous games per engine user, on top of the provider that
 * Configure must fetch from the client first.
 */
#include "providers/Provider_Orbwire/AsyncService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "engine/services/users/User.h"

AsyncService_Orbwire::~AsyncService_Orbwire() {
    asyncProvider_.Reset();
    users_.clear();
}

bool AsyncService_Orbwire::Configure() {
    if (client_ != nullptr)
        asyncProvider_ = Orbwire::RefPtr<Orbwire::AsyncProvider>::Adopt(client_->GetAsyncProvider());
    return static_cast<bool>(asyncProvider_);
}

AsyncUser_Orbwire* AsyncService_Orbwire::GetUser(Gantry::User* user) {
    if (user == nullptr) return nullptr;
    auto found = users_.find(user);
    if (found != users_.end()) return found->second.get();
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    auto asyncUser = Orbwire::RefPtr<Orbwire::AsyncUser>::Adopt(
        asyncProvider_ && libraryUser != nullptr ? asyncProvider_->GetAsyncUser(libraryUser) : nullptr);
    // A failure leaves no map entry, so a user who had no online session is tried again on the
    // next call, and GetRecordCount counts real records only.
    if (!asyncUser) return nullptr;
    std::unique_ptr<AsyncUser_Orbwire>& record = users_[user];
    record = std::make_unique<AsyncUser_Orbwire>(asyncUser.Get(), user);
    return record.get();
}
