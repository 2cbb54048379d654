// The online service's answer to "is this build still current?": the client
// asks with its device and build id, this service maps the stored answer to
// the engine's update states and builds the update link.
#pragma once

#include <cstdint>
#include <string>

#include "engine/services/ServiceInterfaces.h"

namespace Orbwire {
class Client;
}

class VersionService_Orbwire final : public Gantry::IVersionService {
public:
    // The client's update answers.
    enum ServerUpdateState : int32_t {
        kServerCurrent = 0,
        kServerOptional = 1,
        kServerRequired = 2,
    };

    // The client is not owned and may be null (nothing to ask then).
    explicit VersionService_Orbwire(Orbwire::Client* client) : client_(client) {}

    const Gantry::AsciiString& GetProviderName() const override;
    // Sends the update request; the reply updates the client's state.
    void Check() override;
    // 0 and 1 as they are, 2 as mandatory; anything else (no reply yet
    // included) as no update.
    int32_t GetUpdateState() override;
    // The https short link of the client's build id, valid until the next
    // call; null without a usable build id (the last link is kept).
    const char* GetUpdateUrl() override;

private:
    Orbwire::Client* client_;
    std::string updateUrl_;
};
