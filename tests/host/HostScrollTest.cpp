/*
 * Drives the host's wheel, pinch and status-bar helpers against a window whose root view holds one
 * ScrollView, then reads back the list's offset or zoom. The list sits at y 64 with 2000 points of
 * content. A pointer at y 300 lands in it, while y 30 and y 10 lie above it. The pinch test adds a
 * delegate that names a view to zoom.
 */
#include <gtest/gtest.h>

#include "platform/host/ScrollInput.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

namespace {

class HostScrollTest : public zvtest::PlatformTest {
  protected:
    // Members are initialised in declaration order before this body runs: screen, then list, then
    // window. So list exists here, and window binds to a screen already built.
    HostScrollTest() {
        list->setContentSize({375, 2000});
        screen.rootViewController()->view()->addSubview(list);
    }
    ui::testing::TestWindow screen{std::make_shared<ui::ViewController>()};
    std::shared_ptr<ui::ScrollView> list =
        std::make_shared<ui::ScrollView>(gfx::Rect{0, 64, 375, 603});
    ui::Window& window = *screen.window();
};

TEST_F(HostScrollTest, TheWheelMovesTheListUnderThePointer) {
    // Turning towards the person shows what lies below.
    EXPECT_TRUE(host::scrollWheel(window, {100, 300}, 0, -2));
    // A vertical delta of -2 moves two notches down, to 2 × kWheelNotch. The following +0.5 moves
    // back half a notch, leaving 1.5 notches.
    EXPECT_EQ(list->contentOffset(), (gfx::Point{0, 2 * host::kWheelNotch}));
    EXPECT_TRUE(host::scrollWheel(window, {100, 300}, 0, 0.5));
    EXPECT_EQ(list->contentOffset(), (gfx::Point{0, 1.5 * host::kWheelNotch}));
    // Over nothing that scrolls: nothing moves.
    EXPECT_FALSE(host::scrollWheel(window, {100, 30}, 0, -1));
    EXPECT_EQ(list->contentOffset(), (gfx::Point{0, 1.5 * host::kWheelNotch}));
}

// A picture that zooms, as the image cropper shows one.
struct Zooming : ui::ScrollViewDelegate {
    // The picture returned as the zoom view must also be a subview of the list; the test adds it
    // before setting the delegate.
    std::shared_ptr<ui::View> picture = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 603});
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override {
        return picture;
    }
};

TEST_F(HostScrollTest, APinchZoomsTheViewUnderThePointerOnlyWhereItZooms) {
    // Before a delegate and a maximum zoom scale are set, the list has no zoom view, so magnify
    // reports false.
    EXPECT_FALSE(host::magnify(window, {100, 300}, 2)) << "a list that does not zoom";
    auto zooming = std::make_shared<Zooming>();
    list->addSubview(zooming->picture);
    list->setDelegate(zooming);
    list->setMaximumZoomScale(3);
    // A magnification of 2, under the maximum of 3, leaves zoomScale at exactly 2.
    EXPECT_TRUE(host::magnify(window, {100, 300}, 2));
    EXPECT_DOUBLE_EQ(list->zoomScale(), 2);
    EXPECT_FALSE(host::magnify(window, {100, 30}, 2)) << "over the bar";
}

TEST_F(HostScrollTest, APressOnTheStatusBarScrollsToTheTop) {
    list->setContentOffset({0, 500});
    EXPECT_FALSE(host::pressStatusBar(window, {100, 30}));  // below the bar: a touch
    EXPECT_TRUE(host::pressStatusBar(window, {100, 10}));
    // The scroll to the top is not immediate: the offset is read only after the test clock moves
    // one second.
    time.advance(1);
    EXPECT_EQ(list->contentOffset(), (gfx::Point{0, 0}));

    // With the status bar hidden, the same press at y 10 is no longer handled.
    ui::Application::shared().setStatusBarHidden(true);
    EXPECT_FALSE(host::pressStatusBar(window, {100, 10}));
}

}  // namespace
