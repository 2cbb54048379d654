/*
 * Carries a purchase from its checks through debit and credit to the final callback.
 * PurchaseService_Orbwire::Purchase looks up the buyer's bank, checks balances and goods, opens a
 * user transaction, debits, and then sets the state to succeeded. StorePurchase_Orbwire::SetState
 * reacts to that by crediting the goods and closing the transaction. The two classes therefore
 * share the buyer's transaction without passing it along: Credit joins one that is open and opens
 * its own when there is none. A failure reason has to be set before the failed state, because
 * progress events and callbacks can read it at that moment.
 */
#include "providers/Provider_Orbwire/PurchaseService_Orbwire.h"

#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/core/events/NamedEvent.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/User.h"
#include "providers/Provider_Orbwire/StoreService_Orbwire.h"

// ---- purchase object ----------------------------------------------------------

StorePurchase_Orbwire::StorePurchase_Orbwire(Gantry::User* user, StoreItem_Orbwire* item,
                                             const char* productId, StorePrice_Orbwire* price,
                                             const Gantry::StorePurchaseCallback& callback)
    : user_(user),
      item_(item),
      productId_(productId != nullptr ? productId : ""),
      price_(price),
      callback_(callback) {}

Gantry::StoreItem* StorePurchase_Orbwire::GetItem() const {
    return item_;
}

const Gantry::IStorePrice* StorePurchase_Orbwire::GetPrice() const {
    return price_;
}

// A missing or empty category is sent as "none". States other than the three named here send the
// event without an "event" value.
void StorePurchase_Orbwire::SendProgress() const {
    Gantry::NamedEvent event(kPurchaseProgressEvent);
    const char* category = item_ != nullptr ? item_->GetCategory() : nullptr;
    event.SetString("name", category != nullptr && category[0] != '\0' ? category : "none");
    event.SetString("item", item_ != nullptr ? item_->GetReferenceId() : "");
    switch (state_) {
        case kInitiated:
            event.SetString("event", "initiated");
            break;
        case kSucceeded:
            event.SetString("event", "succeeded");
            break;
        case kFailed:
            event.SetString("event", "failed");
            event.SetString("reason", failureReason_.c_str());
            break;
        default:
            break;
    }
    event.Send();
}

bool StorePurchase_Orbwire::CanCredit() const {
    // Goods credited to nobody, or a bundle with nothing to draw, would be
    // paid for and lost.
    if (item_ == nullptr || OrbwireLibraryUser(user_) == nullptr ||
        Gantry::ServiceManager::GetInstance().GetService<Gantry::IInventoryService>() == nullptr)
        return false;
    // A plain item passes at once; a bundle that has draws to make must have something to draw.
    return !item_->HasBundle() || item_->GetBundleCount() <= 0 || item_->CanDrawBundledItem();
}

// Call only after CanCredit returned true: the user, item and inventory are used here without null
// checks, and that test is what rules null out.
void StorePurchase_Orbwire::Credit() {
    // For a virtual currency purchase the transaction is already open and holds the debit, so
    // debit and credit end together. Other purchases start theirs here.
    if (!user_->IsInTransaction()) user_->BeginTransaction();
    Gantry::IInventoryService* inventory =
        Gantry::ServiceManager::GetInstance().GetService<Gantry::IInventoryService>();
    if (!item_->HasBundle()) {
        inventory->ModifyItemCount(user_, item_->GetReferenceId(), 1);
    } else {
        // Each draw may pick another item; the counts go in ascending id order.
        std::map<std::string, int32_t> drawn;
        const int32_t draws = item_->GetBundleCount();
        // A draw that yields nothing is left out. Three draws of "gem", "axe" and "gem" become axe
        // 1 and gem 2, so the inventory is called twice instead of three times.
        for (int32_t i = 0; i < draws; ++i)
            if (StoreItem_Orbwire* item = item_->GetBundledItem()) ++drawn[item->GetReferenceId()];
        for (const auto& [id, count] : drawn) inventory->ModifyItemCount(user_, id.c_str(), count);
    }
    user_->EndTransaction();
    user_->PrepareSave();
}

// Setting the current state again does nothing, so one state is not reported twice in a row.
void StorePurchase_Orbwire::SetState(int32_t state) {
    if (state == state_ || IsFinished()) return;
    // Asked again here, although Purchase has already checked, because success can also be set by
    // other callers. The changed value is what gets stored, reported and passed to the callback.
    if (state == kSucceeded && !CanCredit()) {
        failureReason_ = kPurchaseCannotCredit;
        state = kFailed;
        // A debit made for this purchase is still open in the buyer's transaction.
        if (user_ != nullptr && user_->IsInTransaction()) user_->EndTransaction();
    }
    // Stored before the credit and the callback, so a nested SetState from either one meets a
    // finished purchase and returns.
    state_ = state;
    if (kind_ == kPlatformStorePurchase) SendProgress();
    if (state != kSucceeded && state != kFailed) return;
    if (state == kSucceeded) Credit();
    // The local copy keeps the callable alive while it runs, even if the callback lets go of this
    // purchase; no member is touched afterwards.
    Gantry::StorePurchaseCallback callback = callback_;
    if (callback) callback(this, state);
}

// ---- purchase service -----------------------------------------------------------

PurchaseService_Orbwire::PurchaseService_Orbwire(Orbwire::Client* client) : client_(client) {
    if (client_ != nullptr)
        banks_ = Orbwire::RefPtr<Orbwire::BankProvider>::Adopt(client_->GetBankProvider());
}

bool PurchaseService_Orbwire::SupportsCurrency(const char* currency) {
    if (currency == nullptr || currency[0] == '\0' || !banks_) return false;
    return Orbwire::RefPtr<Orbwire::ICurrency>::Adopt(banks_->GetCurrencyById(currency)).Get() != nullptr;
}

bool PurchaseService_Orbwire::SupportsCurrencies(const std::vector<Gantry::AsciiString>& currencies) {
    // Real money on its own is refused without asking the bank. In a longer list it is looked up
    // like the others, and an empty list is accepted.
    if (currencies.size() == 1 && std::strcmp(currencies[0].CStr(), kRealMoneyCurrency) == 0) return false;
    for (const Gantry::AsciiString& currency : currencies)
        if (!SupportsCurrency(currency.CStr())) return false;
    return true;
}

// Only reads, so a refusal at the second currency leaves the first untouched. A balance equal to
// the cost is enough: 100 covers a price of 100, while 99 is insufficient.
const char* PurchaseService_Orbwire::CheckBalances(Orbwire::IBank& bank,
                                                   Gantry::IStorePurchase& purchase) const {
    if (const Gantry::IStorePrice* price = purchase.GetPrice()) {
        for (int32_t i = 0; i < price->GetCurrencyCount(); ++i) {
            const char* currency = price->GetCurrencyId(i);
            // Starts negative so that an amount left unset cannot pass as a free price.
            int32_t amount = -1;
            if (currency == nullptr || !price->GetAmount(currency, amount) || amount < 0)
                return kPurchaseNoVirtualCost;
            if (bank.GetCurrencyById(currency) < amount) return kPurchaseInsufficientBalance;
        }
        return nullptr;
    }
    Gantry::StoreItem* item = purchase.GetItem();
    // Without a price object the product id serves as the currency name, and a negative cost means
    // the item has no price in it.
    const char* currency = purchase.GetProductId();
    const int32_t cost = item != nullptr ? item->GetCostInCurrency(currency) : -1;
    if (cost < 0) return kPurchaseNoVirtualCost;
    if (bank.GetCurrencyById(currency) < cost) return kPurchaseInsufficientBalance;
    return nullptr;
}

void PurchaseService_Orbwire::Purchase(Gantry::IStorePurchase* purchase) {
    if (purchase == nullptr) return;
    // The kind goes first because SetState reads it: progress events are for platform store
    // purchases, so none is sent from here on.
    purchase->SetPurchaseKind(Gantry::IStorePurchase::kVirtualCurrencyPurchase);
    purchase->SetState(Gantry::IStorePurchase::kInitiated);

    Gantry::User* buyer = purchase->GetUser();
    // A buyer without the component is an invalid user; so is one whose
    // component holds no signed-in library user, who has no bank to read.
    Orbwire::User* libraryUser = OrbwireLibraryUser(buyer);
    auto bank = libraryUser != nullptr && banks_
                    ? Orbwire::RefPtr<Orbwire::IBank>::Adopt(banks_->GetBank(libraryUser))
                    : Orbwire::RefPtr<Orbwire::IBank>();
    const char* reason = bank ? CheckBalances(*bank, *purchase) : kPurchaseInvalidUser;
    // Goods that cannot be credited fail the purchase before anything is
    // debited; they are drawn only when the purchase succeeds.
    auto* ours = dynamic_cast<StorePurchase_Orbwire*>(purchase);
    if (reason == nullptr && ours != nullptr && !ours->CanCredit()) reason = kPurchaseCannotCredit;
    if (reason != nullptr) {
        purchase->SetError(reason);
        purchase->SetState(Gantry::IStorePurchase::kFailed);
        return;
    }

    // The buyer cannot be null here: having no reason to fail means a bank was found, and that
    // took a library user and so an engine user. Opening the transaction after the checks means a
    // refused purchase leaves none open.
    buyer->BeginTransaction();
    if (const Gantry::IStorePrice* price = purchase->GetPrice()) {
        for (int32_t i = 0; i < price->GetCurrencyCount(); ++i) {
            const char* currency = price->GetCurrencyId(i);
            int32_t amount = 0;
            // Debits are negative changes: a price of 100 in one currency and 5 in another changes
            // the balances by -100 and -5.
            if (price->GetAmount(currency, amount)) bank->ModifyCurrencyById(currency, -amount);
        }
    } else if (purchase->GetProductId()[0] != '\0') {
        const char* currency = purchase->GetProductId();
        bank->ModifyCurrencyById(currency, -purchase->GetItem()->GetCostInCurrency(currency));
    }
    // The bank reference is released before the state change, which credits the goods and runs the
    // callback.
    bank.Reset();
    purchase->SetState(Gantry::IStorePurchase::kSucceeded);
}
