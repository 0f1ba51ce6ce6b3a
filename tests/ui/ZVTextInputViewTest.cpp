/*
 * Checks the comment input view and the like-burst unit against keyboard notifications and a
 * controllable clock. The fixture creates one hidden ZVTextInputView, whose delegate Confirmed
 * collects each confirmed text. keyboard() posts a will-show or will-hide notification with an end
 * frame at the bottom of the 667-point screen. The input must be shown before it reacts to the
 * keyboard, and its text survives a close, so the next show starts with it. The like test counts
 * the emitter layers that ZVLikeUnit adds to the host view's layer.
 */
#include <gtest/gtest.h>

#include "messaging/ZVMessageTextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/EmitterLayer.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/ZVLikeUnit.h"
#include "ui/ZVTextInputView.h"

namespace {

// Collects every text the input confirms through didEndTagInput, in order.
struct Confirmed : ZVTextInputViewDelegate {
    std::vector<std::string> texts;
    void didEndTagInput(ZVTextInputView&, const std::string& text) override {
        texts.push_back(text);
    }
};

class ZVTextInputViewTest : public zvtest::SharingTest {
  protected:
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    ui::testing::TestWindow window{host};
    std::shared_ptr<Confirmed> confirmed = std::make_shared<Confirmed>();
    // create() returns the input hidden and outside any superview.
    std::shared_ptr<ZVTextInputView> input = ZVTextInputView::create();

    ZVTextInputViewTest() { input->setDelegate(confirmed); }

    // The end frame is height points tall and flush with the bottom of the 375 by 667 screen, so a
    // height of 300 gives a frame starting at y 367.
    static void keyboard(bool show, double height) {
        foundation::UserInfo info{
            {ui::kKeyboardFrameEndUserInfoKey, gfx::Rect{0, 667 - height, 375, height}},
            {ui::kKeyboardAnimationDurationUserInfoKey, 0.25},
            {ui::kKeyboardAnimationCurveUserInfoKey, 7}};
        foundation::NotificationCenter::defaultCenter().post(
            show ? ui::kKeyboardWillShowNotification : ui::kKeyboardWillHideNotification, {}, info);
    }
};

TEST_F(ZVTextInputViewTest, ConfirmNeedsTheMinimumLengthAndKeepsTextForTheNextShow) {
    // The default minimum length is 1, so an empty confirm is refused.
    EXPECT_EQ(input->minLenght(), 1);
    EXPECT_TRUE(input->isHidden());
    input->show();
    window.runUntilIdle();
    EXPECT_FALSE(input->isHidden());
    EXPECT_EQ(window.firstResponder(), input->textViewDesc());
    EXPECT_EQ(input->textViewDesc()->placeHolder(), "请输入评论内容");
    shoot(window, "text_input_empty.png");
    input->finishAction();
    window.runUntilIdle();
    // Too-short text shows the warning label, keeps the input on screen and calls no delegate.
    EXPECT_TRUE(window.viewWithText("不能为空"));
    EXPECT_TRUE(input->superview());
    EXPECT_TRUE(confirmed->texts.empty());

    ASSERT_TRUE(window.typeText("很好"));
    // Closing removes the input from its superview after its animation but keeps the typed text,
    // which the next show() brings back.
    input->closeAction();
    window.advance(2);
    EXPECT_FALSE(input->superview());
    EXPECT_TRUE(confirmed->texts.empty());
    input->show();
    EXPECT_EQ(input->textViewDesc()->text(), "很好");
    input->finishAction();
    // A confirm that meets the minimum reports the text and removes the input at once, with no
    // time advanced.
    EXPECT_EQ(confirmed->texts, (std::vector<std::string>{"很好"}));
    EXPECT_FALSE(input->superview());

    input->textViewDesc()->setText("");
    // With a minimum of 0, the empty text is confirmed and reported as "".
    input->setMinLenght(0);
    input->show();
    input->finishAction();
    EXPECT_EQ(confirmed->texts, (std::vector<std::string>{"很好", ""}));
}

TEST_F(ZVTextInputViewTest, FollowsTheKeyboardOnlyOnceShown) {
    window.runUntilIdle();
    keyboard(true, 300);
    window.advance(1);
    // Before show() the input ignores the keyboard. Its keyboard height stays 0, and the bottom
    // view fills the screen less 40 points, 627.
    EXPECT_DOUBLE_EQ(input->keyboardHeight(), 0);
    EXPECT_DOUBLE_EQ(input->viewBottom()->frame().height(), 667 - 40);
    input->show();
    window.advance(1);
    keyboard(true, 300);
    window.advance(1);
    EXPECT_DOUBLE_EQ(input->keyboardHeight(), 300);
    // Once the input is shown, the 300-point keyboard shrinks the bottom view to 327 and moves the
    // operation bar's top to 327, just above the keyboard.
    EXPECT_DOUBLE_EQ(input->viewBottom()->frame().height(), 667 - 40 - 300);
    EXPECT_DOUBLE_EQ(input->viewOperation()->frame().minY(), 667 - 40 - 300);
    input->closeAction();
    window.advance(1);
    // Out of its window but not hidden: it still follows.
    keyboard(true, 250);
    window.advance(1);
    EXPECT_DOUBLE_EQ(input->keyboardHeight(), 250);
    keyboard(false, 0);
    window.advance(1);
    EXPECT_DOUBLE_EQ(input->keyboardHeight(), 0);
}

TEST_F(ZVTextInputViewTest, LikeBurstsIgnoreTapsWhileEmitting) {
    // The unit adds one idle emitter, with lifetime 0, to the host view's layer as soon as it is
    // built.
    auto unit = std::make_shared<ZVLikeUnit>(host->view());
    auto emitters = [&] {
        std::vector<std::shared_ptr<ui::EmitterLayer>> out;
        for (auto& l : host->view()->layer()->sublayers())
            if (auto e = std::dynamic_pointer_cast<ui::EmitterLayer>(l)) out.push_back(e);
        return out;
    };
    ASSERT_EQ(emitters().size(), 1u);
    EXPECT_DOUBLE_EQ(emitters()[0]->lifetime(), 0);
    const auto& cell = *emitters()[0]->emitterCells().at(0);
    EXPECT_DOUBLE_EQ(cell.birthRate, 8);
    EXPECT_DOUBLE_EQ(cell.lifetime, 10);
    EXPECT_DOUBLE_EQ(cell.yAcceleration, -30);
    // Velocity lies somewhere in the range -50 to -41, so only the range is checked.
    EXPECT_GE(cell.velocity, -50);
    EXPECT_LE(cell.velocity, -41);

    unit->likeAtPoint({300, 600});
    window.advance(0.05);
    unit->likeAtPoint({300, 600});  // swallowed
    window.advance(0.1);
    // 0.15 s after the first tap, the burst is over and the unit no longer emits.
    EXPECT_FALSE(unit->isEmitting());
    // Each accepted tap adds one emitter layer and the swallowed tap added none, so one accepted
    // tap leaves two layers and two leave three.
    ASSERT_EQ(emitters().size(), 2u);
    // The first emitter moved to the tapped point and returned to lifetime 0 when the burst ended.
    EXPECT_EQ(emitters()[0]->emitterPosition(), (gfx::Point{300, 600}));
    EXPECT_DOUBLE_EQ(emitters()[0]->lifetime(), 0);

    window.advance(0.2);
    unit->likeAtPoint({100, 600});
    window.advance(0.2);
    EXPECT_EQ(emitters().size(), 3u);
    const double now = time.now();
    // Particles born in a burst live on after it.
    EXPECT_FALSE(emitters()[0]->particlesAt(now).empty());
    EXPECT_FALSE(emitters()[1]->particlesAt(now).empty());
    // The newest emitter has produced no particles at this time.
    EXPECT_TRUE(emitters()[2]->particlesAt(now).empty());
    window.advance(1.5);
    shoot(window, "like_burst.png");
}

}  // namespace
