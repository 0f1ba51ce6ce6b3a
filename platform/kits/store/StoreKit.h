#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

// One product of the store's catalogue, priced in yuan.
struct StoreProduct {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    double price = 0;
    std::string currencyCode = "CNY";
    // The locale whose currency style shows the price, with currencyCode.
    std::string priceLocale = "zh_CN";
};

struct ProductsResponse {
    // The known products, in the store's order.
    std::vector<StoreProduct> products;
    // Asked-for identifiers the store does not know.
    std::vector<std::string> invalidProductIdentifiers;
};

class ProductsRequest;

class ProductsRequestDelegate {
  public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest& request,
                                                   const ProductsResponse& response) = 0;
    virtual void requestDidFailWithError(ProductsRequest& request, const foundation::Error& error) {
    }
};

// Asks the default payment queue's store for products. A started request
// keeps itself alive until its delegate has heard the answer, which arrives
// on the main queue.
class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
  public:
    explicit ProductsRequest(std::set<std::string> productIdentifiers);

    const std::set<std::string>& productIdentifiers() const { return identifiers_; }
    void setDelegate(std::weak_ptr<ProductsRequestDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void start();
    // The delegate hears nothing more.
    void cancel();

  private:
    std::set<std::string> identifiers_;
    std::weak_ptr<ProductsRequestDelegate> delegate_;
    bool cancelled_ = false;
};

struct Payment {
    std::string productIdentifier;
    long quantity = 1;
    // An opaque owner tag that stays with the payment and its transaction
    // (the app's user id), so a transaction redelivered later can be
    // attributed to the account that started it.
    std::string applicationUsername;
};

enum class PaymentTransactionState : long {
    Purchasing = 0,
    Purchased = 1,
    Failed = 2,
    Restored = 3,
    Deferred = 4,
};

// The store's error codes that a failed transaction may carry.
inline constexpr long kStoreErrorUnknown = 0;
inline constexpr long kStoreErrorPaymentCancelled = 2;
inline constexpr long kStoreErrorPaymentInvalid = 3;

struct PaymentTransaction {
    Payment payment;
    PaymentTransactionState transactionState = PaymentTransactionState::Purchasing;
    // Set once purchased (or failed after the sheet was shown).
    std::optional<std::string> transactionIdentifier;
    std::optional<double> transactionDate;   // seconds since 1970
    std::optional<foundation::Error> error;  // failed transactions
};
using PaymentTransactionPtr = std::shared_ptr<PaymentTransaction>;

class PaymentQueue;

class PaymentTransactionObserver {
  public:
    virtual ~PaymentTransactionObserver() = default;
    // On the main queue, for every change of state and, for the
    // transactions still unfinished, when the observer is added.
    virtual void paymentQueueUpdatedTransactions(
        PaymentQueue& queue, const std::vector<PaymentTransactionPtr>& transactions) = 0;
};

// The store: its product catalogue and its payment queue. Unfinished
// transactions outlive the process and are handed to each observer added
// later. Called on the main thread.
class PaymentQueue {
  public:
    virtual ~PaymentQueue() = default;

    // The process-wide store; tests may install another (or none, which
    // makes a fresh one for the current home on the next call).
    static PaymentQueue& defaultQueue();
    static void setDefaultQueue(std::shared_ptr<PaymentQueue> queue);

    // Observers are held weakly.
    virtual void addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer) = 0;
    virtual void removeTransactionObserver(const PaymentTransactionObserver* observer) = 0;
    virtual void addPayment(Payment payment) = 0;
    // Removes a transaction that is no longer purchasing from the queue.
    virtual void finishTransaction(const PaymentTransactionPtr& transaction) = 0;
    // The unfinished transactions.
    virtual std::vector<PaymentTransactionPtr> transactions() const = 0;

    // The catalogue lookup behind ProductsRequest; exactly one callback runs,
    // on the main queue.
    virtual void requestProducts(const std::set<std::string>& identifiers,
                                 std::function<void(ProductsResponse)> done,
                                 std::function<void(foundation::Error)> failed) = 0;

    // The application receipt; the file may not exist yet.
    virtual std::filesystem::path appStoreReceiptPath() const = 0;
};

}  // namespace kits
