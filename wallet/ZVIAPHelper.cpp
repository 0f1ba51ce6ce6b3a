/*
 * Runs in-app purchases of the currency products through the kit's payment queue. sharedInstance
 * creates one helper for the fixed product list, and fetchProductWithComplete asks for those
 * products and passes the response to a single stored completion. buyProduct queues a payment
 * tagged with the signed-in user's uid. When the queue reports transactions, purchased ones are
 * verified with the server under the buyer's credentials and the base64 receipt before being
 * finished, while failed and restored ones are finished at once. Verified, failed and restored
 * transactions each post IAPHelperProductPurchasedNotification with the product identifier and
 * state.
 */
#include "wallet/ZVIAPHelper.h"

#include <mutex>
#include <utility>

#include "account/AccountManager.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "wallet/ZVGiftRequesOperator.h"

const char* const IAPHelperProductPurchasedNotification = "IAPHelperProductPurchasedNotification";

namespace {

using kits::PaymentTransactionState;

// The user who started the purchase, with the signed-in token only when that
// user is still the one signed in: a redelivered purchase is credited to its
// buyer or stays unfinished until the buyer signs in again. Transactions
// without an owner tag go to the signed-in user.
std::pair<ZVParamValue, ZVParamValue> buyerCredentials(const kits::Payment& payment) {
    const auto signedIn = AccountManager::sharedAccountManager().credentials();
    if (payment.applicationUsername.empty()) return {signedIn.uid, signedIn.token};
    const long long owner = foundation::longLongValue(payment.applicationUsername);
    // With tag "42" and user 42 signed in, this returns {42, token}; with user 7 signed in, it
    // returns {42, empty token}.
    if (signedIn.uid && *signedIn.uid == owner) return {owner, signedIn.token};
    return {owner, ZVParamValue()};
}

// Reads the receipt file at the queue's path; a missing file yields an empty value.
ZVParamValue applicationReceipt() {
    auto bytes =
        foundation::FileManager::readFile(kits::PaymentQueue::defaultQueue().appStoreReceiptPath());
    if (!bytes) return {};
    return crypto::base64Encode(*bytes);
}

}  // namespace

ZVIAPHelper& ZVIAPHelper::sharedInstance() {
    // call_once makes the first caller on any thread create the helper. It lives in a shared_ptr
    // so that weak_from_this, used for the products-request delegate and the verify callback, has
    // an owner.
    static std::once_flag once;
    static std::shared_ptr<ZVIAPHelper> instance;
    std::call_once(once,
                   [] { instance = std::make_shared<ZVIAPHelper>(currencyProductIdentifiers()); });
    return *instance;
}

std::vector<std::string> ZVIAPHelper::currencyProductIdentifiers() {
    return {"com.zorvel.zorvelapp.d600", "com.zorvel.zorvelapp.d3000", "com.zorvel.zorvelapp.d6000",
            "com.zorvel.zorvelapp.d11800", "com.zorvel.zorvelapp.d649800"};
}

ZVIAPHelper::ZVIAPHelper(std::vector<std::string> productIdentifiers)
    : productIdentifiers_(std::move(productIdentifiers)) {}

void ZVIAPHelper::fetchProductWithComplete(ProductsCompletion complete) {
    // Only one completion is held, so a second fetch before the first response replaces it.
    completeHandler_ = std::move(complete);
    auto request = std::make_shared<kits::ProductsRequest>(
        std::set<std::string>(productIdentifiers_.begin(), productIdentifiers_.end()));
    request->setDelegate(weak_from_this());
    request->start();
}

void ZVIAPHelper::buyProduct(const kits::StoreProduct& product) {
    kits::Payment payment;
    payment.productIdentifier = product.productIdentifier;
    payment.quantity = 1;
    // Tagged only with a signed-in buyer; untagged, it is verified for
    // whoever is signed in when it completes.
    if (auto me = AccountManager::sharedAccountManager().signedInCredentials())
        payment.applicationUsername = std::to_string(*me->uid);
    kits::PaymentQueue::defaultQueue().addPayment(std::move(payment));
}

void ZVIAPHelper::productsRequestDidReceiveResponse(kits::ProductsRequest&,
                                                    const kits::ProductsResponse& response) {
    // exchange clears the handler before calling it, so a completion runs at most once per fetch.
    auto complete = std::exchange(completeHandler_, nullptr);
    if (complete) complete(response.products);
}

void ZVIAPHelper::paymentQueueUpdatedTransactions(
    kits::PaymentQueue&, const std::vector<kits::PaymentTransactionPtr>& transactions) {
    for (const auto& transaction : transactions) {
        // Null entries are skipped; purchasing and deferred transactions wait for a later update.
        if (!transaction) continue;
        switch (transaction->transactionState) {
            case PaymentTransactionState::Purchased:
                completeTransaction(transaction);
                break;
            case PaymentTransactionState::Failed:
                failedTransaction(transaction);
                break;
            case PaymentTransactionState::Restored:
                restoreTransaction(transaction);
                break;
            case PaymentTransactionState::Purchasing:
            case PaymentTransactionState::Deferred:
                break;
        }
    }
}

void ZVIAPHelper::completeTransaction(const kits::PaymentTransactionPtr& transaction) {
    auto [uid, token] = buyerCredentials(transaction->payment);
    std::weak_ptr<ZVIAPHelper> weak = weak_from_this();
    ZVGiftRequesOperator::iapVerifyFromUid(
        uid, token, transaction->payment.productIdentifier,
        ZVParamValue(transaction->transactionIdentifier), applicationReceipt(),
        [weak, transaction] {
            if (auto self = weak.lock())
                self->purchasedNotificationWithProductId(
                    transaction->payment.productIdentifier,
                    static_cast<long>(transaction->transactionState));
            kits::PaymentQueue::defaultQueue().finishTransaction(transaction);
        },
        nullptr);
}

void ZVIAPHelper::failedTransaction(const kits::PaymentTransactionPtr& transaction) {
    // Failures and restores post and finish at once, with no server call.
    purchasedNotificationWithProductId(transaction->payment.productIdentifier,
                                       static_cast<long>(PaymentTransactionState::Failed));
    kits::PaymentQueue::defaultQueue().finishTransaction(transaction);
}

void ZVIAPHelper::restoreTransaction(const kits::PaymentTransactionPtr& transaction) {
    purchasedNotificationWithProductId(transaction->payment.productIdentifier,
                                       static_cast<long>(PaymentTransactionState::Restored));
    kits::PaymentQueue::defaultQueue().finishTransaction(transaction);
}

void ZVIAPHelper::purchasedNotificationWithProductId(const std::string& productId,
                                                     long transactionState) {
    // The user info carries the product id and the state as a long, under keys spelled exactly as
    // here; ZVGiftView's observer reads neither.
    foundation::NotificationCenter::defaultCenter().post(
        IAPHelperProductPurchasedNotification, {},
        foundation::UserInfo{{"productIdentifier", productId},
                             {"transationState", transactionState}});
}
