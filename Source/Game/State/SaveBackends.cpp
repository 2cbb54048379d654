#include "Source/Game/State/SaveBackends.h"

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/State/CloudServices.h"

namespace Tunemoor::SaveBackends {

namespace {

bool NamesOnline(const std::string& backend) {
    return backend.find(kOnline) != std::string::npos;
}

}  // namespace

bool IsOnlineProviderRegistered() {
    return GameServices::GetCloudService() != nullptr;
}

std::string LoadBackend() {
    const std::string& backend = BalanceSettings::GetInstance()->loadBackend;
    return NamesOnline(backend) && !IsOnlineProviderRegistered() ? std::string(kLocal) : backend;
}

std::string SaveBackend() {
    const std::string& backend = BalanceSettings::GetInstance()->saveBackend;
    return NamesOnline(backend) && !IsOnlineProviderRegistered() ? std::string(kLocal) : backend;
}

bool IsOnline() {
    return LoadBackend() == kOnline || NamesOnline(SaveBackend());
}

}  // namespace Tunemoor::SaveBackends
