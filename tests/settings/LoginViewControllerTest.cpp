/*
 * Tests drive the login screen pushed on a sign-in navigation stack, with a fixture server whose
 * `/login` handler first checks each request's signature against the test signing secret. The
 * tests check the layout and keyboard setup, which screens the two links push, validation of empty
 * entries, and how the number and password are encoded on the wire. They also cover returning to
 * the root once signed in, refusals and replies that name no user, a quoted user id that persists
 * across a manager reset, and the Go key and background taps.
 */
#include "settings/LoginViewController.h"

#include <gtest/gtest.h>

#include "account/SecurityUtil.h"
#include "settings/RegisterViewController.h"
#include "tests/settings/SignInTestSupport.h"
#include "tests/support/SignatureCheck.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using accounttest::okReply;
using zvtest::FixtureReply;

class LoginViewControllerTest : public signintest::SignInScreenTest {
  protected:
    std::shared_ptr<LoginViewController> login = std::make_shared<LoginViewController>();

    LoginViewControllerTest() { push(login); }

    // Both fields sit inside wrapper rows; these helpers reach the text fields inside them.
    std::shared_ptr<ui::TextField> number() { return login->textFieldUserName()->textField(); }
    std::shared_ptr<ui::TextField> password() { return login->textFieldPassword()->textField(); }
    void fill(const std::string& mobile, const std::string& secret) {
        number()->setText(mobile);
        password()->setText(secret);
    }
    // The reply is wrapped so the fixture checks the request's signature before it answers.
    void answerLogin(FixtureReply reply) {
        server.handle("POST", "/login",
                      zvtest::requireSignature(zvtest::kTestSigningSecret, std::move(reply)));
    }
};

TEST_F(LoginViewControllerTest, ShowsTheRowsWithoutBarsAndHoldsCallsWhileVisible) {
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_TRUE(login->hidesBottomBarWhenPushed());
    EXPECT_EQ(window.firstResponder(), number()) << "the number pad is up at once";
    EXPECT_EQ(number()->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(number()->placeholder(), "输入手机号");
    EXPECT_EQ(password()->placeholder(), "输入密码");
    EXPECT_TRUE(password()->isSecureTextEntry());
    for (const char* text : {"登录", "忘记密码", "立即注册"}) EXPECT_TRUE(shows(text)) << text;
    // Only the y is read back from the button itself, so the test fixes its x, width and height.
    EXPECT_EQ(login->btnLogin()->frame(),
              (gfx::Rect{57.5, login->btnLogin()->frame().minY(), 260, 45}));
    // One hold is in force while the login screen shows, and the registration screen keeps a count
    // of one as well.
    EXPECT_EQ(forbids(), 1);
    shoot("login.png");

    // The links push the two modes; the bar comes back and the hold goes.
    ASSERT_TRUE(window.tapText("忘记密码"));
    window.advance(1);
    auto reset = std::dynamic_pointer_cast<RegisterViewController>(top());
    ASSERT_TRUE(reset);
    EXPECT_TRUE(reset->isResetPassword());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(forbids(), 1) << "the registration step holds its own";
    nav->popViewController(false);
    window.advance(1);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    ASSERT_TRUE(window.tapText("立即注册"));
    window.advance(1);
    auto signUp = std::dynamic_pointer_cast<RegisterViewController>(top());
    ASSERT_TRUE(signUp);
    EXPECT_FALSE(signUp->isResetPassword());
}

TEST_F(LoginViewControllerTest, EmptyEntriesShowOnlyTheFirstProblemAndSendNothing) {
    struct Case {
        const char* mobile;
        const char* password;
        const char* shown;
        const char* notShown;
    };
    // An empty number is reported even when the password is also empty, and only one message shows
    // at a time.
    for (const Case& c : {Case{"", "", "手机号不能为空", "密码不能为空"},
                          Case{"", "secret", "手机号不能为空", "密码不能为空"},
                          Case{"13800138000", "", "密码不能为空", "手机号不能为空"}}) {
        fill(c.mobile, c.password);
        ASSERT_TRUE(window.tapText("登录"));
        EXPECT_TRUE(shows(c.shown)) << c.mobile << "/" << c.password;
        EXPECT_FALSE(shows(c.notShown)) << c.mobile << "/" << c.password;
        // After the first message clears, nothing else must appear, so no second message was
        // waiting behind it.
        settleScreen();
        EXPECT_FALSE(shows(c.notShown)) << "nothing queued behind it";
    }
    settle();
    EXPECT_TRUE(sent("/login").empty());
}

// The number goes out as the text's leading number, the password only as
// the cipher the server can decrypt; success pops to the root at once.
TEST_F(LoginViewControllerTest, SendsLeadingNumberAndCipherThenReturnsToTheRootSignedIn) {
    struct Case {
        const char* typed;
        const char* sent;
        const char* password;
    };
    // The number is the leading run of digits after any leading spaces: "abc" gives 0 and "
    // 138abc" gives 138. The password, spaces and non-ASCII included, is sent only as AES cipher
    // text in base64.
    for (const Case& c : {Case{"13800138000", "13800138000", "pass123"}, Case{"abc", "0", "   "},
                          Case{" 138abc", "138", "密码 x"}}) {
        // A success pops to the root, so each case registers its reply and pushes a fresh login
        // screen.
        answerLogin(FixtureReply::json(okReply(accountData(42, "tok", "lc42"))));
        push(login = std::make_shared<LoginViewController>());
        fill(c.typed, c.password);
        ASSERT_TRUE(window.tapText("登录"));
        auto hud = ui::ProgressHUD::HUDForView(login->view());
        ASSERT_TRUE(hud) << c.typed;
        EXPECT_EQ(hud->labelText(), "正在登录");
        ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 1; })) << c.typed;
        EXPECT_TRUE(manager().isLogined());
        auto requests = sent("/login");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].form.at("mobile"), c.sent);
        auto cipher = SecurityUtil::decodeBase64Data(requests[0].form.at("password"));
        ASSERT_TRUE(cipher);
        EXPECT_EQ(SecurityUtil::decryptAESData(*cipher), std::optional<std::string>(c.password));
        window.advance(1);
        EXPECT_EQ(forbids(), 0) << "the hold ends with the screen";
        server.clearRequests();
        // Logging out and settling returns the manager to signed out before the next case.
        manager().logout([] {}, nullptr);
        settle();
    }
}

TEST_F(LoginViewControllerTest, RefusalShowsTheServersSentenceAndKeepsBothEntries) {
    answerLogin(FixtureReply::json(errorReply(2003, "密码错误")));
    fill("13800138000", "wrong1");
    ASSERT_TRUE(window.tapText("登录"));
    // The server's own message is shown, the progress overlay is gone, and both entries keep their
    // text.
    ASSERT_TRUE(waitForBanner("密码错误"));
    EXPECT_FALSE(overlayShown(login->view()));
    EXPECT_EQ(top(), login);
    EXPECT_EQ(number()->text(), "13800138000");
    EXPECT_EQ(password()->text(), "wrong1");
    EXPECT_FALSE(manager().isLogined());
}

// A reply without a real user id or token is a failure: the screen stays,
// says so, and the last user's stored record is left as it was.
TEST_F(LoginViewControllerTest, AReplyNamingNobodySignsNobodyIn) {
    // Signing in and then out leaves a stored record, which must survive the failed attempts
    // below.
    signIn(accountData(42, "tok42", "lc42"));
    manager().logout([] {}, nullptr);
    settle();
    const std::string stored = storedSignIn();
    ASSERT_FALSE(stored.empty());
    for (const auto& [name, data] : accounttest::accountDataNamingNobody(43, "tok43", "lc43")) {
        answerLogin(FixtureReply::json(okReply(data)));
        fill("13800138000", "secret1");
        ASSERT_TRUE(window.tapText("登录")) << name;
        ASSERT_TRUE(waitForBanner("用户信息解析失败")) << name;
        EXPECT_FALSE(overlayShown(login->view())) << name;
        EXPECT_EQ(top(), login) << name;
        EXPECT_FALSE(manager().isLogined()) << name;
        EXPECT_EQ(storedSignIn(), stored) << name;
        settleScreen();
    }
}

// A server that quotes its ids names the user all the same: the quoted id
// signs in, is stored as a number and signs in again at the next start.
TEST_F(LoginViewControllerTest, AQuotedUserIdSignsInAndStaysSignedInAtTheNextStart) {
    auto data = accountData(42, "tok42", "lc42");
    // The user id is replaced with its string form.
    data["accountInfo"]["uid"] = "42";
    answerLogin(FixtureReply::json(okReply(data)));
    fill("13800138000", "secret1");
    ASSERT_TRUE(window.tapText("登录"));
    ASSERT_TRUE(waitFor([&] { return manager().isLogined(); }));
    EXPECT_EQ(manager().currentUserid(), 42);
    EXPECT_EQ(manager().credentials().token, "tok42");

    // Resetting the shared manager makes it reload from storage, as it would at the next start.
    AccountManager::resetSharedAccountManagerForTesting();
    EXPECT_TRUE(manager().isLogined());
    EXPECT_EQ(manager().currentUserid(), 42);
    EXPECT_EQ(manager().credentials().token, "tok42");
    settle();
}

TEST_F(LoginViewControllerTest, GoKeyLogsInAndABackgroundTapEndsEditingInEitherRow) {
    EXPECT_EQ(password()->returnKeyType(), ui::ReturnKeyType::Go);
    for (auto field : {number(), password()}) {
        ASSERT_TRUE(window.tap(field));
        ASSERT_EQ(window.firstResponder(), field);
        // A tap on empty background at (30, 620) ends editing in whichever field has the focus.
        ASSERT_TRUE(window.tapAt({30, 620}));
        EXPECT_FALSE(window.firstResponder());
    }
    answerLogin(FixtureReply::json(errorReply(2003, "密码错误")));
    type(number(), "13800138000");
    type(password(), "secret1");
    // Return on the password field uses the Go key and sends the login.
    ASSERT_TRUE(window.pressReturn());
    ASSERT_TRUE(waitForBanner("密码错误"));
    EXPECT_EQ(sent("/login").size(), 1u);
}

}  // namespace
