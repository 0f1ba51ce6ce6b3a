#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/ZVImageDetailAnimation.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

// A plain screen standing for the browser: its view is what the zoom ends on.
class Viewer : public ui::ViewController {
  public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::black()); }
};

class ZVImageDetailAnimationTest : public zvtest::SharingTest {
  protected:
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    ui::testing::TestWindow window{host};
    const gfx::Rect start{20, 100, 80, 60};
    std::shared_ptr<ui::ImageView> thumb = std::make_shared<ui::ImageView>(start);
    std::shared_ptr<ZVImageDetailTransitioningDelegate> transition =
        std::make_shared<ZVImageDetailTransitioningDelegate>(thumb);
    std::shared_ptr<Viewer> viewer = std::make_shared<Viewer>();

    ZVImageDetailAnimationTest() {
        thumb->setImage(gfx::Image::named("headpic_defult"));
        thumb->setContentMode(ui::ContentMode::ScaleAspectFit);
        viewer->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
        viewer->setTransitioningDelegate(transition);
        window.runUntilIdle();
    }
    std::shared_ptr<ui::View> container() const { return thumb->superview(); }
};

TEST_F(ZVImageDetailAnimationTest, LastsTheSinglePrecisionThreeTenths) {
    EXPECT_EQ(ZVImageDetailAnimation().transitionDuration(nullptr), 0.30000001192092896);
}

// Half-way in, presenting shows only black and the picture; dismissing shows
// the screen below from the first frame. The picture ends where it began.
TEST_F(ZVImageDetailAnimationTest, ZoomsInOverBlackAndBackOverThePage) {
    host->presentViewController(viewer, true);
    window.advance(0.15);
    ASSERT_TRUE(container());
    EXPECT_EQ(container()->backgroundColor(), gfx::Color::black());
    EXPECT_FALSE(host->view()->window());
    EXPECT_EQ(container()->subviews().size(), 1u);  // the picture alone
    EXPECT_EQ(thumb->frame(), viewer->view()->frame());
    shoot(window, "zoom_presenting.png");

    window.advance(0.5);
    EXPECT_FALSE(thumb->superview());
    EXPECT_EQ(thumb->frame(), start);
    EXPECT_TRUE(viewer->view()->window());

    viewer->dismissViewController(true);
    window.advance(0.15);
    ASSERT_TRUE(container());
    EXPECT_EQ(container()->backgroundColor(), gfx::Color::black());
    EXPECT_TRUE(host->view()->window());
    EXPECT_FALSE(viewer->view()->window());
    EXPECT_EQ(container()->subviews().back(), thumb);  // above the page
    EXPECT_EQ(thumb->frame(), start);
    shoot(window, "zoom_dismissing.png");

    window.advance(0.5);
    EXPECT_FALSE(thumb->superview());
    EXPECT_EQ(thumb->frame(), start);
    EXPECT_FALSE(host->presentedViewController());
    // The page is back in the window on its own once the zoom is over.
    EXPECT_EQ(host->view()->superview(), window.window());
}

}  // namespace
