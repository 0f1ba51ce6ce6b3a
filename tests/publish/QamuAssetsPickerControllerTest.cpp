/*
 * Exercises the assets picker through a test window. Each test builds a photo library on disk with
 * makePhotos and opens the picker with openAlbumChoice or, further down, with openFromHome and a
 * recording delegate. It then drives the picker with taps and raw touch sequences and checks the
 * ordered selection, the count badges, the alerts, the album drop-down, the empty and denied
 * states, and what is handed to the next screen or delegate. window.advance moves simulated time
 * so that presentations and queued main-queue work finish before each assertion.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "publish/picker/QamuGroupPickerView.h"
#include "publish/picker/QamuGroupViewCell.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/publish/PickerTestSupport.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

using pickertest::PickerTest;
namespace fs = std::filesystem;

// Builds expected relative paths from photo indexes, zero-padded to two digits. For example, {1,
// 4, 0} gives p01.jpg, p04.jpg and p00.jpg. snprintf truncates rather than overruns the 16-byte
// buffer.
std::vector<std::string> names(std::initializer_list<int> indexes) {
    std::vector<std::string> out;
    for (int i : indexes) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        out.push_back(name);
    }
    return out;
}

// Counts every alert shown so far whose message matches exactly, so a test can tell one alert from
// a repeat. Each comparison adds 0 or 1.
std::size_t alertsSaying(const std::string& message) {
    std::size_t n = 0;
    for (const auto& a : ui::testing::shownAlerts()) n += a->message == message;
    return n;
}

// Five photos: the grid shows p04 first, p00 last.
TEST_F(PickerTest, ResultFollowsCheckingOrderAndTheBadgeCounts) {
    makePhotos(5);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->assets().size(), 5u);
    EXPECT_EQ(picker->assets()[0]->relativePath(), "p04.jpg");
    // Because the grid is reversed, items 3, 0 and 4 are p01, p04 and p00. The expected {1, 4, 0}
    // is therefore checking order, not grid order.
    for (long item : {3, 0, 4}) ASSERT_TRUE(tapCheck(*picker, item));
    EXPECT_EQ(picked(*picker), names({1, 4, 0}));
    // Both the label and the done button's title carry the count.
    EXPECT_EQ(picker->labelSelectedCount()->text(), "3");
    EXPECT_EQ(picker->btnDone()->currentTitle().value_or(""), "3");
    EXPECT_TRUE(cell(*picker, 3)->isSelected());
    shoot("picker-checked.png");

    ASSERT_TRUE(tapCheck(*picker, 0));  // the middle one goes …
    EXPECT_EQ(picked(*picker), names({1, 0}));
    ASSERT_TRUE(tapCheck(*picker, 0));  // … and comes back last
    // Rechecking p04 appends it after p00, so its old position is not restored.
    EXPECT_EQ(picked(*picker), names({1, 0, 4}));
    EXPECT_EQ(picker->labelSelectedCount()->text(), "3");
}

TEST_F(PickerTest, TheThirtyFirstCheckIsRefusedUntilOneIsLetGo) {
    makePhotos(31);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    // 31 photos against a limit of 30 leaves exactly one photo to refuse. In grid order, item i is
    // p(30 - i), so item 30 is p00.
    EXPECT_EQ(picker->maximumNumberOfSelection(), 30);
    for (long item = 0; item < 30; ++item) ASSERT_TRUE(tapCheck(*picker, item));
    ASSERT_EQ(picker->orderedSelectedItem().size(), 30u);

    // The tap itself lands, so tapCheck succeeds. The refusal shows only as the alert and an
    // unchanged selection.
    ASSERT_TRUE(tapCheck(*picker, 30));
    EXPECT_EQ(alertsSaying("你最多只能选择30张照片"), 1u);
    EXPECT_EQ(ui::testing::shownAlerts().size(), 1u);  // no video alert: the video limit is 0
    EXPECT_EQ(ui::testing::shownAlerts()[0]->buttonTitles, std::vector<std::string>{"我知道了"});
    EXPECT_EQ(picker->orderedSelectedItem().size(), 30u);
    EXPECT_FALSE(cell(*picker, 30)->isSelected());
    window.pressAlertButton(0);

    // Unchecking item 5 (p25) brings the count to 29, so item 30 is accepted and becomes the last
    // entry.
    ASSERT_TRUE(tapCheck(*picker, 5));  // unchecking is never refused
    ASSERT_TRUE(tapCheck(*picker, 30));
    EXPECT_EQ(picker->orderedSelectedItem().size(), 30u);
    EXPECT_EQ(picker->orderedSelectedItem().back()->relativePath(), "p00.jpg");
    // The count is still 1, which shows no second limit alert was raised.
    EXPECT_EQ(alertsSaying("你最多只能选择30张照片"), 1u);

    // In the viewer: a checked photo may be let go, then another checked.
    ASSERT_TRUE(tapBody(*picker, 0));
    window.advance(1);
    auto viewer =
        std::dynamic_pointer_cast<ZVImageDetailViewController>(picker->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->currentIndexPath().item(), 0);
    shoot("picker-viewer.png");
    // The viewer opened on item 0 (p30), which is checked. The first checkAction drops it to 29
    // and the second re-adds it, now at the end.
    viewer->checkAction();
    EXPECT_EQ(picker->orderedSelectedItem().size(), 29u);
    EXPECT_FALSE(cell(*picker, 0)->isSelected());
    viewer->checkAction();
    EXPECT_EQ(picker->orderedSelectedItem().size(), 30u);
    EXPECT_EQ(picker->orderedSelectedItem().back()->relativePath(), "p30.jpg");
}

TEST_F(PickerTest, ContinueNeedsThreePhotosThenOpensThePhotoSetScreen) {
    makePhotos(4);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->btnFinish()->currentTitle().value_or(""), "继续");
    // With four photos, item i is p(3 - i): items 2 and 0 are p01 and p03, one short of the three
    // needed.
    for (long item : {2, 0}) ASSERT_TRUE(tapCheck(*picker, item));
    ASSERT_TRUE(window.tap(picker->btnFinish()));
    ASSERT_TRUE(window.visibleAlert());
    EXPECT_EQ(window.visibleAlert()->message, "套图至少选择3张照片");
    EXPECT_EQ(window.visibleAlert()->buttonTitles, std::vector<std::string>{"知道了"});
    window.pressAlertButton(0);
    // A stack of one shows nothing was pushed while the alert was up.
    EXPECT_EQ(window.navigationStack().size(), 1u);

    // Item 3 is p00, the third photo, so the hand-over below is p01, p03, p00 in checking order.
    ASSERT_TRUE(tapCheck(*picker, 3));
    ASSERT_TRUE(window.tap(picker->btnFinish()));
    window.advance(1);
    auto screen = std::dynamic_pointer_cast<ZVPublishAlbumPhotoViewController>(
        window.visibleViewController());
    ASSERT_TRUE(screen);
    std::vector<std::string> handed;
    for (const auto& a : screen->assets()) handed.push_back(a->relativePath());
    EXPECT_EQ(handed, names({1, 3, 0}));
}

TEST_F(PickerTest, TheCheckSquareTogglesAndTheRestOpensTheViewer) {
    makePhotos(2);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    // The cases probe the check square at the cell's top-right corner: just inside both of its far
    // edges (1,1 and s-1,s-1), and just outside it along each axis. Each touch should either
    // toggle the selection or open the viewer, never both.
    const double s = QamuAssetsViewCell::checkAreaSide();
    struct Case {
        double fromRight, fromTop;
        bool toggles;
    };
    for (const Case& c : {Case{1, 1, true}, Case{s - 1, s - 1, true}, Case{s + 1, 5, false},
                          Case{5, s + 1, false}}) {
        // The selection is read per case because toggles accumulate across cases.
        const bool before = cell(*picker, 0)->isSelected();
        ASSERT_TRUE(touchCell(*picker, 0, c.fromRight, c.fromTop));
        window.advance(1);
        EXPECT_EQ(cell(*picker, 0)->isSelected() != before, c.toggles)
            << c.fromRight << "," << c.fromTop;
        auto viewer = picker->presentedViewController();
        EXPECT_EQ(viewer != nullptr, !c.toggles) << c.fromRight << "," << c.fromTop;
        if (viewer) {
            // Dismissing without animation returns to the grid before the next case.
            viewer->dismissViewController(false);
            window.advance(1);
        }
    }
}

// A cell acts on a tap: a finger that rests on a photo until the grid hands
// it on and then drags scrolls the grid, and the photo is neither opened nor
// checked; a quick tap still does both.
TEST_F(PickerTest, AFingerThatRestsThenDragsScrollsTheGridAndLeavesThePhotoAlone) {
    makePhotos(40);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    auto grid = picker->collectionView();
    struct Case {
        const char* name;
        double rest;  // before the finger moves or lifts
        bool onCheck, drags;
    } const cases[] = {
        {"resting 0.2 s on the body", 0.2, false, true},
        {"resting 0.5 s on the body", 0.5, false, true},
        {"resting 0.3 s on the check", 0.3, true, true},
        {"a quick tap on the body", 0.05, false, false},
        {"a quick tap on the check", 0.05, true, false},
    };
    auto& w = *window.window();
    // Each gesture takes a fresh touch id, so the window sees a new touch rather than a
    // continuation.
    int id = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = cell(*picker, 17);
        ASSERT_TRUE(target);
        const bool wasChecked = target->isSelected();
        const auto pickedBefore = picked(*picker);
        const double offset = grid->contentOffset().y;
        // A point 6 in from the right and top falls inside the check square; the centre falls on
        // the body.
        const gfx::Point at = target->convertPointToView(
            c.onCheck ? gfx::Point{target->bounds().width() - 6, 6} : target->bounds().center(),
            nullptr);

        w.sendTouches({{++id, ui::TouchPhase::Began, at}});
        window.advance(c.rest);
        gfx::Point p = at;
        // Ten moves of 20 points each drag the finger 200 points upward, which should raise the
        // grid's content offset.
        if (c.drags)
            for (int i = 0; i < 10; ++i) {
                p.y -= 20;
                w.sendTouches({{id, ui::TouchPhase::Moved, p}});
                window.advance(0.02);
            }
        w.sendTouches({{id, ui::TouchPhase::Ended, p}});
        // Three seconds let any deceleration or presentation finish before the outcome is read.
        window.advance(3);

        auto viewer = picker->presentedViewController();
        if (c.drags) {
            EXPECT_GT(grid->contentOffset().y, offset);
            EXPECT_FALSE(viewer);
            EXPECT_EQ(target->isSelected(), wasChecked);
            EXPECT_EQ(picked(*picker), pickedBefore);
        } else {
            EXPECT_EQ(grid->contentOffset().y, offset);
            // A quick tap on the check toggles it; a quick tap on the body opens the viewer
            // instead.
            EXPECT_EQ(viewer != nullptr, !c.onCheck);
            EXPECT_EQ(target->isSelected() != wasChecked, c.onCheck);
        }
        if (viewer) {
            viewer->dismissViewController(false);
            window.advance(1);
        }
    }
}

TEST_F(PickerTest, TheDropDownSwitchesAlbumsAndMarksTheCurrentOne) {
    makePhotos(2);
    makePhotos(3, "Trip", 100);
    fs::create_directories(library / "Clips");
    // This builds a third album holding only a silent video, which the picker is expected to leave
    // out.
    zvtest::VideoFixture clip;
    clip.withAudio = false;
    zvtest::makeVideo(library / "Clips" / "c.mp4", clip);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->groups().size(), 2u);  // the video-only album is not listed
    EXPECT_EQ(picker->groups()[0]->name(), "Camera Roll");
    // The button shows the display title for Camera Roll, not the group's raw name.
    EXPECT_EQ(picker->btnTitle()->currentTitle().value_or(""), "相机胶卷");

    ASSERT_TRUE(window.tap(picker->btnTitle()));
    window.advance(1);
    EXPECT_TRUE(picker->groupPicker()->isOpen());
    // The open drop-down sits at y 0. After closing, its minY goes negative, above the picker's
    // top.
    EXPECT_EQ(picker->groupPicker()->frame().minY(), 0);
    auto row = [&](long r) {
        return std::dynamic_pointer_cast<QamuGroupViewCell>(
            picker->groupPicker()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
    };
    ASSERT_TRUE(row(0) && row(1));
    EXPECT_EQ(row(0)->textLabel()->text(), "相机胶卷");
    EXPECT_EQ(row(1)->textLabel()->text(), "Trip");
    // The detail text is the album's photo count.
    EXPECT_EQ(row(1)->detailTextLabel()->text(), "3");
    // Only the current album's row shows its accessory.
    EXPECT_FALSE(row(0)->accessoryView()->isHidden());
    EXPECT_TRUE(row(1)->accessoryView()->isHidden());
    shoot("picker-dropdown.png");

    ASSERT_TRUE(window.tap(row(1)));
    // settle waits for the Trip album to load before the grid is checked.
    settle(picker);
    window.advance(1);
    EXPECT_FALSE(picker->groupPicker()->isOpen());
    EXPECT_LT(picker->groupPicker()->frame().minY(), 0);
    EXPECT_EQ(picker->btnTitle()->currentTitle().value_or(""), "Trip");
    ASSERT_EQ(picker->assets().size(), 3u);
    // The Trip album is also listed newest first, with paths relative to the library root.
    EXPECT_EQ(picker->assets()[0]->relativePath(), "Trip/p02.jpg");
    EXPECT_TRUE(row(1)->isSelected());
    EXPECT_FALSE(row(0)->isSelected());
}

TEST_F(PickerTest, EmptyAlbumAndNoAccessViewsSayWhy) {
    {
        // This scope runs with an empty library and releases its picker before access is denied
        // below.
        auto picker = openAlbumChoice();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(ui::testing::isVisible(*picker->noAssetView()));
        auto text = [&](int tag) {
            return std::static_pointer_cast<ui::Label>(
                       QamuAssetsPickerController::findSubview(*picker->noAssetView(), tag))
                ->text();
        };
        EXPECT_EQ(text(QamuAssetsPickerController::kTagNoAssetTitle), "没有照片");
        EXPECT_NE(text(QamuAssetsPickerController::kTagNoAssetMessage).find("Library/Photos"),
                  std::string::npos);
        // The top bar stays usable over the empty view.
        EXPECT_TRUE(ui::testing::isVisible(*picker->btnClose()));
        shoot("picker-empty.png");
        ASSERT_TRUE(window.tap(picker->btnClose()));
        window.advance(1);
        EXPECT_FALSE(shell->presentedViewController());
    }
    // ScopedEnv keeps the denied setting for the rest of this test only.
    ScopedEnv denied("ZORVEL_PHOTO_LIBRARY_ACCESS", "denied");
    makePhotos(2);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->noAccessView());
    EXPECT_TRUE(ui::testing::isVisible(*picker->noAccessView()));
    // The two photos exist on disk, yet none are listed while access is denied.
    EXPECT_TRUE(picker->assets().empty());
    EXPECT_EQ(picker->btnTitle()->currentTitle().value_or(""), "照片被禁用");
    EXPECT_FALSE(picker->btnCamera()->isEnabled());
    EXPECT_FALSE(picker->btnDone()->isEnabled());
    shoot("picker-no-access.png");
    // The finish button still answers: three photos are needed.
    ASSERT_TRUE(window.tap(picker->btnFinish()));
    // Nothing can be checked without access, so finishing meets the three-photo rule.
    EXPECT_EQ(window.visibleAlert()->message, "套图至少选择3张照片");
}

TEST_F(PickerTest, DeletingACheckedPhotosFileDropsItFromTheSelection) {
    auto files = makePhotos(4);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    for (long item : {0, 1, 2}) ASSERT_TRUE(tapCheck(*picker, item));
    // Grid items 0, 1 and 2 were p03, p02 and p01, checked in that order. Removing p02 should
    // leave p03 then p01.
    fs::remove(files[2]);  // p02, the second one checked
    // This waits until the reload finishes with three assets. runUntilIdle then flushes the
    // main-queue cell updates.
    ASSERT_TRUE(time.waitFor([&] { return picker->assets().size() == 3 && !picker->isLoading(); }));
    window.runUntilIdle();
    EXPECT_EQ(picked(*picker), names({3, 1}));
    EXPECT_EQ(picker->labelSelectedCount()->text(), "2");
    // After the reload, items 0, 1 and 2 are p03, p01 and p00, so only the first two stay checked.
    EXPECT_TRUE(cell(*picker, 0)->isSelected());
    EXPECT_TRUE(cell(*picker, 1)->isSelected());
    EXPECT_FALSE(cell(*picker, 2)->isSelected());
}

TEST_F(PickerTest, TheCameraButtonSaysThereIsNoCamera) {
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(window.tap(picker->btnCamera()));
    ASSERT_TRUE(window.visibleAlert());
    EXPECT_EQ(window.visibleAlert()->title, "错误");
    EXPECT_EQ(window.visibleAlert()->message, "这台设备没有相机");
    EXPECT_EQ(window.visibleAlert()->buttonTitles, std::vector<std::string>{"OK"});
}

// ---- Mode 0, as the user home page opens it for its personal album.

struct HomeDelegate : QamuAssetsPickerControllerDelegate {
    // The optional tells "never called" apart from "called with an empty list".
    std::optional<std::vector<av::LibraryAssetPtr>> result;
    void didFinishPickingAsserts(const std::vector<av::LibraryAssetPtr>& assets) override {
        result = assets;
    }
};

class PlainPickerTest : public PickerTest {
  protected:
    // Opens the picker as mode 0 with a video limit of 0 and the given photo limit, then lets
    // presentation and loading finish.
    std::shared_ptr<QamuAssetsPickerController> openFromHome(std::int64_t photoLimit) {
        auto picker = std::make_shared<QamuAssetsPickerController>();
        picker->setDelegate(home);
        picker->setMaximumNumberOfSelectionVideo(0);
        picker->setMaximumNumberOfSelectionPhoto(photoLimit);
        shell->presentViewController(picker, true);
        window.advance(1);
        settle(picker);
        return picker;
    }
    std::shared_ptr<HomeDelegate> home = std::make_shared<HomeDelegate>();
};

TEST_F(PlainPickerTest, FinishingWithNothingHandsOverAnEmptyListAndCloses) {
    const int albumPhotos = 5;
    // A photo limit of 20 - 5 = 15 comes back as the maximum selection.
    auto picker = openFromHome(20 - albumPhotos);
    EXPECT_EQ(picker->pickerMode(), 0);
    EXPECT_EQ(picker->maximumNumberOfSelection(), 15);
    EXPECT_EQ(picker->btnFinish()->currentTitle().value_or(""), "完成");
    ASSERT_TRUE(window.tap(picker->btnFinish()));
    window.advance(1);
    // The delegate is called even with nothing picked, and gets an empty list.
    ASSERT_TRUE(home->result);
    EXPECT_TRUE(home->result->empty());
    EXPECT_FALSE(shell->presentedViewController());
}

TEST_F(PlainPickerTest, WithoutAPhotoLimitTheGridListsVideosThatOpenNothing) {
    makePhotos(1);
    zvtest::VideoFixture clip;
    clip.withAudio = false;
    zvtest::makeVideo(library / "v.mp4", clip);
    auto picker = openFromHome(0);
    // A photo limit of 0 switches the filter to videos, so one photo plus one video lists just the
    // video.
    EXPECT_EQ(picker->assetsFilter(), av::AssetsFilter::AllVideos);
    ASSERT_EQ(picker->assets().size(), 1u);
    EXPECT_EQ(cell(*picker, 0)->type(), av::kAssetTypeVideo);
    EXPECT_EQ(cell(*picker, 0)->title(), "0:02");
    ASSERT_TRUE(tapBody(*picker, 0));
    window.advance(1);
    // Tapping a video opens no viewer.
    EXPECT_FALSE(picker->presentedViewController());

    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are truncated, not rounded: 59.6 gives 0:59, and 3599.9 gives 59:59 rather than
    // 1:00:00. From an hour up, an hours field appears, so 3725 gives 1:02:05.
    for (const Case& c : {Case{59, "0:59"}, Case{59.6, "0:59"}, Case{3725, "1:02:05"},
                          Case{3599.9, "59:59"}, Case{0, "0:00"}})
        EXPECT_EQ(QamuAssetsViewCell::getTimeStringOfTimeInterval(c.seconds), c.text);
}

// The album is read on a worker; until its answer lands on the main queue the
// grid still counts the old items. Touches delivered without turning the run
// loop keep that gap open for sure: the drop-down switch, then a scroll.
TEST_F(PlainPickerTest, ScrollingWhileAnotherAlbumIsReadKeepsTheOldGridUntilTheSwap) {
    makePhotos(40);
    makePhotos(2, "Trip", 100);
    struct Case {
        const char* caller;
        std::function<std::shared_ptr<QamuAssetsPickerController>()> open;
    };
    // The same race is checked in both the album-choice and home modes.
    const Case cases[] = {
        {"photo set", [&] { return openAlbumChoice(); }},
        {"album add tile", [&] { return openFromHome(20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        auto picker = c.open();
        ASSERT_TRUE(picker);
        ASSERT_EQ(picker->assets().size(), 40u);
        ASSERT_TRUE(window.tap(picker->btnTitle()));
        window.advance(1);
        auto row =
            picker->groupPicker()->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
        ASSERT_TRUE(row);

        auto& w = *window.window();
        int id = 1000;
        // Sends one touch: the first point is Began, the last is Ended, and any in between are
        // Moved. A two-point list is a plain tap. Layout runs without advancing time, so the album
        // read stays pending.
        auto touches = [&](std::vector<gfx::Point> points) {
            ++id;
            for (std::size_t i = 0; i < points.size(); ++i)
                w.sendTouches({{id,
                                i == 0                  ? ui::TouchPhase::Began
                                : i + 1 < points.size() ? ui::TouchPhase::Moved
                                                        : ui::TouchPhase::Ended,
                                points[i]}});
            w.layoutForDisplay();
        };
        const gfx::Point onRow = row->convertPointToView(row->bounds().center(), nullptr);
        // The same point twice is a tap on the Trip row.
        touches({onRow, onRow});
        ASSERT_EQ(picker->btnTitle()->currentTitle().value_or(""), "Trip");
        // The title has switched but loading is still under way, so the swap has not landed yet.
        ASSERT_TRUE(picker->isLoading());
        const gfx::Rect grid = picker->collectionView()->convertRectToView(
            picker->collectionView()->bounds(), nullptr);
        std::vector<gfx::Point> drag;
        // Eleven points start 20 above the grid's bottom and climb in 40-point steps, an upward
        // drag of 400 points.
        for (int i = 0; i <= 10; ++i) drag.push_back({grid.midX(), grid.maxY() - 20 - 40.0 * i});
        touches(drag);
        EXPECT_GT(picker->collectionView()->contentOffset().y, 0);
        EXPECT_EQ(picker->assets().size(), 40u);  // the old list until the swap

        settle(picker);
        ASSERT_EQ(picker->assets().size(), 2u);
        EXPECT_EQ(picker->assets()[0]->relativePath(), "Trip/p01.jpg");
        auto first = cell(*picker, 0);
        ASSERT_TRUE(first);
        // The first cell is bound to the new list's first asset, not to a leftover from the old
        // grid.
        EXPECT_EQ(first->asset(), picker->assets()[0]);
        // The picker is closed so the next case presents a fresh one.
        ASSERT_TRUE(window.tap(picker->btnClose()));
        window.advance(1);
    }
}

}  // namespace
