/*
 * Runs a payment queue in memory: requests, payments and scripted results become events, and
 * Update hands them out in order. No observer is called from within the method that asked, so
 * callers depend on Update being called regularly. Product requests go to their delegate alone,
 * answered from a script or from the catalogue, while transactions and restore results go to every
 * observer. Payments produce a transaction by themselves only while sellsOnPayment_ is set;
 * otherwise one has to be scripted.
 */
#include "providers/Provider_Apple/PaymentQueue.h"

#include <algorithm>
#include <locale>
#include <memory>

#include "Source/Game/TextFormat.h"
#include "engine/core/Clock.h"

namespace Tunemoor {

namespace {

class GroupingPunct : public std::numpunct<char> {
public:
    explicit GroupingPunct(char separator) : separator_(separator) {}

protected:
    char do_thousands_sep() const override { return separator_; }
    // The string holds the byte value 3, not the digit, which numpunct reads as groups of three
    // repeated to the left: 1234567 with a comma becomes 1,234,567.
    std::string do_grouping() const override { return "\3"; }

private:
    char separator_;
};

// The pointer can be emptied and filled again, which lets ResetForTests drop the queue and the
// next GetInstance start a new one.
std::unique_ptr<PaymentQueue>& Instance() {
    static std::unique_ptr<PaymentQueue> instance;
    return instance;
}

}  // namespace

// Splits the amount into whole units and two decimals. For 123456 with a comma, a point and "$",
// units are 1234 and cents 56, giving "$1,234.56", or "1,234.56 $" when the symbol goes after. The
// minus sign joins the number before the symbol does, so -5 gives "$-0.05".
std::string FormatPrice(int64_t hundredths, const PriceLocale& locale) {
    const bool negative = hundredths < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // as signed would overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    const uint64_t units = magnitude / 100;
    const uint64_t cents = magnitude % 100;
    // Store prices stay far below the 32-bit range; clamp rather than wrap.
    const int32_t shownUnits = units > INT32_MAX ? INT32_MAX : static_cast<int32_t>(units);
    // The locale takes ownership of the facet and deletes it with its last copy, so there is no
    // delete here.
    const std::locale grouping(std::locale::classic(), new GroupingPunct(locale.groupSeparator));
    std::string number = FormatNumberLocalized(shownUnits, grouping).ToStdString();
    number += locale.decimalPoint;
    // Both digits are written out so that 5 cents show as "05".
    number += static_cast<char>('0' + cents / 10);
    number += static_cast<char>('0' + cents % 10);
    if (negative) number.insert(0, "-");
    return locale.symbolAfter ? number + " " + locale.currencySymbol : locale.currencySymbol + number;
}

PaymentQueue& PaymentQueue::GetInstance() {
    std::unique_ptr<PaymentQueue>& instance = Instance();
    if (!instance) instance.reset(new PaymentQueue);
    return *instance;
}

// References taken from GetInstance earlier dangle after this, and observers have to register
// again with the new queue.
void PaymentQueue::ResetForTests() {
    Instance().reset();
}

void PaymentQueue::AddObserver(PaymentQueueObserver* observer) {
    // An observer listed twice would be told of each transaction twice.
    if (observer != nullptr && !IsObserver(observer)) observers_.push_back(observer);
}

void PaymentQueue::RemoveObserver(PaymentQueueObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
    // Answers owed to a gone delegate are dropped with it.
    for (Event& event : events_)
        if (event.delegate == observer) event.delegate = nullptr;
}

bool PaymentQueue::IsObserver(const PaymentQueueObserver* observer) const {
    return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

// The oldest waiting script is bound to the request now. Without one, the catalogue is read only
// when Update delivers, so products set in between still count.
void PaymentQueue::StartProductsRequest(const std::vector<std::string>& productIds,
                                        PaymentQueueObserver* delegate) {
    ++productsRequestCount_;
    Event event;
    event.kind = EventKind::kProducts;
    event.delegate = delegate;
    event.requestedIds = productIds;
    if (!scriptedResponses_.empty()) {
        event.scripted = true;
        event.response = scriptedResponses_.front();
        scriptedResponses_.pop_front();
    }
    events_.push_back(std::move(event));
}

// The payment is recorded even when selling is off. When it is on, a product missing from the
// catalogue yields a failed transaction rather than none.
void PaymentQueue::AddPayment(const std::string& productId, int32_t quantity) {
    if (quantity <= 0) return;
    addedPayments_.push_back(productId);
    if (!sellsOnPayment_) return;
    PaymentTransaction sold;
    sold.productId = productId;
    // Ids stay unique across runs: credited ones are remembered in the save.
    sold.transactionId =
        "desktop-" + std::to_string(Gantry::GetClock().WallSeconds()) + "-" + std::to_string(++soldCount_);
    sold.state = Lists(productId) ? TransactionState::kPurchased : TransactionState::kFailed;
    ScriptTransactions({sold});
}

void PaymentQueue::FinishTransaction(const std::string& transactionId) {
    // This list keeps every call, repeats included, while unfinished_ loses the id at the first.
    finishedTransactions_.push_back(transactionId);
    unfinished_.erase(transactionId);
}

void PaymentQueue::RestoreCompletedTransactions() {
    ++restoreRequestCount_;
    // With selling on, a restore ends well without delivering any earlier transactions again.
    if (sellsOnPayment_) ScriptRestoreFinished();
}

bool PaymentQueue::Lists(const std::string& productId) const {
    return std::any_of(catalogue_.begin(), catalogue_.end(),
                       [&](const StoreProduct& p) { return p.productId == productId; });
}

ProductsResponse PaymentQueue::AnswerFromCatalogue(const std::vector<std::string>& ids) const {
    ProductsResponse response;
    for (const std::string& id : ids) {
        auto found = std::find_if(catalogue_.begin(), catalogue_.end(),
                                  [&](const StoreProduct& p) { return p.productId == id; });
        if (found != catalogue_.end())
            response.products.push_back(*found);
        else
            response.invalidProductIds.push_back(id);
    }
    return response;
}

void PaymentQueue::Update() {
    // Observers may add requests while they are told: those wait for the next Update.
    std::deque<Event> due;
    // Swapping first also means that a handler queueing events cannot disturb the deque being
    // walked.
    due.swap(events_);
    for (Event& event : due) {
        switch (event.kind) {
            case EventKind::kProducts:
                if (event.delegate == nullptr) break;
                event.delegate->OnProductsResponse(event.scripted ? event.response
                                                                  : AnswerFromCatalogue(event.requestedIds));
                break;
            case EventKind::kTransactions:
                // Entered before the observers are told, since they may call FinishTransaction
                // from the callback; entered afterwards, a finished id would stay listed as
                // unfinished.
                for (const PaymentTransaction& t : event.transactions)
                    if (t.state != TransactionState::kPurchasing) unfinished_.insert(t.transactionId);
                // Walked by index because an observer added during the call may reallocate the
                // vector and invalidate iterators.
                for (size_t i = 0; i < observers_.size(); ++i)
                    observers_[i]->OnTransactionsUpdated(event.transactions);
                break;
            case EventKind::kRestoreFinished:
                for (size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnRestoreFinished();
                break;
            case EventKind::kRestoreFailed:
                for (size_t i = 0; i < observers_.size(); ++i)
                    observers_[i]->OnRestoreFailed(event.error.c_str());
                break;
        }
    }
}

// Replacing a product with the same id keeps ids unique, so lookups by id have one match.
void PaymentQueue::SetProduct(const StoreProduct& product) {
    for (StoreProduct& p : catalogue_)
        if (p.productId == product.productId) {
            p = product;
            return;
        }
    catalogue_.push_back(product);
}

// Works on either side of the request: the oldest queued request without a script takes the
// response, and if there is none it is kept for a later request.
void PaymentQueue::ScriptProductsResponse(const ProductsResponse& response) {
    for (Event& event : events_)
        if (event.kind == EventKind::kProducts && !event.scripted) {
            event.scripted = true;
            event.response = response;
            return;
        }
    scriptedResponses_.push_back(response);
}

// The whole list travels as one event, so observers get it in a single call.
void PaymentQueue::ScriptTransactions(const std::vector<PaymentTransaction>& transactions) {
    Event event;
    event.kind = EventKind::kTransactions;
    event.transactions = transactions;
    events_.push_back(std::move(event));
}

void PaymentQueue::ScriptRestoreFinished() {
    Event event;
    event.kind = EventKind::kRestoreFinished;
    events_.push_back(std::move(event));
}

void PaymentQueue::ScriptRestoreFailed(const char* error) {
    Event event;
    event.kind = EventKind::kRestoreFailed;
    // A std::string must not be built from a null pointer, so null becomes empty text.
    event.error = error != nullptr ? error : "";
    events_.push_back(std::move(event));
}

}  // namespace Tunemoor
