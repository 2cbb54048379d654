/*
 * Joins the short-link base and the build id into one link: the id is checked first, then the
 * scheme is settled, and the encoded id goes on the end.
 */
#include "engine/services/UpdateLink.h"

#include "engine/core/text/AsciiString.h"
#include "engine/platform/net/Http.h"

namespace Gantry {

namespace {

constexpr const char kHttps[] = "https://";
constexpr const char kHttp[] = "http://";

bool StartsWith(const std::string& text, const char* prefix) {
    // A text shorter than the prefix compares as unequal, so an empty base is fine here.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::string BuildUpdateLink(const std::string& shortLinkBase, const std::string& buildId) {
    if (buildId.empty() || buildId.find('\0') != std::string::npos) return {};
    // A dot segment would lead to another path of the host, encoded or not.
    if (buildId == "." || buildId == "..") return {};
    std::string link;
    if (StartsWith(shortLinkBase, kHttps)) {
        link = shortLinkBase;
    } else if (StartsWith(shortLinkBase, kHttp)) {
        link = kHttps + shortLinkBase.substr(std::char_traits<char>::length(kHttp));
    } else {
        link = kHttps + shortLinkBase;
    }
    AsciiString encoded;
    UrlEncode(buildId.c_str(), encoded, true, false);
    // No separator is put in between, so the base must bring its own, such as a final slash.
    link.append(encoded.CStr());
    return link;
}

}  // namespace Gantry
