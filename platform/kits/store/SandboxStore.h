#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kits/store/StoreKit.h"

namespace kits {

// The store as it behaves here: a sandbox in which no money moves. The
// catalogue comes from the setting "store_sandbox_products" (entries
// "identifier|title|price in yuan" separated by ";"). A payment shows the
// sandbox's own purchase sheet; buying completes the transaction, cancelling
// fails it. Unfinished transactions and the purchase history are kept under
// Library/SandboxStore/, and the application receipt lists every finished and
// pending purchase, signed with the setting "store_sandbox_key" so that the
// server can check it:
//   {"payload": "<JSON text>", "signature": Base64(HMAC-SHA1(key, payload))}
// where the payload holds "bundleId", "environment" ("Sandbox") and
// "transactions" (each "transactionIdentifier", "productIdentifier",
// "quantity", "purchaseDate" in seconds, "finished").
class SandboxStore : public PaymentQueue, public std::enable_shared_from_this<SandboxStore> {
  public:
    static constexpr const char* kSheetTitle = "沙盒购买";
    static constexpr const char* kBuyTitle = "购买";
    static constexpr const char* kCancelTitle = "取消";

    // Restores the unfinished transactions of the current home.
    SandboxStore();
    ~SandboxStore() override;

    static std::filesystem::path directory();
    // The catalogue of the settings, in its order; none when the setting is
    // missing or unreadable.
    static std::optional<std::vector<StoreProduct>> catalogue();

    void addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer) override;
    void removeTransactionObserver(const PaymentTransactionObserver* observer) override;
    void addPayment(Payment payment) override;
    void finishTransaction(const PaymentTransactionPtr& transaction) override;
    std::vector<PaymentTransactionPtr> transactions() const override;
    void requestProducts(const std::set<std::string>& identifiers,
                         std::function<void(ProductsResponse)> done,
                         std::function<void(foundation::Error)> failed) override;
    std::filesystem::path appStoreReceiptPath() const override;

  private:
    class Sheet;
    struct Record;

    void showSheet(const PaymentTransactionPtr& transaction, const StoreProduct& product);
    void sheetAnswered(const PaymentTransactionPtr& transaction, bool bought);
    // Moves a transaction to a new state, saves, and tells the observers.
    void update(const PaymentTransactionPtr& transaction, PaymentTransactionState state,
                std::optional<foundation::Error> error = std::nullopt);
    void deliver(std::vector<PaymentTransactionPtr> transactions,
                 std::vector<std::weak_ptr<PaymentTransactionObserver>> observers);
    void load();
    void saveLocked() const;
    void writeReceiptLocked() const;

    mutable std::mutex mutex_;
    std::vector<PaymentTransactionPtr> queue_;  // unfinished, purchasing included
    std::vector<PaymentTransactionPtr> finished_;
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers_;
    std::vector<std::shared_ptr<Sheet>> sheets_;
};

}  // namespace kits
