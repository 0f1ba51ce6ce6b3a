/*
 * Drives a four-page PageControl on a test screen through taps and setters. Each test checks the
 * page the control holds, the page it shows and the ValueChanged events it sends, so every case
 * starts from four pages on page 0.
 */
#include "platform/ui/PageControl.h"

#include <gtest/gtest.h>

#include "tests/ui_platform/ControlTest.h"

using ui::PageControl;

namespace {

class PageControlTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The strip covers y 600 to 637, so taps at y 618 land on its vertical middle.
        pages = place(std::make_shared<PageControl>(gfx::Rect{0, 600, 375, 37}));
        pages->setNumberOfPages(4);
        // One string is appended per ValueChanged, so events.size() counts only turns that changed
        // the page.
        zvtest::recordEvents(*pages, events, ui::ControlEvents::ValueChanged);
    }
    std::vector<std::string> events;
    std::shared_ptr<PageControl> pages;
};

TEST_F(PageControlTest, TapsEitherSideOfTheLitDotTurnPages) {
    window->tapAt({300, 618});
    EXPECT_EQ(pages->currentPage(), 1);
    window->tapAt({300, 618});
    window->tapAt({300, 618});
    window->tapAt({300, 618});  // already the last page
    EXPECT_EQ(pages->currentPage(), 3);
    window->tapAt({20, 618});
    EXPECT_EQ(pages->currentPage(), 2);
    // Three forward turns and one back; the tap made on the last page changed nothing and sent no
    // event, so four, not five.
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(PageControlTest, DeferredDisplayWaitsForAnUpdate) {
    pages->setDefersCurrentPageDisplay(true);
    window->tapAt({300, 618});
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(pages->displayedPage(), 0);
    pages->updateCurrentPageDisplay();
    EXPECT_EQ(pages->displayedPage(), 1);
}

TEST_F(PageControlTest, PagesAreCutToTheCount) {
    pages->setCurrentPage(9);
    EXPECT_EQ(pages->currentPage(), 3);
    pages->setNumberOfPages(2);
    EXPECT_EQ(pages->currentPage(), 1);
    pages->setCurrentPage(-1);
    EXPECT_EQ(pages->currentPage(), 0);
    // Three dots 7 wide with two gaps of 9 between them: 21 + 18 = 39.
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3).width, 3 * 7 + 2 * 9);
}

TEST_F(PageControlTest, SinglePageHidesWhenAsked) {
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isShowingDots());
    pages->setHidesForSinglePage(true);
    EXPECT_FALSE(pages->isShowingDots());
    // With the dots hidden the control takes no tap at all.
    EXPECT_FALSE(window->tap(pages));
}

}  // namespace
