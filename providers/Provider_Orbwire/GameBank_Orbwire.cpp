/*
 * Applies a balance change from the game to the primary user's bank balance, but only when the
 * bank lists the currency. The user argument is ignored.
 */
#include "providers/Provider_Orbwire/GameBank_Orbwire.h"

#include <cstring>

#include "engine/services/ServiceInterfaces.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

bool GameBank_Orbwire::Adjust(Tunemoor::GameServices::CloudUser* /*user*/, const char* currency,
                              int32_t delta, int32_t& balance) {
    Gantry::User* primary = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    if (bank_ == nullptr || currency == nullptr || OrbwireLibraryUser(primary) == nullptr) return false;
    bool known = false;
    // Stops at the first match; with no match the method returns false before touching balance.
    for (int32_t i = 0; i < bank_->GetCurrencyCount() && !known; ++i)
        known = std::strcmp(bank_->GetCurrencyId(i), currency) == 0;
    if (!known) return false;
    balance = bank_->ModifyBalance(primary, currency, delta);
    return true;
}
