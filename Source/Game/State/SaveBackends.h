// Where the player state is loaded from and saved to, as the balance
// settings name them: the online service ("orbwire", the default) or local
// files ("xml").
#pragma once

#include <string>

namespace Tunemoor::SaveBackends {

inline constexpr const char* kOnline = "orbwire";
inline constexpr const char* kLocal = "xml";

std::string LoadBackend();
std::string SaveBackend();
// The state comes from the online save (the front end then waits for the
// online user before it offers play).
bool IsOnline();

}  // namespace Tunemoor::SaveBackends
