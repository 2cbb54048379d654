// Small platform services: the privacy page, opening a URL outside the game,
// network reachability and the device identifier.
#pragma once

#include <cstdint>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

// Opens the maker's privacy page (deployment setting PRIVACY_POLICY_URL).
void ShowPrivacyPolicy();

// 1 when the platform opened the URL, else 0. Only http, https and mailto
// links are opened, never through a shell; a null or empty link does nothing.
int32_t OpenExternalUrl(const char* url);
// How URLs are opened: tests install a recorder; null goes back to the
// system's opener. Returns the opener that was in place.
using ExternalUrlOpener = bool (*)(const char* url);
ExternalUrlOpener SetExternalUrlOpener(ExternalUrlOpener opener);
// The system's opener, which the shell installs (SDL's: app/SdlSystem.h);
// until then no URL opens.
void SetSystemUrlOpener(ExternalUrlOpener opener);
// Lets the core's mail composer open its mailto links through OpenExternalUrl.
void InstallExternalUrlHandler();

enum NetworkStatus : int32_t {
    kNotReachable = 0,
    kReachableViaLocalNetwork = 1,
};

// Reachability stand-in: reachable while a non-loopback interface is up and
// has an address. Re-read at most every two seconds.
class NetworkReachability {
public:
    static NetworkReachability& GetInstance();
    int32_t GetStatus();
    // Tests force an answer; a negative value goes back to the interfaces.
    void ForceStatus(int32_t status) { m_forced = status; }

private:
    NetworkReachability() = default;
    void Refresh();

    int32_t m_status = kNotReachable;
    int32_t m_forced = -1;
    uint64_t m_lastRefreshTicks = 0;
    bool m_refreshed = false;
};

int32_t GetNetworkStatus();

// The device identifier: an application-keyed hash of the machine id (the raw
// id never leaves the device). False, and the text untouched, when the
// machine has no id.
bool GetDeviceIdentifier(AsciiString& out);
// Where the machine id is read from; null restores the system's files (tests).
void SetMachineIdPathForTesting(const char* path);

}  // namespace Gantry
