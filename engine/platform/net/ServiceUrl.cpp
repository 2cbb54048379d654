/*
 * Decides by text alone whether a service URL may be used, taking the authority of an http URL
 * apart to compare its host with the loopback names.
 */
#include "engine/platform/net/ServiceUrl.h"

#include <strings.h>

#include <string>

namespace Gantry {

namespace {
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}
}  // namespace

bool IsAllowedServiceUrl(std::string_view url) {
    if (StartsWithNoCase(url, "https://")) return url.size() > 8;
    if (!StartsWithNoCase(url, "http://")) return false;
    std::string_view rest = url.substr(7);
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    // No credentials: "http://127.0.0.1@evil.example" names evil.example.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // The address inside brackets has colons of its own, so the port is dropped by cutting
        // after the bracket: "[::1]:8080" gives "[::1]".
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    // The whole host must match, so "localhost.example" is refused.
    return host == std::string_view("127.0.0.1") || host == std::string_view("[::1]") ||
           strcasecmp(std::string(host).c_str(), "localhost") == 0;
}

}  // namespace Gantry
