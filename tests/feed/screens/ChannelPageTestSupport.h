/*
 * Builds the shared fixture for channel-page screen tests. Helpers turn a post id and kind into
 * the server's JSON or a parsed ZVPostModel, and wrap posts in a list reply for channel 11.
 * CellEvents records every channel-view delegate call as a log string. ChannelScreenTest sets up
 * the fixture server, a navigation controller hosted in a test window, and a CellEvents observer
 * on the bus. Its constructor stubs the comment board list and registers the observer before any
 * test pushes a screen, and its destructor unregisters it. Tests push screens through push and
 * wait with until, and both settle the window before returning.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/FeedTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/ZVErrorTipView.h"

namespace chantest {

using json = nlohmann::json;

// Channel id that every post and page reply here carries; the action tests compare it with the ids
// sent and received.
constexpr long long kChannel = 11;

// A post as the server sends it, in channel 11 by user 7, merged with extra.
inline json postJson(long long postId, long long type, const json& extra = json::object()) {
    json post = {{"postId", postId},
                 {"channelId", kChannel},
                 {"type", type},
                 {"uid", 7},
                 {"nickName", "阿七"},
                 {"avatarUrl", "http://avatar.invalid/7.jpg"},
                 {"createTime", 1'700'000'000'000LL}};
    // update overwrites the defaults key by key, so extra can replace type or channelId as well as
    // add fields. For example, extra {"price":30} yields the seven defaults plus price.
    post.update(extra);
    return post;
}

inline std::shared_ptr<ZVPostModel> post(long long postId, long long type,
                                         const json& extra = json::object()) {
    // Parses through the model's own dictionary initializer, so tests get the same field handling
    // as a real server reply.
    return ZVPostModel::initWithDictionary(postJson(postId, type, extra));
}

// A "/post/listV2" answer.
inline std::string pageReply(const json& posts, bool follows = true, long long mStatus = 2) {
    // Wraps the fields in the fixture's success envelope. follows feeds isFollowChannelOwner, and
    // mStatus defaults to 2, which the action tests use for a non-member; they pass 1 for a
    // member.
    return feedtest::okReply(
        {{"channel", {{"id", kChannel}, {"title", "阿七的频道"}, {"ownerNickName", "阿七"}}},
         {"posts", posts},
         {"isFollowChannelOwner", follows},
         {"mStatus", mStatus}});
}

// Every report of the channel-view protocol, in order.
class CellEvents : public ZVChannelViewDelegate {
  public:
    // One entry per delegate call, in call order. Calls that carry a post or cell also store it in
    // the last* fields below, and each later call overwrites them.
    std::vector<std::string> log;
    gfx::Point lastPoint;
    std::shared_ptr<ZVPostModel> lastPost;
    CellPtr lastCell;

    void onAvatarClick(std::optional<long long> uid) override {
        // A missing uid is logged as "avatar -1", so a test can tell an absent id from a real one.
        log.push_back("avatar " + std::to_string(uid.value_or(-1)));
    }
    void onLikeClick(gfx::Point point, const CellPtr& cell) override {
        log.push_back("like");
        lastPoint = point;
        lastCell = cell;
    }
    void onPostOperate(const PostPtr& post) override { note("operate", post); }
    void onMembershipClick() override { log.push_back("membership"); }
    // The bool reference is left untouched, so whatever value the caller put in it stands.
    void onVideoWillPlay(const VideoCellPtr&, bool&) override { log.push_back("willPlay"); }
    void onVideoPlaying(const VideoCellPtr&) override { log.push_back("playing"); }
    void onVideoPlayError(const VideoCellPtr&, const foundation::Error&) override {
        log.push_back("playError");
    }
    void onVideoStopPlay(const VideoCellPtr&) override { log.push_back("stopPlay"); }
    void onVideoFullScreen(const VideoCellPtr&, const std::shared_ptr<ui::View>&,
                           const std::shared_ptr<av::Player>&,
                           const std::shared_ptr<ui::Layer>&) override {
        log.push_back("fullScreen");
    }
    void onLinkClick(const PostPtr& post) override { note("link", post); }
    void onClickPicture(const PostPtr& post, const std::shared_ptr<ui::ImageView>&) override {
        note("picture", post);
    }
    void onClickVoice(const PostPtr& post) override { note("voice", post); }
    void onClickReward(const PostPtr& post) override { note("reward", post); }
    void onRewardVoteClick(const PostPtr& post) override { note("vote", post); }
    void onClickAlbumPhoto(const PostPtr& post) override { note("album", post); }
    void onClickPriceForUnlock(const PostPtr& post, const CellPtr& cell) override {
        note("unlock", post);
        lastCell = cell;
    }
    void onClickDelete(const PostPtr& post, const CellPtr& cell) override {
        note("delete", post);
        lastCell = cell;
    }

  private:
    // Shared by the callbacks that carry a post: logs the tag and remembers the post.
    void note(const std::string& what, const PostPtr& post) {
        log.push_back(what);
        lastPost = post;
    }
};

// User 42 signed in against the fixture server, a navigation stack in a
// window, and a test observer of the cells' reports.
class ChannelScreenTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    // Members are initialised in declaration order, and that order matters here: root must exist
    // before nav wraps it, and nav before window hosts it.
    std::shared_ptr<zvtest::PlainScreen> root = std::make_shared<zvtest::PlainScreen>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(root);
    ui::testing::TestWindow window{nav};
    std::shared_ptr<CellEvents> events = std::make_shared<CellEvents>();

    ChannelScreenTest() {
        // Every channel page loads its board, its right slide menu, at once.
        server.on("POST", "/channelComment/list",
                  zvtest::FixtureReply::json(feedtest::okReply(
                      {{"list", json::array()}, {"context", ""}, {"hasMore", false}})));
        // Puts this CellEvents on the bus for channel-view delegate reports. The destructor
        // removes it by raw pointer, which is why the shared_ptr is held for the fixture's whole
        // life.
        zvbus::registerObserver<ZVChannelViewDelegate>(events);
        // Starts each test with no recorded alerts and a settled window, so leftovers from setup
        // are not seen by assertions.
        ui::testing::clearShownAlerts();
        window.runUntilIdle();
    }
    ~ChannelScreenTest() override {
        zvbus::unregisterObserver<ZVChannelViewDelegate>(events.get());
        ui::testing::clearShownAlerts();
    }

    void makeChannelMine() {
        // Makes kChannel the signed-in user's default channel, which the action tests use to have
        // the page treat the channel as the user's own. It is not undone here; tests that loop
        // reset it to nullopt themselves.
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId = kChannel;
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        // Pushes without animation, then settles, so the new screen is loaded and laid out before
        // the caller inspects it.
        nav->pushViewController(screen, false);
        window.runUntilIdle();
    }
    // Pumps the main queue until pred holds, then lets layout settle.
    bool until(const std::function<bool()>& pred) {
        // waitFor's result is kept and returned even on timeout, after one more settle pass, so a
        // failing assertion still sees the final layout.
        const bool ok = waitFor(pred);
        window.runUntilIdle();
        return ok;
    }
    static std::shared_ptr<ZVErrorTipView> errorTip(ui::View& view) {
        // Looks at direct subviews only, not deeper descendants; returns the first match, or null
        // if there is none.
        for (const auto& v : view.subviews())
            if (auto tip = std::dynamic_pointer_cast<ZVErrorTipView>(v)) return tip;
        return nullptr;
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        // ASSERT inside a void helper returns from this helper only; the calling test keeps
        // running after a failed screenshot.
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

}  // namespace chantest
