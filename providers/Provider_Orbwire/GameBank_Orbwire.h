// The game's view of the bank (the balances its saves keep in step with the
// player's statistics), over the online provider's bank service. The game's
// user is the primary user.
#pragma once

#include "Source/Game/State/CloudServices.h"

namespace Gantry {
class IBankService;
}

class GameBank_Orbwire final : public Tunemoor::GameServices::BankService {
public:
    explicit GameBank_Orbwire(Gantry::IBankService* bank) : bank_(bank) {}
    // False without an online primary user or for a currency the catalogue lacks.
    bool Adjust(Tunemoor::GameServices::CloudUser* user, const char* currency, int32_t delta,
                int32_t& balance) override;

private:
    Gantry::IBankService* bank_;  // not owned
};
