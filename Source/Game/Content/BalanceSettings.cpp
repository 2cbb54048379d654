/*
 * Provides the namespace's single settings object, built on first use with the header's defaults.
 */
#include "Source/Game/Content/BalanceSettings.h"

namespace Tunemoor {

BalanceSettings* BalanceSettings::GetInstance() {
    static BalanceSettings* instance = new BalanceSettings();
    return instance;
}

BalanceSettings::BalanceSettings() = default;

}  // namespace Tunemoor
