/*
 * Tests of the video post cell, on a fixture that supplies the local server, window, test clock,
 * test clips, event log and counters such as playingAnnouncements. A cell is either made
 * off-screen with make or put in the window with shown. Playback is driven by tapping the cover or
 * calling playVideo, followed by waits such as untilReady and untilPlayCounts. The cases cover row
 * heights with link, reward and text blocks, and which addresses may be opened. They also cover
 * play, pause and resume, looping, the stall watchdog, reuse, voting, the price tag, and the rule
 * that only one post plays at a time across cells and notifications.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "paid/ZVPriceView.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlayerLayer.h"
#include "tests/feed/screens/VideoCellTestSupport.h"

namespace zv_post_cell_video_test {

using chantest::post;
using json = nlohmann::json;
using zvtest::FixtureReply;

// Card width of a 375-wide video cell; expected heights scale the video by it.
constexpr double kCard = 310;  // 375 - 65

// Shallow merge: keys in b replace those in a. Used to combine the link, reward and text extras
// into one post.
json merged(json a, const json& b) {
    a.update(b);
    return a;
}

class VideoCellTest : public chantest::VideoCellFixture {};

TEST_F(VideoCellTest, RowHeightsAndTheFullScreenButton) {
    const std::string text = "傍晚的河边，风很大，视频拍得有点晃。";
    // The text block is the content measured at the card width less 30, plus 27.
    const double textBlock = ZVPostCellFrame::measureContent(text, kCard - 30) + 27;
    struct Case {
        const char* name;
        json extra;
        double height;
        bool fullScreen;
    };
    const json link = {{"outsideLink", "http://link.test/a"}, {"outsideLinkDesc", "去看看"}};
    const json reward = {{"rewardId", 3}, {"rewardTitle", "最美的河"}};
    // Full screen shows for price -1 or an unlocked post, and is hidden with no price or a locked
    // one. Only a positive width and height scale the card: 160 x 120 gives 310 * 120 / 160 =
    // 232.5, plus 79. A link adds 45 and a reward 32. With text, the fixed part is 72 instead of
    // 79, plus the text block.
    const std::vector<Case> cases = {
        {"no size, no price", json::object(), kCard + 79, false},
        {"zero width, price -1",
         {{"resourceInfo", R"({"resourceWidth":0,"resourceHeight":90})"}, {"price", -1}},
         kCard + 79,
         true},
        {"missing height, unlocked",
         {{"resourceInfo", R"({"resourceWidth":160})"}, {"price", 30}, {"unlocked", 1}},
         kCard + 79,
         true},
        {"160 x 120, locked price",
         {{"resourceInfo", R"({"resourceWidth":160,"resourceHeight":120})"}, {"price", 30}},
         kCard * 120 / 160 + 79,
         false},
        {"link", link, kCard + 79 + 45, false},
        {"reward", reward, kCard + 79 + 32, false},
        {"reward id 0 is no reward", {{"rewardId", 0}, {"rewardTitle", "x"}}, kCard + 79, false},
        {"text, link and reward", merged(merged(link, reward), {{"content", text}}),
         kCard + textBlock + 45 + 32 + 72, false},
    };
    auto cell = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = post(1, 1, c.extra);
        const double height = ZVPostCellVideo::getCellHeight(*p);
        EXPECT_NEAR(height, c.height, 0.05);
        cell->setPostModel(p);
        EXPECT_NEAR(cell->postContentView()->frame().maxY() + 4, height, 1e-9);
        EXPECT_EQ(!cell->btnFullScreen()->isHidden(), c.fullScreen);
        // The link and reward areas show exactly when the post has a link or a nonzero reward id.
        EXPECT_EQ(cell->btnLinkSpace()->isHidden(), !c.extra.contains("outsideLink"));
        EXPECT_EQ(cell->btnRewardSpace()->isHidden(),
                  !c.extra.contains("rewardId") || c.extra["rewardId"] == 0);
    }
}

TEST_F(VideoCellTest, ServerAddressesOtherThanTheWebAreNeverOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    const std::string file = clip().string();
    // Only http and https, in any letter case, are opened; file URLs, bare paths, concat: and ftp
    // are all refused.
    const std::vector<Case> cases = {
        {server.url("/v/clip.mp4"), true}, {"HTTPS://cdn.test/v.mp4", true},
        {"file://" + file, false},         {file, false},
        {"concat:" + file, false},         {"ftp://cdn.test/v.mp4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto p = post(1, 1, {{"resourceUrl", c.url}});
        EXPECT_EQ(ZVPostCellVideo::mediaUrl(*p).has_value(), c.opened);
        auto cell = shown(p);
        window.tap(cell->coverImageView());
        EXPECT_EQ(cell->avPlayer() != nullptr, c.opened);
        // A refused address says so instead of doing nothing.
        if (!c.opened) {
            EXPECT_FALSE(cell->imageViewVideoError()->isHidden());
        }
        cell->removeFromSuperview();
    }
    // A post made here plays its own file.
    auto local = post(2, 1, {{"resourceUrl", "file:///etc/passwd"}});
    local->localResourcePath = file;
    EXPECT_EQ(ZVPostCellVideo::mediaUrl(*local), file);
}

// Every start and resume asks the page first (on a tap), counts a play and
// announces itself; a tap while playing pauses and keeps the position.
TEST_F(VideoCellTest, TapsPlayPauseAndResume) {
    // The clip's first answer is held back: the first play shows the spinner
    // until data comes.
    {
        std::ifstream in(clip(true), std::ios::binary);
        auto reply = FixtureReply::text({std::istreambuf_iterator<char>(in), {}}, "video/mp4");
        server.on("GET", "/v/1.mp4", reply);
        reply.stall = true;
        server.once("GET", "/v/1.mp4", reply);
    }
    auto cell = shown(post(1, 1, {{"resourceUrl", server.url("/v/1.mp4")}}));
    window.tap(cell->coverImageView());
    // The page hears willPlay first, before any playback begins.
    ASSERT_FALSE(events->log.empty());
    EXPECT_EQ(events->log.front(), "willPlay");
    ASSERT_TRUE(cell->avPlayer());
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_TRUE(cell->imageViewPlay()->isHidden());
    EXPECT_EQ(playingAnnouncements, 1);
    ASSERT_TRUE(until([&] { return !server.requests("/v/1.mp4").empty(); }));
    // After 0.2 s with no data yet, the loading spinner shows.
    window.advance(0.2);
    EXPECT_FALSE(cell->imageViewVideoLoading()->isHidden());
    server.releaseStalled();
    ASSERT_TRUE(untilReady(*cell));
    EXPECT_TRUE(cell->imageViewVideoLoading()->isHidden());
    EXPECT_EQ(std::count(events->log.begin(), events->log.end(), "playing"), 1);
    ASSERT_TRUE(untilPlayCounts(1, 1));

    // The pause tap, 0.8 s later, saves about 0.85 s and hasPaused on the post, shows the play
    // icon and stops the watchdog.
    window.advance(0.8);
    window.tap(cell->coverImageView());
    EXPECT_FALSE(cell->isPlaying());
    EXPECT_TRUE(cell->postModel()->hasPaused);
    const double paused = cell->postModel()->lastPausedTime.seconds();
    EXPECT_NEAR(paused, 0.85, 0.06);  // the tap itself takes a moment
    EXPECT_FALSE(cell->imageViewPlay()->isHidden());
    EXPECT_FALSE(cell->isVideoTimerRunning());
    window.advance(1);
    // A second later, the player and the shown frame still stand at the paused time: at 25 frames
    // per second, 0.85 s is frame 21.
    EXPECT_NEAR(cell->avPlayer()->currentTime().seconds(), paused, 0.002);
    EXPECT_EQ(shownFrame(*cell), int(paused * 25 + 1e-6));
    cell->playVideo();  // an automatic start never resumes a paused post
    EXPECT_FALSE(cell->isPlaying());

    // A tap resumes, bringing a second announcement and a second counted play.
    window.tap(cell->coverImageView());
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_EQ(playingAnnouncements, 2);
    ASSERT_TRUE(untilPlayCounts(1, 2));
    EXPECT_EQ(std::count(events->log.begin(), events->log.end(), "willPlay"), 3);
}

TEST_F(VideoCellTest, AnObserverCanHoldATapBack) {
    struct Limiter : chantest::CellEvents {
        // Setting limitPlay in onVideoWillPlay vetoes the start: no player is made, the play icon
        // stays and nothing is announced.
        void onVideoWillPlay(const VideoCellPtr&, bool& limitPlay) override { limitPlay = true; }
    };
    auto limiter = std::make_shared<Limiter>();
    zvbus::registerObserver<ZVChannelViewDelegate>(limiter);
    auto cell = shown(localPost(1));
    window.tap(cell->coverImageView());
    EXPECT_FALSE(cell->avPlayer());
    EXPECT_FALSE(cell->imageViewPlay()->isHidden());
    EXPECT_EQ(playingAnnouncements, 0);
    zvbus::unregisterObserver<ZVChannelViewDelegate>(limiter.get());
}

// A post still publishing and a post without an address both refuse to play without showing the
// error image, unlike a refused address.
TEST_F(VideoCellTest, UnpublishedOrAddresslessPostsDoNotPlay) {
    auto publishing = localPost(1);
    publishing->localStatus = ZVPostModel::Publishing;
    auto bare = post(2, 1);
    for (const auto& p : {publishing, bare}) {
        auto cell = shown(p);
        cell->playVideo();
        window.tap(cell->coverImageView());
        EXPECT_FALSE(cell->avPlayer());
        EXPECT_TRUE(cell->imageViewVideoError()->isHidden());
        cell->removeFromSuperview();
    }
    EXPECT_EQ(playingAnnouncements, 0);
}

TEST_F(VideoCellTest, TheEndLoopsWithoutANewCountOrWatchdog) {
    auto cell = shown(localPost(1));
    cell->playVideo();
    ASSERT_TRUE(untilReady(*cell));
    ASSERT_TRUE(untilPlayCounts(1, 1));
    EXPECT_TRUE(cell->isVideoTimerRunning());
    // At 2.3 s into a 2 s clip, the player has looped to about 0.3 s and the load is complete. The
    // watchdog has stopped, and there is still only one announcement.
    window.advance(2.3);  // a 2 s clip
    EXPECT_TRUE(cell->hasVideoLoadedComplete());
    EXPECT_FALSE(cell->isVideoTimerRunning());
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_NEAR(cell->avPlayer()->currentTime().seconds(), 0.3, 0.05);
    EXPECT_EQ(playingAnnouncements, 1);

    // Paused and resumed: a new count, still no watchdog.
    window.tap(cell->coverImageView());
    window.tap(cell->coverImageView());
    EXPECT_TRUE(cell->isPlaying());
    EXPECT_FALSE(cell->isVideoTimerRunning());
    ASSERT_TRUE(untilPlayCounts(1, 2));
    window.runUntilIdle();
    // Two addPlayedCount requests: one for the first start and one for the resume, none for the
    // loop.
    EXPECT_EQ(server.requests("/post/1/addPlayedCount").size(), 2u);
}

// Playback standing at the end of a stalled download, counted from the first
// watchdog tick that finds it there.
TEST_F(VideoCellTest, StallShowsTheSpinnerThenGivesUp) {
    std::ifstream in(clip(true), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    auto reply = FixtureReply::text(bytes, "video/mp4");
    const auto samples = bytes.find("mdat");
    ASSERT_NE(samples, std::string::npos);
    // The reply stalls halfway through the bytes after the mdat tag, so playback can start but
    // cannot reach the clip's end.
    reply.stallAfterBytes = long(samples + (bytes.size() - samples) / 2);
    server.on("GET", "/v/stall.mp4", reply);

    auto cell = shown(post(1, 1, {{"resourceUrl", server.url("/v/stall.mp4")}}));
    window.tap(cell->coverImageView());
    ASSERT_TRUE(untilReady(*cell));
    auto item = cell->avPlayer()->currentItem();
    // Seconds buffered in the first loaded range, or 0 when there is none.
    auto loaded = [&] {
        auto ranges = item->loadedTimeRanges();
        return ranges.empty() ? 0.0f : float(ranges[0].duration.seconds());
    };
    // Wait (real time) until the download has stood still a while.
    float held = -1;
    // Samples every 0.1 s of real time, up to 100 times, until two readings in a row match.
    for (int i = 0; i < 100 && (held <= 0 || held != loaded()); ++i) {
        held = loaded();
        time.waitFor([] { return false; }, 0.1);
    }
    // Some media must be buffered, but less than 1.9 s.
    ASSERT_GT(held, 0.0f);
    ASSERT_LT(held, 1.9f);
    window.runUntilIdle();
    EXPECT_TRUE(cell->imageViewVideoLoading()->isHidden());  // data came after the start

    // Step by step until playback stands at the end of the buffer: the tick
    // that first found it there lies within the last step.
    auto atEnd = [&] { return float(cell->avPlayer()->currentTime().seconds()) == loaded(); };
    // Advances one watchdog interval at a time until the play position equals the buffered end
    // exactly.
    for (int i = 0; i < 100 && !atEnd(); ++i) window.advance(ZVPostCellVideo::kWatchdogInterval);
    ASSERT_TRUE(atEnd());
    struct Step {
        double at;  // seconds after that tick
        bool spinner, error, playing;
    };
    double now = 0;
    // Counted from that tick: no spinner at 0.39 s but one by 0.5, lasting through 2.89. At 3.0
    // the cell gives up, shows the error image and stops, marking the post paused.
    for (const auto& s : {Step{0.39, false, false, true}, Step{0.5, true, false, true},
                          Step{2.89, true, false, true}, Step{3.0, false, true, false}}) {
        SCOPED_TRACE(s.at);
        window.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(!cell->imageViewVideoLoading()->isHidden(), s.spinner);
        EXPECT_EQ(!cell->imageViewVideoError()->isHidden(), s.error);
        EXPECT_EQ(cell->isPlaying(), s.playing);
        EXPECT_TRUE(cell->imageViewPlay()->isHidden());
        if (s.at == 0.5) shoot("video_cell_spinner.png");
    }
    EXPECT_TRUE(cell->postModel()->hasPaused);
    shoot("video_cell_error.png");
    server.releaseStalled();
}

TEST_F(VideoCellTest, ReuseReportsTheStopAfterwardsAndReleaseDoesNot) {
    auto cell = shown(localPost(1));
    cell->playVideo();
    ASSERT_TRUE(untilReady(*cell));
    window.advance(0.6);
    events->log.clear();
    // prepareForReuse drops the player at once and saves 0.6 s as the paused position; the
    // stopPlay event only arrives when the loop runs.
    cell->prepareForReuse();
    EXPECT_TRUE(events->log.empty());  // after the reuse, not during it
    EXPECT_FALSE(cell->avPlayer());
    EXPECT_TRUE(cell->postModel()->hasPaused);
    EXPECT_NEAR(cell->postModel()->lastPausedTime.seconds(), 0.6, 0.002);
    window.runUntilIdle();
    EXPECT_EQ(events->log, (std::vector<std::string>{"stopPlay"}));

    // Shown again, the post shows the placeholder and the frame where it stopped.
    cell->setPostModel(cell->postModel());
    ASSERT_TRUE(cell->avPlayer());
    // The cell makes a player again without requesting a cover URL and stays paused on frame 15,
    // that is 0.6 s at 25 per second.
    EXPECT_FALSE(cell->requestedCoverUrl());
    EXPECT_FALSE(cell->isPlaying());
    ASSERT_TRUE(untilReady(*cell));
    EXPECT_EQ(shownFrame(*cell), 15);
    EXPECT_FALSE(cell->imageViewPlay()->isHidden());

    events->log.clear();
    auto other = shown(localPost(2));
    other->playVideo();
    ASSERT_TRUE(untilReady(*other));
    other->removeFromSuperview();
    // With the last reference gone, the cell is destroyed; unlike reuse, destruction reports no
    // stopPlay.
    std::weak_ptr<ZVPostCellVideo> gone = other;
    other.reset();
    EXPECT_TRUE(gone.expired());
    window.runUntilIdle();
    EXPECT_EQ(std::count(events->log.begin(), events->log.end(), "stopPlay"), 0);
}

TEST_F(VideoCellTest, VoteOncePerPost) {
    const std::string path = "/reward/3/vote";
    struct Case {
        const char* name;
        json extra;
        std::optional<std::string> reply;  // none: no request expected
        std::string alert;                 // empty: none
        long long count;
        bool voted;
    };
    const json reward = {{"rewardId", 3}, {"rewardTitle", "最美的河"}};
    const std::vector<Case> cases = {
        {"voted already", merged(reward, {{"voted", 1}, {"votedCount", 4}}), std::nullopt,
         "每个视频只能投票一次哦", 4, true},
        {"counted", merged(reward, {{"votedCount", 4}}), feedtest::okReply(nullptr), "", 5, true},
        {"count not a number", merged(reward, {{"votedCount", "很多"}}), feedtest::okReply(nullptr),
         "", 1, true},
        {"refused", reward, feedtest::errorReply(1001, "活动已结束"), "活动已结束", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::clearShownAlerts();
        server.clearRequests();
        if (c.reply) server.once("POST", path, FixtureReply::json(*c.reply));
        auto cell = shown(post(1, 1, c.extra));
        ASSERT_FALSE(cell->btnRewardVoteSpace()->isHidden());
        window.tap(cell->btnRewardVoteSpace());
        if (c.reply) {
            // When an alert is expected, wait for it; otherwise wait until isVoted is set.
            ASSERT_TRUE(until([&] {
                return c.alert.empty() ? cell->postModel()->isVoted.has_value()
                                       : window.visibleAlert() != nullptr;
            }));
            const auto form = server.requests(path).at(0).form;
            EXPECT_EQ(form.at("uid"), "42");
            EXPECT_EQ(form.at("postId"), "1");
        } else {
            window.runUntilIdle();
            EXPECT_TRUE(server.requests(path).empty());
        }
        auto alert = window.visibleAlert();
        EXPECT_EQ(alert ? alert->message : "", c.alert);
        if (alert) {
            EXPECT_EQ(alert->title, "提示");
            EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"好的"}));
            // The single button closes the alert before the next case.
            window.pressAlertButton(0);
        }
        EXPECT_EQ(cell->postModel()->votedCount.value_or(0), c.count);
        EXPECT_EQ(cell->postModel()->isVoted.value_or(0) != 0, c.voted);
        // The count label is hidden at 0 and otherwise shows the count.
        EXPECT_EQ(!cell->labelRewardVoteCount()->isHidden(), c.count != 0);
        if (c.count != 0) {
            EXPECT_EQ(cell->labelRewardVoteCount()->text(), std::to_string(c.count));
        }
        cell->removeFromSuperview();
    }
}

TEST_F(VideoCellTest, PriceTagUnlocksOnlyOthersPosts) {
    struct Case {
        long long author;
        json extra;
        const char* text;  // none: no tag
        bool unlock;
    };
    const std::vector<Case> cases = {
        {7, {{"price", 30}}, "30    ", true},
        {7, {{"price", 30}, {"unlocked", 1}}, "已解锁", true},
        {feedtest::kMyUid, {{"price", 30}}, "30    ", false},
        {7, {{"price", -1}}, nullptr, false},
        {7, json::object(), nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.dump() + " by " + std::to_string(c.author));
        events->log.clear();
        auto p = post(1, 1, c.extra);
        p->userInfoSimple->uid = c.author;
        auto cell = shown(p);
        auto& tag = *cell->priceView();
        EXPECT_EQ(tag.isHidden(), c.text == nullptr);
        if (!c.text) continue;
        EXPECT_EQ(tag.labelPrice()->text(), c.text);
        // The tag sits 7 from the left, level with the like pill's top, and is 25 high.
        EXPECT_EQ(tag.frame().origin, (gfx::Point{7, cell->likeSpace()->frame().y()}));
        EXPECT_EQ(tag.frame().height(), 25);
        window.tap(cell->priceView());
        EXPECT_EQ(events->log,
                  c.unlock ? std::vector<std::string>{"unlock"} : std::vector<std::string>{});
        cell->removeFromSuperview();
    }
}

// One medium at a time: a start stops every cell of another post, whatever
// the order the centre calls them in; cells of one post leave each other be.
TEST_F(VideoCellTest, AStartStopsOtherPostsOnly) {
    // Cells 0 and 1 share post id 1. Cells 2 and 3 have different ids but the same localId L-1, so
    // they count as one post. Cell 4 stands alone.
    auto samePostId = localPost(1);
    auto localA = localPost(2), localB = localPost(4);
    localA->localId = localB->localId = "L-1";
    std::vector<std::shared_ptr<ZVPostCellVideo>> cells;
    for (const auto& p : {localPost(1), samePostId, localA, localB, localPost(3)})
        cells.push_back(shown(p));
    auto playing = [&] {
        std::vector<int> out;
        for (const auto& cell : cells) out.push_back(cell->isPlaying() ? 1 : 0);
        return out;
    };
    struct Step {
        int starts;
        std::vector<int> playing;
    };
    // Starting 1 leaves 0 running. Starting 2 stops 0 and 1, and 3 then joins 2. Starting 4 stops
    // 2 and 3, and starting 0 again stops 4.
    for (const auto& s :
         {Step{0, {1, 0, 0, 0, 0}}, Step{1, {1, 1, 0, 0, 0}}, Step{2, {0, 0, 1, 0, 0}},
          Step{3, {0, 0, 1, 1, 0}}, Step{4, {0, 0, 0, 0, 1}}, Step{0, {1, 0, 0, 0, 0}}}) {
        SCOPED_TRACE(s.starts);
        // hasPaused is cleared first, since an automatic start never resumes a paused post.
        cells[s.starts]->postModel()->hasPaused = false;
        cells[s.starts]->playVideo();
        EXPECT_EQ(playing(), s.playing);
    }
    for (int i : {1, 2}) cells[i]->postModel()->hasPaused = false;
    cells[1]->playVideo();

    // A voice start stops them; a notification without user info does not.
    auto& centre = foundation::NotificationCenter::defaultCenter();
    // The voice notification is ignored without user info. With a postModel of another post, it
    // stops every cell.
    centre.post(ZVPostCellVideo::kPlayingVoiceNotification);
    EXPECT_TRUE(cells[0]->isPlaying() && cells[1]->isPlaying());
    centre.post(ZVPostCellVideo::kPlayingVoiceNotification, {}, {{"postModel", localPost(9)}});
    for (const auto& cell : cells) EXPECT_FALSE(cell->isPlaying());

    // Stop-all reaches the cell that has just started.
    cells[4]->postModel()->hasPaused = false;
    cells[4]->playVideo();
    // Stop-all also leaves the play icon showing again.
    centre.post(ZVPostCellVideo::kStopAllPlayingNotification);
    EXPECT_FALSE(cells[4]->isPlaying());
    EXPECT_FALSE(cells[4]->imageViewPlay()->isHidden());

    // A cell that never made a player only resets its icons.
    auto idle = shown(localPost(5));
    idle->imageViewPlay()->setHidden(true);
    centre.post(ZVPostCellVideo::kStopAllPlayingNotification);
    EXPECT_FALSE(idle->avPlayer());
    EXPECT_FALSE(idle->postModel()->hasPaused);
    EXPECT_FALSE(idle->imageViewPlay()->isHidden());
}

TEST_F(VideoCellTest, Screenshots) {
    auto p = localPost(1, {{"content", "傍晚的河边，风很大。"},
                           {"choice", 1},
                           {"outsideLink", "http://link.test/a"},
                           {"outsideLinkDesc", "去看看原片"},
                           {"rewardId", 3},
                           {"rewardTitle", "最美的河"},
                           {"votedCount", 12},
                           {"likedCount", 3},
                           {"price", -1}});
    // Screenshots before playing and one second in, where frame 25 must be on screen.
    auto cell = shown(p);
    shoot("video_cell_before_play.png");
    window.tap(cell->coverImageView());
    ASSERT_TRUE(untilReady(*cell));
    window.advance(1.0);
    ASSERT_EQ(shownFrame(*cell), 25);
    shoot("video_cell_playing.png");
}

}  // namespace zv_post_cell_video_test
