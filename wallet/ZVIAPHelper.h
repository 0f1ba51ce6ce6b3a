#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kits/store/StoreKit.h"

// "IAPHelperProductPurchasedNotification": a store transaction has come to an
// end. User info: "productIdentifier" (text) and "transationState" (1
// purchased and accepted by the server, 2 failed, 3 restored).
extern const char* const IAPHelperProductPurchasedNotification;

// The app's one link to the store: fetches the currency packs, starts
// purchases, and, as the payment queue's observer for the whole process, has
// the server check and credit every purchase before the transaction is
// finished. An unfinished transaction is the store's to redeliver; nothing is
// kept here.
class ZVIAPHelper : public kits::ProductsRequestDelegate,
                    public kits::PaymentTransactionObserver,
                    public std::enable_shared_from_this<ZVIAPHelper> {
  public:
    using ProductsCompletion = std::function<void(std::vector<kits::StoreProduct>)>;

    // Made once, with the five currency packs. Register it at launch with
    // PaymentQueue::defaultQueue().addTransactionObserver(
    //     ZVIAPHelper::sharedInstance().weak_from_this()).
    static ZVIAPHelper& sharedInstance();
    static std::vector<std::string> currencyProductIdentifiers();

    // initWithProductIdentifiers; make it with std::make_shared.
    explicit ZVIAPHelper(std::vector<std::string> productIdentifiers);

    const std::vector<std::string>& productIdentifiers() const { return productIdentifiers_; }

    // complete runs once, on the main queue, with the packs the store knows,
    // in its order. A later fetch replaces a completion still waiting.
    void fetchProductWithComplete(ProductsCompletion complete);
    // One unit; the outcome arrives only through the observer and the
    // notification.
    void buyProduct(const kits::StoreProduct& product);

    void productsRequestDidReceiveResponse(kits::ProductsRequest& request,
                                           const kits::ProductsResponse& response) override;
    void paymentQueueUpdatedTransactions(
        kits::PaymentQueue& queue,
        const std::vector<kits::PaymentTransactionPtr>& transactions) override;

    // Server check, then notification and finish; a failed check leaves the
    // transaction unfinished for the store to deliver again.
    void completeTransaction(const kits::PaymentTransactionPtr& transaction);
    void failedTransaction(const kits::PaymentTransactionPtr& transaction);
    void restoreTransaction(const kits::PaymentTransactionPtr& transaction);
    void purchasedNotificationWithProductId(const std::string& productId, long transactionState);

  private:
    std::vector<std::string> productIdentifiers_;
    ProductsCompletion completeHandler_;
};
