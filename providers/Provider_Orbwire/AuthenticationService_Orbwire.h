// Logs a registered online account out: the service forgets the token, the
// user leaves its slot (slot 0 gets a guest at once) and the game hears
// "logged_out".
#pragma once

#include "OrbwireAPI/Public/Auth.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"

namespace Orbwire {
class Client;
}

inline constexpr const char* kOrbwireServiceName = "orbwire";

// Waits for its own logout request to finish.
class LogoutListener final : public Orbwire::IAuthListener {
public:
    LogoutListener(Gantry::User* user, const Gantry::LogoutCallback& done);
    // The request it answers; other requests that finish are not its business.
    void Watch(Orbwire::Auth* auth, Orbwire::AuthRequest* request);
    void OnAuthFinished(Orbwire::AuthRequest* request) override;

private:
    void Finish(bool failed, int32_t code);

    Gantry::User* user_;
    Gantry::LogoutCallback done_;
    // Not held: the auth object holds this listener, and lives with the client.
    Orbwire::Auth* auth_ = nullptr;
    Orbwire::AuthRequest* request_ = nullptr;
};

class AuthenticationService_Orbwire final : public Gantry::IAuthenticationService {
public:
    explicit AuthenticationService_Orbwire(Orbwire::Client* client) : client_(client) {}

    const Gantry::AsciiString& GetProviderName() const override;
    void Request(const char* /*what*/) override {}
    int32_t QueryStatus(const char* /*what*/, const char* /*argument*/) override { return 3; }
    void Logout(Gantry::User* user, const Gantry::LogoutCallback& done) override;

private:
    Orbwire::Client* client_;
};
