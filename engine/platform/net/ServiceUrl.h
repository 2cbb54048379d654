// Which base URLs of outside services the client will talk to: https
// anywhere, plain http only to this machine (development servers and test
// fixtures), so that nothing sent in the clear leaves the device.
#pragma once

#include <string_view>

namespace Gantry {

bool IsAllowedServiceUrl(std::string_view url);

}  // namespace Gantry
