/*
 * Checks the action sheet's button index rules, layout and dismissal callbacks on a 667-point
 * screen. The fixture builds one sheet with a title, a cancel button, a destructive button and two
 * other buttons. Its Delegate logs each callback with its button index. A button tap is reported
 * as clicked and willDismiss at once, and as didDismiss only after kSlideDuration.
 */
#include "platform/ui/ActionSheet.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/detail/DialogBox.h"
#include "tests/ui_platform/ControlTest.h"

using ui::ActionSheet;

namespace action_sheet_test {

// Logs every delegate callback with its button index, in the order the callbacks arrive.
class Delegate : public ui::ActionSheetDelegate {
  public:
    void actionSheetClickedButtonAtIndex(ActionSheet&, long i) override {
        log.push_back("clicked " + std::to_string(i));
    }
    void actionSheetWillDismissWithButtonIndex(ActionSheet&, long i) override {
        log.push_back("willDismiss " + std::to_string(i));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, long i) override {
        log.push_back("didDismiss " + std::to_string(i));
    }
    std::vector<std::string> log;
};

class ActionSheetTest : public zvtest::ScreenTest {
  protected:
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<ActionSheet> sheet = std::make_shared<ActionSheet>(
        "选择", delegate, "取消", "删除", std::vector<std::string>{"拍照", "相册"});
};

TEST_F(ActionSheetTest, IndexesRunDestructiveOthersThenCancel) {
    // Indexes run destructive 0, the two others 1 and 2, then cancel 3, matching the shown title
    // order.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(screen->view());
    auto shown = window->visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttonTitles, (std::vector<std::string>{"删除", "拍照", "相册", "取消"}));
    // Without a destructive button the others start at 0.
    ActionSheet plain("", delegate, "取消", std::nullopt, {"一"});
    EXPECT_EQ(plain.destructiveButtonIndex(), -1);
    EXPECT_EQ(plain.buttonTitleAtIndex(0), "一");
    EXPECT_EQ(plain.cancelButtonIndex(), 1);
}

TEST_F(ActionSheetTest, ButtonsStackWithCancelAtTheBottom) {
    sheet->showInView(screen->view());
    window->advance(ActionSheet::kSlideDuration);
    auto& buttons = sheet->box()->buttons();
    // Each button's y is larger than the one before, so cancel, the last index, is the lowest.
    for (std::size_t i = 1; i < buttons.size(); ++i)
        EXPECT_GT(buttons[i]->frame().y(), buttons[i - 1]->frame().y());
    const auto box = sheet->box()->frame();
    // The box ends 8 points above the bottom of the 667-point screen.
    EXPECT_DOUBLE_EQ(box.maxY(), 667 - 8);
    ASSERT_TRUE(window->tapText("相册"));
    window->advance(ActionSheet::kSlideDuration);
    // Tapping the second other button reports index 2 to all three callbacks.
    EXPECT_EQ(delegate->log,
              (std::vector<std::string>{"clicked 2", "willDismiss 2", "didDismiss 2"}));
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(ActionSheetTest, TapOnTheBackdropCancelsButNotOnTheBox) {
    sheet->showInView(screen->view());
    window->advance(ActionSheet::kSlideDuration);
    const auto box = sheet->box()->frame();
    window->tapAt({box.midX(), box.y() + 5});  // the title area
    EXPECT_TRUE(delegate->log.empty());
    window->tapAt({180, 100});
    // A backdrop tap acts as the cancel button, index 3. didDismiss is still missing because no
    // time has passed.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"clicked 3", "willDismiss 3"}));
}

}  // namespace action_sheet_test
