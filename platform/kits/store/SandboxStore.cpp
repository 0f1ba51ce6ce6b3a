/*
 * Implements the sandbox payment queue. Payments are matched against a catalogue parsed from
 * settings and confirmed through an alert whose delegate reports back once. update() moves each
 * transaction through its states, persists the queue and history, and notifies observers on the
 * main queue. queue_, finished_, observers_ and sheets_ are all guarded by mutex_, and the methods
 * ending in Locked expect it held. The constructor reloads queue.json, each update and finish
 * rewrites it, and the signed receipt is rewritten after each purchase and each finish whenever a
 * key is set.
 */
#include "platform/kits/store/SandboxStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"

namespace kits {

namespace {

using json = nlohmann::json;

constexpr const char* kQueueFile = "queue.json";
constexpr const char* kReceiptFile = "receipt";

// Strips spaces, tabs, CR and LF from both ends; an all-blank string gives an empty one, e.g. "
// gem \n" becomes "gem".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Fixed notation with two decimals, so 6 becomes "6.00" and 0.5 becomes "0.50".
std::string priceText(double price) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << price;
    return out.str();
}

// Serialises one transaction for queue.json; optional fields are written only when present, and
// the state is stored as its numeric value.
json encode(const PaymentTransaction& t) {
    json j = {{"productIdentifier", t.payment.productIdentifier},
              {"quantity", t.payment.quantity},
              {"applicationUsername", t.payment.applicationUsername},
              {"state", static_cast<long>(t.transactionState)}};
    if (t.transactionIdentifier) j["transactionIdentifier"] = *t.transactionIdentifier;
    if (t.transactionDate) j["transactionDate"] = *t.transactionDate;
    if (t.error) j["error"] = {{"text", t.error->text}, {"code", t.error->code}};
    return j;
}

// Rebuilds a transaction from a queue.json entry, returning null for a non-object or for a state
// outside Purchasing..Deferred (0..4), so load() drops such entries.
PaymentTransactionPtr decode(const foundation::Value& v) {
    if (!v.isObject()) return nullptr;
    auto t = std::make_shared<PaymentTransaction>();
    t->payment.productIdentifier = v["productIdentifier"].stringValue();
    // Quantities below 1 are raised to 1, matching what addPayment does for new payments.
    t->payment.quantity = std::max(1L, static_cast<long>(v["quantity"].longLongValue()));
    t->payment.applicationUsername = v["applicationUsername"].stringValue();
    const long state = v["state"].intValue();
    if (state < 0 || state > static_cast<long>(PaymentTransactionState::Deferred)) return nullptr;
    t->transactionState = static_cast<PaymentTransactionState>(state);
    if (auto id = v["transactionIdentifier"].string()) t->transactionIdentifier = *id;
    if (v["transactionDate"].isNumber()) t->transactionDate = v["transactionDate"].doubleValue();
    if (v["error"].isObject())
        t->error = foundation::Error(v["error"]["text"].stringValue(),
                                     static_cast<long>(v["error"]["code"].longLongValue()));
    return t;
}

// Restored counts as a purchase alongside Purchased: both are kept in the history and listed in
// the receipt.
bool isPurchase(const PaymentTransaction& t) {
    return t.transactionState == PaymentTransactionState::Purchased ||
           t.transactionState == PaymentTransactionState::Restored;
}

}  // namespace

// The purchase sheet's delegate: answers once, then lets go of itself.
class SandboxStore::Sheet : public ui::AlertViewDelegate {
  public:
    // Holds the store weakly so a sheet still on screen does not keep the store alive; the store's
    // sheets_ holds the sheet until it answers.
    Sheet(std::weak_ptr<SandboxStore> store, PaymentTransactionPtr transaction)
        : store_(std::move(store)), transaction_(std::move(transaction)) {}

    // Any button other than the cancel button counts as buying; the sheet's alert has only Buy
    // besides Cancel.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override {
        answer(buttonIndex != alert.cancelButtonIndex());
    }
    void alertViewCancel(ui::AlertView&) override { answer(false); }

    const PaymentTransactionPtr& transaction() const { return transaction_; }

  private:
    // answered_ turns a second callback (a click followed by a cancel) into a no-op, so the
    // transaction leaves Purchasing only once.
    void answer(bool bought) {
        if (answered_) return;
        answered_ = true;
        if (auto store = store_.lock()) store->sheetAnswered(transaction_, bought);
    }

    std::weak_ptr<SandboxStore> store_;
    PaymentTransactionPtr transaction_;
    bool answered_ = false;
};

// Loads the persisted queue and history before any observer or payment can be added.
SandboxStore::SandboxStore() {
    load();
}

SandboxStore::~SandboxStore() = default;

// Under the current home directory, so another home has its own queue and receipt.
std::filesystem::path SandboxStore::directory() {
    return foundation::FileManager::homeDirectory() / "Library" / "SandboxStore";
}

// Splits entries on ';' and each entry on '|' into identifier, title and price. Blank entries are
// skipped, but one entry without exactly three fields or with an empty identifier makes the whole
// catalogue unreadable. For example "gem|Gem|6;;coin|Coin|1" gives two products priced 6 and 1,
// while "gem|Gem" gives none at all.
std::optional<std::vector<StoreProduct>> SandboxStore::catalogue() {
    auto setting = foundation::Settings::shared().string("store_sandbox_products");
    if (!setting) return std::nullopt;
    std::vector<StoreProduct> products;
    std::stringstream entries(*setting);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        if (trimmed(entry).empty()) continue;
        std::vector<std::string> fields;
        std::stringstream parts(entry);
        std::string field;
        while (std::getline(parts, field, '|')) fields.push_back(trimmed(field));
        if (fields.size() != 3 || fields[0].empty()) return std::nullopt;
        StoreProduct product;
        product.productIdentifier = fields[0];
        product.localizedTitle = fields[1];
        product.localizedDescription = fields[1];
        product.price = foundation::doubleValue(fields[2]);
        products.push_back(std::move(product));
    }
    return products;
}

// Registers the observer and replays every unfinished transaction that has left Purchasing to this
// observer only, so it can finish transactions left from an earlier run; delivery happens after
// the lock is released.
void SandboxStore::addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer) {
    std::vector<PaymentTransactionPtr> pending;
    {
        std::lock_guard lock(mutex_);
        observers_.push_back(observer);
        for (const auto& t : queue_)
            if (t->transactionState != PaymentTransactionState::Purchasing) pending.push_back(t);
    }
    if (!pending.empty()) deliver(std::move(pending), {std::move(observer)});
}

// Also prunes observers that have already been destroyed, since their weak pointers no longer
// lock.
void SandboxStore::removeTransactionObserver(const PaymentTransactionObserver* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [observer](const auto& weak) {
        auto o = weak.lock();
        return !o || o.get() == observer;
    });
}

// The transaction is queued before the catalogue is read, so even an unknown product leaves a
// queued Failed transaction that observers must finish.
void SandboxStore::addPayment(Payment payment) {
    auto transaction = std::make_shared<PaymentTransaction>();
    transaction->payment = std::move(payment);
    if (transaction->payment.quantity < 1) transaction->payment.quantity = 1;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(transaction);
    }
    std::optional<StoreProduct> product;
    // When several entries share the identifier the last one wins; a missing catalogue fails the
    // payment just like an unknown product.
    if (auto products = catalogue())
        for (const auto& p : *products)
            if (p.productIdentifier == transaction->payment.productIdentifier) product = p;
    if (!product) {
        update(transaction, PaymentTransactionState::Failed,
               foundation::Error("沙盒商店没有这个商品", kStoreErrorPaymentInvalid));
        return;
    }
    // Observers hear Purchasing first; the sheet's answer later moves the transaction to Purchased
    // or Failed.
    update(transaction, PaymentTransactionState::Purchasing);
    showSheet(transaction, *product);
}

void SandboxStore::showSheet(const PaymentTransactionPtr& transaction,
                             const StoreProduct& product) {
    // The sheet is stored in sheets_ under the lock so it outlives this call until sheetAnswered
    // removes it.
    auto sheet = std::make_shared<Sheet>(weak_from_this(), transaction);
    {
        std::lock_guard lock(mutex_);
        sheets_.push_back(sheet);
    }
    // Title, price and a no-charge notice, e.g. a price of 6 gives the line "¥6.00"; the quantity
    // line is added only when it is above 1.
    std::string message =
        product.localizedTitle + "\n¥" + priceText(product.price) + "\n沙盒环境，不会扣款";
    if (transaction->payment.quantity > 1)
        message += "\n数量：" + std::to_string(transaction->payment.quantity);
    auto alert = std::make_shared<ui::AlertView>(kSheetTitle, message, sheet, kCancelTitle,
                                                 std::vector<std::string>{kBuyTitle});
    alert->show();
}

// Drops this transaction's sheet before updating; update takes mutex_ itself, so it has to run
// after this lock is released.
void SandboxStore::sheetAnswered(const PaymentTransactionPtr& transaction, bool bought) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(sheets_, [&](const auto& s) { return s->transaction() == transaction; });
    }
    if (bought) {
        update(transaction, PaymentTransactionState::Purchased);
    } else {
        update(transaction, PaymentTransactionState::Failed,
               foundation::Error("已取消购买", kStoreErrorPaymentCancelled));
    }
}

// Leaving Purchasing stamps a fresh identifier and the current time, so each final state gets its
// own identifier. Saving and the receipt happen under the lock, and the observer list is copied so
// delivery runs unlocked.
void SandboxStore::update(const PaymentTransactionPtr& transaction, PaymentTransactionState state,
                          std::optional<foundation::Error> error) {
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers;
    {
        std::lock_guard lock(mutex_);
        transaction->transactionState = state;
        transaction->error = std::move(error);
        if (state != PaymentTransactionState::Purchasing) {
            transaction->transactionIdentifier = foundation::UUID::create();
            transaction->transactionDate = foundation::nowSeconds();
        }
        saveLocked();
        if (state == PaymentTransactionState::Purchased) writeReceiptLocked();
        observers = observers_;
    }
    deliver({transaction}, std::move(observers));
}

// Posts to the main queue; self keeps the store alive until the block runs, and observers
// destroyed meanwhile are skipped.
void SandboxStore::deliver(std::vector<PaymentTransactionPtr> transactions,
                           std::vector<std::weak_ptr<PaymentTransactionObserver>> observers) {
    auto self = shared_from_this();
    foundation::DispatchQueue::main().async(
        [self, transactions = std::move(transactions), observers = std::move(observers)] {
            for (const auto& weak : observers)
                if (auto o = weak.lock()) o->paymentQueueUpdatedTransactions(*self, transactions);
        });
}

// Ignores null, Purchasing and transactions no longer queued, so finishing the same transaction
// again does nothing. Only Purchased and Restored ones join the history; failed ones are dropped.
// The receipt is rewritten because the transaction's finished flag changes.
void SandboxStore::finishTransaction(const PaymentTransactionPtr& transaction) {
    if (!transaction || transaction->transactionState == PaymentTransactionState::Purchasing)
        return;
    std::lock_guard lock(mutex_);
    auto it = std::find(queue_.begin(), queue_.end(), transaction);
    if (it == queue_.end()) return;
    queue_.erase(it);
    if (isPurchase(*transaction)) finished_.push_back(transaction);
    saveLocked();
    writeReceiptLocked();
}

// A copy, Purchasing transactions included.
std::vector<PaymentTransactionPtr> SandboxStore::transactions() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

// The catalogue is read on the calling thread, and the answer is posted to the main queue, so the
// one callback never runs inside this call. Found products keep catalogue order, and each
// asked-for identifier absent from the catalogue is listed as invalid.
void SandboxStore::requestProducts(const std::set<std::string>& identifiers,
                                   std::function<void(ProductsResponse)> done,
                                   std::function<void(foundation::Error)> failed) {
    auto products = catalogue();
    foundation::DispatchQueue::main().async([products = std::move(products), identifiers,
                                             done = std::move(done), failed = std::move(failed)] {
        if (!products) {
            if (failed) failed(foundation::Error("沙盒商店没有商品目录", kStoreErrorUnknown));
            return;
        }
        ProductsResponse response;
        std::set<std::string> known;
        for (const auto& p : *products) {
            known.insert(p.productIdentifier);
            if (identifiers.count(p.productIdentifier)) response.products.push_back(p);
        }
        for (const auto& id : identifiers)
            if (!known.count(id)) response.invalidProductIdentifiers.push_back(id);
        if (done) done(std::move(response));
    });
}

std::filesystem::path SandboxStore::appStoreReceiptPath() const {
    return directory() / kReceiptFile;
}

// A missing or unparsable file both take the early return. Transactions that decode as Purchasing
// are skipped because their sheet no longer exists.
void SandboxStore::load() {
    const auto file = directory() / kQueueFile;
    auto text = foundation::FileManager::readFile(file);
    json document = text ? json::parse(*text, nullptr, false) : json();
    // A damaged file would be replaced, unfinished purchases and all, by the
    // next save.
    if (!document.is_object()) {
        foundation::FileManager::setAsideUnreadable(file);
        return;
    }
    foundation::Value root(document);
    std::lock_guard lock(mutex_);
    for (const auto& v : root["unfinished"].elements())
        if (auto t = decode(v); t && t->transactionState != PaymentTransactionState::Purchasing)
            queue_.push_back(t);
    for (const auto& v : root["finished"].elements())
        if (auto t = decode(v)) finished_.push_back(t);
}

// Expects mutex_ held. Rewrites both lists in full and leaves out Purchasing transactions, so a
// pending sheet's purchase is never persisted.
void SandboxStore::saveLocked() const {
    json unfinished = json::array();
    for (const auto& t : queue_)
        if (t->transactionState != PaymentTransactionState::Purchasing)
            unfinished.push_back(encode(*t));
    json finished = json::array();
    for (const auto& t : finished_) finished.push_back(encode(*t));
    foundation::FileManager::createDirectory(directory());
    foundation::FileManager::writeAtomically(
        directory() / kQueueFile, json{{"unfinished", unfinished}, {"finished", finished}}.dump());
}

// Expects mutex_ held. Lists every Purchased or Restored transaction with an identifier, history
// first with finished true and then the queue with finished false; a missing date is written as 0.
// The signature covers the exact payload text, which is why the payload is embedded as a string
// rather than nested JSON.
void SandboxStore::writeReceiptLocked() const {
    auto key = foundation::Settings::shared().string("store_sandbox_key");
    // Without the key there is no receipt the server would accept.
    if (!key || key->empty()) return;
    json purchases = json::array();
    auto add = [&](const PaymentTransaction& t, bool finished) {
        if (!isPurchase(t) || !t.transactionIdentifier) return;
        purchases.push_back({{"transactionIdentifier", *t.transactionIdentifier},
                             {"productIdentifier", t.payment.productIdentifier},
                             {"quantity", t.payment.quantity},
                             {"purchaseDate", t.transactionDate.value_or(0)},
                             {"finished", finished}});
    };
    for (const auto& t : finished_) add(*t, true);
    for (const auto& t : queue_) add(*t, false);
    const std::string payload = json{
        {"bundleId", foundation::Bundle::main().bundleIdentifier()},
        {"environment", "Sandbox"},
        {"transactions", purchases}}.dump();
    const json receipt = {{"payload", payload},
                          {"signature", crypto::base64Encode(crypto::hmacSha1(*key, payload))}};
    foundation::FileManager::createDirectory(directory());
    foundation::FileManager::writeAtomically(directory() / kReceiptFile, receipt.dump());
}

}  // namespace kits
