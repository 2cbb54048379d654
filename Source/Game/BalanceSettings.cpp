/*
 * Creates one shared settings object on first use, never deleting it.
 */
#include "Source/Game/BalanceSettings.h"

BalanceSettings* BalanceSettings::GetInstance() {
    static BalanceSettings* instance = new BalanceSettings();
    return instance;
}

BalanceSettings::BalanceSettings() = default;
