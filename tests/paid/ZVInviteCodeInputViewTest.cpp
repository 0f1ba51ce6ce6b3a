/*
 * Tests the invite-code panel created for uid 42. show() adds it to the key window and slides it
 * up, and the text field takes focus once the slide ends. Submitting by button or return key posts
 * the code to the join endpoint, and the outcome is reported through the optional callback. told
 * records each callback value in order.
 */
#include "paid/ZVInviteCodeInputView.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "tests/paid/PaidScreenTest.h"

namespace {

using namespace paidtest;
using zvtest::FixtureReply;

const char* kJoinPath = "/membership/joinByCode";

class ZVInviteCodeInputViewTest : public PaidScreenTest {
  protected:
    std::shared_ptr<ZVInviteCodeInputView> panel = ZVInviteCodeInputView::create(42);
    std::vector<bool> told;

    // Shown and slid in, with the keyboard up.
    void show(bool withCallback = true) {
        if (withCallback)
            panel->show([this](bool joined) { told.push_back(joined); });
        else
            panel->show();
        // The extra 0.01 s passes the end of the slide, so focus has moved.
        window.advance(ZVInviteCodeInputView::kSlideDuration + 0.01);
        ASSERT_TRUE(panel->textFieldInviteCode()->isFirstResponder());
    }
    bool onScreen() const { return panel->window() != nullptr; }
    bool toastShows(const std::string& text) const {
        return ui::Toast::isShowing() && window.viewWithText(text);
    }
};

TEST_F(ZVInviteCodeInputViewTest, SlidesUpOverTheKeyWindowAndTakesTheKeyboard) {
    ASSERT_TRUE(panel->isHidden());
    panel->show();
    EXPECT_EQ(panel->superview(), window.window());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_NEAR(panel->layer()->presentationLayer()->frame().y(), 667, 1) << "starts below";
    EXPECT_FALSE(panel->textFieldInviteCode()->isFirstResponder());
    // Focus is not given part-way through the slide. It comes only after about 0.31 s in total.
    window.advance(0.2);
    EXPECT_FALSE(panel->textFieldInviteCode()->isFirstResponder());
    window.advance(0.11);
    EXPECT_EQ(panel->frame().y(), 0);
    EXPECT_TRUE(panel->textFieldInviteCode()->isFirstResponder());
    shoot("invite_code_panel.png");
}

TEST_F(ZVInviteCodeInputViewTest, AnEmptyCodeAsksForOneBySendingNothing) {
    show();
    // The button and the return key must both refuse an empty code. Resetting the toast makes each
    // check see only that attempt's toast.
    for (bool byReturnKey : {false, true}) {
        ui::Toast::reset();
        if (byReturnKey)
            ASSERT_TRUE(window.pressReturn());
        else
            ASSERT_TRUE(window.tap(panel->joinButton()));
        EXPECT_TRUE(toastShows("请输入邀请码")) << byReturnKey;
    }
    window.advance(1);
    EXPECT_TRUE(server.requests(kJoinPath).empty());
    EXPECT_TRUE(onScreen());
}

// A join reports YES, congratulates with the idol's name before the member
// number, and slides the panel away 2 s later, reporting NO.
TEST_F(ZVInviteCodeInputViewTest, SuccessCongratulatesThenCloses) {
    server.on("POST", kJoinPath,
              FixtureReply::json(okReply({{"memberNo", 12}, {"idolNickName", "阿飞"}})));
    show();
    ASSERT_TRUE(window.typeText("INVITE-7"));
    ASSERT_TRUE(window.pressReturn());
    // Submitting drops the keyboard while the request runs.
    EXPECT_FALSE(panel->textFieldInviteCode()->isFirstResponder());
    ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<bool>{true});
    auto hud = ui::ProgressHUD::HUDForView(panel);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->mode(), ui::ProgressHUD::Mode::Text);
    EXPECT_EQ(hud->labelText(), "恭喜，你已经成为阿飞第12号粉丝");
    const auto form = formOf(kJoinPath);
    EXPECT_EQ(form.at("code"), "INVITE-7");
    EXPECT_EQ(form.at("uid"), std::to_string(kMyUid));
    // Only the code and the signed-in uid are sent, with no otherUid field.
    EXPECT_EQ(form.count("otherUid"), 0u);

    // At 1.9 s the panel is still up. The close starts at 2 s, and after the slide the callback
    // gets false.
    window.advance(1.9);
    EXPECT_TRUE(onScreen());
    window.advance(0.1 + ZVInviteCodeInputView::kSlideDuration + 0.01);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_FALSE(onScreen());
}

// The server's error message is shown as a toast. The keyboard stays up, the callback is not
// called, and the panel stays on screen.
TEST_F(ZVInviteCodeInputViewTest, FailureShowsWhyAndKeepsTheKeyboard) {
    server.on("POST", kJoinPath, FixtureReply::json(errorReply(7, "邀请码已失效")));
    show();
    ASSERT_TRUE(window.typeText("OLD-1"));
    ASSERT_TRUE(window.tap(panel->joinButton()));
    ASSERT_TRUE(waitFor([&] { return ui::Toast::isShowing(); }));
    EXPECT_TRUE(toastShows("邀请码已失效"));
    EXPECT_TRUE(panel->textFieldInviteCode()->isFirstResponder());
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(onScreen());
}

TEST_F(ZVInviteCodeInputViewTest, BackClosesWithoutARequest) {
    for (bool withCallback : {true, false}) {
        told.clear();
        // A fresh panel each round, so the second show does not reuse a closed panel.
        panel = ZVInviteCodeInputView::create(42);
        show(withCallback);
        ASSERT_TRUE(window.tap(panel->backButton()));
        EXPECT_FALSE(panel->textFieldInviteCode()->isFirstResponder());
        window.advance(ZVInviteCodeInputView::kSlideDuration + 0.01);
        EXPECT_FALSE(onScreen());
        // Back reports false only when a callback was given. Without one, nothing is recorded.
        EXPECT_EQ(told, withCallback ? std::vector<bool>{false} : std::vector<bool>{});
    }
    EXPECT_TRUE(server.requests(kJoinPath).empty());
}

}  // namespace
