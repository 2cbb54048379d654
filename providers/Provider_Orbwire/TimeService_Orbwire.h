// The online service's clock for the game: the client's measured server
// time, or the device clock while the client has none.
#pragma once

#include "engine/services/ITimeService.h"

namespace Orbwire {
class Client;
}

class TimeService_Orbwire final : public Gantry::ITimeService {
public:
    // GetStatus answers these.
    static constexpr int kNotSynchronised = 0;
    static constexpr int kSynchronised = 1;

    explicit TimeService_Orbwire(Orbwire::Client* client) : client_(client) {}

    const Gantry::AsciiString& GetProviderName() const override;
    int64_t GetTime() override;
    int GetStatus() override;

private:
    Orbwire::Client* client_;  // not owned
};
