/*
 * Answers a few questions about the machine and passes links to whatever opener is installed. A
 * link must pass the scheme check before the opener sees it, and the mail composer's links take
 * the same path. Reachability is a cached reading of the network interfaces, while the device
 * identifier is computed afresh on each call from the machine id and a configured key.
 */
#include "engine/platform/os/PlatformHelpers.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstring>
#include <fstream>
#include <string>

#include "config/Deployment.h"
#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/crypto/Sha2.h"
#include "engine/platform/os/MailComposer.h"

namespace Gantry {
namespace {

// The system's opener comes from the shell (SDL's); tests install their own.
ExternalUrlOpener g_systemOpener = nullptr;
// The opener in use. It equals g_systemOpener unless another was set over it, and
// SetSystemUrlOpener relies on that equality.
ExternalUrlOpener g_opener = nullptr;

bool HasOpenableScheme(const char* url) {
    static const char* const kSchemes[] = {"http://", "https://", "mailto:"};
    for (const char* scheme : kSchemes)
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0) return true;
    return false;
}

bool OpenThroughPlatform(const char* url) {
    return OpenExternalUrl(url) == 1;
}

std::string g_machineIdPath;

// HMAC-SHA256 (RFC 2104), so the identifier cannot be traced back to the
// machine id without the application key.
void HmacSha256(const std::string& key, const std::string& message, uint8_t* out) {
    // The key fills a zeroed 64-byte block. A longer key is replaced by its 32-byte hash, and the
    // other 32 bytes stay zero.
    uint8_t block[64] = {};
    if (key.size() > sizeof(block)) {
        Sha256Context c;
        Sha256Begin(c);
        Sha256Hash(key.data(), key.size(), c);
        Sha256End(block, c);
    } else {
        std::memcpy(block, key.data(), key.size());
    }
    uint8_t pad[64];
    uint8_t inner[32];
    for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
    Sha256Context c;
    Sha256Begin(c);
    Sha256Hash(pad, sizeof(pad), c);
    Sha256Hash(message.data(), message.size(), c);
    Sha256End(inner, c);
    // The outer pass starts again from the key block, not from the inner pad, and hashes the inner
    // digest. Sha256Begin lets the same context be used again.
    for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5c;
    Sha256Begin(c);
    Sha256Hash(pad, sizeof(pad), c);
    Sha256Hash(inner, sizeof(inner), c);
    Sha256End(out, c);
}

// Takes the first word of the first file that has one, so a trailing newline never reaches the
// hash. A path set for testing replaces both system files, with no fallback to them.
std::string ReadMachineId() {
    std::vector<std::string> paths;
    if (!g_machineIdPath.empty())
        paths.push_back(g_machineIdPath);
    else
        paths = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    for (const std::string& path : paths) {
        std::ifstream in(path);
        std::string id;
        if (in >> id && !id.empty()) return id;
    }
    return {};
}

}  // namespace

void ShowPrivacyPolicy() {
    OpenExternalUrl(Tunemoor::Config::Get("PRIVACY_POLICY_URL").c_str());
}

int32_t OpenExternalUrl(const char* url) {
    if (url == nullptr || *url == '\0' || !HasOpenableScheme(url)) return 0;
    if (g_opener == nullptr) {
        // The shell installs the system's opener first thing; without it a
        // link the player pressed would do nothing and say nothing.
        WarningPrint("No opener for links is installed: \"%s\" not opened\n", url);
        return 0;
    }
    return g_opener(url) ? 1 : 0;
}

// Handing the returned opener back to this function restores the earlier state.
ExternalUrlOpener SetExternalUrlOpener(ExternalUrlOpener opener) {
    ExternalUrlOpener previous = g_opener;
    g_opener = opener != nullptr ? opener : g_systemOpener;
    return previous;
}

void SetSystemUrlOpener(ExternalUrlOpener opener) {
    // An opener a test installed stays in place.
    if (g_opener == g_systemOpener) g_opener = opener;
    g_systemOpener = opener;
}

void InstallExternalUrlHandler() {
    SetOpenUrlHandler(&OpenThroughPlatform);
}

NetworkReachability& NetworkReachability::GetInstance() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static NetworkReachability* instance = new NetworkReachability();
    return *instance;
}

void NetworkReachability::Refresh() {
    // Stays the answer when the interface list cannot be read or no entry qualifies.
    int32_t status = kNotReachable;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
            // An interface can be listed without an address, so this test must precede the read of
            // the family.
            if (i->ifa_addr == nullptr) continue;
            const unsigned flags = i->ifa_flags;
            const int family = i->ifa_addr->sa_family;
            // The list can hold several entries for one interface; only one with an IPv4 or IPv6
            // address counts, and the first is enough.
            if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) &&
                (family == AF_INET || family == AF_INET6)) {
                status = kReachableViaLocalNetwork;
                break;
            }
        }
        ::freeifaddrs(list);
    }
    m_status = status;
}

int32_t NetworkReachability::GetStatus() {
    // A forced answer skips both the clock and the interfaces.
    if (m_forced >= 0) return m_forced;
    const uint64_t now = GetClock().MonotonicTicks();
    constexpr uint64_t kRefreshTicks = 2000000000ull;  // two seconds
    // The first call always reads. After a reading at 5.0 seconds, a call at 6.9 gets the stored
    // status and one at 7.0 reads again.
    if (!m_refreshed || now - m_lastRefreshTicks >= kRefreshTicks) {
        Refresh();
        m_refreshed = true;
        m_lastRefreshTicks = now;
    }
    return m_status;
}

int32_t GetNetworkStatus() {
    return NetworkReachability::GetInstance().GetStatus();
}

bool GetDeviceIdentifier(AsciiString& out) {
    const std::string machineId = ReadMachineId();
    if (machineId.empty()) return false;
    uint8_t mac[32];
    HmacSha256(Tunemoor::Config::Get("DEVICE_ID_KEY"), machineId, mac);
    static const char kHex[] = "0123456789abcdef";
    char text[41];
    // The first 20 of the 32 hash bytes become 40 lowercase digits, high half first: 0xA7 gives
    // "a7". Changing the key or this length changes every device's identifier.
    for (int i = 0; i < 20; ++i) {
        text[2 * i] = kHex[mac[i] >> 4];
        text[2 * i + 1] = kHex[mac[i] & 15];
    }
    text[40] = '\0';
    out = text;
    return true;
}

void SetMachineIdPathForTesting(const char* path) {
    g_machineIdPath = path != nullptr ? path : "";
}

}  // namespace Gantry
