/*
 * Checks alert controllers presented from a test screen: what they show, when action handlers run,
 * where buttons sit, and how text fields behave. record() gives each action a handler that appends
 * the action's name to handled, so tests see both whether and when a handler ran. A pressed action
 * hides the alert at once, but its handler runs only after the kModalDuration dismissal. Sheets
 * reject text fields, and a tap on a sheet's backdrop runs its cancel action.
 */
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/detail/DialogBox.h"
#include "tests/ui_platform/ControlTest.h"

using ui::AlertAction;
using ui::AlertController;

namespace {

class AlertControllerTest : public zvtest::ScreenTest {
  protected:
    std::vector<std::string> handled;
    // The handler captures the fixture by pointer, so it appends to this fixture's handled list.
    AlertAction::Handler record(std::string name) {
        return [this, name](AlertAction&) { handled.push_back(name); };
    }
};

TEST_F(AlertControllerTest, HandlerRunsOnceTheAlertIsGone) {
    auto alert = AlertController::alertControllerWithTitle("提示", "确定退出吗?",
                                                           AlertController::Style::Alert);
    alert->addAction(
        AlertAction::actionWithTitle("取消", AlertAction::Style::Cancel, record("cancel")));
    alert->addAction(
        AlertAction::actionWithTitle("退出", AlertAction::Style::Destructive, record("quit")));
    screen->presentViewController(alert, true);
    window->advance(ui::ViewController::kModalDuration);
    auto shown = window->visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "提示");
    EXPECT_EQ(shown->message, "确定退出吗?");
    EXPECT_EQ(shown->buttonTitles, (std::vector<std::string>{"取消", "退出"}));

    ASSERT_TRUE(window->pressAlertButton(1));
    // Pressing hides the alert immediately, but no handler has run yet.
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(window->visibleAlert());
    window->advance(ui::ViewController::kModalDuration);
    EXPECT_EQ(handled, std::vector<std::string>{"quit"});
    EXPECT_EQ(window->presentedViewController(), nullptr);
    // The alert is pressed once only.
    alert->pressActionAtIndex(0);
    window->advance(1);
    EXPECT_EQ(handled.size(), 1u);
}

TEST_F(AlertControllerTest, ButtonsAreTappableAndDisabledOnesAreNot) {
    auto alert = AlertController::alertControllerWithTitle("", "m", AlertController::Style::Alert);
    auto ok = AlertAction::actionWithTitle("好的", AlertAction::Style::Default, record("ok"));
    // A disabled action stays in the alert but can be neither tapped nor pressed.
    ok->setEnabled(false);
    alert->addAction(ok);
    alert->addAction(
        AlertAction::actionWithTitle("取消", AlertAction::Style::Cancel, record("cancel")));
    screen->presentViewController(alert, false);
    window->runUntilIdle();
    // The cancel action of a pair sits on the left.
    auto& buttons = alert->box()->buttons();
    // buttons follows the order actions were added, so buttons[1] is cancel, drawn left of the
    // first-added button.
    EXPECT_LT(buttons[1]->frame().x(), buttons[0]->frame().x());
    EXPECT_FALSE(window->tapText("好的"));
    alert->pressActionAtIndex(0);
    // Pressing the disabled action in code leaves the alert on screen.
    EXPECT_TRUE(window->visibleAlert());
    ASSERT_TRUE(window->tapText("取消"));
    window->advance(ui::ViewController::kModalDuration);
    EXPECT_EQ(handled, std::vector<std::string>{"cancel"});
}

TEST_F(AlertControllerTest, TextFieldsAreConfiguredAndTakeTyping) {
    auto alert =
        AlertController::alertControllerWithTitle("备注", "", AlertController::Style::Alert);
    alert->addTextFieldWithConfigurationHandler([](ui::TextField& f) { f.setPlaceholder("名字"); });
    alert->addAction(AlertAction::actionWithTitle(
        "确定", AlertAction::Style::Default,
        [&](AlertAction&) { handled.push_back(alert->textFields().front()->text()); }));
    screen->presentViewController(alert, false);
    window->runUntilIdle();
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->textFields().front()->placeholder(), "名字");
    window->typeText("小明");
    window->pressAlertButton(0);
    window->advance(ui::ViewController::kModalDuration);
    EXPECT_EQ(handled, std::vector<std::string>{"小明"});
    // Sheets take no text fields.
    auto sheet =
        AlertController::alertControllerWithTitle("", "", AlertController::Style::ActionSheet);
    sheet->addTextFieldWithConfigurationHandler();
    EXPECT_TRUE(sheet->textFields().empty());
}

TEST_F(AlertControllerTest, SheetBackdropTapRunsTheCancelAction) {
    auto sheet =
        AlertController::alertControllerWithTitle("", "", AlertController::Style::ActionSheet);
    sheet->addAction(
        AlertAction::actionWithTitle("拍照", AlertAction::Style::Default, record("photo")));
    sheet->addAction(
        AlertAction::actionWithTitle("取消", AlertAction::Style::Cancel, record("cancel")));
    screen->presentViewController(sheet, false);
    window->runUntilIdle();
    // The sheet's box ends 8 points above the bottom of the 667-point screen.
    EXPECT_DOUBLE_EQ(sheet->box()->frame().maxY(), 667 - 8);
    // A tap near the top of the screen, away from the box, runs the cancel action's handler once
    // the dismissal ends.
    window->tapAt({180, 60});
    window->advance(ui::ViewController::kModalDuration);
    EXPECT_EQ(handled, std::vector<std::string>{"cancel"});
}

}  // namespace
