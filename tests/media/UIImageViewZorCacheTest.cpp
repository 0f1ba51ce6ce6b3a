/*
 * Tests for zor_setImageWithURL and ZorResourceDownloader, run against the fixture's local HTTP
 * server and controllable clock. A file registered in ZorResourceManager is shown synchronously,
 * with no request and no completion call. Any other address first shows the placeholder and a
 * loading view: an activity indicator, a tagged ProgressView, or a caller's ZorProgressShowing
 * view. The loaded or failed result then replaces the placeholder. Several cases start a second
 * load on the same view and check that the first load's completion and loading view do not survive
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "media/UIImageView+ZorCache.h"
#include "media/ZorResourceDownloader.h"
#include "media/ZorResourceManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;
using mediatest::MediaTest;
using mediatest::Outcome;

class ZorCacheImageViewTest : public MediaTest {
  protected:
    ZorCacheImageViewTest() {
        // Runs recovery() on the shared registry and gives the view a 100 × 80 frame, which the
        // progress bar's expected geometry depends on.
        ZorResourceManager::sharedInstance().recovery();
        view->setFrame({0, 0, 100, 80});
    }
    std::string jpegBytes(int width, int height) {
        const auto path = zvtest::makeJpeg(home.path() / "fixture.jpg", width, height);
        // Writes a JPEG of the given size into the test home and returns its bytes, so width
        // checks can tell which picture ended up on the view.
        return *foundation::FileManager::readFile(path);
    }
    // The address of a registered 30 × 20 picture.
    std::optional<std::string> registerPicture() {
        auto& registry = ZorResourceManager::sharedInstance();
        // Registry slot 1 with extension "jpg"; the file is written before addResource, which
        // returns the address to load.
        const std::string file = *registry.sanboxPath(1, false, "jpg");
        foundation::FileManager::writeAtomically(file, jpegBytes(30, 20));
        return registry.addResource(file, 1);
    }
    // "/slow.jpg" answers only once the server lets stalled replies go.
    void stallSlowPicture() {
        zvtest::FixtureReply stalled = zvtest::FixtureReply::text("late", "image/jpeg");
        // A stalled reply is held until releaseStalled(), so the load stays in progress while the
        // test acts on it.
        stalled.stall = true;
        server.on("GET", "/slow.jpg", stalled);
    }
    std::shared_ptr<ui::ImageView> view = std::make_shared<ui::ImageView>();
    gfx::ImagePtr placeholder = gfx::Image::withColor(gfx::Color::red(), {5, 5});
    int completions = 0;
    // Completion that only counts calls; a replaced load must leave this count unchanged.
    ZorImageCompletion count() {
        return [this](gfx::ImagePtr, const std::optional<foundation::Error>&, kits::ImageCacheType,
                      const std::string&) { ++completions; };
    }
};

TEST_F(ZorCacheImageViewTest, RegisteredFileShowsAtOnceWithoutNetwork) {
    auto& registry = ZorResourceManager::sharedInstance();
    const std::string path = *registry.sanboxPath(1, false, "jpg");
    foundation::FileManager::writeAtomically(path, jpegBytes(30, 20));
    const auto url = registry.addResource(path, 1);
    ASSERT_TRUE(url);
    // The registered address resolves to the 30-pixel-wide local file before the call returns.
    zor_setImageWithURL(view, *url, placeholder, 0, count());
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size().width, 30);
    time.runUntilIdle();
    // A file served from the registry calls no completion, adds no loading subview and makes no
    // server request.
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ZorCacheImageViewTest, MissingRegisteredFileFallsThroughToTheNetwork) {
    auto& registry = ZorResourceManager::sharedInstance();
    server.on("GET", "/a.jpg", zvtest::FixtureReply::text(jpegBytes(40, 10), "image/jpeg"));
    // Registered under the server's URL, then its file removed.
    const std::string url = server.url("/a.jpg");
    Outcome fetched;
    // resource() downloads the address and registers the file, passing its local path to the
    // success callback.
    registry.resource(
        url, 1, [&](std::string p) { fetched.succeed(p); }, nullptr);
    ASSERT_TRUE(waitFor([&] { return fetched.done(); }));
    time.runUntilIdle();
    // Deleting the registered file makes the next load miss locally and go to the server.
    fs::remove(fetched.values().at(0));

    zor_setImageWithURL(view, url, placeholder, 0, count());
    // While the network load runs, the view shows the placeholder and a single activity indicator,
    // because no progress argument is passed.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ActivityIndicatorView>(view->subviews()[0]));
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    time.runUntilIdle();
    ASSERT_TRUE(view->image());
    // The 40-pixel width shows the server's picture replaced the placeholder.
    EXPECT_EQ(view->image()->size().width, 40);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(registry.resourceForUrl(url));  // the entry stays
}

TEST_F(ZorCacheImageViewTest, ProgressViewIsSharedByLoadsAndRemovedAtTheEnd) {
    server.on("GET", "/b.jpg", zvtest::FixtureReply::text(jpegBytes(8, 8), "image/jpeg"));
    server.on("GET", "/c.jpg", zvtest::FixtureReply::text("no image", "image/jpeg", 404));
    // A trailing nullptr progress argument asks for the built-in ProgressView, tagged
    // kZorCacheProgressViewTag.
    zor_setImageWithURL(view, server.url("/c.jpg"), placeholder, 0, count(), nullptr);
    auto bar =
        std::dynamic_pointer_cast<ui::ProgressView>(view->viewWithTag(kZorCacheProgressViewTag));
    ASSERT_TRUE(bar);
    // The bar is half the view's width and 4 high, centred: x = (100 − 50) / 2 = 25, y = (80 − 4)
    // / 2 = 38.
    EXPECT_EQ(bar->frame(), gfx::Rect(25, 38, 50, 4));
    zor_setImageWithURL(view, server.url("/b.jpg"), placeholder, 0, count(), nullptr);
    // The second load reuses the existing bar instead of adding another.
    EXPECT_EQ(view->subviews().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return completions >= 1; }));
    time.runUntilIdle();
    EXPECT_EQ(completions, 1);  // the first load was replaced
    // The bar is removed once the surviving load ends.
    EXPECT_FALSE(view->viewWithTag(kZorCacheProgressViewTag));
    EXPECT_EQ(view->image()->size().width, 8);
}

// A caller's own progress view that shows a fraction.
class Dial : public ui::View, public ZorProgressShowing {
  public:
    Dial() : ui::View(gfx::Rect{0, 0, 20, 20}) {}
    void setProgress(float fraction) override { shown = fraction; }
    float shown = -1;
};

TEST_F(ZorCacheImageViewTest, TheProgressViewLeavesHoweverItsLoadEnds) {
    stallSlowPicture();
    server.on("GET", "/b.jpg", zvtest::FixtureReply::text(jpegBytes(8, 8), "image/jpeg"));
    const auto registered = registerPicture();
    ASSERT_TRUE(registered);

    struct Case {
        const char* name;
        std::function<void()> next;  // what replaces the load with progress
    };
    // Each case starts a different kind of load over the stalled one: one that must download, and
    // one served synchronously from the registry.
    const Case cases[] = {
        {"a plain load",
         [&] { zor_setImageWithURL(view, server.url("/b.jpg"), placeholder, 0, count()); }},
        {"a registered file",
         [&] { zor_setImageWithURL(view, *registered, placeholder, 0, count()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dial = std::make_shared<Dial>();
        // Passing a caller's view installs it under the progress tag in place of the built-in bar.
        zor_setImageWithURL(view, server.url("/slow.jpg"), placeholder, 0, count(), dial);
        ASSERT_EQ(view->viewWithTag(kZorCacheProgressViewTag), dial);
        // The caller's view advances like the platform's bar.
        updateProgress(*view, 0.25);
        EXPECT_FLOAT_EQ(dial->shown, 0.25f);
        c.next();
        // The caller's view must be gone right after the replacing call and still gone after
        // pending work runs.
        EXPECT_FALSE(view->viewWithTag(kZorCacheProgressViewTag));
        time.runUntilIdle();
        EXPECT_FALSE(view->viewWithTag(kZorCacheProgressViewTag));
    }
    // Lets the held /slow.jpg replies finish so the server can shut down.
    server.releaseStalled();
}

// A load that has ended but whose picture is not yet on the view, replaced
// then (a reused cell given its next post), leaves no picture behind.
TEST_F(ZorCacheImageViewTest, AnEndedLoadReplacedBeforeItsPictureIsSetLeavesNoPicture) {
    server.on("GET", "/old.jpg", zvtest::FixtureReply::text(jpegBytes(40, 10), "image/jpeg"));
    stallSlowPicture();
    const auto registered = registerPicture();
    ASSERT_TRUE(registered);

    struct Case {
        const char* name;
        std::string next;
        std::function<bool(const gfx::ImagePtr&)> shown;  // what the view must show
    };
    // A registered file must appear at once. A stalled address must leave the placeholder, not the
    // old 40-pixel picture.
    const Case cases[] = {
        {"a registered file", *registered,
         [](const gfx::ImagePtr& i) { return i && i->size().width == 30; }},
        {"an address still loading", server.url("/slow.jpg"),
         [&](const gfx::ImagePtr& i) { return i == placeholder; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completions = 0;
        zor_setImageWithURL(view, server.url("/old.jpg"), placeholder, 0, count());
        // Waits until the /old.jpg load has called its completion, then replaces it before pending
        // work runs.
        ASSERT_TRUE(waitFor([&] { return completions == 1; }));
        // No completion for the replacing load; the check only looks at what the view shows.
        zor_setImageWithURL(view, c.next, placeholder, 0, nullptr);
        time.runUntilIdle();
        EXPECT_TRUE(c.shown(view->image()));
    }
    server.releaseStalled();
}

TEST_F(ZorCacheImageViewTest, FailedLoadClearsThePlaceholder) {
    server.on("GET", "/d.jpg", zvtest::FixtureReply::text("nope", "text/plain", 500));
    std::optional<foundation::Error> error;
    zor_setImageWithURL(view, server.url("/d.jpg"), placeholder, 0,
                        [&](gfx::ImagePtr, const std::optional<foundation::Error>& e,
                            kits::ImageCacheType, const std::string&) {
                            error = e;
                            ++completions;
                        });
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    time.runUntilIdle();
    EXPECT_TRUE(error);
    // After a failed load, the view holds no image, not even the placeholder.
    EXPECT_FALSE(view->image());
}

TEST_F(ZorCacheImageViewTest, DownloaderReplacesTheFileAndCanBeCancelled) {
    server.on("GET", "/f", zvtest::FixtureReply::text("new"));
    // The target is longer than the download, so equality with "new" proves the file was replaced,
    // not overwritten in place.
    const std::string path = writeFile("target", "older and longer content");
    Outcome done;
    ZorResourceDownloader::sharedInstance().downloadWithUrl(
        server.url("/f"), path, [&] { done.succeed(); },
        [&](const foundation::Error& e) { done.fail(e); });
    ASSERT_TRUE(waitFor([&] { return done.done(); }));
    EXPECT_FALSE(done.error());
    EXPECT_EQ(foundation::FileManager::readFile(path), "new");

    zvtest::FixtureReply stalled = zvtest::FixtureReply::text("late");
    stalled.stall = true;
    server.on("GET", "/slow", stalled);
    Outcome cancelled;
    auto handle = ZorResourceDownloader::sharedInstance().downloadWithUrl(
        server.url("/slow"), writeFile("slow", ""), [&] { cancelled.succeed(); },
        [&](const foundation::Error& e) { cancelled.fail(e); });
    // Two requests means /f and /slow have both reached the server, so the cancel hits a request
    // in flight.
    ASSERT_TRUE(server.waitForRequests(2));
    handle->cancel();
    ASSERT_TRUE(waitFor([&] { return cancelled.done(); }));
    // The held reply is released only after the cancellation has been reported.
    server.releaseStalled();
    // -999 is the code the cancelled download reports to its failure callback.
    EXPECT_EQ(cancelled.error()->code, -999);

    // Server-sent URLs never reach local files.
    const std::string secret = writeFile("secret", "local only");
    const std::string copy = writeFile("copy", "");
    Outcome local;
    ZorResourceDownloader::sharedInstance().downloadWithUrl(
        "file://" + secret, copy, [&] { local.succeed(); }, local.onError());
    ASSERT_TRUE(waitFor([&] { return local.done(); }));
    ASSERT_TRUE(local.error());
    EXPECT_EQ(local.error()->code, -1002);
    EXPECT_EQ(foundation::FileManager::readFile(copy), "");
}

TEST_F(ZorCacheImageViewTest, ProgressBarWhileLoadingLooksRight) {
    zvtest::FixtureReply stalled = zvtest::FixtureReply::text("late", "image/jpeg");
    stalled.stall = true;
    server.on("GET", "/slow.jpg", stalled);
    auto controller = std::make_shared<ui::ViewController>();
    ui::testing::TestWindow screen(controller);
    controller->view()->setBackgroundColor(gfx::Color::whiteColor());
    view->setFrame({60, 120, 250, 180});
    view->setBackgroundColor(gfx::Color::white(0.2));
    controller->view()->addSubview(view);
    // No placeholder, and nullptr as the progress argument, so the built-in bar is drawn over the
    // view's own background.
    zor_setImageWithURL(view, server.url("/slow.jpg"), nullptr, 0, count(), nullptr);
    updateProgress(*view, 0.4);
    auto bar =
        std::dynamic_pointer_cast<ui::ProgressView>(view->viewWithTag(kZorCacheProgressViewTag));
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->progress(), 0.4f);
    // For the 250 × 180 frame: width 125, x = (250 − 125) / 2 = 62.5, y = (180 − 4) / 2 = 88.
    EXPECT_EQ(bar->frame(), gfx::Rect(62.5, 88, 125, 4));
    const char* keep = std::getenv("ZORVEL_SCREENSHOT_DIR");
    // Set ZORVEL_SCREENSHOT_DIR to a non-empty directory to keep the screenshot; otherwise it goes
    // into the throwaway test home.
    const auto path = (keep && *keep ? fs::path(keep) : home.path()) / "image-view-progress.png";
    EXPECT_TRUE(ui::testing::screenshot(screen.window(), path.string(), 2));
    server.releaseStalled();
    // Releasing the stalled reply lets the load end before the fixture is torn down.
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
}

}  // namespace
