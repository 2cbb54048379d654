// Where the player state is loaded from and saved to. The balance settings
// name the online service ("orbwire") by default; the backends count as
// local files ("xml") while no online provider is registered (no cloud
// service plugged in), and for the rest of the run once the front end has
// given up waiting for the online user.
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
// For the rest of the run the state is kept in the local save slots.
void FallBackToLocal();
bool HasFallenBackToLocal();
// The service is out of reach but the account's band is kept on this device:
// for the rest of the run the online save is played from that local copy
// (loaded at once instead of after a refresh that will not come; its changes
// are journalled and go to the service when it answers again).
void PlayOnlineSaveFromLocalCopy();
bool IsOnlineSaveFromLocalCopy();
void ResetForTests();

}  // namespace Tunemoor::SaveBackends
