// Purchases of store items. StorePurchase_Orbwire is one purchase: buyer,
// item, price or product, state and failure reason; reaching "succeeded" it
// credits the goods through the inventory service. PurchaseService_Orbwire
// carries out purchases priced in the online service's virtual currencies:
// every balance is checked before anything is debited, and the debit and the
// credit share one user transaction.
#pragma once

#include <map>
#include <string>

#include "OrbwireAPI/Public/Bank.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

class StoreItem_Orbwire;
class StorePrice_Orbwire;

// The named event a platform-store purchase reports its progress with.
inline constexpr const char* kPurchaseProgressEvent = "iap_progress";
inline constexpr const char* kPurchaseInvalidUser = "invalid user";
inline constexpr const char* kPurchaseNoVirtualCost = "cannot buy item. No virtual currency cost";
inline constexpr const char* kPurchaseInsufficientBalance = "insufficient balance";
// The goods could not be credited (a buyer without an online session, no
// inventory service, or a bundle with nothing to draw); nothing was debited
// or credited.
inline constexpr const char* kPurchaseCannotCredit = "cannot credit item";

class StorePurchase_Orbwire final : public Gantry::IStorePurchase {
public:
    StorePurchase_Orbwire(Gantry::User* user, StoreItem_Orbwire* item, const char* productId,
                          StorePrice_Orbwire* price, const Gantry::StorePurchaseCallback& callback);

    Gantry::StoreItem* GetItem() const override;
    Gantry::User* GetUser() const override { return user_; }
    const char* GetProductId() const override { return productId_.c_str(); }
    const Gantry::IStorePrice* GetPrice() const override;
    const char* GetFailureReason() const override { return failureReason_.c_str(); }
    int32_t GetState() const override { return state_; }
    // A finished purchase ignores further changes. The state is stored and
    // reported first; "succeeded" then credits the goods; "succeeded" and
    // "failed" call the callback. A success whose goods cannot be credited
    // is a failure instead.
    void SetState(int32_t state) override;
    void SetError(const char* reason) override { failureReason_ = reason != nullptr ? reason : ""; }
    void SetPurchaseKind(int32_t kind) override { kind_ = kind; }
    int32_t GetKind() const { return kind_; }
    void SetTag(int32_t tag) { tag_ = tag; }
    int32_t GetTag() const { return tag_; }
    StoreItem_Orbwire* GetStoreItem() const { return item_; }
    // Whether the goods can reach the buyer: an online session, the
    // inventory service and, for a bundle, an item to draw. Nothing is drawn.
    bool CanCredit() const;

private:
    void SendProgress() const;
    // Credits the item, or a bundle's draws, in the buyer's transaction.
    void Credit();

    Gantry::User* user_;       // not owned
    StoreItem_Orbwire* item_;  // not owned
    std::string productId_;
    StorePrice_Orbwire* price_;  // not owned: the item keeps it
    Gantry::StorePurchaseCallback callback_;
    int32_t kind_ = 0;
    int32_t state_ = kNone;
    std::string failureReason_;
    int32_t tag_ = 0;
};

class PurchaseService_Orbwire final : public Gantry::IPurchaseService {
public:
    static constexpr const char* kPaymentProviderId = "Orbwire";

    explicit PurchaseService_Orbwire(Orbwire::Client* client);

    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    // A currency the bank knows.
    bool SupportsCurrency(const char* currency) override;
    // A price whose currencies the bank all knows; never the single "real".
    bool SupportsCurrencies(const std::vector<Gantry::AsciiString>& currencies) override;
    const char* GetStoreName() override { return kPaymentProviderId; }
    void Purchase(Gantry::IStorePurchase* purchase) override;

private:
    // The reason the buyer cannot pay, or null when every balance covers it.
    const char* CheckBalances(Orbwire::IBank& bank, Gantry::IStorePurchase& purchase) const;

    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::BankProvider> banks_;
};
