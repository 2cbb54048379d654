/*
 * Reads the load and save back-end names afresh from the balance settings at each call.
 */
#include "Source/Game/State/SaveBackends.h"

#include "Source/Game/Content/BalanceSettings.h"

namespace Tunemoor::SaveBackends {

namespace {

bool NamesOnline(const std::string& backend) {
    return backend.find(kOnline) != std::string::npos;
}

}  // namespace

std::string LoadBackend() {
    return BalanceSettings::GetInstance()->loadBackend;
}

std::string SaveBackend() {
    return BalanceSettings::GetInstance()->saveBackend;
}

bool IsOnline() {
    // The load name must equal "orbwire", while the save name need only contain it: "xml,orbwire"
    // counts as online.
    return LoadBackend() == kOnline || NamesOnline(SaveBackend());
}

}  // namespace Tunemoor::SaveBackends
