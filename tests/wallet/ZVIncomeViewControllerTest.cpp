/*
 * Tests the income screen pushed over a root screen, with a scripted server that prices Sprock at
 * sq / 2000 yuan and knows one bound account. open() scripts the balance reply, pushes the screen
 * and waits for the balance label. typeAmount() and submitted() drive the withdrawal field and the
 * submit button. submitted() returns the confirmation or warning alert, or null when the price
 * query fails and only its text shows. The tests cover the bar's look while the screen is on top,
 * the price preview asked for a second after edits, the checks before a withdrawal and the balance
 * after one.
 */
#include "wallet/ZVIncomeViewController.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/settings/SignInTestSupport.h"
#include "ui/StaticHtmlViewController.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVBindAlipayAccountViewController.h"
#include "wallet/ZVIncomeTopTableViewCell.h"
#include "wallet/ZVIncomeWithdrawTableViewCell.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using accounttest::json;
using accounttest::okReply;
using zvtest::FixtureReply;

// The income screen over an opening screen whose bar has the app's opaque
// look, against a server that prices Sprock at half a yuan per thousand and
// knows the account ali@example.com of 张三.
class ZVIncomeViewControllerTest : public signintest::SignInScreenTest {
  protected:
    // The screen under the income screen; each case pops back to it.
    std::shared_ptr<signintest::RootScreen> opener = std::make_shared<signintest::RootScreen>();
    std::shared_ptr<ZVIncomeViewController> screen;

    ZVIncomeViewControllerTest() {
        // Static pages and images come from the same test server, so the description picture and
        // the history page are served here.
        setSetting("static_page_host", server.hostAndPort());
        setSetting("image_host", server.hostAndPort());
        signIn(accountData(42, "tok+42/=", "lc42"));
        // Prices any amount as sq / 2000 yuan: 100000 gives 50, 120000 gives 60 and 110000 gives
        // 55.
        server.handle("GET", "/api/sqExchangeToRMB", [](const zvtest::FixtureRequest& request) {
            const long long sq = foundation::longLongValue(request.queryItems.at("sq"));
            return FixtureReply::json(okReply(static_cast<double>(sq) / 2000));
        });
        server.on("POST", "/wealth/boundAlipayAccountInfo",
                  FixtureReply::json(
                      okReply({{"alipayAccount", "ali@example.com"}, {"alipayName", "张三"}})));
        server.on("POST", "/wealth/makeWithdrawals", FixtureReply::json(R"({"status": 0})"));
        // The bar starts opaque, so any translucent bar later can only come from the income
        // screen.
        nav->navigationBar()->setTranslucent(false);
        push(opener);
    }

    // Opens the screen with this balance and total earned, both shown.
    void open(long long sprock, long long history = 350000) {
        server.on(
            "POST", "/wealth/detail",
            FixtureReply::json(okReply({{"mq", 0}, {"sq", sprock}, {"historyGotSq", history}})));
        screen = std::make_shared<ZVIncomeViewController>();
        nav->pushViewController(screen, true);
        // The second lets the push animation finish before the cells are looked up.
        window.advance(1);
        ASSERT_TRUE(screen->topCell() && screen->withdrawCell());
        ASSERT_TRUE(waitFor([&] {
            return screen->topCell()->labelSprockCount()->text() == std::to_string(sprock);
        }));
        window.runUntilIdle();
    }
    const std::shared_ptr<ui::TextField>& field() const {
        return screen->withdrawCell()->textFieldWithdraw();
    }
    // The preview text, or an empty string before any is set.
    std::string preview() const {
        const auto& text = screen->withdrawCell()->labelWithdrawCount()->attributedText();
        return text ? text->string() : "";
    }
    std::size_t priceAsks() const { return sent("/api/sqExchangeToRMB").size(); }
    void typeAmount(const std::string& amount) {
        ASSERT_TRUE(window.tap(field()));
        ASSERT_EQ(window.firstResponder(), field());
        // Cleared before typing so the field holds only amount; an empty amount leaves it empty.
        field()->setText("");
        ASSERT_TRUE(window.typeText(amount));
    }
    void submit() {
        ASSERT_TRUE(window.tap(screen->alipayCommitCell()->btnCommit()));
        window.runUntilIdle();
    }
    // The alert the submission ends in, once its requests are answered.
    std::shared_ptr<ui::testing::ShownAlert> submitted() {
        submit();
        // A failed price query ends in text and not an alert, so waiting for either covers every
        // path; on that path the result is null.
        EXPECT_TRUE(waitFor([&] { return window.visibleAlert() || shows("汇率不可用"); }));
        return window.visibleAlert();
    }
};

TEST_F(ZVIncomeViewControllerTest, ShowsTheBalancesUnderAYellowBarAndOpensTheHistory) {
    // A 750 by 1000 picture served as the description image; at the screen's 375-point width it
    // shows 500 points high.
    auto picture = gfx::Image::withColor(colorWithHexColorString("ffd84d", 1), {750, 1000});
    auto png = picture->pngData();
    ASSERT_TRUE(png);
    server.on("GET", "/txsm2.png",
              FixtureReply::text(std::string(png->begin(), png->end()), "image/png"));
    // Kept to check that the bar gets exactly this image back once the income screen is popped.
    const auto barBefore = nav->navigationBar()->backgroundImage();
    open(200000);

    EXPECT_EQ(screen->title(), "收益");
    auto& top = *screen->topCell();
    EXPECT_EQ(top.labelSprock()->text(), "我的Sprock");
    const auto& history = top.labelHistroySprock()->attributedText();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->string(), "历史收入:  350000Sprock");
    // The label and the value are separate runs in different colours.
    ASSERT_EQ(history->runs().size(), 2u);
    EXPECT_EQ(history->runs()[0].attributes.foregroundColor, colorWithHexColorString("a0a0a0", 1));
    EXPECT_EQ(history->runs()[1].attributes.foregroundColor, colorWithHexColorString("282828", 1));
    // No amount is typed yet, so the preview reads 0.00.
    EXPECT_EQ(preview(), "兑换成RMB: 0.00元");
    EXPECT_EQ(screen->withdrawCell()->maxSprock(), 200000);

    auto& bar = *nav->navigationBar();
    EXPECT_TRUE(bar.isTranslucent());
    ASSERT_TRUE(bar.backgroundImage());
    EXPECT_TRUE(bar.shadowImage());

    // The picture is 1000 high at 750 wide: 500 points on this screen
    // against the 430.5 first estimated, and the list grows by the rest.
    ASSERT_TRUE(waitFor([&] { return screen->imageViewDescHeight() != 0; }));
    window.runUntilIdle();
    // The first estimate is 375 * 861 / 750 = 430.5, so once the picture's real size is known the
    // height grows by 500 - 430.5 = 69.5.
    EXPECT_DOUBLE_EQ(screen->imageViewDescHeight(), 500 - 375.0 * 861 / 750);
    EXPECT_DOUBLE_EQ(screen->tableView()->tableFooterView()->frame().height(), 500);
    // 200 + 220 + 185 + 63 = 668, plus the 500-point footer, gives 1168.
    EXPECT_DOUBLE_EQ(screen->tableView()->contentSize().height, 200 + 220 + 185 + 63 + 500);

    typeAmount("100000");
    window.advance(1.1);
    // 100000 at 1/2000 yuan each previews as 50.00 once the second after the edit has passed.
    ASSERT_TRUE(waitFor([&] { return preview() == "兑换成RMB: 50.00元"; }));
    ASSERT_TRUE(window.tap(screen->topCell()));  // a tap on the list ends editing
    EXPECT_NE(window.firstResponder(), field());
    settleScreen();
    shoot("income.png");
    auto alert = submitted();
    ASSERT_TRUE(alert);
    window.advance(0.5);
    shoot("income_confirm.png");
    alert->pressButton(0);
    window.advance(0.5);

    server.on("GET", "/wealth/withdrawalsHistory.html",
              FixtureReply::text("<html><body>提现记录</body></html>", "text/html"));
    // Opens the history page, whose query must carry uid and token, with the token's + / =
    // reaching the server as they were.
    ASSERT_TRUE(tapBarItem(false));
    window.advance(1);
    auto page = std::dynamic_pointer_cast<StaticHtmlViewController>(this->top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), "明细");
    EXPECT_FALSE(bar.isTranslucent()) << "the bar looks as before under other screens";
    ASSERT_TRUE(waitFor([&] { return !sent("/wealth/withdrawalsHistory.html").empty(); }));
    auto query = sent("/wealth/withdrawalsHistory.html")[0].queryItems;
    EXPECT_EQ(query["uid"], "42");
    EXPECT_EQ(query["token"], "tok+42/=");
    nav->popViewController(true);
    window.advance(1);
    EXPECT_TRUE(bar.isTranslucent());
    EXPECT_EQ(sent("/wealth/detail").size(), 1u) << "the balances are asked once";

    nav->popViewController(true);
    window.advance(1);
    EXPECT_FALSE(bar.isTranslucent());
    // Popping the income screen restores the opaque bar with the exact background image it had
    // before.
    EXPECT_EQ(bar.backgroundImage(), barBefore);
}

TEST_F(ZVIncomeViewControllerTest, PreviewAsksASecondAfterEachEditOncePerAmount) {
    open(120000);
    // Each step types an amount (null only waits, an empty string deletes the six digits typed
    // before), advances wait seconds, then expects the count of price queries, the preview and the
    // field text.
    struct Step {
        const char* typed;  // none: "全部提取"
        double wait;
        std::size_t asks;
        const char* shown;
        const char* field;
    } steps[] = {
        {"100000", 0.5, 0, "兑换成RMB: 0.00元", "100000"},
        {nullptr, 0.6, 1, "兑换成RMB: 50.00元", "100000"},   // the same edit, a second on
        {"100000", 1.1, 1, "兑换成RMB: 50.00元", "100000"},  // the same amount again
        {"99999", 1.1, 1, "兑换成RMB: 0.00元", "99999"},
        {"50000", 1.1, 1, "兑换成RMB: 0.00元", "50000"},
        {"100000", 1.1, 2, "兑换成RMB: 50.00元", "100000"},  // after another amount
        {"", 1.1, 2, "兑换成RMB: 50.00元", ""},              // emptied: the last preview stays
        {"1234567890123", 0, 2, "兑换成RMB: 50.00元", "1234567890123"},
        {"4", 0, 2, "兑换成RMB: 50.00元", "1234567890123"},  // a 14th digit is refused
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.typed ? s.typed : "(wait)") + " " + s.shown);
        // The 14th digit is typed without clearing first, so the field must refuse it and keep its
        // 13 digits.
        if (s.typed && std::string(s.typed) == "4") {
            field()->becomeFirstResponder();
            ASSERT_TRUE(window.typeText(s.typed));
        } else if (s.typed && *s.typed) {
            typeAmount(s.typed);
        } else if (s.typed) {
            field()->becomeFirstResponder();
            // Deletes the six digits of 100000, emptying the field.
            ASSERT_TRUE(window.deleteBackward(6));
        }
        window.advance(s.wait);
        // In these steps, amounts under 100000 reset the preview to 0.00 with no price query, and
        // an amount already asked is not asked again.
        EXPECT_TRUE(waitFor([&] { return priceAsks() == s.asks && preview() == s.shown; }))
            << priceAsks() << " " << preview();
        EXPECT_EQ(field()->text(), s.field);
    }
    window.advance(1.1);  // let the long amount's checks run
    // The 13-digit amount is asked once its second is up, which makes the third query.
    ASSERT_TRUE(waitFor([&] { return priceAsks() == 3; }));

    // "全部提取" fills the balance and asks at once.
    ASSERT_TRUE(window.tap(screen->withdrawCell()->buttonWithdrawAll()));
    EXPECT_EQ(field()->text(), "120000");
    ASSERT_TRUE(waitFor([&] { return preview() == "兑换成RMB: 60.00元"; }));
    EXPECT_EQ(sent("/api/sqExchangeToRMB").back().queryItems.at("sq"), "120000");

    // Typed and submitted within the second: confirmed with its own value.
    typeAmount("110000");
    // Submitted before its second is up, the confirmation is priced by a query of its own, 110000
    // / 2000 = 55.00, which is the fifth.
    auto alert = submitted();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "确认信息");
    EXPECT_EQ(alert->message, "提现110000Sprock(55.00元) 到支付宝帐号: ali@example.com (张三)");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "确定"}));
    EXPECT_EQ(preview(), "兑换成RMB: 55.00元");
    alert->pressButton(0);
    window.advance(1.1);
    EXPECT_EQ(sent("/api/sqExchangeToRMB").size(), 5u) << "the check a second on asks nothing";
}

TEST_F(ZVIncomeViewControllerTest, SubmittingChecksTheAmountAndTheBoundAccount) {
    // Each case sets a balance, types amount and submits; bound and price, when set, replace only
    // the next reply to that query. An empty title means no alert, only the price error text.
    // 50000 confirms at 0.00, the same value the preview gives amounts under 100000.
    struct Case {
        long long balance;
        const char* amount;
        std::optional<FixtureReply> bound;  // none: no query expected
        std::optional<FixtureReply> price;
        const char* title;
        const char* message;
    } cases[] = {
        {50000, "", {}, {}, "提示", "Sprock小于5万不能提现"},
        {50000, "49999", {}, {}, "提示", "Sprock小于5万不能提现"},
        {50000, "50001", {}, {}, "提示", "提现数量不能超过当前Sprock数"},
        {50000,
         "50000",
         FixtureReply::json(
             okReply({{"alipayAccount", "ali@example.com"}, {"alipayName", "张三"}})),
         {},
         "确认信息",
         "提现50000Sprock(0.00元) 到支付宝帐号: ali@example.com (张三)"},
        {50000,
         "50000",
         FixtureReply::json(okReply({{"alipayAccount", ""}, {"alipayName", "张三"}})),
         {},
         "提示",
         "未绑定支付宝"},
        {50000,
         "50000",
         FixtureReply::json(
             okReply({{"alipayAccount", "ali@example.com"}, {"alipayName", nullptr}})),
         {},
         "提示",
         "未绑定支付宝"},
        {50000,
         "50000",
         FixtureReply::json(errorReply(500, "服务器错误")),
         {},
         "提示",
         "查询绑定支付宝信息失败"},
        {200000, "150000",
         FixtureReply::json(
             okReply({{"alipayAccount", "ali@example.com"}, {"alipayName", "张三"}})),
         FixtureReply::json(errorReply(500, "汇率不可用")), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " " + c.message);
        // Alerts and recorded requests are cleared for each case, so the counts below refer to
        // this case only.
        ui::testing::clearShownAlerts();
        server.clearRequests();
        if (c.bound) server.once("POST", "/wealth/boundAlipayAccountInfo", *c.bound);
        if (c.price) server.once("GET", "/api/sqExchangeToRMB", *c.price);
        open(c.balance);
        typeAmount(c.amount);
        auto alert = submitted();
        // The amount checks come first: only an amount that passes them asks for the bound
        // account.
        EXPECT_EQ(sent("/wealth/boundAlipayAccountInfo").size(), c.bound ? 1u : 0u);
        // No loading overlay is left on the screen, however the submission ended.
        EXPECT_FALSE(overlayShown(screen->view()));
        if (!*c.title) {
            EXPECT_FALSE(alert);
            EXPECT_TRUE(shows("汇率不可用"));
        } else {
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title, c.title);
            EXPECT_EQ(alert->message, c.message);
            // The unbound alert offers binding, and its second button opens the binding screen.
            if (std::string(c.message) == "未绑定支付宝") {
                EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "现在去绑定"}));
                alert->pressButton(1);
                window.advance(1);
                auto binding = std::dynamic_pointer_cast<ZVBindAlipayAccountViewController>(top());
                ASSERT_TRUE(binding);
                // Its own query answered before the next case scripts replies.
                ASSERT_TRUE(waitFor([&] { return !overlayShown(binding->view()); }));
            } else {
                alert->pressButton(0);
            }
        }
        // No case here ever reaches a withdrawal request.
        EXPECT_TRUE(sent("/wealth/makeWithdrawals").empty());
        settleScreen();
        // Back to the opener without animation, so the next case pushes a fresh screen.
        nav->popToViewController(opener, false);
        window.runUntilIdle();
    }
}

TEST_F(ZVIncomeViewControllerTest, AConfirmedWithdrawalLowersTheBalanceShownOrSaysWhyNot) {
    open(200000);
    // Refused: the reason, the balance as it was.
    server.once("POST", "/wealth/makeWithdrawals",
                FixtureReply::json(errorReply(3002, "余额不足")));
    // 60000 passes the checks; the refused withdrawal shows the reply's text in a banner and
    // leaves the balance at 200000.
    typeAmount("60000");
    auto alert = submitted();
    ASSERT_TRUE(alert);
    alert->pressButton(1);
    ASSERT_TRUE(waitForBanner("提交失败:余额不足"));
    EXPECT_EQ(screen->topCell()->labelSprockCount()->text(), "200000");
    settleScreen();

    // The field still holds 60000, so the second submit needs no typing.
    alert = submitted();
    ASSERT_TRUE(alert);
    alert->pressButton(1);
    ASSERT_TRUE(waitFor([&] {
        auto done = window.visibleAlert();
        return done && done->title == "已提交申请";
    }));
    auto done = window.visibleAlert();
    EXPECT_EQ(done->message,
              "申请提现60000Sprock(0.00元)，系统确认后将在2个工作日内将现金转入到你的支付宝帐号 ");
    EXPECT_EQ(done->buttonTitles, std::vector<std::string>{"确定"});
    auto withdrawals = sent("/wealth/makeWithdrawals");
    ASSERT_EQ(withdrawals.size(), 2u);
    // Two withdrawals reached the server, the refused one and this one, for 60000 with the user's
    // uid and token.
    EXPECT_EQ(withdrawals[1].form.at("txSq"), "60000");
    EXPECT_EQ(withdrawals[1].form.at("uid"), "42");
    EXPECT_EQ(withdrawals[1].form.at("token"), "tok+42/=");
    // The balance shown drops by the amount, 200000 - 60000 = 140000, while the total earned stays
    // the same.
    EXPECT_EQ(screen->topCell()->labelSprockCount()->text(), "140000");
    EXPECT_EQ(screen->topCell()->labelHistroySprock()->attributedText()->string(),
              "历史收入:  350000Sprock");
    done->pressButton(0);
    window.advance(0.5);
    ASSERT_TRUE(window.tap(screen->withdrawCell()->buttonWithdrawAll()));
    EXPECT_EQ(field()->text(), "140000");
    // The new balance comes from subtracting the amount on the screen, since the balance was asked
    // only once.
    EXPECT_EQ(sent("/wealth/detail").size(), 1u);
}

}  // namespace
