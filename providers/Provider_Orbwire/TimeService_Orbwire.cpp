/*
 * Answers the engine's questions about time from the client's server-time object, fetched anew on
 * each call by a shared helper. With no client or no such object, the time comes from the device
 * clock and the status is not synchronised.
 */
#include "providers/Provider_Orbwire/TimeService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/ServerTime.h"
#include "engine/core/Time.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"

namespace {

// The client's server-time object with the reference its getter added, or null.
Orbwire::RefPtr<Orbwire::ServerTime> ServerTimeOf(Orbwire::Client* client) {
    if (client == nullptr) return Orbwire::RefPtr<Orbwire::ServerTime>();
    return Orbwire::RefPtr<Orbwire::ServerTime>::Adopt(client->GetServerTime());
}

}  // namespace

const Gantry::AsciiString& TimeService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

int64_t TimeService_Orbwire::GetTime() {
    Orbwire::RefPtr<Orbwire::ServerTime> serverTime = ServerTimeOf(client_);
    // Only a missing object falls back to the device clock; IsSynchronised is not asked here, so a
    // caller that needs to know must ask GetStatus.
    if (!serverTime) return Gantry::GetCurrentTime();
    // The service keeps 32-bit seconds; before 1970 reads as 0.
    return static_cast<int64_t>(serverTime->GetServerTimeSeconds32());
}

int TimeService_Orbwire::GetStatus() {
    Orbwire::RefPtr<Orbwire::ServerTime> serverTime = ServerTimeOf(client_);
    return serverTime && serverTime->IsSynchronised() ? kSynchronised : kNotSynchronised;
}
