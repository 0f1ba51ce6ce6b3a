// The picture sending screen: the caption's rules, the JPEG it hands over,
// how it closes when presented or pushed, and a picture that cannot be written.
#include "messaging/screens/ZVPublishPictureViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "app/ZVDirectoryManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/publish/PublishTestSupport.h"

namespace zv_publish_picture_view_controller_test {

namespace fs = std::filesystem;
using Screen = ZVPublishPictureViewController;

// Records each delegate hand-over along with whether it arrived on the test's thread. The mutex
// guards the list because the screen may call from a background queue.
struct PictureReceiver : ZVPublishPictureViewControllerDelegate {
    struct Call {
        std::string path, content;
        gfx::Size size;
        bool onMainThread = true;
    };
    std::mutex mutex;
    std::vector<Call> calls;
    // Captured when the fixture builds the receiver, which happens on the test thread, so a match
    // in the hand-over means the call came from that thread.
    std::thread::id mainThread = std::this_thread::get_id();

    void onPublichPicture(Screen&, const std::string& path, const std::string& content,
                          gfx::Size size) override {
        std::lock_guard lock(mutex);
        calls.push_back({path, content, size, std::this_thread::get_id() == mainThread});
    }
    // Takes the lock because a background hand-over may still be appending. The tests read calls
    // directly only after settle() has drained the queue.
    std::size_t count() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// An evening sky over the sea, for the eye.
gfx::ImagePtr sunsetPicture(int width, int height) {
    gfx::PixelBuffer pixels(width, height);
    for (int y = 0; y < height; ++y) {
        // t runs from 0 at the top row to just under 1 at the bottom, and rows past 0.62 are sea.
        // For height 1000 and row 700, t is 0.7, so the row is sea with r = 40+60·0.3 = 58, g =
        // 70+50·0.3 = 85 and b = 120+40·0.7 = 148.
        const double t = double(y) / height;
        const bool sea = t > 0.62;
        const auto r = std::uint32_t(sea ? 40 + 60 * (1 - t) : 250 - 80 * t);
        const auto g = std::uint32_t(sea ? 70 + 50 * (1 - t) : 150 - 60 * t);
        const auto b = std::uint32_t(sea ? 120 + 40 * t : 90 + 120 * t);
        for (int x = 0; x < width; ++x)
            pixels.pixels[std::size_t(y) * width + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return gfx::Image::fromPixels(std::move(pixels));
}

// Noise, so the 200 KB budget matters: at full quality it would be far over.
gfx::ImagePtr noisyPicture(int width, int height) {
    gfx::PixelBuffer pixels(width, height);
    // The fixed seed makes the noise, and so the JPEG sizes, the same on every run. Each pixel is
    // opaque with random low 24 bits.
    std::mt19937 random(11);
    for (auto& p : pixels.pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
    return gfx::Image::fromPixels(std::move(pixels));
}

class ZVPublishPictureViewControllerTest : public zvtest::ComposeScreenTest {
  protected:
    // Drains the global queue and the window so that no background write or pending animation from
    // one test outlives it.
    ~ZVPublishPictureViewControllerTest() override {
        foundation::DispatchQueue::global().drain();
        window.runUntilIdle();
    }
    std::shared_ptr<Screen> makeScreen(bool withDelegate = true) {
        auto screen = std::make_shared<Screen>();
        // Picked before the view is loaded; the JPEG test checks that the image view still shows
        // it once presented.
        screen->pickImage(noisyPicture(900, 700));  // before the view exists
        // Off by default so an empty caption may be sent. The required-caption test turns it back
        // on.
        screen->setMustHasContent(false);
        // Leaving the delegate out gives the pushed case in which nobody is told of the picture.
        if (withDelegate) screen->setDelegate(receiver);
        return screen;
    }
    std::string caption(const Screen& s) const { return s.textViewDesc()->text(); }
    fs::path imageCache() const {
        return fs::path(ZVDirectoryManager::sharedDirectoryManager().imageCacheDirectory(false));
    }
    // Lets the background write finish, then advances the window one step so the main-thread
    // follow-up (closing, toasts) runs.
    void settle() {
        foundation::DispatchQueue::global().drain();
        window.advance(1);
    }

    std::shared_ptr<PictureReceiver> receiver = std::make_shared<PictureReceiver>();
};

// What reaches the delegate for what the user did with the caption.
TEST_F(ZVPublishPictureViewControllerTest, TheCaptionIsCutCleanedAndHandedOver) {
    struct Case {
        const char* name;
        std::function<void(Screen&)> edit;
        std::string shown, count, handedOver;
    };
    // 81 characters is one over the 80-character limit, so both typing and pasting should stop at
    // a80.
    const std::string a81(81, 'a'), a80(80, 'a');
    // Focusing the text view clears the placeholder, so each edit starts from an empty field.
    auto startEditing = [this](Screen& s) { ASSERT_TRUE(window.tap(s.textViewDesc())); };
    const Case cases[] = {
        {"placeholder left", [](Screen&) {}, Screen::kPlaceholder, "0/80", ""},
        {"81 typed",
         [&](Screen& s) {
             startEditing(s);
             ASSERT_TRUE(window.typeText(a81));
         },
         a80, "80/80", a80},
        {"81 pasted",
         [&](Screen& s) {
             startEditing(s);
             ASSERT_TRUE(paste(a81));
         },
         a80, "80/80", a80},
        {"line breaks pasted",
         [&](Screen& s) {
             startEditing(s);
             // The field keeps the line breaks and the counter includes them: four characters plus
             // three break characters give 7. The hand-over drops them, giving "海边日落".
             ASSERT_TRUE(paste("海边\r\n日落\n"));
         },
         "海边\r\n日落\n", "7/80", "海边日落"},
        {"return ends editing",
         [&](Screen& s) {
             startEditing(s);
             ASSERT_TRUE(window.typeText("晚霞"));
             ASSERT_TRUE(window.pressReturn());
             EXPECT_FALSE(window.firstResponder());
         },
         "晚霞", "2/80", "晚霞"},
        {"emptied field",
         [&](Screen& s) {
             startEditing(s);
             // Tapping the picture ends editing; the emptied field shows the placeholder again,
             // yet an empty caption is handed over, not the placeholder text.
             EXPECT_EQ(s.textViewDesc()->text(), "") << "the placeholder goes on editing";
             ASSERT_TRUE(window.tap(s.imageViewPicked()));
         },
         Screen::kPlaceholder, "0/80", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen();
        present(screen);
        c.edit(*screen);
        window.runUntilIdle();
        EXPECT_EQ(caption(*screen), c.shown);
        EXPECT_EQ(screen->labelTextCount()->text(), c.count);
        // The receiver is shared across cases, so each case is checked against the count it
        // started with, expecting exactly one more.
        const std::size_t before = receiver->count();
        ASSERT_TRUE(window.tapText("发送  "));
        settle();
        ASSERT_EQ(receiver->count(), before + 1);
        EXPECT_EQ(receiver->calls.back().content, c.handedOver);
        // Each case makes and presents a fresh screen, so a successful send must have dismissed
        // the previous one.
        EXPECT_FALSE(isPresented()) << "closed after the hand-over";
    }
}

TEST_F(ZVPublishPictureViewControllerTest, TheJpegIsSmallInTheImageCacheAndHandedOverOffMain) {
    auto screen = makeScreen();
    present(screen);
    EXPECT_EQ(screen->imageViewPicked()->image(), screen->imagePicked());
    // The panel rides on the keyboard.
    const double height = screen->view()->bounds().height();
    ASSERT_TRUE(window.tap(screen->textViewDesc()));
    window.runUntilIdle();
    // While the caption is edited, the bottom panel's lower edge sits at the keyboard's top; after
    // editing ends it returns to the view's bottom.
    EXPECT_DOUBLE_EQ(screen->viewBottom()->frame().maxY(),
                     height - ui::Application::kKeyboardHeight);
    ASSERT_TRUE(window.tap(screen->imageViewPicked()));
    window.runUntilIdle();
    EXPECT_DOUBLE_EQ(screen->viewBottom()->frame().maxY(), height);

    ASSERT_TRUE(window.tapText("发送  "));
    // Checked before settle(): while the write is in flight, sending is disabled and a progress
    // HUD covers the view.
    EXPECT_FALSE(screen->publishItem()->isEnabled());
    EXPECT_TRUE(ui::ProgressHUD::HUDForView(screen->view()));
    settle();
    ASSERT_EQ(receiver->count(), 1u);
    const auto call = receiver->calls[0];
    // The JPEG is written and handed over from the background queue, not the main thread.
    EXPECT_FALSE(call.onMainThread);
    EXPECT_TRUE(fs::equivalent(fs::path(call.path).parent_path(), imageCache()));
    EXPECT_EQ(fs::path(call.path).extension(), ".jpg");
    // With the noisy 900×700 source, staying under 200 KB depends on the screen's compression, not
    // on the picture being small.
    EXPECT_LE(fs::file_size(call.path), 200u * 1024);
    auto written = gfx::Image::fromFile(call.path);
    ASSERT_TRUE(written);
    // The size handed over must match the decoded file, whatever scaling the screen applied to the
    // picked image.
    EXPECT_EQ(call.size, written->size());
}

// The picture is not handed over when it cannot be written: the screen stays,
// says so, and the user can send again.
TEST_F(ZVPublishPictureViewControllerTest, APictureThatCannotBeWrittenIsNotHandedOver) {
    auto screen = makeScreen();
    // Asking for the folder makes it; a plain file takes its place afterwards.
    const fs::path folder = imageCache().parent_path();
    std::error_code ec;
    // Removing the image cache's parent and writing a plain file at that path makes creating the
    // cache folder fail when the send asks for it.
    fs::remove_all(folder, ec);
    ASSERT_TRUE(foundation::FileManager::writeAtomically(folder, "not a folder"));
    present(screen);
    ASSERT_TRUE(window.tapText("发送  "));
    settle();
    EXPECT_EQ(receiver->count(), 0u);
    EXPECT_TRUE(isPresented());
    EXPECT_TRUE(window.viewWithText(Screen::kSaveFailedText));
    // After the failure, send is re-enabled and the HUD is gone, so the user can try again.
    EXPECT_TRUE(screen->publishItem()->isEnabled());
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->view()));
}

TEST_F(ZVPublishPictureViewControllerTest, AMissingRequiredCaptionIsRefusedAndSendCanBeRetried) {
    auto screen = makeScreen();
    // Required caption with nothing typed: the send is refused before any write happens.
    screen->setMustHasContent(true);
    present(screen);
    ASSERT_TRUE(window.tapText("发送  "));
    settle();
    EXPECT_EQ(receiver->count(), 0u);
    EXPECT_TRUE(window.viewWithText("请填写内容"));
    // The refusal puts focus back in the caption so the user can type straight away.
    EXPECT_EQ(window.firstResponder(), screen->textViewDesc());
    EXPECT_TRUE(screen->publishItem()->isEnabled());
    ASSERT_TRUE(window.typeText("有字了"));
    window.advance(3);  // the toast over the bar goes
    ASSERT_TRUE(window.tapText("发送  "));
    settle();
    ASSERT_EQ(receiver->count(), 1u);
    EXPECT_EQ(receiver->calls[0].content, "有字了");
}

// Presented, it is dismissed; pushed, it is popped unless its caller is told
// of the picture and closes it itself.
TEST_F(ZVPublishPictureViewControllerTest, ItClosesTheWayItWasShown) {
    struct Case {
        const char* name;
        // staysOnTop means the screen is still the top of the navigation stack after the tap,
        // because a told delegate is left to close it.
        bool pushed, delegate, send, staysOnTop;
    };
    const Case cases[] = {
        {"presented, cancel", false, true, false, false},
        {"presented, send", false, true, true, false},
        {"pushed, cancel", true, true, false, false},
        {"pushed, send, told", true, true, true, true},
        {"pushed, send, nobody told", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen(c.delegate);
        std::shared_ptr<ui::NavigationController> nav;
        if (c.pushed) {
            // A plain root screen under the pushed one gives the navigation controller something
            // to pop back to.
            nav = std::make_shared<ZVBaseNavigationController>(
                std::make_shared<zvtest::PlainScreen>());
            host->presentViewController(nav, false);
            window.runUntilIdle();
            nav->pushViewController(screen, false);
            window.runUntilIdle();
        } else {
            present(screen);
        }
        ASSERT_TRUE(window.tapText(c.send ? "发送  " : "取消"));
        settle();
        if (c.pushed) {
            // Only the told-delegate send leaves the screen on top; cancel, or a send with no
            // delegate, pops it.
            EXPECT_EQ(nav->viewControllers().back() == screen, c.staysOnTop);
            EXPECT_TRUE(isPresented());
            EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->view()));
            // Dismisses the navigation controller so the next case starts with nothing presented.
            host->dismissViewController(false);
            window.runUntilIdle();
        } else {
            EXPECT_FALSE(isPresented());
        }
        // Whichever way it closed, the status bar must be visible again afterwards.
        EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
    }
}

TEST_F(ZVPublishPictureViewControllerTest, Screenshot) {
    auto screen = makeScreen();
    // Replaces the noise with the sunset so the screenshots show a recognisable picture.
    screen->pickImage(sunsetPicture(750, 1000));
    present(screen);
    ASSERT_TRUE(window.tap(screen->textViewDesc()));
    ASSERT_TRUE(window.typeText("傍晚的海边，风很大，浪也很大，可是真的好看。"));
    window.advance(1);
    // Shot while editing, with the keyboard up and the panel resting on it.
    shoot("publish_picture_send_keyboard.png");
    ASSERT_TRUE(window.tap(screen->imageViewPicked()));
    window.advance(1);
    // Shot after editing ends, with the panel back at the bottom.
    shoot("publish_picture_send.png");
}

}  // namespace zv_publish_picture_view_controller_test
