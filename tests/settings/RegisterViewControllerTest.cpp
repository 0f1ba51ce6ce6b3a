/*
 * Tests the mobile-number check and the first sign-up screen. The screen has sign-up and reset
 * modes, and only sign-up shows the agreement link. Its "下一步" checks the number before the
 * password length and pushes the verification screen with the values as typed. The screen's forbid
 * count follows its view's lifetime.
 */
#include "settings/RegisterViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Settings.h"
#include "settings/MobileNumber.h"
#include "settings/RegisterVerifyViewController.h"
#include "tests/settings/SignInTestSupport.h"
#include "ui/StaticHtmlViewController.h"

namespace {

TEST(MobileNumberTest, ElevenDigitsFromOneAndNothingElse) {
    struct Case {
        std::optional<std::string> text;
        bool valid;
    };
    // Only eleven digits starting with 1 pass. Ten or twelve digits, a country prefix with or
    // without "+", a leading 2, a space, a letter, an empty string and nullopt all fail.
    for (const Case& c :
         {Case{"13800138000", true}, Case{"19999999999", true}, Case{"1380013800", false},
          Case{"138001380001", false}, Case{"+8613800138000", false}, Case{"8613800138000", false},
          Case{"23800138000", false}, Case{"138 0013800", false}, Case{"1380013800a", false},
          Case{"", false}, Case{std::nullopt, false}})
        EXPECT_EQ(MobileNumber::isMobileNumber(c.text), c.valid) << c.text.value_or("(nil)");
}

class RegisterViewControllerTest : public signintest::SignInScreenTest {
  protected:
    std::shared_ptr<RegisterViewController> screen = std::make_shared<RegisterViewController>();

    void open(bool reset) {
        screen->setIsResetPassword(reset);
        push(screen);
    }
    void next(const std::string& phone, const std::string& password) {
        screen->textFieldPhone()->textField()->setText(phone);
        screen->textFieldPassword()->textField()->setText(password);
        ASSERT_TRUE(window.tapText("下一步"));
    }
};

TEST_F(RegisterViewControllerTest, BothModesAndTheAgreementLine) {
    struct Case {
        bool reset;
        const char* title;
        const char* placeholder;
        bool agreement;
        const char* shot;
    };
    for (const Case& c : {Case{false, "注册", "设置密码", true, "register-signup.png"},
                          Case{true, "重置密码", "新密码", false, "register-reset.png"}}) {
        screen = std::make_shared<RegisterViewController>();
        open(c.reset);
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_EQ(screen->textFieldPhone()->textField()->placeholder(), "手机号");
        EXPECT_EQ(screen->textFieldPassword()->textField()->placeholder(), c.placeholder);
        EXPECT_EQ(shows("注册表示阅读并同意"), c.agreement) << c.title;
        EXPECT_EQ(shows("《隐私政策与用户协议》"), c.agreement) << c.title;
        // The phone field takes focus as soon as the screen opens.
        EXPECT_EQ(window.firstResponder(), screen->textFieldPhone()->textField());
        shoot(c.shot);
        nav->popViewController(false);
        window.runUntilIdle();
    }
    screen = std::make_shared<RegisterViewController>();
    open(false);
    ASSERT_TRUE(window.tapText("《隐私政策与用户协议》"));
    window.advance(1);
    auto page = std::dynamic_pointer_cast<StaticHtmlViewController>(top());
    ASSERT_TRUE(page);
    // The agreement page's address is built from the "web_host" setting, not a fixed host.
    EXPECT_EQ(page->url(), "http://" + foundation::Settings::shared().string("web_host", "") +
                               "/static/agreement.html");
    EXPECT_EQ(page->titleForVC(), "用户协议");
}

// The number is checked before the password; only the first problem shows.
TEST_F(RegisterViewControllerTest, NextChecksTheNumberThenThePasswordLength) {
    open(false);
    struct Case {
        const char* phone;
        const char* password;
        const char* banner;  // or the alert, or the next step
        bool alert;
    };
    // A bad number wins even with a short password, so the number is checked first. Lengths 5, 13
    // and 0 raise the alert, while six spaces and twelve letters pass. The allowed range is 6 to
    // 12 inclusive, and spaces count.
    for (const Case& c :
         {Case{"1380013800", "secret1", "请输入正确的手机号码", false},
          Case{"138001380", "123", "请输入正确的手机号码", false},
          Case{"13800138000", "12345", nullptr, true},
          Case{"13800138000", "1234567890123", nullptr, true},
          Case{"13800138000", "", nullptr, true}, Case{"13800138000", "      ", nullptr, false},
          Case{"13800138000", "abcdefghijkl", nullptr, false}}) {
        // Alerts shown in earlier cases are cleared so visibleAlert() sees only this case's.
        ui::testing::clearShownAlerts();
        next(c.phone, c.password);
        const std::string what = std::string(c.phone) + "/" + c.password;
        if (c.banner) {
            EXPECT_TRUE(shows(c.banner)) << what;
            EXPECT_FALSE(window.visibleAlert()) << what;
            settleScreen();
            EXPECT_EQ(window.firstResponder(), screen->textFieldPhone()->textField())
                << "the number row gets the focus back once the banner is gone";
        } else if (c.alert) {
            auto alert = window.visibleAlert();
            ASSERT_TRUE(alert) << what;
            EXPECT_EQ(alert->title, "提示");
            EXPECT_EQ(alert->message, "密码长度需为6~12位");
            EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"好的"}));
            alert->pressButton(0);
            window.advance(1);
        } else {
            window.advance(1);
            auto verify = std::dynamic_pointer_cast<RegisterVerifyViewController>(top());
            ASSERT_TRUE(verify) << what;
            EXPECT_EQ(verify->phoneNum(), c.phone);
            // The password reaches the verification screen unencrypted; only submitting there
            // encrypts it.
            EXPECT_EQ(verify->password(), c.password) << "plain until submitted";
            EXPECT_FALSE(verify->isResetPassword());
            nav->popViewController(false);
            window.advance(1);
        }
        // Every case ends back on this screen, so each next() starts from the same state.
        EXPECT_EQ(top(), screen) << what;
    }
}

TEST_F(RegisterViewControllerTest, HoldsCallsFromLoadingToItsEnd) {
    // A new screen holds nothing until its view loads, which push causes.
    EXPECT_EQ(forbids(), 0) << "not before its view loads";
    open(false);
    EXPECT_EQ(forbids(), 1);
    nav->popViewController(false);
    window.advance(1);
    screen.reset();
    window.runUntilIdle();
    EXPECT_EQ(forbids(), 0);
    // A screen whose view never loaded gives nothing back.
    { auto never = std::make_shared<RegisterViewController>(); }
    EXPECT_EQ(forbids(), 0);
}

}  // namespace
