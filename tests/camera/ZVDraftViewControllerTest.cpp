/*
 * Drives the draft box screen inside a navigation controller in a test window, then checks its
 * table rows, empty-state views, frames and screenshots. Drafts are saved through the camera
 * model, with the test clock advanced between saves. The fixture's helpers read the rows back as
 * cell titles, delete a row by swiping it and tapping the delete text, and let window time pass so
 * layout and reloads settle. Returning to the screen after a push and a pop is what makes it pick
 * up drafts saved or deleted elsewhere.
 */
#include "camera/ZVDraftViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "camera/ZVDraftTableViewCell.h"
#include "camera/ZVRemix.h"
#include "camera/ZVVideoItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CompositionTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace camtest;

class DraftBoxTest : public CompositionTest {
  protected:
    // A saved draft a minute after the previous one, with a cover file in its folder.
    std::shared_ptr<ZVRemix> saveDraft(std::optional<std::string> title,
                                       std::vector<double> clips = {3}) {
        // Sixty seconds between saves gives each draft its own update time, so the newest-first
        // order is fixed: the last one saved sorts above the first.
        time.advance(60);
        auto draft = remixOf({.seconds = clips});
        // The first clip's cover is saved in the background, stamping the draft's time; it
        // lands before this draft is given its own time and the next one is made.
        EXPECT_TRUE(time.waitFor(
            [&] { return storedDraft(*draft->draftId())->coverPath().has_value(); }, 30));
        // The title and cover are set only after the wait above, so the save below is the one that
        // stands for this draft.
        draft->setTitle(std::move(title));
        draft->setCoverPath(
            zvtest::makeJpeg(fs::path(draft->mediaDirectory()) / "cover.jpg", 80, 80).string());
        // Saving again stamps the draft with the advanced clock and stores the new title and cover
        // path.
        draft->updateRemixDraft();
        return draft;
    }

    std::shared_ptr<ZVDraftViewController> open() {
        auto box = std::make_shared<ZVDraftViewController>();
        nav->pushViewController(box, false);
        // Half a second of window time lets the push finish and the list load before the caller
        // looks at it.
        window.advance(0.5);
        return box;
    }

    std::vector<std::string> shownTitles(ZVDraftViewController& box) {
        std::vector<std::string> titles;
        const long rows = box.tableView()->numberOfRowsInSection(0);
        for (long row = 0; row < rows; ++row) {
            auto cell = std::dynamic_pointer_cast<ZVDraftTableViewCell>(
                box.tableView()->cellForRowAtIndexPath({0, row}));
            // A row whose cell is not a draft cell shows as "?", so a wrong cell type fails the
            // comparison instead of crashing.
            titles.push_back(cell ? cell->labelTitle()->text() : "?");
        }
        return titles;
    }

    bool emptyStateShown(ZVDraftViewController& box) {
        return box.imageViewNoDraft() && ui::testing::isVisible(*box.imageViewNoDraft()) &&
               box.labelNoDraft() && ui::testing::isVisible(*box.labelNoDraft());
    }

    void deleteRow(ZVDraftViewController& box, long row) {
        auto cell = box.tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        // Swiping left reveals the row action, and the delete button is then found by its visible
        // text; each assertion stops the test if nothing responds.
        ASSERT_TRUE(window.swipe(cell, ui::SwipeGestureRecognizer::Left));
        ASSERT_TRUE(window.tapText("删除"));
        window.advance(0.5);
    }

    void shot(const std::string& name) {
        EXPECT_TRUE(ui::testing::screenshot(window.window(),
                                            zvtest::screenshotPath(home.path(), name).string()));
    }

    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(std::make_shared<zvtest::PlainScreen>());
    ui::testing::TestWindow window{nav};
};

TEST_F(DraftBoxTest, ListsDraftsNewestFirstAndDeletesThemWithTheirFiles) {
    auto beach = saveDraft("海边");
    auto untitled = saveDraft(std::string(""));
    auto newest = saveDraft("周末");
    auto box = open();
    EXPECT_EQ(box->title(), "草稿箱");
    // The empty title shows the placeholder text instead of a blank, and the 60-second steps put
    // the last saved draft first.
    EXPECT_EQ(shownTitles(*box), (std::vector<std::string>{"周末", "编辑中...", "海边"}));
    EXPECT_FALSE(box->imageViewNoDraft());
    // The list fills the whole view.
    EXPECT_EQ(box->tableView()->frame(), box->view()->bounds());
    shot("draft-box.png");

    const fs::path folder = untitled->mediaDirectory();
    ASSERT_TRUE(fs::exists(folder / "cover.jpg"));
    deleteRow(*box, 1);
    EXPECT_EQ(shownTitles(*box), (std::vector<std::string>{"周末", "海边"}));
    // Deleting removes the draft's whole media folder, not just its row, and two stored drafts
    // remain.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(storedDraftCount(), 2);

    // The last one going shows the empty state at once, without a reload.
    deleteRow(*box, 0);
    deleteRow(*box, 0);
    EXPECT_EQ(box->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(emptyStateShown(*box));
}

// A title of any length ends before the "编辑" badge instead of running over it.
TEST_F(DraftBoxTest, TextsEndBeforeTheEditBadge) {
    saveDraft("一个很长很长很长很长很长很长很长很长很长很长很长的标题");
    saveDraft("海边");
    auto box = open();
    shot("draft-box-long-title.png");
    for (long row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<ZVDraftTableViewCell>(
            box->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        const gfx::Rect badge = cell->labelEdit()->frame();
        for (const auto& label : {cell->labelTitle(), cell->labelUpdateTime()}) {
            SCOPED_TRACE(label->text());
            EXPECT_GT(label->frame().width(), 0);
            EXPECT_LT(label->frame().maxX(), badge.minX());
        }
    }
}

TEST_F(DraftBoxTest, EmptyStateSitsAboveTheCentre) {
    auto box = open();
    ASSERT_TRUE(emptyStateShown(*box));
    EXPECT_EQ(box->labelNoDraft()->text(), "主人，你还没有保存任何草稿哦");
    const gfx::Rect b = box->view()->bounds();
    const gfx::Rect picture = box->imageViewNoDraft()->frame();
    EXPECT_DOUBLE_EQ(picture.midX(), b.midX());
    // The picture's centre sits 50 points above the view's centre, and the label starts 15 points
    // below the picture.
    EXPECT_DOUBLE_EQ(picture.midY(), b.midY() - 50);
    EXPECT_DOUBLE_EQ(box->labelNoDraft()->frame().minY(), picture.maxY() + 15);
    EXPECT_DOUBLE_EQ(box->labelNoDraft()->frame().midX(), b.midX());
    shot("draft-box-empty.png");

    // A draft saved elsewhere shows up on return and hides the empty state.
    nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
    saveDraft("新的");
    // Popping back to the box is what reloads it; the draft was saved while the box was covered.
    nav->popViewController(false);
    window.advance(0.5);
    EXPECT_EQ(shownTitles(*box), (std::vector<std::string>{"新的"}));
    EXPECT_FALSE(emptyStateShown(*box));
}

TEST_F(DraftBoxTest, ATapPostsTheLoadedDraftAndAPublishedOneIsGoneOnReturn) {
    saveDraft("旧的", {2});
    auto published = saveDraft("发布了", {4, 3});
    auto box = open();

    std::shared_ptr<ZVRemix> posted;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "OpenCameraViewController", {},
        [&](const foundation::Notification& n) { posted = n.object.as<ZVRemix>(); });
    // Row 0 is the published draft because it was saved last.
    ASSERT_TRUE(window.tap(box->tableView()->cellForRowAtIndexPath({0, 0})));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->draftId(), published->draftId());
    // Its items were loaded before the post: the tab bar opens the editor above 6 s.
    EXPECT_EQ(posted->videos().size(), 2u);
    // Clips of 4 s and 3 s give the 7-second total.
    EXPECT_DOUBLE_EQ(posted->getTotalTime().seconds(), 7);

    // Published meanwhile: the post-channel manager deletes it on a global queue.
    nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
    auto deleted = std::make_shared<std::atomic<bool>>(false);
    // The remix is captured by value so the block keeps it alive, and the atomic flag is shared so
    // the main thread can wait on it across threads.
    foundation::DispatchQueue::global().async([posted, deleted] {
        posted->deleteAll();
        *deleted = true;
    });
    ASSERT_TRUE(time.waitFor([&] { return deleted->load(); }));
    nav->popViewController(false);
    window.advance(0.5);
    // Only the draft that was not deleted is left after the return.
    EXPECT_EQ(shownTitles(*box), (std::vector<std::string>{"旧的"}));
}

}  // namespace
