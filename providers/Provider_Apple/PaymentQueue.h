// The platform payment queue of this build: a stand-in with the shape of the
// App Store's (product requests answered with products and invalid ids,
// payments, finished transactions, restores, observers told of transaction
// states). Linux has no store, so nothing here reaches one: what the store
// "answers" is scripted through the store side below (tests, tools) and is
// delivered on the main thread from Update, as the platform delivers it
// from its run loop.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace Tunemoor {

// How a price is written in the buyer's store front.
struct PriceLocale {
    std::string currencySymbol = "$";
    char decimalPoint = '.';
    char groupSeparator = ',';
    bool symbolAfter = false;  // "1,99 €" rather than "$1.99"
};

// "$1,234.99": the price in hundredths, grouped and marked as the locale says.
std::string FormatPrice(int64_t hundredths, const PriceLocale& locale);

enum class TransactionState : int32_t {
    kPurchasing = 0,
    kPurchased = 1,
    kFailed = 2,
    kRestored = 3,
};

struct PaymentTransaction {
    std::string productId;
    std::string transactionId;
    TransactionState state = TransactionState::kPurchasing;
};

struct StoreProduct {
    std::string productId;
    int64_t priceHundredths = 0;
    PriceLocale locale;
};

struct ProductsResponse {
    std::vector<StoreProduct> products;
    std::vector<std::string> invalidProductIds;
};

class PaymentQueueObserver {
public:
    virtual ~PaymentQueueObserver() = default;
    // The answer to a products request this observer started.
    virtual void OnProductsResponse(const ProductsResponse& response) = 0;
    virtual void OnTransactionsUpdated(const std::vector<PaymentTransaction>& transactions) = 0;
    virtual void OnRestoreFinished() = 0;
    virtual void OnRestoreFailed(const char* error) = 0;
};

class PaymentQueue {
public:
    static PaymentQueue& GetInstance();
    static void ResetForTests();

    // ---- the application's side ----
    void AddObserver(PaymentQueueObserver* observer);
    void RemoveObserver(PaymentQueueObserver* observer);
    // Answered on a later Update from the store's catalogue: known ids as
    // products, the others as invalid ids.
    void StartProductsRequest(const std::vector<std::string>& productIds, PaymentQueueObserver* delegate);
    void AddPayment(const std::string& productId, int32_t quantity);
    void FinishTransaction(const std::string& transactionId);
    void RestoreCompletedTransactions();
    // Delivers everything the store has answered so far, oldest first.
    void Update();

    // ---- the store's side (scripted) ----
    void SetProduct(const StoreProduct& product);
    // The desktop's own store front: no payment sheet and no bank, so a
    // payment for a product it lists is bought at once and one for any other
    // product fails, each answered on the next Update like the platform's
    // answers; a restore finishes with nothing to restore. Off: payments and
    // restores wait for the scripted answers below.
    void SetSellsOnPayment(bool sells) { sellsOnPayment_ = sells; }
    bool SellsOnPayment() const { return sellsOnPayment_; }
    // An answer of the store's own making, given in place of the catalogue's
    // to the oldest request not yet answered (or the next one to start).
    void ScriptProductsResponse(const ProductsResponse& response);
    void ScriptTransactions(const std::vector<PaymentTransaction>& transactions);
    void ScriptRestoreFinished();
    void ScriptRestoreFailed(const char* error);

    // ---- what the application did ----
    int32_t GetProductsRequestCount() const { return productsRequestCount_; }
    const std::vector<std::string>& GetAddedPayments() const { return addedPayments_; }
    const std::vector<std::string>& GetFinishedTransactions() const { return finishedTransactions_; }
    // Delivered as purchased, restored or failed and not finished yet.
    const std::set<std::string>& GetUnfinishedTransactions() const { return unfinished_; }
    int32_t GetRestoreRequestCount() const { return restoreRequestCount_; }

private:
    enum class EventKind { kProducts, kTransactions, kRestoreFinished, kRestoreFailed };
    struct Event {
        EventKind kind = EventKind::kProducts;
        PaymentQueueObserver* delegate = nullptr;
        std::vector<std::string> requestedIds;
        bool scripted = false;
        ProductsResponse response;
        std::vector<PaymentTransaction> transactions;
        std::string error;
    };

    PaymentQueue() = default;
    bool IsObserver(const PaymentQueueObserver* observer) const;
    ProductsResponse AnswerFromCatalogue(const std::vector<std::string>& ids) const;
    bool Lists(const std::string& productId) const;

    std::vector<PaymentQueueObserver*> observers_;
    std::vector<StoreProduct> catalogue_;
    std::deque<ProductsResponse> scriptedResponses_;
    std::deque<Event> events_;
    int32_t productsRequestCount_ = 0;
    std::vector<std::string> addedPayments_;
    std::vector<std::string> finishedTransactions_;
    std::set<std::string> unfinished_;
    int32_t restoreRequestCount_ = 0;
    bool sellsOnPayment_ = false;
    int32_t soldCount_ = 0;
};

}  // namespace Tunemoor
