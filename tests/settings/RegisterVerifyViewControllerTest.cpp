/*
 * Tests the code-verification step of sign-up and password reset. It checks that a code is sent on
 * arrival unless seconds are still left, and that the resend button counts down from 59. It also
 * checks that the countdown is carried back to the phone-number screen for the same number, and
 * what sign-up and reset do after a code is submitted. The fixture answers every "/api/sms" POST
 * with status 0 unless a test overrides it. open() builds a fresh controller with phone, password
 * "secret1", mode and seconds left, pushes it and waits for its overlay to go.
 */
#include "settings/RegisterVerifyViewController.h"

#include <gtest/gtest.h>

#include "account/SecurityUtil.h"
#include "settings/RegisterForUserInfoViewController.h"
#include "settings/RegisterViewController.h"
#include "tests/settings/SignInTestSupport.h"
#include "tests/support/SignatureCheck.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using accounttest::okReply;
using zvtest::FixtureReply;

class RegisterVerifyViewControllerTest : public signintest::SignInScreenTest {
  protected:
    std::shared_ptr<RegisterVerifyViewController> verify;

    RegisterVerifyViewControllerTest() {
        server.on("POST", "/api/sms", FixtureReply::json(R"({"status": 0})"));
    }

    // secondsLeft 0 means no countdown is running, so the screen sends a code on arrival. A
    // positive value continues an earlier countdown.
    void open(long secondsLeft, bool reset = false, const std::string& phone = "13800138000") {
        verify = std::make_shared<RegisterVerifyViewController>();
        verify->setPhoneNum(phone);
        verify->setPassword("secret1");
        verify->setIsResetPassword(reset);
        verify->setSecondBtnSendEnable(secondsLeft);
        push(verify);
        settleRequests();
    }
    // Lets a code request reach the server and its answer come back (the
    // overlay fades at once; the manual clock stays where it is).
    void settleRequests() {
        // Only the overlay is waited on; the manual clock does not move, so the countdown titles
        // checked afterwards are exact.
        ASSERT_TRUE(waitFor([&] { return !overlayShown(verify->view()); }));
    }
    std::string resendTitle() const {
        // value_or("") makes a missing title compare as empty instead of throwing.
        return verify->btnSendVerifyMessage()->titleForState(ui::ControlState::Normal).value_or("");
    }
    std::size_t codeRequests() const { return sent("/api/sms").size(); }
    void submit(const std::string& code) {
        verify->textFieldCode()->textField()->setText(code);
        ASSERT_TRUE(window.tap(verify->buttonRegister()));
    }
};

TEST_F(RegisterVerifyViewControllerTest, ArrivingWithoutCountdownSendsOneCodeAndCountsDown) {
    struct Case {
        bool reset;
        const char* codetype;
        const char* title;
        const char* button;
        const char* shot;
    };
    // codetype "1" is sign-up and "2" is reset. The two modes also differ in title and main button
    // text.
    for (const Case& c : {Case{false, "1", "注册", "下一步", "verify-signup.png"},
                          Case{true, "2", "重置密码", "完成", "verify-reset.png"}}) {
        server.clearRequests();
        open(0, c.reset);
        auto requests = sent("/api/sms");
        ASSERT_EQ(requests.size(), 1u) << c.title;
        EXPECT_EQ(requests[0].form.at("codetype"), c.codetype);
        EXPECT_EQ(requests[0].form.at("mobile"), "13800138000");
        EXPECT_EQ(verify->title(), c.title);
        EXPECT_EQ(verify->buttonRegister()->currentTitle(), std::optional<std::string>(c.button));
        EXPECT_TRUE(shows("验证码已发送到：13800138000"));
        EXPECT_EQ(resendTitle(), "59秒");
        EXPECT_FALSE(verify->btnSendVerifyMessage()->isEnabled());
        window.advance(0.5);  // the overlay's fade
        shoot(c.shot);
        // 0.5 plus 57.5 is 58 seconds after arrival, so 59 has counted down to 1. One more second
        // ends the countdown and enables " 重发 ".
        window.advance(57.5);
        EXPECT_EQ(resendTitle(), "1秒");
        window.advance(1);
        EXPECT_EQ(resendTitle(), " 重发 ");
        EXPECT_TRUE(verify->btnSendVerifyMessage()->isEnabled());
        // The countdown ending sends nothing by itself; only the tap below asks again.
        EXPECT_EQ(codeRequests(), 1u);
        // A tap on " 重发 " asks again and starts over.
        ASSERT_TRUE(window.tap(verify->btnSendVerifyMessage()));
        settleRequests();
        EXPECT_EQ(codeRequests(), 2u);
        EXPECT_EQ(resendTitle(), "59秒");
        // The screen is popped and the loop drained so the next case's open starts from an empty
        // stack and a cleared log.
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(RegisterVerifyViewControllerTest, ArrivingWithSecondsLeftSendsNothingAndCountsOn) {
    open(30);
    EXPECT_EQ(codeRequests(), 0u);
    // A start of 30 shows 29 at once, just as a fresh send shows 59.
    EXPECT_EQ(resendTitle(), "29秒");
    EXPECT_TRUE(shows("验证码已发送到：13800138000")) << "the number shows even without a new code";
    window.advance(29);
    EXPECT_EQ(resendTitle(), " 重发 ");
    EXPECT_EQ(codeRequests(), 0u);
}

// Back with 42 s left; "下一步" 5 s later with the same number asks for no
// new code and counts on; one changed digit asks at once.
TEST_F(RegisterVerifyViewControllerTest, GoingBackCarriesTheCountdownForTheSameNumber) {
    auto registration = std::make_shared<RegisterViewController>();
    push(registration);
    auto next = [&](const std::string& phone) {
        registration->textFieldPhone()->textField()->setText(phone);
        registration->textFieldPassword()->textField()->setText("secret1");
        ASSERT_TRUE(window.tapText("下一步"));
        window.advance(1);
        verify = std::dynamic_pointer_cast<RegisterVerifyViewController>(top());
        ASSERT_TRUE(verify);
        settleRequests();
    };
    next("13800138000");
    EXPECT_EQ(codeRequests(), 1u);
    // 42 is 59 less 17: the second advanced inside next plus these sixteen.
    window.advance(16);  // 59 at once, then one second less each second
    EXPECT_EQ(resendTitle(), "42秒");
    verify->back();
    window.advance(1);
    ASSERT_EQ(top(), registration);
    // Going back hands the number to the first screen, which keeps it as prePhone to compare on
    // the next "下一步".
    EXPECT_EQ(registration->prePhone(), std::optional<std::string>("13800138000"));
    window.advance(4);  // five seconds after going back
    next("13800138000");
    EXPECT_EQ(codeRequests(), 1u) << "no second code for the same number";
    // About six seconds passed since 42: one going back, four waiting and one inside next. The
    // range allows a little slack around 36.
    const long left = verify->secondBtnSendEnable();
    EXPECT_GE(left, 34);
    EXPECT_LE(left, 37);
    EXPECT_EQ(resendTitle(), std::to_string(left) + "秒");
    verify->back();
    window.advance(1);
    next("13800138001");
    EXPECT_EQ(codeRequests(), 2u) << "another number asks at once";
    // 58, not 59, because next advances one second after the push.
    EXPECT_EQ(resendTitle(), "58秒") << "a new countdown, one second after arriving";
    nav->popToRootViewController(false);
    window.advance(1);
    registration.reset();
    verify.reset();
    window.runUntilIdle();
    EXPECT_EQ(forbids(), 0);
}

TEST_F(RegisterVerifyViewControllerTest, FailedCodeRequestShowsItsCodeAndLetsTheUserAskAgain) {
    struct Case {
        FixtureReply reply;
        const char* shown;
    };
    // A refusal shows its server status, 2001. A 502 reply shows -1011, the transport failure
    // code.
    Case cases[] = {{FixtureReply::json(errorReply(2001, "发送太频繁")), "验证码发送失败(2001)"},
                    {FixtureReply::json("{}", 502), "验证码发送失败(-1011)"}};
    for (const Case& c : cases) {
        server.clearRequests();
        server.once("POST", "/api/sms", c.reply);
        open(0);
        ASSERT_TRUE(waitForBanner(c.shown));
        EXPECT_FALSE(shows("发送太频繁")) << "the code only, not the sentence";
        EXPECT_EQ(resendTitle(), " 重发 ");
        EXPECT_TRUE(verify->btnSendVerifyMessage()->isEnabled());
        // A failed send leaves no countdown, so the button is usable at once.
        EXPECT_EQ(verify->secondBtnSendEnable(), 0);
        settleScreen();
        ASSERT_TRUE(window.tap(verify->btnSendVerifyMessage()));
        settleRequests();
        EXPECT_EQ(codeRequests(), 2u) << "a tap asks again at once";
        EXPECT_EQ(resendTitle(), "59秒");
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(RegisterVerifyViewControllerTest, EmptyCodeAsksForOne) {
    open(0);
    submit("");
    EXPECT_TRUE(shows("请输入验证码！"));
    settle();
    // The empty check happens before any request, so "/register" is never called.
    EXPECT_TRUE(sent("/register").empty());
}

TEST_F(RegisterVerifyViewControllerTest, SignUpSignsTheNewAccountInAndOpensTheProfileStep) {
    // The reply is wrapped in requireSignature with the test signing secret.
    server.handle(
        "POST", "/register",
        zvtest::requireSignature(zvtest::kTestSigningSecret,
                                 FixtureReply::json(okReply(accountData(77, "t77", "lc77")))));
    open(0);
    submit("123456");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<RegisterForUserInfoViewController>(top()) != nullptr;
    }));
    EXPECT_TRUE(manager().isLogined());
    EXPECT_EQ(manager().currentUserid(), ZVNumberField(77));
    auto form = sent("/register").at(0).form;
    EXPECT_EQ(form.at("mobile"), "13800138000");
    EXPECT_EQ(form.at("code"), "123456");
    // The password travels base64-encoded and AES-encrypted; decrypting it must give back the
    // "secret1" set in open.
    auto cipher = SecurityUtil::decodeBase64Data(form.at("password"));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(SecurityUtil::decryptAESData(*cipher), std::optional<std::string>("secret1"));
}

TEST_F(RegisterVerifyViewControllerTest, RefusedSignUpKeepsTheScreen) {
    server.on("POST", "/register", FixtureReply::json(errorReply(3001, "验证码错误")));
    open(0);
    submit("000000");
    ASSERT_TRUE(waitForBanner("验证码错误"));
    EXPECT_EQ(top(), verify);
    // The refused code stays in the field so the user can correct it.
    EXPECT_EQ(verify->textFieldCode()->textField()->text(), "000000");
    EXPECT_FALSE(manager().isLogined());
}

TEST_F(RegisterVerifyViewControllerTest, ASignUpReplyNamingNobodySignsNobodyIn) {
    const std::string stored = storedSignIn();
    open(0);
    // Each variant of account data that names no user is tried against the same screen. The stored
    // sign-in must match what it was before the test, so no variant signs anyone in.
    for (const auto& [name, data] : accounttest::accountDataNamingNobody(77, "t77", "lc77")) {
        server.on("POST", "/register", FixtureReply::json(okReply(data)));
        submit("123456");
        ASSERT_TRUE(waitForBanner("用户信息解析失败")) << name;
        EXPECT_EQ(top(), verify) << name;
        EXPECT_FALSE(manager().isLogined()) << name;
        EXPECT_EQ(storedSignIn(), stored) << name;
        // The banner must clear so the next variant's banner is found fresh.
        settleScreen();
    }
}

TEST_F(RegisterVerifyViewControllerTest, ResetSignsOutAndReturnsToTheRoot) {
    // Reset starts signed in, so the test can prove it ends signed out with only the root left.
    signIn(accountData(42, "tok", "lc42"));
    server.on("POST", "/account/resetPass", FixtureReply::json(R"({"status": 0})"));
    server.on("POST", "/logout", FixtureReply::json(R"({"status": 0})"));
    open(0, true);
    submit("654321");
    ASSERT_TRUE(waitForBanner("密码重置成功，请重新登录"));
    window.advance(1);
    EXPECT_FALSE(manager().isLogined());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(sent("/account/resetPass").at(0).form.at("code"), "654321");
    verify.reset();
    window.runUntilIdle();
    EXPECT_EQ(forbids(), 0);
}

}  // namespace
