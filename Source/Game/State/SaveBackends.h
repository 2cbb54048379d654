// Where the player state is loaded from and saved to. The balance settings
// name the online service ("orbwire") by default; the backends count as
// local files ("xml") while no online provider is registered (no cloud
// service plugged in).
#pragma once

#include <string>

namespace Tunemoor::SaveBackends {

inline constexpr const char* kOnline = "orbwire";
inline constexpr const char* kLocal = "xml";

bool IsOnlineProviderRegistered();
// The settings' backends as they apply now.
std::string LoadBackend();
std::string SaveBackend();
// The state comes from the online save (the front end then waits for the
// online user before it offers play).
bool IsOnline();

}  // namespace Tunemoor::SaveBackends
