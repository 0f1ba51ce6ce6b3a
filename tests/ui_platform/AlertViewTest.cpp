/*
 * Checks the delegate-based alert view: button indexes, the order of delegate callbacks, taps over
 * other views, text input styles and the stacking of alerts. Delegate logs each callback with the
 * button index when it is 0 or more, and with the alert's tag when the tag is nonzero. It enables
 * the first other button only when there is no first text field or that field holds text. Clicked
 * and willDismiss arrive at the press and didDismiss after kFadeDuration. When several alerts are
 * shown, the window shows the newest.
 */
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/detail/DialogBox.h"
#include "tests/ui_platform/ControlTest.h"

using ui::AlertView;
using ui::AlertViewStyle;

namespace alert_view_test {

class Delegate : public ui::AlertViewDelegate {
  public:
    void alertViewClickedButtonAtIndex(AlertView& a, long i) override { add("clicked", a, i); }
    void willPresentAlertView(AlertView& a) override { add("willPresent", a, -1); }
    void didPresentAlertView(AlertView& a) override { add("didPresent", a, -1); }
    void alertViewWillDismissWithButtonIndex(AlertView& a, long i) override {
        add("willDismiss", a, i);
    }
    void alertViewDidDismissWithButtonIndex(AlertView& a, long i) override {
        add("didDismiss", a, i);
    }
    // The first other button is enabled when the alert has no first text field, or when that field
    // holds text.
    bool alertViewShouldEnableFirstOtherButton(AlertView& a) override {
        return !a.textFieldAtIndex(0) || !a.textFieldAtIndex(0)->text().empty();
    }
    // The index is left out when negative and the tag when 0, giving entries like "clicked 1 tag
    // 3" or plain "willDismiss 0".
    void add(const std::string& what, AlertView& a, long i) {
        log.push_back(what + (i >= 0 ? " " + std::to_string(i) : "") +
                      (a.tag() ? " tag " + std::to_string(a.tag()) : ""));
    }
    std::vector<std::string> log;
};

class AlertViewTest : public zvtest::ScreenTest {
  protected:
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(AlertViewTest, ButtonIndexesStartWithCancel) {
    struct Case {
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<std::string> titles;
        long cancelIndex, firstOther;
    };
    const Case cases[] = {
        {"取消", {"确定"}, {"取消", "确定"}, 0, 1},
        {"好的", {}, {"好的"}, 0, -1},
        {std::nullopt, {"一", "二"}, {"一", "二"}, -1, 0},
        {"取消", {"一", "二", "三"}, {"取消", "一", "二", "三"}, 0, 1},
    };
    // A cancel title takes index 0 and the others follow it. Without cancel the others start at 0
    // and cancel is -1, and with no others firstOther is -1.
    for (const auto& c : cases) {
        auto alert = std::make_shared<AlertView>("提示", "内容", delegate, c.cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther);
        EXPECT_EQ(alert->numberOfButtons(), static_cast<long>(c.titles.size()));
        alert->show();
        auto shown = window->visibleAlert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, "提示");
        EXPECT_EQ(shown->message, "内容");
        EXPECT_EQ(shown->buttonTitles, c.titles);
        // Dismissing without animation removes each case's alert before the next one is shown, so
        // visibleAlert returns that case's own alert.
        alert->dismissWithClickedButtonIndex(0, false);
    }
    auto alert = std::make_shared<AlertView>("", "", delegate, "取消");
    // An added button goes after the existing ones, index 1 after cancel.
    EXPECT_EQ(alert->addButtonWithTitle("新的"), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "新的");
    // An index past the last button gives an empty title.
    EXPECT_EQ(alert->buttonTitleAtIndex(5), "");
}

TEST_F(AlertViewTest, PressingAButtonTellsClickedThenDismissal) {
    auto alert = std::make_shared<AlertView>("提示", "确定删除吗?", delegate, "取消",
                                             std::vector<std::string>{"删除"});
    alert->setTag(3);
    alert->show();
    window->advance(AlertView::kFadeDuration);
    // Both present callbacks are logged once the fade-in has passed, each with the tag 3 suffix.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willPresent tag 3", "didPresent tag 3"}));
    delegate->log.clear();

    ASSERT_TRUE(window->pressAlertButton(1));
    // At the press only clicked and willDismiss are logged; didDismiss waits for the fade-out.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"clicked 1 tag 3", "willDismiss 1 tag 3"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(window->visibleAlert());
    window->advance(AlertView::kFadeDuration);
    EXPECT_EQ(delegate->log.back(), "didDismiss 1 tag 3");
    EXPECT_EQ(alert->superview(), nullptr);
    // A second press of a gone alert does nothing.
    alert->pressButtonAtIndex(0);
    EXPECT_EQ(delegate->log.size(), 3u);
}

TEST_F(AlertViewTest, DismissingInCodeSkipsClicked) {
    auto alert = std::make_shared<AlertView>("t", "m", delegate, "OK");
    alert->show();
    delegate->log.clear();
    alert->dismissWithClickedButtonIndex(0, false);
    // A non-animated dismissal in code reports willDismiss and didDismiss at once, with no
    // clicked.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"willDismiss 0", "didDismiss 0"}));
}

TEST_F(AlertViewTest, ButtonsAreTappableOverTheScreen) {
    // A button of the screen under the alert is covered by the backdrop.
    auto under = place(std::make_shared<ui::Button>(gfx::Rect{0, 0, 375, 667}));
    int underTaps = 0;
    under->addTarget([&](ui::Control&) { ++underTaps; }, ui::ControlEvents::TouchUpInside);
    auto alert =
        std::make_shared<AlertView>("标题", "", delegate, "取消", std::vector<std::string>{"确定"});
    alert->show();
    window->advance(AlertView::kFadeDuration);
    // The full-screen button cannot be tapped while the alert's backdrop covers it.
    EXPECT_FALSE(window->tap(under));
    ASSERT_TRUE(window->tapText("确定"));
    // log[0] and log[1] are the two present callbacks, so the click is the third entry. The tag is
    // 0, so there is no suffix.
    EXPECT_EQ(delegate->log[2], "clicked 1");
    EXPECT_EQ(underTaps, 0);
    // Two buttons sit side by side, cancel on the left.
    auto& buttons = alert->box()->buttons();
    EXPECT_LT(buttons[0]->frame().x(), buttons[1]->frame().x());
    EXPECT_EQ(buttons[0]->frame().y(), buttons[1]->frame().y());
}

TEST_F(AlertViewTest, TextInputStylesMakeFields) {
    auto alert =
        std::make_shared<AlertView>("登录", "", delegate, "取消", std::vector<std::string>{"确定"});
    // Login style makes two fields, the second with secure entry, and switching to plain style
    // leaves one.
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    EXPECT_FALSE(alert->textFieldAtIndex(2));
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    EXPECT_FALSE(alert->textFieldAtIndex(1));

    alert->show();
    // The field takes the typing; the first other button waits for text.
    EXPECT_EQ(window->firstResponder(), alert->textFieldAtIndex(0));
    // The delegate keeps the first other button disabled while the field is empty, and pressing it
    // in code is ignored.
    EXPECT_FALSE(alert->box()->buttons()[1]->isEnabled());
    alert->pressButtonAtIndex(1);
    EXPECT_TRUE(alert->isVisible());
    window->typeText("新名字");
    // Typing text makes the delegate enable the button.
    EXPECT_TRUE(alert->box()->buttons()[1]->isEnabled());
    window->pressAlertButton(1);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "新名字");
    // Confirming keeps the typed text in the field and leaves no first responder.
    EXPECT_EQ(window->firstResponder(), nullptr);
}

TEST_F(AlertViewTest, NewerAlertIsTheVisibleOne) {
    auto first = std::make_shared<AlertView>("一", "", delegate, "OK");
    auto second = std::make_shared<AlertView>("二", "", delegate, "OK");
    first->setTag(1);
    second->setTag(2);
    first->show();
    second->show();
    EXPECT_EQ(window->visibleAlert()->title, "二");
    // Pressing dismisses the newest alert and uncovers the older one.
    window->pressAlertButton(0);
    EXPECT_EQ(window->visibleAlert()->title, "一");
    window->pressAlertButton(0);
    // Each show logs one entry at once, so the newer alert's click is log[2]. After that alert's
    // willDismiss, the older alert's click is log[4].
    EXPECT_EQ(delegate->log[2], "clicked 0 tag 2");
    EXPECT_EQ(delegate->log[4], "clicked 0 tag 1");
}

}  // namespace alert_view_test
