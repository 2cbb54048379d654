/*
 * Reads and changes a user's currency balances through the library's bank provider, which the
 * constructor fetches once from the client. Balance calls go from the engine user to its library
 * user and on to that user's bank; a missing link answers 0. Change notices take another path: the
 * engine callbacks sit in one relay object, which passes the provider's notices on to them.
 */
#include "providers/Provider_Orbwire/BankService_Orbwire.h"

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/services/users/User.h"

BankService_Orbwire::BankService_Orbwire(Orbwire::Client* client) : client_(client) {
    if (client_ != nullptr)
        bankProvider_ = Orbwire::RefPtr<Orbwire::BankProvider>::Adopt(client_->GetBankProvider());
}

BankService_Orbwire::~BankService_Orbwire() {
    if (listenerRelay_ && bankProvider_) bankProvider_->RemoveListener(listenerRelay_.Get());
}

void BankService_Orbwire::AddListener(const Gantry::ServiceChangeListener& listener) {
    if (!listener) return;
    if (!listenerRelay_) listenerRelay_ = new BankListenerRelay();
    if (bankProvider_) bankProvider_->AddListener(listenerRelay_.Get());
    listenerRelay_->callbacks.Add(listener);
}

// Only the callback goes; the relay stays, even with no callbacks left.
void BankService_Orbwire::RemoveListener(const Gantry::ServiceChangeListener& listener) {
    if (!listener || !listenerRelay_) return;
    listenerRelay_->callbacks.Remove(listener);
}

int32_t BankService_Orbwire::GetBalance(Gantry::User* user, const char* currency) {
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    if (libraryUser == nullptr || !bankProvider_ || currency == nullptr) return 0;
    auto bank = Orbwire::RefPtr<Orbwire::IBank>::Adopt(bankProvider_->GetBank(libraryUser));
    return bank ? bank->GetCurrencyById(currency) : 0;
}

int32_t BankService_Orbwire::ModifyBalance(Gantry::User* user, const char* currency, int32_t delta) {
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    if (libraryUser == nullptr || !bankProvider_) return 0;
    auto bank = Orbwire::RefPtr<Orbwire::IBank>::Adopt(bankProvider_->GetBank(libraryUser));
    auto record = Orbwire::RefPtr<Orbwire::ICurrency>::Adopt(bankProvider_->GetCurrencyById(currency));
    if (!bank || !record) return 0;
    // With a balance of 200 in a currency that is not earnable, +50 answers 200 and changes
    // nothing, while -50 goes on to ModifyCurrency. A delta of 0 is just a read and opens no
    // transaction.
    if (delta == 0 || (delta > 0 && !record->IsEarnable())) return bank->GetCurrency(record.Get());
    // Only a transaction begun here is ended here; ending the caller's would close it before the
    // caller was done with it.
    const bool beginHere = !user->IsInTransaction();
    if (beginHere) user->BeginTransaction();
    const int32_t balance = bank->ModifyCurrency(record.Get(), delta);
    if (beginHere) user->EndTransaction();
    return balance;
}

int32_t BankService_Orbwire::GetCurrencyCount() {
    return bankProvider_ ? bankProvider_->GetCurrencyCount() : 0;
}

// Without a provider, or without a record at this index, the answer is an empty string rather than
// null.
const char* BankService_Orbwire::GetCurrencyId(int32_t index) {
    if (!bankProvider_) return "";
    auto record = Orbwire::RefPtr<Orbwire::ICurrency>::Adopt(bankProvider_->GetCurrency(index));
    // The catalogue keeps the record (ids are never removed), so its text outlives this reference.
    return record ? record->GetCurrencyId() : "";
}
