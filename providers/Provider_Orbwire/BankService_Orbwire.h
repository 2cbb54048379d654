// The users' virtual-currency balances on the online service ("cash",
// "inspirado", "drinks" for the game), the currency catalogue and change
// notices. A currency that is not earnable can only be spent here: a
// positive change to it is refused and answers the unchanged balance.
#pragma once

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

// Catalogue loads and any user's balance change reach every engine callback.
class BankListenerRelay final : public Orbwire::IBankProviderListener {
public:
    void OnCurrenciesChanged(Orbwire::IBankProvider*) override { callbacks.CallAll(); }
    void OnBankChanged(Orbwire::IBank*) override { callbacks.CallAll(); }
    ChangeCallbacks callbacks;
};

class BankService_Orbwire final : public Gantry::IBankService {
public:
    explicit BankService_Orbwire(Orbwire::Client* client);
    ~BankService_Orbwire() override;

    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    // An empty callback is ignored; one added twice is called twice.
    void AddListener(const Gantry::ServiceChangeListener& listener) override;
    // Removes every equal entry.
    void RemoveListener(const Gantry::ServiceChangeListener& listener) override;
    int32_t GetBalance(Gantry::User* user, const char* currency) override;
    // Inside the user's transaction when one is open, else in one of its own.
    int32_t ModifyBalance(Gantry::User* user, const char* currency, int32_t delta) override;
    int32_t GetCurrencyCount() override;
    // Valid while the catalogue holds the currency.
    const char* GetCurrencyId(int32_t index) override;

private:
    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::BankProvider> bankProvider_;
    Orbwire::RefPtr<BankListenerRelay> listenerRelay_;
};
