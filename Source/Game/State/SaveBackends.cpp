#include "Source/Game/State/SaveBackends.h"

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/State/CloudServices.h"

namespace Tunemoor::SaveBackends {

namespace {

bool g_fellBackToLocal = false;
bool g_onlineSaveFromLocalCopy = false;

bool NamesOnline(const std::string& backend) {
    return backend.find(kOnline) != std::string::npos;
}

bool OnlineUsable() {
    return IsOnlineProviderRegistered() && !g_fellBackToLocal;
}

}  // namespace

bool IsOnlineProviderRegistered() {
    return GameServices::GetCloudService() != nullptr;
}

std::string LoadBackend() {
    const std::string& backend = BalanceSettings::GetInstance()->loadBackend;
    return NamesOnline(backend) && !OnlineUsable() ? std::string(kLocal) : backend;
}

std::string SaveBackend() {
    const std::string& backend = BalanceSettings::GetInstance()->saveBackend;
    return NamesOnline(backend) && !OnlineUsable() ? std::string(kLocal) : backend;
}

bool IsOnline() {
    return LoadBackend() == kOnline || NamesOnline(SaveBackend());
}

void FallBackToLocal() {
    g_fellBackToLocal = true;
}

bool HasFallenBackToLocal() {
    return g_fellBackToLocal;
}

void PlayOnlineSaveFromLocalCopy() {
    g_onlineSaveFromLocalCopy = true;
}

bool IsOnlineSaveFromLocalCopy() {
    return g_onlineSaveFromLocalCopy && OnlineUsable();
}

void ResetForTests() {
    g_fellBackToLocal = false;
    g_onlineSaveFromLocalCopy = false;
}

}  // namespace Tunemoor::SaveBackends
