/*
 * Tests the in-app purchase helper against a sandbox store and a scripted receipt check. A
 * purchase is confirmed on a store sheet, its receipt is posted with the signed-in user's id and
 * token, and the purchased notification goes out before the transaction is finished. The fixture
 * records each notification as "identifier state", together with how many transactions were still
 * unfinished at that moment. launch() stands for a new process, so tests that refuse a receipt or
 * lack the right user relaunch to see the unfinished transaction delivered again and checked
 * again.
 */
#include "wallet/ZVIAPHelper.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/testing/Alerts.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SandboxReceiptCheck.h"

namespace {

using namespace accounttest;
using kits::PaymentTransactionState;
using zvtest::FixtureReply;

// The pack every purchase here buys, first of the five currency packs.
constexpr const char* kPack = "com.zorvel.zorvelapp.d600";

class ZVIAPHelperTest : public AccountTest {
  protected:
    ZVIAPHelperTest() {
        // The sandbox key set here is the one acceptReceipts(true) checks receipts against, so
        // store receipts and the server agree.
        setSetting("store_sandbox_key", zvtest::kTestSandboxStoreKey);
        ui::testing::clearShownAlerts();
        acceptReceipts(true);
        notifications = foundation::NotificationCenter::defaultCenter().addObserver(
            IAPHelperProductPurchasedNotification, {}, [this](const foundation::Notification& n) {
                posted.push_back(n.userInfo.stringValue("productIdentifier") + " " +
                                 std::to_string(n.userInfo.integerValue("transationState")));
                // Posted before the transaction is finished.
                unfinishedWhenPosted.push_back(store->transactions().size());
            });
        // Runs last, so the observer is in place before any store or helper exists.
        launch();
    }
    ~ZVIAPHelperTest() override {
        // Unsets the default payment queue so no store outlives the test.
        kits::PaymentQueue::setDefaultQueue(nullptr);
        ui::testing::clearShownAlerts();
    }

    // The server's receipt check: the real one, or a refusal.
    void acceptReceipts(bool accept) {
        // true installs a check that accepts only receipts signed with the test secret and sandbox
        // key and replies status 0; false refuses every receipt with error 21002, whatever it
        // holds.
        if (accept)
            server.handle("POST", "/iapVerify",
                          zvtest::requireSandboxReceipt(zvtest::kTestSigningSecret,
                                                        zvtest::kTestSandboxStoreKey,
                                                        FixtureReply::json(R"({"status": 0})")));
        else
            server.handle("POST", "/iapVerify", [](const zvtest::FixtureRequest&) {
                return FixtureReply::json(errorReply(21002, "收据无效"));
            });
    }
    // A new process: a store restored from disk, a new helper added as its
    // observer as the app does at launch.
    void launch() {
        store = std::make_shared<kits::SandboxStore>();
        kits::PaymentQueue::setDefaultQueue(store);
        // The helper becomes the store's observer after the store is the default queue; in the
        // tests that relaunch, this is the point where unfinished transactions come back to be
        // verified.
        helper = std::make_shared<ZVIAPHelper>(ZVIAPHelper::currencyProductIdentifiers());
        store->addTransactionObserver(helper);
    }
    // confirm presses the sheet's second button, 1, to buy, or its first, 0, to cancel; each
    // settle lets the sheet appear and the choice take effect.
    void buy(bool confirm) {
        kits::StoreProduct product;
        product.productIdentifier = kPack;
        helper->buyProduct(product);
        settle();
        auto sheet = ui::testing::visibleAlert();
        ASSERT_TRUE(sheet);
        sheet->pressButton(confirm ? 1 : 0);
        settle();
    }
    // Lets a verification in flight come back. A refusal leaves no trace to
    // wait for, so this pumps the main queue for a moment of real time.
    void settleRequests() {
        foundation::DispatchQueue::global().drain();
        // The predicate never holds, so this always waits the full 0.3 s.
        time.waitFor([] { return false; }, 0.3);
        settle();
    }

    std::shared_ptr<kits::SandboxStore> store;
    std::shared_ptr<ZVIAPHelper> helper;
    foundation::NotificationCenter::Token notifications;
    std::vector<std::string> posted;
    std::vector<std::size_t> unfinishedWhenPosted;
};

TEST_F(ZVIAPHelperTest, TheSharedInstanceAsksForTheFiveCurrencyPacks) {
    // Five pack identifiers in this order, and the same instance on every call.
    EXPECT_EQ(ZVIAPHelper::sharedInstance().productIdentifiers(),
              (std::vector<std::string>{"com.zorvel.zorvelapp.d600", "com.zorvel.zorvelapp.d3000",
                                        "com.zorvel.zorvelapp.d6000", "com.zorvel.zorvelapp.d11800",
                                        "com.zorvel.zorvelapp.d649800"}));
    EXPECT_EQ(&ZVIAPHelper::sharedInstance(), &ZVIAPHelper::sharedInstance());
}

TEST_F(ZVIAPHelperTest, ASecondFetchReplacesTheFirstCompletionAndInvalidPacksAreDropped) {
    auto asking = std::make_shared<ZVIAPHelper>(
        std::vector<std::string>{"com.zorvel.zorvelapp.d3000", "no.such.pack", kPack});
    int firstCalls = 0;
    std::vector<std::vector<kits::StoreProduct>> second;
    // The second fetch starts before any answer, and its completion replaces the first, which is
    // never called.
    asking->fetchProductWithComplete([&](auto) { ++firstCalls; });
    asking->fetchProductWithComplete([&](auto products) { second.push_back(products); });
    settle();
    EXPECT_EQ(firstCalls, 0);
    ASSERT_EQ(second.size(), 1u);  // the second answer found no completion
    ASSERT_EQ(second[0].size(), 2u);
    // The unknown identifier is dropped, and the two known ones come back in the store's order,
    // not the order they were asked in.
    EXPECT_EQ(second[0][0].productIdentifier, kPack);  // the store's order
    EXPECT_EQ(second[0][1].productIdentifier, "com.zorvel.zorvelapp.d3000");
}

TEST_F(ZVIAPHelperTest, APurchaseIsVerifiedThenAnnouncedThenFinished) {
    signIn(accountData(42, "tok42", "lc"));
    buy(true);
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
    // State 1 is posted once while the store still holds the one transaction, and the transaction
    // is finished afterwards.
    EXPECT_EQ(posted, std::vector<std::string>{std::string(kPack) + " 1"});
    EXPECT_EQ(unfinishedWhenPosted, std::vector<std::size_t>{1});
    EXPECT_TRUE(store->transactions().empty());

    auto requests = sent("/iapVerify");
    ASSERT_EQ(requests.size(), 1u);
    const auto& form = requests[0].form;
    EXPECT_EQ(form.at("uid"), "42");
    EXPECT_EQ(form.at("token"), "tok42");
    EXPECT_EQ(form.at("packageId"), kPack);
    // The receipt verifies with the sandbox key and holds exactly one purchase, whose id is the
    // transId sent with it.
    auto purchases = zvtest::verifySandboxReceipt(form.at("receipt"), zvtest::kTestSandboxStoreKey);
    ASSERT_TRUE(purchases && purchases->size() == 1u);
    EXPECT_EQ((*purchases)[0].transactionIdentifier, form.at("transId"));
    // The receipt is the whole file, Base64 in one line.
    EXPECT_EQ(form.at("receipt").find('\n'), std::string::npos);
}

TEST_F(ZVIAPHelperTest, ARefusedReceiptStaysUnfinishedUntilTheNextLaunch) {
    signIn(accountData(42, "tok42", "lc"));
    // Receipts are refused, so verification fails and the transaction stays in the store.
    acceptReceipts(false);
    buy(true);
    ASSERT_TRUE(waitFor([&] { return sent("/iapVerify").size() == 1; }));
    settleRequests();
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(store->transactions().size(), 1u);
    const std::string transId = sent("/iapVerify")[0].form.at("transId");

    acceptReceipts(true);
    // A relaunch with receipts accepted delivers the same transaction again: a second verify with
    // the same transId, one notification, then the transaction is finished.
    launch();
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<std::string>{std::string(kPack) + " 1"});
    auto requests = sent("/iapVerify");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].form.at("transId"), transId);
    EXPECT_TRUE(store->transactions().empty());
}

TEST_F(ZVIAPHelperTest, APurchaseIsCreditedOnlyToTheUserWhoStartedIt) {
    signIn(accountData(42, "tok42", "lc"));
    acceptReceipts(false);
    buy(true);
    ASSERT_TRUE(waitFor([&] { return sent("/iapVerify").size() == 1; }));
    settleRequests();

    // Another user signs in; the redelivered purchase must not go to them.
    manager().logout(nullptr, nullptr);
    signIn(accountData(43, "tok43", "lc43"));
    acceptReceipts(true);
    // After user 43 signs in and the app relaunches, no verify is sent and the transaction stays
    // unfinished, because the purchase was user 42's.
    launch();
    settleRequests();
    EXPECT_EQ(sent("/iapVerify").size(), 1u);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(store->transactions().size(), 1u);

    manager().logout(nullptr, nullptr);
    // User 42 again with a new token: the purchase delivered again is verified under 42 with the
    // current token, not tok42.
    signIn(accountData(42, "tok42b", "lc"));
    launch();
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
    auto requests = sent("/iapVerify");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].form.at("uid"), "42");
    EXPECT_EQ(requests[1].form.at("token"), "tok42b");
    EXPECT_TRUE(store->transactions().empty());
}

TEST_F(ZVIAPHelperTest, WithoutASignedInUserThePurchaseWaits) {
    // Bought with nobody signed in: no verify and no notification; the transaction waits until a
    // user signs in and the store delivers it again.
    buy(true);
    settleRequests();
    EXPECT_TRUE(sent("/iapVerify").empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(store->transactions().size(), 1u);

    signIn(accountData(42, "tok42", "lc"));
    launch();
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
    EXPECT_EQ(sent("/iapVerify").at(0).form.at("uid"), "42");
}

TEST_F(ZVIAPHelperTest, APurchaseStartedAfterASignOutBelongsToWhoeverSignsInNext) {
    // The record keeps the last uid after a sign-out; the purchase is not
    // tagged with it.
    signIn(accountData(42, "tok42", "lc"));
    manager().logout(nullptr, nullptr);
    buy(true);
    settleRequests();
    EXPECT_TRUE(sent("/iapVerify").empty());

    signIn(accountData(43, "tok43", "lc43"));
    launch();
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
    // Verified under 43, the user signed in when the purchase was delivered again.
    EXPECT_EQ(sent("/iapVerify").at(0).form.at("uid"), "43");
    EXPECT_TRUE(store->transactions().empty());
}

TEST_F(ZVIAPHelperTest, CancelFailsAndFinishesWhileDeferredAndPurchasingDoNothing) {
    signIn(accountData(42, "tok42", "lc"));
    buy(false);
    // Cancelling the sheet posts state 2 and finishes the transaction with no verify.
    EXPECT_EQ(posted, std::vector<std::string>{std::string(kPack) + " 2"});
    EXPECT_TRUE(store->transactions().empty());

    posted.clear();
    // Deferred and Purchasing transactions handed straight to the helper post nothing and send no
    // verify, even after requests settle.
    for (auto state : {PaymentTransactionState::Deferred, PaymentTransactionState::Purchasing}) {
        auto waiting = std::make_shared<kits::PaymentTransaction>();
        waiting->payment.productIdentifier = kPack;
        waiting->transactionState = state;
        waiting->transactionIdentifier = "t-1";
        helper->paymentQueueUpdatedTransactions(*store, {waiting});
    }
    settleRequests();
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(sent("/iapVerify").empty());

    auto restored = std::make_shared<kits::PaymentTransaction>();
    restored->payment.productIdentifier = kPack;
    restored->transactionState = PaymentTransactionState::Restored;
    // A Restored transaction posts state 3 during the call itself, with no settle in between.
    helper->paymentQueueUpdatedTransactions(*store, {restored});
    EXPECT_EQ(posted, std::vector<std::string>{std::string(kPack) + " 3"});
}

}  // namespace
