/*
 * Logs an engine user out in two steps, a request and its later answer. Logout calls back at once
 * when there is no registered account to log out; otherwise it sends the library's logout request
 * and leaves the rest to a LogoutListener. When that request succeeds, the listener empties the
 * user's slot, clears the token and the device's iCloud login, and passes the outcome to the
 * callback as a LogoutCode.
 */
#include "providers/Provider_Orbwire/AuthenticationService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/platform/os/AppleICloudHelper.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/UserComponent_Orbwire.h"

namespace {

// kLogoutNobody covers two cases: Logout was given a null user, or the user had no slot any more
// when the answer came.
enum LogoutCode : int32_t { kLogoutDone = 0, kLogoutRefused = 1, kLogoutNobody = 3 };

}  // namespace

const Gantry::AsciiString& AuthenticationService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

void AuthenticationService_Orbwire::Logout(Gantry::User* user, const Gantry::LogoutCallback& done) {
    if (user == nullptr) {
        done(true, kLogoutNobody, kOrbwireServiceName);
        return;
    }
    Orbwire::User* libraryUser = LibraryUserOf(user);
    if (libraryUser == nullptr || !libraryUser->IsRegisteredUser() || client_ == nullptr) {
        done(true, kLogoutDone, kOrbwireServiceName);
        return;
    }
    Orbwire::RefPtr<Orbwire::Auth> auth = Orbwire::RefPtr<Orbwire::Auth>::Adopt(client_->GetAuth());
    Orbwire::RefPtr<Orbwire::AuthRequest> request =
        Orbwire::RefPtr<Orbwire::AuthRequest>::Adopt(auth->Logout(libraryUser->GetAuthToken()));
    // The listener holds itself (through the auth object) until its request ends.
    auto* listener = new LogoutListener(user, done);
    // Watch comes before Send so that the listener is registered and knows its request before an
    // answer can arrive.
    listener->Watch(auth.Get(), request.Get());
    request->Send();
}

LogoutListener::LogoutListener(Gantry::User* user, const Gantry::LogoutCallback& done)
    : user_(user), done_(done) {}

void LogoutListener::Watch(Orbwire::Auth* auth, Orbwire::AuthRequest* request) {
    auth_ = auth;
    request_ = request;
    auth->AddListener(this);
}

void LogoutListener::OnAuthFinished(Orbwire::AuthRequest* request) {
    // Another login or guest request that finishes first is not the logout's answer.
    if (request != request_) return;
    Provider_Orbwire* provider = GetOrbwireProvider();
    if (provider == nullptr) return;
    // A refused logout leaves the slot, the token and the iCloud login as they were.
    if (request->GetState() != Orbwire::AuthState::kSucceeded) {
        Finish(true, kLogoutRefused);
        return;
    }
    // The slot is read when the answer arrives, since the user may have changed slots or left
    // while the request was under way.
    const int32_t slot = user_->GetSlotIndex();
    if (slot < 0) {
        Finish(true, kLogoutNobody);
        return;
    }
    Gantry::UserStore* store = user_->GetStore();
    Gantry::SmartPtr<Gantry::UserSlot> held = store != nullptr ? store->GetSlot(slot) : nullptr;
    if (held && held->user) {
        // This reference keeps the user alive past ClearSlot, because its library token is cleared
        // afterwards.
        Gantry::SmartPtr<Gantry::User> leaving = held->user;
        provider->SendLoggedOut("guest", "registered");
        store->ClearSlot(slot, Gantry::SaveMode::kNoSave);
        if (Orbwire::User* libraryUser = LibraryUserOf(leaving.Get())) libraryUser->ClearAuthToken();
    }
    // Runs even when slot 0 was already empty; another slot is left without a user.
    if (slot == 0 && store != nullptr) store->EnsureSlotUser(0, Gantry::SaveMode::kSave);
    // Other devices must no longer offer this device's account.
    Gantry::AppleICloudHelper::GetInstance().ClearCurrentDeviceLogin();
    Finish(false, kLogoutDone);
}

void LogoutListener::Finish(bool failed, int32_t code) {
    const Gantry::LogoutCallback done = done_;
    done(failed, code, kOrbwireServiceName);
    Orbwire::RefPtr<LogoutListener> keep(this);
    Orbwire::Auth* auth = auth_;
    auth_ = nullptr;
    if (auth != nullptr) auth->RemoveListener(this);
}
