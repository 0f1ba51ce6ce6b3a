/*
 * Tests the picture-publish screen built around an 800×600 noise image. It covers the 140-unit
 * text limit and the placeholder, writing the picture once into the image cache and reusing it for
 * the publish, the hand-over from a worker thread, failure when the cache folder cannot be made,
 * the timing of the members-only tip, and cancelling. settle drains the global dispatch queue and
 * then advances the window, so work posted back to the main queue also runs. The destructor drains
 * the same way before the screen goes away.
 */
#include "publish/ZVPublichPictureForMembershipViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "app/ZVDirectoryManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/publish/PublishTestSupport.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

namespace fs = std::filesystem;

// Records each hand-over and whether it ran on the thread that built the receiver. The mutex
// guards the list because calls may arrive from a worker.
struct PictureReceiver : ZVPublichPictureForMembershipDelegate {
    struct Call {
        std::string path, content;
        gfx::Size size;
        bool forMembership = true;
        bool onMainThread = true;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    // Captured at construction, on the test's main thread.
    std::thread::id mainThread = std::this_thread::get_id();

    void onPublichPicture(ZVPublichPictureForMembershipViewController&, const std::string& path,
                          const std::string& content, gfx::Size size, bool forMembership) override {
        std::lock_guard lock(mutex);
        calls.push_back(
            {path, content, size, forMembership, std::this_thread::get_id() == mainThread});
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Noise, so the JPEG budget matters: at full quality it would be far over 200 KB.
gfx::ImagePtr noisyPicture(int width, int height) {
    gfx::PixelBuffer pixels(width, height);
    // The fixed seed keeps the image, and so its JPEG size, the same on every run.
    std::mt19937 random(7);
    // Each pixel is fully opaque with random RGB.
    for (auto& p : pixels.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return gfx::Image::fromPixels(std::move(pixels));
}

class ZVPublichPictureForMembershipViewControllerTest : public zvtest::ComposeScreenTest {
  protected:
    ZVPublichPictureForMembershipViewControllerTest() { screen->setDelegate(receiver); }
    ~ZVPublichPictureForMembershipViewControllerTest() override {
        foundation::DispatchQueue::global().drain();
        window.runUntilIdle();
    }
    std::string text() const { return screen->textViewEdit()->text(); }
    fs::path imageCache() const {
        return fs::path(ZVDirectoryManager::sharedDirectoryManager().imageCacheDirectory(false));
    }
    std::size_t filesInImageCache() const {
        std::error_code ec;
        std::size_t n = 0;
        // The error-code form of directory_iterator counts a missing cache folder as zero files
        // instead of throwing.
        for (auto it = fs::directory_iterator(imageCache(), ec); !ec && it != fs::end(it); ++it)
            if (it->path().extension() == ".jpg") ++n;
        return n;
    }
    // The global queue's work and what it sent back to the main queue.
    void settle() {
        foundation::DispatchQueue::global().drain();
        window.advance(1);
    }

    std::shared_ptr<PictureReceiver> receiver = std::make_shared<PictureReceiver>();
    std::shared_ptr<ZVPublichPictureForMembershipViewController> screen =
        std::make_shared<ZVPublichPictureForMembershipViewController>(noisyPicture(800, 600));
};

TEST_F(ZVPublichPictureForMembershipViewControllerTest, TextIsCutAt140AndThePlaceholderFollows) {
    present(screen);
    EXPECT_EQ(screen->title(), "");
    EXPECT_FALSE(screen->labelPlaceholder()->isHidden());
    EXPECT_FALSE(ui::testing::isVisible(*screen->membershipButton())) << "never shown";
    ASSERT_TRUE(window.tap(screen->textViewEdit()));
    EXPECT_TRUE(screen->labelPlaceholder()->isHidden());

    // Of 141 characters typed, 140 are kept.
    ASSERT_TRUE(window.typeText(std::string(141, 'a')));
    EXPECT_EQ(text(), std::string(140, 'a'));
    screen->textViewEdit()->setText("");
    std::string pasted;
    for (int i = 0; i < 500; ++i) pasted += "图";
    ASSERT_TRUE(paste(pasted));
    // The limit counts UTF-16 units; each 图 is one unit, so 500 pasted become 140.
    EXPECT_EQ(text(), foundation::utf16Prefix(pasted, 140));
    ASSERT_TRUE(paste("就是这里"));
    // Pasting into a full field leaves the length at 140.
    EXPECT_EQ(foundation::utf16Length(text()), 140u);

    screen->textViewEdit()->setText("");
    // Tapping the background ends editing. With the text empty, the placeholder returns.
    ASSERT_TRUE(window.tapAt({187, 500}));  // the background
    EXPECT_FALSE(window.firstResponder());
    EXPECT_FALSE(screen->labelPlaceholder()->isHidden());

    ASSERT_TRUE(window.tap(screen->textViewEdit()));
    ASSERT_TRUE(window.typeText("海边的日落"));
    ASSERT_TRUE(window.tapAt({187, 500}));
    shoot("publish_picture.png");
}

TEST_F(ZVPublichPictureForMembershipViewControllerTest,
       ThumbnailWritesTheFileOnceAndThePublishReusesIt) {
    present(screen);
    ASSERT_TRUE(window.tap(screen->thumbnail()));
    settle();
    auto detail =
        std::dynamic_pointer_cast<ZVImageDetailViewController>(window.presentedViewController());
    ASSERT_TRUE(detail);
    // localPath is set once the thumbnail tap has written the file.
    ASSERT_TRUE(screen->localPath());
    const std::string path = *screen->localPath();
    EXPECT_EQ(*detail->getImageModelForIndex(0)->imageUrl(), path);
    EXPECT_EQ(filesInImageCache(), 1u);
    screen->dismissViewController(false);
    window.runUntilIdle();

    ASSERT_TRUE(window.tap(screen->textViewEdit()));
    ASSERT_TRUE(window.typeText("caption"));
    // This is the publish item's title as shown, including its two trailing spaces.
    ASSERT_TRUE(window.tapText("发布  "));
    // Publishing disables the item and shows a HUD while the work runs.
    EXPECT_FALSE(screen->publishItem()->isEnabled());
    EXPECT_TRUE(ui::ProgressHUD::HUDForView(screen->view()));
    settle();

    ASSERT_EQ(receiver->count(), 1u);
    const auto call = receiver->calls[0];
    EXPECT_EQ(call.path, path);
    EXPECT_EQ(call.content, "caption");
    EXPECT_FALSE(call.forMembership);
    // The hand-over arrives from the worker, not from the main thread.
    EXPECT_FALSE(call.onMainThread);
    auto written = gfx::Image::fromFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(call.size, written->size());
    EXPECT_EQ(call.size, (gfx::Size{800, 600}));
    // The JPEG fits the 200 KB budget at the original 800×600 size.
    EXPECT_LE(fs::file_size(path), 200u * 1024);
    // There is still one file, so the publish reused the thumbnail's file.
    EXPECT_EQ(filesInImageCache(), 1u);
    EXPECT_FALSE(isPresented()) << "closed after the hand-over";
}

// Where the picture cannot be written, nothing is handed over: the screen
// stays, says so, and the user can try again.
TEST_F(ZVPublichPictureForMembershipViewControllerTest, AFileThatCannotBeWrittenIsNotHandedOver) {
    // Asking for the folder makes it; a plain file takes its place afterwards.
    const fs::path folder = imageCache().parent_path();
    std::error_code ec;
    // With the folder removed and a plain file written in its place, creating the cache directory
    // fails.
    fs::remove_all(folder, ec);
    ASSERT_TRUE(foundation::FileManager::writeAtomically(folder, "not a folder"));
    present(screen);
    ASSERT_TRUE(window.tapText("发布  "));
    settle();
    EXPECT_EQ(receiver->count(), 0u);
    // No path is kept after the failed write.
    EXPECT_FALSE(screen->localPath());
    EXPECT_TRUE(isPresented());
    EXPECT_TRUE(window.viewWithText(ZVPublichPictureForMembershipViewController::kSaveFailedText));
    // The item is enabled again and the HUD is gone, so publishing can be retried.
    EXPECT_TRUE(screen->publishItem()->isEnabled());
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->view()));
}

TEST_F(ZVPublichPictureForMembershipViewControllerTest, MembersOnlySwitchShowsItsTipFor1_5s) {
    present(screen);
    struct Case {
        bool on;
        const char* tip;
    } cases[] = {{true, "只限定会员可见"}, {false, "取消会员限定"}};
    for (const auto& c : cases) {
        // Each click toggles the setting. It starts off, so the first click turns it on.
        screen->clickMembership();
        EXPECT_EQ(screen->isForMembership(), c.on);
        EXPECT_EQ(screen->labelMembershipTip()->text(), c.tip);
        EXPECT_TRUE(ui::testing::isVisible(*screen->membershipSpace()));
        // The tip is still visible at 1.4 s and gone by 1.6 s, which brackets a 1.5 s display.
        window.advance(1.4);
        EXPECT_TRUE(ui::testing::isVisible(*screen->membershipSpace())) << c.tip;
        window.advance(0.2);
        EXPECT_FALSE(ui::testing::isVisible(*screen->membershipSpace())) << c.tip;
    }
}

TEST_F(ZVPublichPictureForMembershipViewControllerTest, CancelReportsNothing) {
    present(screen);
    ASSERT_TRUE(window.tapText("取消"));
    settle();
    EXPECT_FALSE(isPresented());
    EXPECT_EQ(receiver->count(), 0u);
    // Cancelling writes no picture into the cache.
    EXPECT_EQ(filesInImageCache(), 0u);
}

}  // namespace
