#include "Source/Game/Content/BalanceSettings.h"

BalanceSettings* BalanceSettings::GetInstance() {
    static BalanceSettings* instance = new BalanceSettings();
    return instance;
}

BalanceSettings::BalanceSettings() = default;
