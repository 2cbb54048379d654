// The link under which a build's update is found: the short-link base of the
// deployment followed by the build id. Both version services build it here.
#pragma once

#include <string>

namespace Gantry {

// https always: an "http://" base is upgraded and a base without a scheme gets
// "https://". The percent-encoded build id follows the base as configured, so
// an id holding '/', '?', '#', '&' or spaces stays one path segment. Empty for an
// empty id, "." or "..", or one holding a NUL byte (it would cut the link short).
std::string BuildUpdateLink(const std::string& shortLinkBase, const std::string& buildId);

}  // namespace Gantry
