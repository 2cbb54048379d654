// Deployment values: archive password, cipher keys and IVs, public keys and
// service addresses. Every one has its development default here and nowhere
// else; a deployment overrides it through the environment variable named
// "TUNEMOOR_" + key (for example TUNEMOOR_ARCHIVE_PASSWORD).
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace Tunemoor::Config {

struct Default {
    std::string_view key;
    std::string_view value;
};

// Keep this table sorted by key; add new deployment values here.
inline constexpr Default kDefaults[] = {
    // AES-128-CBC key and vector (16 characters each, used as raw bytes) of the
    // remote configuration and the online client's request bodies.
    {"AES_IV", "tunemoor-dev-iv0"},
    {"AES_KEY", "tunemoor-dev-key"},
    {"ARCHIVE_PASSWORD", "tunemoor-dev-archive"},
    // Application key of the device identifier hash (the raw machine id never leaves the device).
    {"DEVICE_ID_KEY", "tunemoor-device-id"},
    // Public recursive resolver asked for configuration TXT records, over TCP.
    {"DNS_RESOLVER_ADDRESS", "8.8.8.8"},
    {"DNS_RESOLVER_PORT", "53"},
    // The maker's privacy-policy page.
    {"PRIVACY_POLICY_URL", "https://www.tunemoor.example/privacy"},
};

// The value of a deployment setting: the environment override when set,
// else the default above, else an empty text.
inline std::string Get(std::string_view key) {
    std::string env = "TUNEMOOR_";
    env += key;
    if (const char* v = std::getenv(env.c_str()); v != nullptr) return v;
    for (const Default& d : kDefaults)
        if (d.key == key) return std::string(d.value);
    return {};
}

}  // namespace Tunemoor::Config
