// Hands out, per engine user, the record of that user's asynchronous games.
// A record lives as long as the service: the user store keeps even its
// removed users until it goes, after the providers.
#pragma once

#include <map>
#include <memory>

#include "OrbwireAPI/Public/Async.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/AsyncMatch_Orbwire.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

class AsyncService_Orbwire final : public Gantry::IAsyncService {
public:
    explicit AsyncService_Orbwire(Orbwire::Client* client) : client_(client) {}
    ~AsyncService_Orbwire() override;

    // False when the client has no asynchronous games (no game family).
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    // Null for a null user or one without an online session; the service keeps the record.
    AsyncUser_Orbwire* GetUser(Gantry::User* user) override;
    size_t GetRecordCount() const { return users_.size(); }

private:
    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::AsyncProvider> asyncProvider_;
    std::map<Gantry::User*, std::unique_ptr<AsyncUser_Orbwire>> users_;
};
