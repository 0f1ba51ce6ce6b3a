/*
 * Tests the two-step Alipay binding flow. The first screen queries the bound account to fill its
 * rows and checks that both rows are filled. It then pushes the code step, which requests an SMS
 * code and runs a countdown on its resend button. That countdown is handed back to the first
 * screen on leaving and resumed on return. The fixture signs in, stubs the SMS and query endpoints
 * with success, and pushes an opener, and its helpers drive pushes, taps and the clock.
 */
#include "wallet/ZVBindAlipayAccountViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/settings/SignInTestSupport.h"
#include "tests/support/SignatureCheck.h"
#include "wallet/ZVBindAlipayAccountConfirmViewController.h"
#include "wallet/ZVInputView.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using accounttest::json;
using accounttest::okReply;
using zvtest::FixtureReply;

// The binding flow pushed over an opening screen, for a user whose number
// is 13800138000.
class ZVBindAlipayAccountTest : public signintest::SignInScreenTest {
  protected:
    // The screen under the flow; cases pop back to it, and a successful submit is expected to
    // leave exactly root and opener on the stack.
    std::shared_ptr<signintest::RootScreen> opener = std::make_shared<signintest::RootScreen>();
    std::shared_ptr<ZVBindAlipayAccountViewController> first;
    // Set only by next(), and null whenever the tap left some other screen on top.
    std::shared_ptr<ZVBindAlipayAccountConfirmViewController> confirm;

    ZVBindAlipayAccountTest() {
        // The "mobile" field gives the number the code request and the sent message use; the
        // no-number test signs in again without it.
        signIn(accountData(42, "tok+42/=", "lc42", {{"mobile", 13800138000LL}}));
        server.on("POST", "/api/sms", FixtureReply::json(R"({"status": 0})"));
        // Default for the bound-account query: an empty object, so both rows start empty unless a
        // test queues a different reply with once().
        server.on("POST", "/wealth/boundAlipayAccountInfo",
                  FixtureReply::json(okReply(json::object())));
        push(opener);
    }

    void openFirst() {
        first = std::make_shared<ZVBindAlipayAccountViewController>();
        nav->pushViewController(first, true);
        // One second covers the push animation; the wait then lasts until the loading overlay is
        // gone, i.e. the query has been answered.
        window.advance(1);
        ASSERT_TRUE(waitFor([&] { return !overlayShown(first->view()); }));
    }
    std::shared_ptr<ui::TextField> account() const { return first->viewAccount()->textField(); }
    std::shared_ptr<ui::TextField> name() const { return first->viewName()->textField(); }
    // "下一步  " with the fields as they are; the step it opens, if any, with
    // its code request answered and half a second on the clock: the count
    // shows what it showed on arrival.
    void next() {
        ASSERT_TRUE(tapBarItem(false));
        window.runUntilIdle();
        // A failed validation leaves the first screen on top, so the cast yields null and confirm
        // is cleared.
        confirm = std::dynamic_pointer_cast<ZVBindAlipayAccountConfirmViewController>(top());
        if (confirm) {
            ASSERT_TRUE(waitFor([&] { return !overlayShown(confirm->view()); }));
        }
        window.advance(0.5);
    }
    void fillAndNext(const std::string& accountText = "ali@example.com",
                     const std::string& nameText = "张三") {
        account()->setText(accountText);
        name()->setText(nameText);
        next();
        ASSERT_TRUE(confirm);
    }
    void back() {
        ASSERT_TRUE(tapBarItem(true));
        // The false item is "next" and the true item goes back; back() requires that the first
        // screen is on top afterwards.
        window.advance(1);
        ASSERT_EQ(top(), first);
    }
    std::string resendTitle() const {
        // Empty when the button has no Normal title, so comparisons fail visibly instead of
        // crashing.
        return confirm->btnSendVerifyMessage()
            ->titleForState(ui::ControlState::Normal)
            .value_or("");
    }
    // Counts only requests recorded since the last clearRequests.
    std::size_t codeRequests() const { return sent("/api/sms").size(); }
};

// Four replies: a full account; a null account with an empty name; an absent account; and a server
// error. Each case must put focus on the account row, and only the error case shows an alert.
TEST_F(ZVBindAlipayAccountTest, TheBoundAccountFillsTheRowsAndAFailedQuerySaysSo) {
    struct Case {
        FixtureReply reply;
        const char* account;
        const char* name;
        bool alert;
    } cases[] = {
        {FixtureReply::json(
             okReply({{"alipayAccount", "ali@example.com"}, {"alipayName", "张三"}})),
         "ali@example.com", "张三", false},
        {FixtureReply::json(okReply({{"alipayAccount", nullptr}, {"alipayName", ""}})), "", "",
         false},
        {FixtureReply::json(okReply({{"alipayName", "李四"}})), "", "李四", false},
        {FixtureReply::json(errorReply(500, "服务器错误")), "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account + std::string("|") + c.name);
        // Alerts and recorded requests are reset per case, so the size check below sees only this
        // case's query.
        ui::testing::clearShownAlerts();
        server.clearRequests();
        // once() answers just this query and then falls back to the default stub from the
        // constructor.
        server.once("POST", "/wealth/boundAlipayAccountInfo", c.reply);
        openFirst();
        EXPECT_EQ(first->title(), "绑定支付宝");
        auto asked = sent("/wealth/boundAlipayAccountInfo");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].form["uid"], "42");
        EXPECT_EQ(asked[0].form["token"], "tok+42/=");
        EXPECT_EQ(account()->text(), c.account);
        EXPECT_EQ(name()->text(), c.name);
        EXPECT_EQ(window.firstResponder(), account());
        auto alert = window.visibleAlert();
        EXPECT_EQ(alert != nullptr, c.alert);
        if (alert) {
            EXPECT_EQ(alert->title, "提示");
            EXPECT_EQ(alert->message, "查询绑定支付宝信息失败");
            EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"好的"});
            // Dismissing the alert keeps it from leaking into the next case.
            alert->pressButton(0);
        }
        // Only the fully filled case is photographed.
        if (!c.alert && *c.account) {
            settleScreen();
            shoot("bind_alipay_account.png");
        }
        // Popping without animation, then idling, gives the next case a fresh first screen.
        nav->popToViewController(opener, false);
        window.runUntilIdle();
    }
}

// One first screen serves all cases. Any empty account focuses the account row even if the name is
// set; a filled account with an empty name focuses the name row.
TEST_F(ZVBindAlipayAccountTest, NextFocusesTheFirstEmptyRowAndOpensNothing) {
    openFirst();
    struct Case {
        const char* account;
        const char* name;
        bool accountFocused;
    } cases[] = {{"", "张三", true}, {"", "", true}, {"ali@example.com", "", false}};
    for (const auto& c : cases) {
        account()->setText(c.account);
        name()->setText(c.name);
        // Dropping focus first means the focus checked below comes from the tap, not from the
        // previous typing.
        window.window()->endEditing(true);
        next();
        EXPECT_FALSE(confirm) << c.account << "|" << c.name;
        EXPECT_EQ(window.firstResponder(), c.accountFocused ? account() : name());
    }
    EXPECT_TRUE(sent("/api/sms").empty());
}

TEST_F(ZVBindAlipayAccountTest, TheCodeStepSendsAtOnceAndCarriesTheCountdownBackAndForth) {
    openFirst();
    fillAndNext();
    EXPECT_EQ(confirm->title(), "绑定支付宝-验证码");
    EXPECT_EQ(forbids(), 1);
    auto requests = sent("/api/sms");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].form.at("codetype"), "3");
    EXPECT_EQ(requests[0].form.at("mobile"), "13800138000");
    EXPECT_TRUE(shows("验证码已发送到：13800138000"));
    // next() left half a second on the clock, so the count shows 59 here.
    EXPECT_EQ(resendTitle(), "59秒");
    EXPECT_FALSE(confirm->btnSendVerifyMessage()->isEnabled());
    EXPECT_EQ(window.firstResponder(), confirm->textFieldCode());
    settleScreen();  // the overlay's fade; five seconds of the count
    shoot("bind_alipay_code.png");
    // Trace: 0.5 s after the push, plus five from settleScreen, plus 53 gives 58.5 s, which shows
    // "1秒"; one more second reaches 59.5 s and the button reads resend.
    window.advance(53);
    EXPECT_EQ(resendTitle(), "1秒");
    window.advance(1);
    EXPECT_EQ(resendTitle(), " 重发 ") << "59 seconds after arriving";
    EXPECT_TRUE(confirm->btnSendVerifyMessage()->isEnabled());

    // Each step leaves the code screen after wait, goes back, waits 30 s, and returns. The first
    // screen keeps the remaining seconds; 0 makes the next arrival send a new code. For example,
    // 19 s after arriving at 59 shows 40, hands back 40, and the return shows 39 after next()'s
    // half second.
    struct Step {
        double wait;          // before going back
        const char* leaving;  // the title then
        long handedBack;
        std::size_t requests;  // after going on again
        const char* arriving;
    } steps[] = {
        {0, " 重发 ", 0, 2, "59秒"},  // the count ran out: a new code
        {19, "40秒", 40, 2, "39秒"},  // counting on from 40, nothing sent
        {38, "1秒", 1, 2, " 重发 "},  // the last second goes at once
        {0, " 重发 ", 0, 3, "59秒"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.leaving);
        window.advance(s.wait);
        EXPECT_EQ(resendTitle(), s.leaving);
        back();
        // resendInterval holds what the code screen handed back, and it stays unchanged during the
        // 30 s spent on the first screen.
        EXPECT_EQ(first->resendInterval(), s.handedBack);
        EXPECT_EQ(forbids(), 0);
        window.advance(30);  // the count stands still while the first step shows
        fillAndNext();
        EXPECT_EQ(codeRequests(), s.requests);
        EXPECT_EQ(resendTitle(), s.arriving);
        EXPECT_EQ(forbids(), 1);
    }
}

// A refused status shows its own code, and an HTTP 502 shows -1011. Either way the button reads
// resend and is enabled, and tapping it resumes the countdown without a new request.
TEST_F(ZVBindAlipayAccountTest, AFailedCodeRequestLetsResendResumeTheCountWithoutAsking) {
    struct Case {
        FixtureReply reply;
        const char* shown;
    } cases[] = {{FixtureReply::json(errorReply(2001, "发送太频繁")), "验证码发送失败(2001)"},
                 {FixtureReply::json("{}", 502), "验证码发送失败(-1011)"}};
    openFirst();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Cleared per round, so codeRequests counts only this round's single request.
        server.clearRequests();
        server.once("POST", "/api/sms", c.reply);
        fillAndNext();
        ASSERT_TRUE(waitForBanner(c.shown));
        EXPECT_EQ(resendTitle(), " 重发 ");
        EXPECT_TRUE(confirm->btnSendVerifyMessage()->isEnabled());
        settleScreen();
        ASSERT_TRUE(window.tap(confirm->btnSendVerifyMessage()));
        window.runUntilIdle();
        EXPECT_EQ(codeRequests(), 1u) << "the countdown resumes, nothing is sent";
        EXPECT_EQ(resendTitle(), "58秒");
        EXPECT_FALSE(confirm->btnSendVerifyMessage()->isEnabled());
        // Let the count run out so the next round asks again.
        window.advance(58.5);
        back();
    }
}

TEST_F(ZVBindAlipayAccountTest, WithoutANumberNoCodeIsAskedAndNoWordStandsInForIt) {
    // Signing in again without a "mobile" field leaves the code step with no number.
    signIn(accountData(43, "tok43", "lc43"));
    openFirst();
    server.clearRequests();
    fillAndNext();
    EXPECT_TRUE(confirm->phoneNum().empty());
    // The message ends at the colon; nothing fills the missing number.
    EXPECT_TRUE(shows("验证码已发送到："));
    EXPECT_EQ(codeRequests(), 0u);
}

TEST_F(ZVBindAlipayAccountTest, SubmittingSendsTheTextsAsTypedAndReturnsToTheOpener) {
    // This handler only answers requests carrying a valid test signature; the once() reply below
    // takes precedence for a single request.
    server.handle("POST", "/wealth/bindAlipayAccount",
                  zvtest::requireSignature(zvtest::kTestSigningSecret,
                                           FixtureReply::json(R"({"status": 0})")));
    openFirst();
    // The spaces are deliberate: the form must carry both texts exactly as typed, untrimmed.
    fillAndNext(" ali pay@example.com ", "张 三");

    // No code: a message, the field focused, nothing sent.
    settleScreen();
    // Removing focus first lets the test see that the empty-code check puts focus back on the
    // field.
    confirm->textFieldCode()->resignFirstResponder();
    ASSERT_TRUE(tapBarItem(false));
    EXPECT_TRUE(shows("请输入验证码！"));
    EXPECT_EQ(window.firstResponder(), confirm->textFieldCode());
    settle();
    EXPECT_TRUE(sent("/wealth/bindAlipayAccount").empty());
    settleScreen();

    // Refused: its text, the screen and the code stay.
    server.once("POST", "/wealth/bindAlipayAccount",
                FixtureReply::json(errorReply(3001, "验证码错误")));
    type(confirm->textFieldCode(), "123456");
    ASSERT_TRUE(tapBarItem(false));
    ASSERT_TRUE(waitForBanner("验证码错误"));
    EXPECT_EQ(top(), confirm);
    EXPECT_EQ(confirm->textFieldCode()->text(), "123456");
    settleScreen();

    ASSERT_TRUE(tapBarItem(false));
    ASSERT_TRUE(waitForBanner("支付宝绑定成功"));
    window.advance(1);
    EXPECT_EQ(nav->viewControllers(),
              (std::vector<std::shared_ptr<ui::ViewController>>{root, opener}));
    auto binds = sent("/wealth/bindAlipayAccount");
    ASSERT_EQ(binds.size(), 2u);
    // binds[0] was the refused request; binds[1] is the one that succeeded.
    EXPECT_EQ(binds[1].form.at("alipayAccount"), " ali pay@example.com ");
    EXPECT_EQ(binds[1].form.at("alipayName"), "张 三");
    EXPECT_EQ(binds[1].form.at("code"), "123456");
    EXPECT_EQ(binds[1].form.at("uid"), "42");
    EXPECT_EQ(binds[1].form.at("token"), "tok+42/=");
    EXPECT_EQ(binds[1].form.at("version"), "2.0");
    // Releasing the test's own references lets both screens go away, and the test then expects
    // forbids() to read 0.
    first.reset();
    confirm.reset();
    window.runUntilIdle();
    EXPECT_EQ(forbids(), 0);
}

}  // namespace
