/*
 * Exercises ProgressHUD overlays on a test screen using the window's virtual clock. The tests
 * cover delayed and animated hides, a show that cancels a pending hide, and the static helpers
 * that find, list and hide a view's overlays. They also cover the box size and offset, the minimum
 * show time, and the way an overlay blocks taps on the controls under it. Each test advances the
 * clock by hand, so every time below is in virtual seconds.
 */
#include "platform/ui/ProgressHUD.h"

#include <gtest/gtest.h>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/ui_platform/ControlTest.h"

using ui::ProgressHUD;

namespace {

class ProgressHUDTest : public zvtest::ScreenTest {};

TEST_F(ProgressHUDTest, HidesAfterTheDelayOnTheClock) {
    auto hud = ProgressHUD::showHUDAddedTo(screen->view(), true);
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setLabelText("已复制到剪切板");
    int completions = 0;
    hud->completionBlock = [&] { ++completions; };
    hud->hide(true, 1.0);
    // Just short of the one-second delay the overlay is still fully shown.
    window->advance(0.99);
    EXPECT_TRUE(hud->isShowing());
    EXPECT_TRUE(ui::testing::isVisible(*hud));
    EXPECT_EQ(ProgressHUD::HUDForView(screen->view()), hud);
    // Past the delay the fade has started, but the completion block waits for its end.
    window->advance(0.02);  // the fade begins
    EXPECT_EQ(completions, 0);
    window->advance(ProgressHUD::kFadeDuration);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(hud->isShowing());
    // An overlay made by showHUDAddedTo takes itself out of its superview once it has hidden.
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(ProgressHUD::HUDForView(screen->view()), nullptr);
}

TEST_F(ProgressHUDTest, ShowingAgainCancelsADelayedHide) {
    auto hud = std::make_shared<ProgressHUD>(screen->view());
    screen->view()->addSubview(hud);
    // An overlay built directly starts hidden.
    EXPECT_FALSE(ui::testing::isVisible(*hud));  // not until shown
    hud->show(false);
    hud->hide(false, 0.5);
    // Showing again cancels the pending hide, so a full second later it is still up.
    hud->show(false);
    window->advance(1);
    EXPECT_TRUE(hud->isShowing());
    // Not removed on hide unless asked.
    hud->hide(false);
    EXPECT_FALSE(hud->isShowing());
    // Built directly, the overlay stays in the view tree after a hide; it only becomes invisible.
    EXPECT_EQ(hud->superview(), screen->view());
    EXPECT_FALSE(ui::testing::isVisible(*hud));
}

TEST_F(ProgressHUDTest, HideAllRemovesEveryOverlay) {
    auto a = ProgressHUD::showHUDAddedTo(screen->view(), false);
    auto b = ProgressHUD::showHUDAddedTo(screen->view(), false);
    auto kept = std::make_shared<ProgressHUD>(screen->view());
    screen->view()->addSubview(kept);  // hidden, not removing itself
    // HUDForView returns the overlay added last, even a hidden one.
    EXPECT_EQ(ProgressHUD::HUDForView(screen->view()), kept);
    // The count includes the hidden overlay, and afterward none is listed for the view.
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(screen->view(), false), 3u);
    EXPECT_TRUE(ProgressHUD::allHUDsForView(screen->view()).empty());
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(screen->view(), true), 0u);
    // Returns false when the view has no overlay to hide.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(screen->view(), true));
}

// Two loads that each show an overlay and hide the newest one on their answer
// may answer within one fade: the second hide finds the other overlay.
TEST_F(ProgressHUDTest, HidesWithinOneFadeTakeEachOverlayOnce) {
    auto first = ProgressHUD::showHUDAddedTo(screen->view(), true);
    auto second = ProgressHUD::showHUDAddedTo(screen->view(), true);
    window->advance(1);
    // The first call takes the newest overlay, second.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(screen->view(), true));
    EXPECT_TRUE(second->isHiding());
    // second is already fading, so this call passes over it and takes first.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(screen->view(), true));
    EXPECT_TRUE(first->isHiding());
    // Every overlay is fading, so nothing is left to hide.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(screen->view(), true));
    window->advance(ProgressHUD::kFadeDuration + 0.1);
    EXPECT_TRUE(ProgressHUD::allHUDsForView(screen->view()).empty());

    // Shown again while fading, an overlay counts again.
    auto again = ProgressHUD::showHUDAddedTo(screen->view(), true);
    again->hide(true);
    again->show(false);
    // The later show cancels the fade that hide(true) started.
    EXPECT_FALSE(again->isHiding());
}

TEST_F(ProgressHUDTest, BoxFitsItsContentAndMovesByTheOffset) {
    auto hud = ProgressHUD::showHUDAddedTo(screen->view(), false);
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setLabelText("请稍等");
    window->runUntilIdle();
    const auto label = hud->label()->sizeThatFits({0, 0});
    auto box = hud->bezelView()->frame();
    // The bezel is the label's natural size plus the margin on each side.
    EXPECT_DOUBLE_EQ(box.width(), label.width + 2 * hud->margin());
    EXPECT_DOUBLE_EQ(box.height(), label.height + 2 * hud->margin());
    // With no offset the box is centred in the 667-point-high screen.
    EXPECT_NEAR(box.midY(), 667 / 2.0, 0.5);

    hud->setYOffset(150);
    hud->setMargin(10);
    window->runUntilIdle();
    box = hud->bezelView()->frame();
    // The offset moves the box's centre down by 150.
    EXPECT_NEAR(box.midY(), 667 / 2.0 + 150, 0.5);
    // The new margin of 10 on each side adds 20.
    EXPECT_DOUBLE_EQ(box.width(), label.width + 20);

    // The spinner mode puts a turning wheel above the label.
    hud->setMode(ProgressHUD::Mode::Indeterminate);
    window->runUntilIdle();
    auto spinner = window->findView<ui::ActivityIndicatorView>();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_LT(spinner->frame().maxY(), hud->label()->frame().y());
}

TEST_F(ProgressHUDTest, CoversTheViewsControls) {
    auto button = place(std::make_shared<ui::Button>(gfx::Rect{100, 300, 100, 40}));
    ProgressHUD::showHUDAddedTo(screen->view(), false);
    // The overlay covers the button, so the tap does not reach it.
    EXPECT_FALSE(window->tap(button));
    ProgressHUD::hideHUDForView(screen->view(), false);
    EXPECT_TRUE(window->tap(button));
}

TEST_F(ProgressHUDTest, MinimumShowTimeHoldsAnEarlyHide) {
    auto hud = ProgressHUD::showHUDAddedTo(screen->view(), false);
    hud->setMinShowTime(1.0);
    window->advance(0.4);
    hud->hide(false);
    // Hidden at 0.4 s with a minimum of 1.0 s, the overlay stays up until 1.0.
    EXPECT_TRUE(hud->isShowing());
    window->advance(0.6);
    // At 1.0 s the held hide takes effect.
    EXPECT_FALSE(hud->isShowing());
}

}  // namespace
