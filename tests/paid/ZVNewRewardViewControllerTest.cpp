/*
 * Exercises the new reward form inside a navigation stack: counters and the default amount, input
 * checks on trimmed texts, the signed POST that publishes a reward, the low-balance alert and a
 * submit after the account status changes. The fixture constructor registers standing replies
 * first, a created reward id 88 and that reward's detail, then opens the form above a plain
 * screen. Tests type through the window instead of setting text, so the counters update as they do
 * from the keyboard. The results of a submit are read from the progress overlay, toasts, alerts
 * and the recorded requests.
 */
#include "paid/ZVNewRewardViewController.h"

#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "messaging/ZVMessageTextView.h"
#include "paid/ZVMyRewardViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/paid/RewardTestSupport.h"
#include "tests/support/SignatureCheck.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

class ZVNewRewardViewControllerTest : public RewardScreenTest {
  protected:
    std::shared_ptr<ZVBaseNavigationController> nav;
    std::shared_ptr<ZVNewRewardViewController> screen;

    ZVNewRewardViewControllerTest() {
        // These replies stand for every matching request; a test replaces one by registering the
        // same route again, as the low-balance test does.
        server.on("POST", "/reward", FixtureReply::json(okReply(88)));
        server.on("GET", "/reward/88",
                  FixtureReply::json(okReply(
                      {{"reward", rewardJson(88)}, {"postsNode", {{"list", json::array()}}}})));
        open();
    }
    void open() {
        screen = std::make_shared<ZVNewRewardViewController>();
        // The plain root screen puts the form second in the stack, which the detail test checks
        // through viewControllers()[1].
        nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
        host->presentViewController(nav, false);
        window.runUntilIdle();
        nav->pushViewController(screen, false);
        window.runUntilIdle();
    }
    // Types into an input as a person does, so the counters follow.
    void type(const std::shared_ptr<ZVMessageTextView>& input, const std::string& text) {
        ASSERT_TRUE(window.tap(input));
        // Clears the field first by deleting once per UTF-16 unit of the current text; an empty
        // field skips the deletes and an empty target skips the typing.
        const int old = static_cast<int>(foundation::utf16Length(input->text()));
        if (old > 0) {
            ASSERT_TRUE(window.deleteBackward(old));
        }
        if (!text.empty()) {
            ASSERT_TRUE(window.typeText(text));
        }
    }
    // A money button counts as marked only when both its background and its border colour match;
    // either one alone reads as unmarked.
    bool marked(std::size_t i) const {
        const auto& b = *screen->arrayButtonMoney()[i];
        return b.backgroundColor() == colorWithHexColorString("fff000", 1) &&
               b.layer()->borderColor() == colorWithHexColorString("848484", 1);
    }
    bool toastSays(const std::string& text) {
        return settle([&] { return ui::Toast::isShowing() && window.viewWithText(text); });
    }
    // True while a progress HUD is attached to the form's view.
    bool overlaid() const { return ui::ProgressHUD::HUDForView(screen->view()) != nullptr; }
};

TEST_F(ZVNewRewardViewControllerTest, OpensWithEmptyCountersAndFifty) {
    EXPECT_EQ(screen->title(), "发起悬赏");
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(screen->labelTitleCount()->text(), "0/20");
    EXPECT_EQ(screen->labelDescCount()->text(), "0/100");
    // 50 is the amount of the middle of the three buttons, the only one marked at first.
    EXPECT_EQ(screen->money(), 50);
    EXPECT_EQ(std::vector<bool>({marked(0), marked(1), marked(2)}),
              std::vector<bool>({false, true, false}));
    shoot("new-reward.png");

    // The right bar button lists the user's own rewards.
    auto mine = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(mine);
    mine->sendAction();
    window.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVMyRewardViewController>(nav->topViewController()));
}

TEST_F(ZVNewRewardViewControllerTest, SubmissionsAreCheckedOnTheTrimmedTexts) {
    const std::string twenty(20, 'a');
    struct Case {
        std::string title;
        std::string desc;
        std::string counter;  // the title's
        std::string message;  // empty: sent
        std::string sentTitle;
    };
    // Counters count raw text, spaces and newlines included, while the checks and the sent title
    // use trimmed text: "  \n " shows 4/20 yet fails as empty, and twenty a's plus two spaces
    // shows 22/20 yet sends just the twenty a's. Inner spaces stay, as 日 落 shows. With an empty
    // title and a 101-character description, the description error wins.
    const Case cases[] = {
        {twenty, "日落", "20/20", "", twenty},
        {twenty + "b", "日落", "21/20", "标题不能超过20字", ""},
        {"  \n ", "日落", "4/20", "标题不能为空", ""},
        {"", std::string(101, 'd'), "0/20", "详细描述不能超过100字", ""},
        {"t", " \n", "1/20", "详细描述不能为空", ""},
        {twenty + "  ", "日落", "22/20", "", twenty},
        {"  日 落  ", "  看 日落 ", "7/20", "", "日 落"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + "|" + c.desc);
        // Clears recorded requests and the toast so each case sees only its own.
        server.clearRequests();
        ui::Toast::reset();
        type(screen->textViewTitle(), c.title);
        type(screen->textViewDesc(), c.desc);
        EXPECT_EQ(screen->labelTitleCount()->text(), c.counter);
        ASSERT_TRUE(window.tap(screen->buttonSubmit()));
        // A rejected case sends nothing and never shows the overlay.
        if (!c.message.empty()) {
            EXPECT_TRUE(toastSays(c.message));
            window.advance(0.5);
            EXPECT_TRUE(server.requests("/reward").empty());
            EXPECT_FALSE(overlaid());
            continue;
        }
        EXPECT_TRUE(overlaid());
        ASSERT_TRUE(settle([&] { return !server.requests("/reward").empty(); }));
        EXPECT_EQ(server.requests("/reward")[0].form.at("title"), c.sentTitle);
        EXPECT_TRUE(toastSays("悬赏发布成功"));
        // Back to the form for the next case.
        nav->popToViewController(screen, false);
        window.runUntilIdle();
    }
}

TEST_F(ZVNewRewardViewControllerTest, APublishedRewardOpensItsDetail) {
    // The third button is worth 100, the money value the request below carries.
    ASSERT_TRUE(window.tap(screen->arrayButtonMoney()[2]));
    EXPECT_EQ(std::vector<bool>({marked(0), marked(1), marked(2)}),
              std::vector<bool>({false, false, true}));
    type(screen->textViewTitle(), "最美日落");
    type(screen->textViewDesc(), "拍一段日落");
    ASSERT_TRUE(window.tap(screen->buttonSubmit()));
    ASSERT_TRUE(settle([&] {
        return std::dynamic_pointer_cast<ZVRewardDetailViewController>(nav->topViewController()) !=
               nullptr;
    }));
    const auto sent = server.requests("/reward");
    ASSERT_EQ(sent.size(), 1u);
    // The request must carry a valid signature made with the test secret, along with the signed-in
    // uid and token.
    EXPECT_TRUE(zvtest::hasValidSignature(sent[0], zvtest::kTestSigningSecret));
    EXPECT_EQ(sent[0].form.at("uid"), std::to_string(kMyUid));
    EXPECT_EQ(sent[0].form.at("token"), kMyToken);
    EXPECT_EQ(sent[0].form.at("title"), "最美日落");
    EXPECT_EQ(sent[0].form.at("description"), "拍一段日落");
    EXPECT_EQ(sent[0].form.at("money"), "100");
    EXPECT_TRUE(toastSays("悬赏发布成功"));
    EXPECT_TRUE(settle([&] { return !overlaid(); }));
    auto detail = std::static_pointer_cast<ZVRewardDetailViewController>(nav->topViewController());
    EXPECT_EQ(detail->rewardId(), 88);
    // The detail opens as a new reward with a left bar item, and the form stays under it at index
    // 1.
    EXPECT_TRUE(detail->isNew());
    EXPECT_TRUE(detail->navigationItem().leftBarButtonItem());
    EXPECT_EQ(nav->viewControllers()[1], screen);
}

TEST_F(ZVNewRewardViewControllerTest, ALowBalanceOffersTheRechargeScreen) {
    // Error code -5000 is the failure that leads to the recharge alert below.
    server.on("POST", "/reward", FixtureReply::json(errorReply(-5000, "余额不足")));
    server.on("POST", "/wealth/detail", FixtureReply::json(okReply({{"mq", 0}})));
    type(screen->textViewTitle(), "最美日落");
    type(screen->textViewDesc(), "拍一段日落");
    ASSERT_TRUE(window.tap(screen->buttonSubmit()));
    std::shared_ptr<ui::testing::ShownAlert> alert;
    ASSERT_TRUE(settle([&] { return (alert = window.visibleAlert()) != nullptr; }));
    EXPECT_TRUE(settle([&] { return !overlaid(); }));
    EXPECT_EQ(alert->title, "余额不足");
    EXPECT_EQ(alert->message, "Mibble余额不足，请充值后继续");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "充值"}));
    // Button 1 is 充值; it presents the purchase screen wrapped in a navigation controller, and
    // dismissing that leaves the typed title in place.
    ASSERT_TRUE(window.pressAlertButton(1));
    window.advance(1);
    auto presented =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(screen->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ZVPurchaseViewController>(presented->viewControllers().front()));
    presented->dismissViewController(false);
    window.runUntilIdle();
    EXPECT_EQ(screen->textViewTitle()->text(), "最美日落");

    // Another failure shows nothing beyond the overlay leaving.
    server.on("POST", "/reward", FixtureReply::json(errorReply(3, "稍后再试")));
    ASSERT_TRUE(window.tap(screen->buttonSubmit()));
    // Two requests in total, because this test never clears the recorded ones.
    ASSERT_TRUE(settle([&] { return server.requests("/reward").size() == 2 && !overlaid(); }));
    EXPECT_FALSE(window.visibleAlert());
}

TEST_F(ZVNewRewardViewControllerTest, SignedOutTheLocalFailureLeavesTheOverlayOnTheMainQueue) {
    type(screen->textViewTitle(), "最美日落");
    type(screen->textViewDesc(), "拍一段日落");
    // With the account status changed before the tap, the submit fails before any request; the
    // overlay still goes away and no alert appears.
    AccountManager::sharedAccountManager().setLogoutStatus(false);
    window.runUntilIdle();
    ASSERT_TRUE(window.tap(screen->buttonSubmit()));
    ASSERT_TRUE(settle([&] { return !overlaid(); }));
    EXPECT_TRUE(server.requests("/reward").empty());
    EXPECT_FALSE(window.visibleAlert());
}

}  // namespace
