/*
 * Drives the sandbox store through the payment queue the way an app would. It covers product
 * requests, purchases confirmed or declined on an on-screen sheet, finishing transactions, and
 * relaunches that restore unfinished ones. The fixture puts the sandbox key in the environment and
 * calls launch, which replaces the store, installs it as the default queue and attaches a new
 * Observer. A later launch in a test stands for a new process working on the same files.
 * Deliveries and sheets appear only after the test clock runs idle, and the receipt file is
 * checked by verifying it with the same key.
 */
#include "platform/kits/store/SandboxStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/crypto/Base64.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/SandboxReceiptCheck.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kits::PaymentTransactionPtr;
using kits::PaymentTransactionState;
using kits::SandboxStore;

// The catalogue product the purchase tests buy. Its listing has the title "600 Mibble" and price
// 6.
constexpr const char* kPack = "com.zorvel.zorvelapp.d600";

// Records every delivery: one entry per transaction, "<product> <state>".
class Observer : public kits::PaymentTransactionObserver {
  public:
    void paymentQueueUpdatedTransactions(
        kits::PaymentQueue&, const std::vector<PaymentTransactionPtr>& transactions) override {
        // Log entries use the numeric transaction state. seen keeps the transaction objects
        // themselves for identity and field checks.
        for (const auto& t : transactions) {
            log.push_back(t->payment.productIdentifier + " " +
                          std::to_string(static_cast<long>(t->transactionState)));
            seen.push_back(t);
        }
    }
    std::vector<std::string> log;
    std::vector<PaymentTransactionPtr> seen;
};

class Recorder : public kits::ProductsRequestDelegate {
  public:
    void productsRequestDidReceiveResponse(kits::ProductsRequest&,
                                           const kits::ProductsResponse& r) override {
        response = r;
    }
    void requestDidFailWithError(kits::ProductsRequest&, const foundation::Error& e) override {
        error = e;
    }
    std::optional<kits::ProductsResponse> response;
    std::optional<foundation::Error> error;
};

class SandboxStoreTest : public zvtest::PlatformTest {
  protected:
    SandboxStoreTest() {
        // Set before launch, so the store created there sees the key that receipt() later verifies
        // against.
        setenv("ZORVEL_STORE_SANDBOX_KEY", zvtest::kTestSandboxStoreKey, 1);
        ui::testing::clearShownAlerts();
        launch();
    }
    ~SandboxStoreTest() override {
        // Clears the default queue so the next test does not inherit this store. The products
        // override is removed too, because one test sets it.
        kits::PaymentQueue::setDefaultQueue(nullptr);
        unsetenv("ZORVEL_STORE_SANDBOX_KEY");
        unsetenv("ZORVEL_STORE_SANDBOX_PRODUCTS");
        ui::testing::clearShownAlerts();
    }
    // A new process: the store restores what the last one left.
    void launch() {
        // Replacing the store and observer drops the old ones, and the new store reads back
        // whatever the previous one saved.
        store = std::make_shared<SandboxStore>();
        kits::PaymentQueue::setDefaultQueue(store);
        observer = std::make_shared<Observer>();
        store->addTransactionObserver(observer);
    }
    // Adds a payment and answers the purchase sheet.
    void buy(const std::string& product, bool confirm) {
        // A payment for quantity 1 with the application username "42".
        store->addPayment({product, 1, "42"});
        time.runUntilIdle();
        auto sheet = ui::testing::visibleAlert();
        ASSERT_TRUE(sheet);
        ASSERT_EQ(sheet->buttonTitles, (std::vector<std::string>{"取消", "购买"}));
        // Button index 1 confirms the purchase and index 0 declines it.
        sheet->pressButton(confirm ? 1 : 0);
        time.runUntilIdle();
    }
    std::optional<std::vector<zvtest::SandboxReceiptPurchase>> receipt() {
        auto bytes = foundation::FileManager::readFile(store->appStoreReceiptPath());
        // With no receipt file the result is nullopt. Otherwise the file is Base64-encoded and
        // verified, and a failed check also gives nullopt.
        if (!bytes) return std::nullopt;
        return zvtest::verifySandboxReceipt(crypto::base64Encode(*bytes),
                                            zvtest::kTestSandboxStoreKey);
    }

    std::shared_ptr<SandboxStore> store;
    std::shared_ptr<Observer> observer;
};

TEST_F(SandboxStoreTest, ProductsComeFromTheCatalogueInItsOrder) {
    auto delegate = std::make_shared<Recorder>();
    auto request = std::make_shared<kits::ProductsRequest>(
        std::set<std::string>{"com.zorvel.zorvelapp.d3000", "unknown.pack", kPack});
    request->setDelegate(delegate);
    request->start();
    request.reset();                   // a running request keeps itself alive
    EXPECT_FALSE(delegate->response);  // answered later, on the main queue
    time.runUntilIdle();
    ASSERT_TRUE(delegate->response);
    const auto& products = delegate->response->products;
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].productIdentifier, kPack);
    EXPECT_EQ(products[0].localizedTitle, "600 Mibble");
    EXPECT_DOUBLE_EQ(products[0].price, 6);
    EXPECT_EQ(products[1].productIdentifier, "com.zorvel.zorvelapp.d3000");
    EXPECT_DOUBLE_EQ(products[1].price, 30);
    EXPECT_EQ(delegate->response->invalidProductIdentifiers,
              std::vector<std::string>{"unknown.pack"});

    // An unreadable catalogue is a failed request, not an empty store.
    setenv("ZORVEL_STORE_SANDBOX_PRODUCTS", "a.b|no price", 1);
    auto broken = std::make_shared<kits::ProductsRequest>(std::set<std::string>{kPack});
    auto brokenDelegate = std::make_shared<Recorder>();
    broken->setDelegate(brokenDelegate);
    broken->start();
    time.runUntilIdle();
    EXPECT_FALSE(brokenDelegate->response);
    EXPECT_TRUE(brokenDelegate->error);
}

TEST_F(SandboxStoreTest, BuyingCompletesAndFinishingMovesThePurchaseToTheReceiptHistory) {
    // Confirming gives two deliveries for the product, logged with states 0 and then 1.
    buy(kPack, true);
    EXPECT_EQ(observer->log,
              (std::vector<std::string>{std::string(kPack) + " 0", std::string(kPack) + " 1"}));
    // The sheet is still in shownAlerts after it closes, so its title and message can be checked.
    auto sheet = ui::testing::shownAlerts().back();
    EXPECT_EQ(sheet->title, "沙盒购买");
    EXPECT_NE(sheet->message.find("600 Mibble"), std::string::npos);
    // Price 6 is shown as ¥6.00, with two decimals.
    EXPECT_NE(sheet->message.find("¥6.00"), std::string::npos);

    auto purchased = observer->seen.back();
    ASSERT_TRUE(purchased->transactionIdentifier);
    EXPECT_EQ(purchased->payment.applicationUsername, "42");
    // Before the transaction is finished, the receipt already lists the purchase, marked
    // unfinished.
    auto pending = receipt();
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 1u);
    EXPECT_EQ((*pending)[0].transactionIdentifier, *purchased->transactionIdentifier);
    EXPECT_FALSE((*pending)[0].finished);

    // Finishing removes the transaction from the queue and marks its receipt entry finished
    // instead of deleting it.
    store->finishTransaction(purchased);
    EXPECT_TRUE(store->transactions().empty());
    auto finished = receipt();
    ASSERT_TRUE(finished && finished->size() == 1u);
    EXPECT_TRUE((*finished)[0].finished);

    // A receipt checked with another key, or altered, is refused.
    auto bytes = foundation::FileManager::readFile(store->appStoreReceiptPath());
    EXPECT_FALSE(zvtest::verifySandboxReceipt(crypto::base64Encode(*bytes), "other key"));
    std::string altered = *bytes;
    // Replacing "d600" with "d999" in the raw bytes changes the signed content, so verification
    // fails.
    altered.replace(altered.find("d600"), 4, "d999");
    EXPECT_FALSE(
        zvtest::verifySandboxReceipt(crypto::base64Encode(altered), zvtest::kTestSandboxStoreKey));
}

TEST_F(SandboxStoreTest, ThePurchaseSheetShowsOverTheApp) {
    auto app = std::make_shared<ui::ViewController>();
    // The window renders the app under the sheet, so the screenshot shows both.
    ui::testing::TestWindow screen(app);
    app->view()->setBackgroundColor(gfx::Color::whiteColor());
    store->addPayment({"com.zorvel.zorvelapp.d11800", 1, "42"});
    screen.advance(1);  // past the fade-in
    auto sheet = screen.visibleAlert();
    ASSERT_TRUE(sheet);
    // The sheet gives the catalogue price of the product being bought.
    EXPECT_NE(sheet->message.find("¥118.00"), std::string::npos);
    // Kept for a person to look at when ZORVEL_SCREENSHOT_DIR names a folder.
    const char* keep = std::getenv("ZORVEL_SCREENSHOT_DIR");
    // Falls back to a folder in the test home when the variable is unset or empty.
    const auto path =
        (keep && *keep ? std::filesystem::path(keep) : home.path() / "shots") / "store-sheet.png";
    EXPECT_TRUE(ui::testing::screenshot(screen.window(), path.string()));
    // Pressing button 0 declines the purchase, so the transaction ends as failed.
    EXPECT_TRUE(screen.pressAlertButton(0));
    screen.runUntilIdle();
    EXPECT_EQ(observer->seen.back()->transactionState, PaymentTransactionState::Failed);
}

TEST_F(SandboxStoreTest, CancelledAndUnknownPaymentsFail) {
    struct Case {
        const char* product;
        bool sheet;
        long code;
    };
    // A purchase declined on the sheet fails as cancelled. An unknown product fails as invalid
    // without any sheet.
    for (const Case& c : {Case{kPack, true, kits::kStoreErrorPaymentCancelled},
                          Case{"unknown.pack", false, kits::kStoreErrorPaymentInvalid}}) {
        observer->seen.clear();
        ui::testing::clearShownAlerts();
        if (c.sheet) {
            buy(c.product, false);
        } else {
            store->addPayment({c.product, 1, ""});
            time.runUntilIdle();
            EXPECT_TRUE(ui::testing::shownAlerts().empty()) << c.product;
        }
        ASSERT_FALSE(observer->seen.empty());
        auto failed = observer->seen.back();
        EXPECT_EQ(failed->transactionState, PaymentTransactionState::Failed) << c.product;
        ASSERT_TRUE(failed->error);
        EXPECT_EQ(failed->error->code, c.code);
        // Failed transactions are finished so the queue ends empty, and they add nothing to the
        // receipt.
        store->finishTransaction(failed);
    }
    EXPECT_TRUE(store->transactions().empty());
    auto purchases = receipt();
    ASSERT_TRUE(purchases);
    EXPECT_TRUE(purchases->empty());  // nothing was ever bought
}

TEST_F(SandboxStoreTest, UnfinishedTransactionsAreDeliveredAgainAtTheNextLaunch) {
    buy(kPack, true);
    buy("com.zorvel.zorvelapp.d3000", true);
    // seen holds two deliveries per confirmed purchase, so index 1 is the first product's
    // purchased transaction. It is finished, while the second product's purchase stays open.
    auto first = observer->seen[1];
    store->finishTransaction(first);
    // The identifier of the second product's purchased transaction, which is left unfinished.
    const std::string kept = *observer->seen.back()->transactionIdentifier;
    store->addPayment({kPack, 1, "42"});  // still purchasing when the process ends
    time.runUntilIdle();

    // After the relaunch only the unfinished purchased transaction is restored. The payment still
    // waiting for its sheet is not.
    launch();
    ASSERT_EQ(store->transactions().size(), 1u);
    EXPECT_TRUE(observer->log.empty());  // delivered on the main queue
    time.runUntilIdle();
    ASSERT_EQ(observer->seen.size(), 1u);
    EXPECT_EQ(observer->log[0], "com.zorvel.zorvelapp.d3000 1");
    EXPECT_EQ(observer->seen[0]->transactionIdentifier, kept);
    EXPECT_EQ(observer->seen[0]->payment.applicationUsername, "42");

    // A second observer hears the same backlog; the first hears it once.
    auto late = std::make_shared<Observer>();
    // A newly added observer gets the backlog delivered to it alone, and the first observer hears
    // nothing again.
    store->addTransactionObserver(late);
    time.runUntilIdle();
    EXPECT_EQ(late->seen.size(), 1u);
    EXPECT_EQ(observer->seen.size(), 1u);

    store->finishTransaction(observer->seen[0]);
    // Once it is finished, the next launch restores nothing, and the receipt keeps both finished
    // purchases.
    launch();
    time.runUntilIdle();
    EXPECT_TRUE(observer->seen.empty());
    auto purchases = receipt();
    ASSERT_TRUE(purchases);
    EXPECT_EQ(purchases->size(), 2u);
}

// A damaged file of unfinished purchases is kept aside, not replaced by the
// next purchase's save.
TEST_F(SandboxStoreTest, ADamagedQueueFileIsKeptAside) {
    const auto file = SandboxStore::directory() / "queue.json";
    // Truncated JSON stands for a queue file that was cut off partway through.
    const std::string damaged = "{\"unfinished\": [{\"payment\"";
    ASSERT_TRUE(foundation::FileManager::writeAtomically(file, damaged));
    // Relaunching with the damaged file restores no transactions.
    launch();
    EXPECT_TRUE(store->transactions().empty());
    // The purchase saves a new queue file. By then the damaged file must be under the
    // ".unreadable" name, unchanged.
    buy(kPack, true);
    auto aside = file;
    aside += ".unreadable";
    EXPECT_EQ(foundation::FileManager::readFile(aside), damaged);
    EXPECT_TRUE(foundation::FileManager::readFile(file));
}

}  // namespace
