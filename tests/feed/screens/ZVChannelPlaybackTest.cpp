/*
 * Tests how the channel page plays video rows: which row starts by itself depending on network
 * status, price, ownership and scrolling; taps on the cover; locked posts; deleting or reporting a
 * post; opening at a given post; and the full-screen player. The fixture serves one clip file to
 * every video post and sets the shared network tool's status for each test. Tests call setNetwork
 * before open, because the page picks a row to start as the list first settles. Loops that run
 * several cases pop and drop the page at the end of each case, so the next open pushes a fresh
 * screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "app/ZVNetworkTool.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVFullScreenPlayViewController.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PlayerLayer.h"
#include "tests/feed/screens/VideoCellTestSupport.h"

namespace {

using chantest::kChannel;
using chantest::pageReply;
using chantest::postJson;
using json = nlohmann::json;
using zvtest::FixtureReply;

// Rectangles that come out of a rotation are compared within 1e-6 on each component, because exact
// equality can fail after floating-point math.
void expectNear(const gfx::Rect& a, const gfx::Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
    EXPECT_NEAR(a.width(), b.width(), 1e-6);
    EXPECT_NEAR(a.height(), b.height(), 1e-6);
}

// Hears the network tool's notices.
struct NetworkProbe : ZVNetworkDelegate {
    // Any notice counts, whatever the old and new status values are.
    bool heard = false;
    void networkChangedTo(std::uint64_t, std::uint64_t) override { heard = true; }
};

// The channel page over video posts served by the fixture server, with the
// network status set per test.
class ChannelPlaybackTest : public chantest::VideoCellFixture {
  protected:
    // Set by open and reset at the end of each looped case.
    std::shared_ptr<ZVChannelViewController> page;

    // The tool is settled first, so its own first reading cannot overwrite the WiFi status set
    // below. The clip is read whole from clip(true) and served as a video/mp4 body.
    ChannelPlaybackTest() {
        settleNetworkTool();
        std::ifstream in(clip(true), std::ios::binary);
        server.on(
            "GET", "/v/clip.mp4",
            FixtureReply::text(std::string{std::istreambuf_iterator<char>(in), {}}, "video/mp4"));
        setNetwork(ZVNetworkTool::ReachableViaWiFi);
    }
    // The network tool and the current device are shared across tests, so both are returned to
    // NotReachable and portrait for the next test.
    ~ChannelPlaybackTest() override {
        setNetwork(ZVNetworkTool::NotReachable);
        ui::Device::current().setSensedOrientation(ui::DeviceOrientation::Portrait);
    }
    // The tool's first reading of this machine's network arrives a moment
    // after it is made and would overwrite the status a test sets.
    void settleNetworkTool() {
        // The tool is a shared instance, so the wait only has to happen once per process. The
        // probe is registered before the tool is first made, so its first notice cannot be missed.
        // The wait gives up after a limit of 3.
        static bool settled = false;
        if (settled) return;
        settled = true;
        auto probe = std::make_shared<NetworkProbe>();
        zvbus::registerObserver<ZVNetworkDelegate>(probe);
        ZVNetworkTool::sharedNetworkTool();
        time.waitFor([&] { return probe->heard; }, 3);
        zvbus::unregisterObserver<ZVNetworkDelegate>(probe.get());
    }
    static void setNetwork(std::uint64_t status) {
        ZVNetworkTool::sharedNetworkTool().setNetworkStatus(status);
    }
    // Keys in extra overwrite the base post; for example, {"price", 30} makes the post paid.
    json video(long long postId, const json& extra = json::object()) {
        json p = postJson(postId, 1, {{"resourceUrl", server.url("/v/clip.mp4")}});
        p.update(extra);
        return p;
    }
    // Opens the page on these posts and lets the first start happen.
    void open(const json& posts, std::shared_ptr<ZVChannelViewController> screen = nullptr) {
        // The list reply has to be in place before push, because the page asks for its posts when
        // it opens. A caller passes its own screen when it must set a placeholder first.
        server.on("POST", "/post/listV2", FixtureReply::json(pageReply(posts)));
        if (!screen) screen = ZVChannelViewController::initWithChannelId(kChannel);
        page = std::move(screen);
        push(page);
        ASSERT_TRUE(until([&] { return page->postList().size() == posts.size(); }));
        // Running until idle lets the page's automatic first start happen.
        window.runUntilIdle();
    }
    // Gives null for a row with no cell loaded or a cell that is not a video cell.
    std::shared_ptr<ZVPostCellVideo> cellAt(long row) {
        return std::dynamic_pointer_cast<ZVPostCellVideo>(
            page->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Scrolls as a drag would, then ends it with or without deceleration.
    void dragTo(double y, bool decelerate) {
        auto& table = *page->tableView();
        table.setContentOffset({0, y});
        window.runUntilIdle();
        page->scrollViewDidEndDragging(table, decelerate);
        window.runUntilIdle();
    }
    // Rows come back in ascending order. Rows without a loaded cell are skipped.
    std::vector<int> playingRows() {
        std::vector<int> rows;
        for (long r = 0; r < long(page->postList().size()); ++r)
            if (auto cell = cellAt(r); cell && cell->isPlaying()) rows.push_back(int(r));
        return rows;
    }
    bool untilReady(const std::shared_ptr<ZVPostCellVideo>& cell) {
        return cell && VideoCellFixture::untilReady(*cell);
    }
};

TEST_F(ChannelPlaybackTest, TheBandAndThePictureRectangle) {
    open(json::array({video(1)}));
    const gfx::Rect band = page->centerRespondVideoRect();
    // For the 375×667 window the band is half as tall as the width: y = (667 − 60 − 187.5) / 2 =
    // 209.75, height 187.5.
    EXPECT_EQ(band, (gfx::Rect{0, (667 - 60 - 187.5) / 2, 375, 187.5}));
    EXPECT_EQ(ZVChannelViewController::getCellVideoRect(), (gfx::Rect{55, 47, 310, 310}));
}

// Three square video rows: opened at the bottom, only the last one's picture
// crosses the band.
TEST_F(ChannelPlaybackTest, OnlyWiFiStartsByItselfAndATapAlwaysPlays) {
    struct Case {
        std::uint64_t network;
        bool starts;
    };
    // Every case pops the page and resets it at its end, so each open starts from a new screen on
    // the status just set.
    for (const auto& c :
         {Case{ZVNetworkTool::ReachableViaWiFi, true}, Case{ZVNetworkTool::ReachableViaWWAN, false},
          Case{ZVNetworkTool::NotReachable, false}}) {
        SCOPED_TRACE(c.network);
        setNetwork(c.network);
        open(json::array({video(1), video(2), video(3)}));
        // On WiFi only the bottom row plays at open. After a drag to the top with no deceleration,
        // row 0 takes over and row 2 stops.
        EXPECT_EQ(playingRows(), c.starts ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(page->playingCell() == cellAt(2), c.starts);
        dragTo(0, false);
        EXPECT_EQ(playingRows(), c.starts ? std::vector<int>{0} : std::vector<int>{});

        // A tap plays on any network, and the page takes the cell once it
        // is ready without stopping it.
        auto cell = cellAt(1);
        // The tap starts playback on any network, even on WWAN and NotReachable where nothing
        // starts by itself.
        window.tap(cell->coverImageView());
        ASSERT_TRUE(untilReady(cell));
        // The player can turn ready before its announcement reaches the page,
        // and a cell stopped by this tap may still report ready late.
        EXPECT_TRUE(until([&] { return page->playingCell() == cell; }));
        // Waits 0.5 s so that a late ready report from a stopped cell would have time to take the
        // page's playing cell away.
        window.advance(0.5);
        EXPECT_EQ(page->playingCell(), cell);
        EXPECT_EQ(playingRows(), std::vector<int>{1});
        nav->popViewController(false);
        window.runUntilIdle();
        EXPECT_FALSE(cell->isPlaying());  // leaving the page stops it
        page.reset();
    }
}

TEST_F(ChannelPlaybackTest, ADecelerationStartsNothingUntilItEnds) {
    open(json::array({video(1), video(2), video(3)}));
    ASSERT_EQ(playingRows(), std::vector<int>{2});
    auto first = cellAt(2);

    // Partly on screen: plays on through a rest.
    dragTo(300, true);
    EXPECT_EQ(playingRows(), std::vector<int>{2});
    EXPECT_EQ(page->playingCell(), first);

    // Off the view: stopped at the rest; the band's cell waits for the
    // deceleration to end.
    dragTo(0, true);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_EQ(playingRows(), std::vector<int>{});
    EXPECT_FALSE(page->playingCell());
    // Calling the end of deceleration directly is what lets the band's row start.
    page->scrollViewDidEndDecelerating(*page->tableView());
    EXPECT_EQ(playingRows(), std::vector<int>{0});
}

TEST_F(ChannelPlaybackTest, PaidVideosOfOthersNeverStartByThemselves) {
    struct Case {
        const char* name;
        json extra;
        bool mine;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"free", {{"price", -1}}, false, true},
        {"no price", json::object(), false, true},
        {"paid", {{"price", 30}}, false, false},
        {"paid, unlocked", {{"price", 30}, {"unlocked", 1}}, false, false},
        {"free of charge", {{"price", 0}}, false, false},
        {"own paid", {{"price", 30}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // makeChannelMine is called only in the last case, and nothing in this loop undoes it, so
        // the earlier cases run with the channel not owned.
        if (c.mine) makeChannelMine();
        open(json::array({video(1, c.extra)}));
        // Only a negative price or no price starts by itself. A price of 0, and a paid post even
        // with unlocked set, stay still unless the channel is the viewer's.
        EXPECT_EQ(playingRows(), c.starts ? std::vector<int>{0} : std::vector<int>{});
        nav->popViewController(false);
        window.runUntilIdle();
        page.reset();
    }
}

TEST_F(ChannelPlaybackTest, ALockedVideoIsHeldBackOnATap) {
    open(json::array({video(1, {{"price", 30}})}));
    auto cell = cellAt(0);
    window.tap(cell->coverImageView());
    // No player is made and no playing announcement is sent for the locked post.
    EXPECT_FALSE(cell->avPlayer());
    EXPECT_EQ(playingAnnouncements, 0);
    // It asks to unlock instead.
    window.advance(1);
    auto dialog = std::dynamic_pointer_cast<ui::AlertController>(page->presentedViewController());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "要解锁这个视频吗？");
    EXPECT_EQ(page->currentUnlockPost(), cell->postModel());
}

TEST_F(ChannelPlaybackTest, DeletingOrReportingThePlayingPostStopsIt) {
    for (const bool mine : {true, false}) {
        SCOPED_TRACE(mine ? "delete" : "report");
        if (mine) makeChannelMine();
        open(json::array({video(1)}));
        auto cell = cellAt(0);
        ASSERT_TRUE(untilReady(cell));
        ASSERT_TRUE(cell->isPlaying());
        // The checks run right after the call with no waiting, so stopping the cell and clearing
        // the playing cell happen synchronously.
        page->onActionDeleteOrReportPost(page->postList()[0]);
        EXPECT_FALSE(cell->isPlaying());
        EXPECT_FALSE(page->playingCell());
        nav->popViewController(false);
        window.runUntilIdle();
        page.reset();
    }
}

TEST_F(ChannelPlaybackTest, OpeningAtAVideoStartsItOnce) {
    struct Case {
        const char* name;
        std::uint64_t network;
        json extra;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"wifi", ZVNetworkTool::ReachableViaWiFi, json::object(), true},
        {"cellular", ZVNetworkTool::ReachableViaWWAN, json::object(), false},
        {"price-limited", ZVNetworkTool::ReachableViaWiFi, {{"price", 30}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setNetwork(c.network);
        // The announcement count is reset for each case, so the check below counts only this
        // opening. On WiFi a free post must be announced exactly once, not twice.
        playingAnnouncements = 0;
        auto at = chantest::post(2, 1, video(2, c.extra));
        auto screen = ZVChannelViewController::initWithChannelId(kChannel);
        // The placeholder is the second post, so the page opens at row 1.
        screen->setPlaceholderPost(at);
        open(json::array({video(1), video(2, c.extra), video(3)}), screen);
        window.runUntilIdle();
        const auto rows = playingRows();
        EXPECT_EQ(rows, c.starts ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(playingAnnouncements, c.starts ? 1 : 0);
        nav->popViewController(false);
        window.runUntilIdle();
        page.reset();
    }
}

TEST_F(ChannelPlaybackTest, FullScreenSharesTheCellsPlayerAndTurnsWithTheDevice) {
    auto& app = ui::Application::shared();
    open(json::array({video(1, {{"price", -1}})}));
    auto cell = cellAt(0);
    ASSERT_TRUE(untilReady(cell));
    // The extra 0.5 s lets frames play before the screenshot.
    window.advance(0.5);
    shoot("channel_page_playing_video.png");

    window.tap(cell->btnFullScreen());
    auto screen =
        std::dynamic_pointer_cast<ZVFullScreenPlayViewController>(window.presentedViewController());
    ASSERT_TRUE(screen);
    // The first announcement of the device turns the views to portrait.
    window.advance(0.31);
    EXPECT_FALSE(screen->btnCloseFullScreen()->isHidden());
    EXPECT_EQ(page->fullScreenVideoCell(), cell);
    // The full screen uses the cell's own player and layer, so playback goes on without a restart.
    EXPECT_EQ(screen->fullScreenPlayer(), cell->avPlayer());
    EXPECT_EQ(screen->avPlayerLayerFullScreen(), cell->avPlayerLayerFullScreen());
    EXPECT_TRUE(cell->isPlaying());  // no break
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_TRUE(screen->fullScreenImageViewPlay()->isHidden());
    EXPECT_EQ(screen->fullScreenPlayView()->frame(), (gfx::Rect{0, 0, 375, 667}));
    const auto close = screen->btnCloseFullScreen()->frame();
    // The close button sits 10 points in from the right and bottom edges in portrait.
    EXPECT_EQ(close.maxX(), 375 - 10);
    EXPECT_EQ(close.maxY(), 667 - 10);
    const double before = cell->avPlayer()->currentTime().seconds();
    window.advance(0.5);
    // Player time advancing with the clock, within 0.002 s, shows playback did not pause.
    EXPECT_NEAR(cell->avPlayer()->currentTime().seconds(), before + 0.5, 0.002);
    shoot("full_screen_portrait.png");

    // A tap toggles play and the icon; the cell's player follows.
    window.tap(screen->fullScreenPlayView());
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_FALSE(screen->fullScreenImageViewPlay()->isHidden());
    window.tap(screen->fullScreenPlayView());
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_TRUE(screen->fullScreenImageViewPlay()->isHidden());

    // Lying flat changes nothing; landscape left turns by 90 degrees in 0.3 s.
    auto& device = ui::Device::current();
    device.setSensedOrientation(ui::DeviceOrientation::FaceUp);
    window.runUntilIdle();
    EXPECT_TRUE(screen->fullScreenPlayView()->transform() == gfx::AffineTransform::identity());
    EXPECT_FALSE(screen->btnCloseFullScreen()->isHidden());
    device.setSensedOrientation(ui::DeviceOrientation::LandscapeLeft);
    window.runUntilIdle();
    const auto turn = screen->fullScreenPlayView()->transform();
    // With b = 1 and c = −1 the transform is a rotation by +90 degrees (sin = 1).
    EXPECT_NEAR(turn.b, 1, 1e-9);
    EXPECT_NEAR(turn.c, -1, 1e-9);
    EXPECT_TRUE(screen->btnCloseFullScreen()->isHidden());
    // The close button stays hidden for the whole 0.3 s turn: hidden at 0.29 s, shown by 0.31 s.
    window.advance(0.29);
    EXPECT_TRUE(screen->btnCloseFullScreen()->isHidden());
    window.advance(0.02);
    EXPECT_FALSE(screen->btnCloseFullScreen()->isHidden());
    expectNear(screen->btnCloseFullScreen()->frame(),
               {10, 667 - 10 - close.height(), close.width(), close.height()});
    // The layer takes the landscape size 667×375 and is centred on the portrait screen: x = (375 −
    // 667) / 2 = −146, y = (667 − 375) / 2 = 146.
    expectNear(screen->avPlayerLayerFullScreen()->frame(),
               {(375 - 667) / 2.0, (667 - 375) / 2.0, 667, 375});
    shoot("full_screen_landscape.png");

    // Closed while paused: the cell shows the play icon and keeps the spot.
    window.tap(screen->fullScreenPlayView());
    const double pausedAt = cell->avPlayer()->currentTime().seconds();
    ASSERT_TRUE(window.tap(screen->btnCloseFullScreen()));
    window.runUntilIdle();
    EXPECT_FALSE(window.presentedViewController());
    EXPECT_FALSE(page->fullScreenVideoCell());
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_FALSE(screen->avPlayerLayerFullScreen()->superlayer());
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_FALSE(cell->imageViewPlay()->isHidden());
    EXPECT_TRUE(cell->postModel()->hasPaused);
    EXPECT_NEAR(cell->postModel()->lastPausedTime.seconds(), pausedAt, 0.002);
    // Turned back to portrait so the second full screen opens upright.
    device.setSensedOrientation(ui::DeviceOrientation::Portrait);

    // Closed while playing: the cell plays on with its icon hidden.
    window.tap(cell->btnFullScreen());
    screen =
        std::dynamic_pointer_cast<ZVFullScreenPlayViewController>(window.presentedViewController());
    ASSERT_TRUE(screen);
    // The player is still paused from before, so the full-screen play icon shows until the tap
    // below.
    EXPECT_FALSE(screen->fullScreenImageViewPlay()->isHidden());
    window.tap(screen->fullScreenPlayView());
    window.advance(0.31);
    ASSERT_TRUE(window.tap(screen->btnCloseFullScreen()));
    window.runUntilIdle();
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_TRUE(cell->imageViewPlay()->isHidden());
}

TEST_F(ChannelPlaybackTest, FullScreenOnACellThatNeverPlayed) {
    // On WWAN nothing starts by itself, so the cell has no player until full screen is opened.
    setNetwork(ZVNetworkTool::ReachableViaWWAN);
    open(json::array({video(1, {{"price", -1}})}));
    auto cell = cellAt(0);
    ASSERT_FALSE(cell->avPlayer());
    window.tap(cell->btnFullScreen());
    auto screen =
        std::dynamic_pointer_cast<ZVFullScreenPlayViewController>(window.presentedViewController());
    ASSERT_TRUE(screen);
    // Opening full screen makes the cell's player but does not start it.
    ASSERT_TRUE(cell->avPlayer());
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_FALSE(screen->fullScreenImageViewPlay()->isHidden());
    window.tap(screen->fullScreenPlayView());
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_TRUE(screen->fullScreenImageViewPlay()->isHidden());
    // Playing here counts no play and announces nothing.
    EXPECT_EQ(playingAnnouncements, 0);
    // Waits past the 0.3 s turn so the close button is visible and can be tapped.
    window.advance(0.31);
    ASSERT_TRUE(window.tap(screen->btnCloseFullScreen()));
    window.runUntilIdle();
}

}  // namespace
