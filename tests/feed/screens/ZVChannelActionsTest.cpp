/*
 * Drives a channel page end to end against the fixture server to check what a user can do with its
 * posts. It covers unlock dialogs and their outcomes, the share and operation sheet, featuring,
 * deleting, reporting, the members-only overlay, and the follow bar. Each test opens a
 * ZVChannelViewController on a canned /post/listV2 answer through open, then calls the page's
 * delegate methods or taps its views. It reads the results back from the page, the recorded
 * requests, the analytics and share-service logs, and the window's alerts. Loops call leave after
 * each case so the next open pushes a fresh page.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVChannelFollowView.h"
#include "feed/screens/ZVPostCellAlbumPhoto.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVPriceView.h"
#include "platform/foundation/Text.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/share/ShareService.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/ZVRefreshHeader.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using chantest::kChannel;
using chantest::pageReply;
using chantest::postJson;
using feedtest::errorReply;
using feedtest::okReply;
using json = nlohmann::json;
using zvtest::FixtureReply;

constexpr const char* kList = "/post/listV2";
// Same uid as the poster in postJson; the follow request and the membership checks compare against
// it.
constexpr long long kOwner = 7;

class ChannelActionsTest : public chantest::ChannelScreenTest {
  protected:
    // The page under test: open replaces it, and leave drops it after popping.
    std::shared_ptr<ZVChannelViewController> page;

    // A page answer whose channel record names its owner and icon; the
    // pictures are not on the server (their fetch fails at once).
    std::string ownedPageReply(const json& posts, bool follows = true, long long mStatus = 2) {
        // Unlike pageReply, this names the channel's owner, which becomeMembershipForUid and the
        // buy-membership screen compare against.
        return okReply({{"channel",
                         {{"id", kChannel},
                          {"owner", kOwner},
                          {"title", "阿七的频道"},
                          {"ownerNickName", "阿七"},
                          {"ownerAvatarUrl", server.url("/avatar/7.jpg")},
                          {"iconUrl", server.url("/icon/11.jpg")}}},
                        {"posts", posts},
                        {"isFollowChannelOwner", follows},
                        {"mStatus", mStatus}});
    }

    ChannelActionsTest() {
        // Analytics and the share service are process-wide, so both are cleared here to keep an
        // earlier test's events out of the assertions.
        kits::Analytics::shared().reset();
        kits::ShareService::shared().reset();
    }
    // A share handler set inside a test would otherwise outlive it.
    ~ChannelActionsTest() override { kits::ShareService::shared().reset(); }

    void open(const json& posts, bool follows = true, long long mStatus = 2) {
        // Registered with on rather than once, so every later list request, refreshes included,
        // gets this answer until a test replaces it.
        server.on("POST", kList, FixtureReply::json(ownedPageReply(posts, follows, mStatus)));
        page = ZVChannelViewController::initWithChannelId(kChannel);
        push(page);
        // Waits until the list holds as many posts as were sent. An empty array passes at once, so
        // the empty-channel test waits for its placeholder separately.
        ASSERT_TRUE(until([&] { return page->postList().size() == posts.size(); }));
    }
    void leave() {
        // Popping to the root takes the page off the stack; resetting page then drops the test's
        // reference, so the next open starts from a new controller.
        nav->popToRootViewController(false);
        window.runUntilIdle();
        page.reset();
    }
    std::shared_ptr<ui::AlertController> dialog() const {
        // Null when nothing is presented or what is presented is not an alert; tests read null as
        // "no dialog".
        return std::dynamic_pointer_cast<ui::AlertController>(page->presentedViewController());
    }
    std::vector<std::string> actionTitles() const {
        std::vector<std::string> out;
        for (const auto& a : dialog()->actions()) out.push_back(a->title());
        return out;
    }
    // A tap on the post's price, and the dialog presented.
    void askUnlock(const std::shared_ptr<ZVPostModel>& post) {
        // Calls the delegate method directly, with no cell; advance(1) lets the presentation
        // finish.
        page->onClickPriceForUnlock(post, nullptr);
        window.advance(1);
    }
    // Presses a dialog's button and lets it go.
    void press(std::size_t index) {
        // Indexes follow actionTitles order, so 0 is the cancel button in every dialog these tests
        // open.
        dialog()->pressActionAtIndex(index);
        window.advance(1);
    }
    std::shared_ptr<ui::TableViewCell> cellAt(long row) {
        // Scrolls the row to the middle and settles before asking for its cell, so the row has
        // been laid out.
        page->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle,
                                                  false);
        window.runUntilIdle();
        return page->tableView()->cellForRowAtIndexPath({0, row});
    }
    // The share types the open sheet offers, in order.
    std::vector<long> sheetTypes() const {
        std::vector<long> out;
        for (const auto& v : page->shareActivity()->backGroundView()->subviews())
            if (std::dynamic_pointer_cast<ui::Button>(v) && v->tag() > 0) out.push_back(v->tag());
        return out;
    }
    bool tapShare(long type) {
        // Waits 0.3 s so the sheet has finished appearing; the button is then looked up by its tag
        // at tap time.
        window.advance(0.3);
        return window.tap(page->shareActivity()->backGroundView()->viewWithTag(int(type)));
    }
    std::vector<std::string> events() const {
        std::vector<std::string> ids;
        for (const auto& e : kits::Analytics::shared().events()) ids.push_back(e.id);
        return ids;
    }
    bool hudShown() { return ui::ProgressHUD::HUDForView(page->view()) != nullptr; }
    // Pumps until the progress overlay has faded out.
    bool untilHudGone() {
        return until([&] {
            // Each poll moves the window clock on by half a second, so the overlay's timed fade
            // can progress while waiting.
            window.advance(0.5);
            return !hudShown();
        });
    }
    std::vector<long long> ids() const {
        std::vector<long long> out;
        // Posts without an id show as -1.
        for (const auto& p : page->postList()) out.push_back(p->postId.value_or(-1));
        return out;
    }
    // One more request, sent now and answered: a delete the page sent before
    // it has reached the server, and its answer the page, by the time this
    // returns.
    void answeredLaterRequest() {
        // Either callback sets the flag, because only the round trip matters, not its outcome.
        std::atomic<bool> answered{false};
        ZVPostChannelRequestOperator::addPlayCount(
            99, [&] { answered = true; }, [&](const foundation::Error&) { answered = true; });
        ASSERT_TRUE(until([&] { return answered.load(); }));
        window.advance(1);
    }
};

TEST_F(ChannelActionsTest, UnlockDialogFollowsMembershipAndPrice) {
    struct Case {
        bool member;
        long long price;
        bool struck;
        std::vector<std::string> buttons;
    };
    // Fields are member, price, whether the price is struck, and the buttons. A member gets "免费解锁"
    // up to 100 (even at 0) and a struck price at 100, but a plain "解锁" at 150. A visitor gets the
    // join-membership button only at 100.
    const std::vector<Case> cases = {
        {true, 100, true, {"取消", "免费解锁"}},
        {true, 30, false, {"取消", "免费解锁"}},
        {true, 0, false, {"取消", "免费解锁"}},
        {true, 150, false, {"取消", "解锁"}},
        {false, 100, false, {"取消", "解锁", "加入会员，免费解锁"}},
        {false, 30, false, {"取消", "解锁"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + (c.member ? " member" : " visitor"));
        // mStatus 1 makes the user a member of the owner, 2 a visitor.
        open(json::array({postJson(5, 1, {{"price", c.price}})}), true, c.member ? 1 : 2);
        askUnlock(page->postList()[0]);
        ASSERT_TRUE(dialog());
        EXPECT_EQ(dialog()->title(), "要解锁这个视频吗？");
        const std::string m = "解锁价格: " + std::to_string(c.price) + "Mibble";
        EXPECT_EQ(dialog()->attributedMessage().string(), m);
        // The struck run starts at 6 when struck. Otherwise the start passed is m.size(), past the
        // end of the text, so no struck run is expected.
        EXPECT_EQ(zvtest::struckFrom(dialog()->attributedMessage(), c.struck ? 6 : m.size()), true);
        EXPECT_EQ(actionTitles(), c.buttons);
        press(0);
        EXPECT_FALSE(dialog());
        // Cancelling still leaves the post recorded as the current unlock target.
        EXPECT_EQ(page->currentUnlockPost(), page->postList()[0]);
        leave();
    }
    // Titles by kind; an unlocked post opens nothing.
    open(json::array({postJson(1, 6, {{"price", 30}}), postJson(2, 3, {{"price", 30}}),
                      postJson(3, 6, {{"price", 30}, {"unlocked", 1}})}));
    askUnlock(page->postList()[0]);
    EXPECT_EQ(dialog()->title(), "要解锁这套图吗？");
    press(0);
    askUnlock(page->postList()[1]);
    // A voice post gets a dialog with an empty title.
    EXPECT_EQ(dialog()->title(), "");
    press(0);
    askUnlock(page->postList()[2]);
    // unlocked 1 means no dialog is presented at all.
    EXPECT_FALSE(dialog());
}

TEST_F(ChannelActionsTest, UnlockingShowsTheUnlockedTagAndCountsTheKind) {
    struct Case {
        long long type;
        const char* event;
    };
    // Kind 1 (video) and kind 6 (photo set) each log their own unlock event.
    for (const auto& c : {Case{1, "unlock_video"}, Case{6, "unlock_album"}}) {
        SCOPED_TRACE(c.event);
        kits::Analytics::shared().reset();
        open(json::array({postJson(5, c.type, {{"price", 30}})}));
        server.on(
            "POST", "/post/5/_unlock",
            FixtureReply::json(okReply(postJson(5, c.type, {{"price", 30}, {"unlocked", 1}}))));
        askUnlock(page->postList()[0]);
        // Index 1 is "解锁", the second button a visitor sees at price 30.
        press(1);
        ASSERT_TRUE(until([&] { return page->postList()[0]->unlocked == 1; }));
        EXPECT_TRUE(untilHudGone());
        // The id travels in the form as well as in the path.
        EXPECT_EQ(server.requests("/post/5/_unlock").back().form.at("postId"), "5");
        ZVPriceView* price = nullptr;
        auto cell = cellAt(0);
        // The cell class follows the kind, and both cell classes expose a priceView.
        if (auto video = std::dynamic_pointer_cast<ZVPostCellVideo>(cell))
            price = video->priceView().get();
        if (auto album = std::dynamic_pointer_cast<ZVPostCellAlbumPhoto>(cell))
            price = album->priceView().get();
        ASSERT_TRUE(price);
        EXPECT_EQ(price->labelPrice()->text(), "已解锁");
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        leave();
    }
}

TEST_F(ChannelActionsTest, UnlockFailuresAnswerWithAlerts) {
    open(json::array({postJson(5, 1, {{"price", 30}})}));
    // Low balance: the way to the recharge screen.
    server.once("POST", "/post/5/_unlock", FixtureReply::json(errorReply(-5000, "余额不足")));
    askUnlock(page->postList()[0]);
    press(1);
    ASSERT_TRUE(until([&] { return window.visibleAlert() != nullptr; }));
    auto alert = window.visibleAlert();
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, "你的余额不足，请充值");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "充值"}));
    EXPECT_TRUE(untilHudGone());
    // Button 1 is "充值", which presents the purchase screen inside a navigation controller.
    window.pressAlertButton(1);
    window.advance(1);
    auto nav2 =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(page->presentedViewController());
    ASSERT_TRUE(nav2);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPurchaseViewController>(nav2->topViewController()));
    page->dismissViewController(false);
    window.runUntilIdle();

    // Any other failure: the server's text; the post stays locked.
    server.once("POST", "/post/5/_unlock", FixtureReply::json(errorReply(3, "帖子不存在")));
    askUnlock(page->postList()[0]);
    press(1);
    ASSERT_TRUE(until([&] {
        auto a = window.visibleAlert();
        return a && a->title == "出错提示";
    }));
    alert = window.visibleAlert();
    EXPECT_EQ(alert->message, "帖子不存在");
    EXPECT_EQ(alert->buttonTitles, std::vector<std::string>{"好的"});
    window.pressAlertButton(0);
    window.advance(1);
    EXPECT_FALSE(page->presentedViewController());
    // Compares against 1 only, so any value other than unlocked passes.
    EXPECT_NE(page->postList()[0]->unlocked, 1);
    // No unlock is counted (the recharge screen's own requests may count theirs).
    for (const auto& id : events()) EXPECT_NE(id.rfind("unlock_", 0), 0u) << id;
}

TEST_F(ChannelActionsTest, ShareSheetOffersOperationsByChannelAndKind) {
    struct Case {
        const char* name;
        bool mine;
        json post;
        std::vector<long> types;
    };
    // Share targets 1 to 6 always come first; with appends the operations that follow them.
    const std::vector<long> targets = {1, 2, 3, 4, 5, 6};
    auto with = [&](std::vector<long> extra) {
        auto all = targets;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // On an own channel, 11 features a post and 12 unfeatures one whose choice is set (1 or true),
    // and only videos and photo sets get either; 10 deletes any kind. On another's channel the
    // only operation is 8, the report.
    const std::vector<Case> cases = {
        {"own video", true, postJson(5, 1), with({11, 10})},
        {"own featured video", true, postJson(5, 1, {{"choice", 1}}), with({12, 10})},
        {"own photo set", true, postJson(5, 6), with({11, 10})},
        {"own featured photo set", true, postJson(5, 6, {{"choice", true}}), with({12, 10})},
        {"own text", true, postJson(5, 5, {{"content", "字"}}), with({10})},
        {"own voice", true, postJson(5, 3), with({10})},
        {"another's video", false, postJson(5, 1, {{"choice", 1}}), with({8})},
        {"another's text", false, postJson(5, 5, {{"content", "字"}}), with({8})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The default channel persists across iterations, so it is cleared at the end of each
        // case.
        if (c.mine) makeChannelMine();
        open(json::array({c.post}));
        page->onPostOperate(page->postList()[0]);
        window.runUntilIdle();
        ASSERT_TRUE(page->shareActivity());
        EXPECT_EQ(sheetTypes(), c.types);
        EXPECT_EQ(page->shareActivity()->fromString(), "channel_operate");
        EXPECT_EQ(page->operatePost(), page->postList()[0]);
        window.advance(0.5);
        // Screenshots are taken only for these two cases.
        if (std::string(c.name) == "own video") shoot("channel_share_sheet_own.png");
        if (std::string(c.name) == "another's video") shoot("channel_share_sheet_other.png");
        // A second sheet replaces the first.
        auto first = page->shareActivity();
        page->onPostOperate(page->postList()[0]);
        // Opening a second sheet takes the first one out of the view tree.
        EXPECT_FALSE(first->superview());
        leave();
        AccountManager::sharedAccountManager().myInfo()->defaultChannelId = std::nullopt;
    }

    // After a publish on the own channel: the targets under "发布成功".
    makeChannelMine();
    open(json::array({postJson(5, 1)}));
    auto published = chantest::post(6, 1);
    // After a publish the sheet shows only the targets, points at the new post rather than
    // operatePost, and reports from "call_end".
    page->onPublishPostFinish(published);
    window.runUntilIdle();
    EXPECT_EQ(sheetTypes(), targets);
    EXPECT_EQ(page->sharePostModel(), published);
    EXPECT_EQ(page->shareActivity()->fromString(), "call_end");
    EXPECT_TRUE(ui::testing::findView(*page->shareActivity(), [](ui::View& v) {
        auto* l = dynamic_cast<ui::Label*>(&v);
        return l && l->text() == "发布成功";
    }));
}

TEST_F(ChannelActionsTest, ATargetSharesThePostsLinkTitleTextAndPicture) {
    {
        // Inner block so the ifstream closes once the 40 × 30 JPEG has been read into the reply.
        std::ifstream in(zvtest::makeJpeg(home.path() / "cover.jpg", 40, 30), std::ios::binary);
        server.on(
            "GET", "/cover.jpg",
            FixtureReply::text(std::string{std::istreambuf_iterator<char>(in), {}}, "image/jpeg"));
    }
    struct Case {
        const char* name;
        json post;
        std::string text;
        bool picture;  // the fetched picture, else the placeholder
    };
    // With content, the shared text is a newline followed by the content; otherwise each kind has
    // a fixed sentence, and a photo set has none. Only a fetched cover is 40 × 30; an unreachable
    // resource or no picture at all falls back to a placeholder.
    const std::vector<Case> cases = {
        {"video with text",
         postJson(5, 1, {{"content", "看海"}, {"coverUrl", server.url("/cover.jpg")}}), "\n看海",
         true},
        {"video", postJson(5, 1, {{"coverUrl", server.url("/cover.jpg")}}), "分享了一段自己的视频",
         true},
        {"picture, unreachable", postJson(5, 2, {{"resourceUrl", server.url("/missing.jpg")}}),
         "分享了一张自己的照片", false},
        {"voice", postJson(5, 3), "给你说了一些心里话", false},
        {"photo set", postJson(5, 6), "", false},
    };
    std::vector<kits::ShareService::Post> posts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kits::ShareService::shared().reset();
        kits::ShareService::shared().setShareHandler(
            [](const kits::ShareService::Post&) { return kits::ShareService::kSuccess; });
        kits::Analytics::shared().reset();
        open(json::array({c.post}));
        page->onPostOperate(page->postList()[0]);
        // Type 2 is the target that shares to "wxsession", as checked below.
        ASSERT_TRUE(tapShare(2));
        ASSERT_TRUE(until([&] { return !kits::ShareService::shared().posts().empty(); }));
        const auto shared = kits::ShareService::shared().posts().back();
        EXPECT_EQ(shared.platforms, std::vector<std::string>{"wxsession"});
        ASSERT_TRUE(shared.message);
        EXPECT_EQ(shared.message->url,
                  "http://static.zorvel.com/postcontext/index.html?postId=5&channelId=11");
        EXPECT_EQ(shared.message->title, "阿七的频道");
        EXPECT_EQ(shared.content, c.text);
        ASSERT_TRUE(shared.image);
        const auto size = shared.image->size();
        // Size alone tells the fetched cover (40 × 30) from the placeholder.
        EXPECT_EQ(size == (gfx::Size{40, 30}), c.picture);
        // Other requests of the page may log their own events meanwhile.
        EXPECT_THAT(events(), ::testing::Contains("remix_share"));
        leave();
    }
}

TEST_F(ChannelActionsTest, FeaturedMarkSendsTheInverse) {
    makeChannelMine();
    open(json::array({postJson(5, 1), postJson(6, 6, {{"choice", 1}})}));
    server.on("POST", "/post/5/_setChoice", FixtureReply::json(okReply(json::object())));
    server.on("POST", "/post/6/_setChoice", FixtureReply::json(okReply(json::object())));
    page->onPostOperate(page->postList()[0]);
    // Post 5 is unfeatured, so 11 features it; post 6 has choice 1, so 12 unfeatures it.
    ASSERT_TRUE(tapShare(11));
    page->onPostOperate(page->postList()[1]);
    ASSERT_TRUE(tapShare(12));
    ASSERT_TRUE(server.waitForRequests(server.requests().size()));
    ASSERT_TRUE(until(
        [&] { return page->postList()[0]->choice == 1 && page->postList()[1]->choice == 0; }));
    // type 1 sets the mark and type 2 clears it.
    EXPECT_EQ(server.requests("/post/5/_setChoice").back().form.at("type"), "1");
    EXPECT_EQ(server.requests("/post/6/_setChoice").back().form.at("type"), "2");
}

TEST_F(ChannelActionsTest, DeleteFromTheSheetAndTheTrash) {
    makeChannelMine();
    // An own-channel page also asks for its unread comment count, so each own-channel test stubs
    // it.
    server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(0)));
    open(json::array({postJson(5, 5, {{"content", "一"}}), postJson(6, 5, {{"content", "二"}}),
                      postJson(7, 5, {{"content", "三"}})}));
    server.on("POST", "/post/6/delete", FixtureReply::json(okReply(json::object())));
    page->onPostOperate(page->postList()[1]);
    // 10 is delete; it sends at once, with the HUD up until the answer arrives.
    ASSERT_TRUE(tapShare(10));  // at once, no confirmation
    EXPECT_FALSE(window.visibleAlert());
    EXPECT_TRUE(hudShown());
    ASSERT_TRUE(until([&] { return ids() == std::vector<long long>{5, 7}; }));
    window.advance(1);
    EXPECT_FALSE(hudShown());
    // The table's row count must drop together with postList, or later row lookups would be off by
    // one.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 2);

    // A failed delete keeps the row.
    server.on("POST", "/post/7/delete", FixtureReply::json(errorReply(3, "不行")));
    // After the first delete, index 1 is post 7; its error answer leaves both rows in place.
    page->onClickDelete(page->postList()[1], nullptr);
    EXPECT_TRUE(untilHudGone());
    EXPECT_EQ(ids(), (std::vector<long long>{5, 7}));

    // The trash acts only while the page shows.
    server.on("POST", "/post/5/delete", FixtureReply::json(okReply(json::object())));
    // Covers the page with another screen, so the delete below is made while the page is not
    // shown.
    nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
    window.runUntilIdle();
    page->onClickDelete(page->postList()[0], nullptr);
    answeredLaterRequest();
    // The barrier request has been answered, so a delete the page had sent would already be
    // recorded.
    EXPECT_TRUE(server.requests("/post/5/delete").empty());
    EXPECT_EQ(ids(), (std::vector<long long>{5, 7}));
}

// The empty state follows the list: the own empty channel's first post hides it as soon as
// it is published, while its request is still out, and deleting that post shows it again.
TEST_F(ChannelActionsTest, TheEmptyStateFollowsAPublishedAndADeletedPost) {
    makeChannelMine();
    server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(0)));
    open(json::array());
    // The empty list passes open at once, so the placeholder is awaited here.
    ASSERT_TRUE(until([&] { return ui::testing::isVisible(*page->placeholderView()); }));

    FixtureReply published = FixtureReply::json(okReply({{"postId", 9001}, {"indexId", 17}}));
    // stall holds the publish answer until releaseStalled, so the row must appear from the local
    // post alone.
    published.stall = true;
    server.on("POST", "/post", published);
    ZVPostChannelManager::sharedInstance().publishText("第一条", kChannel);
    ASSERT_TRUE(until([&] { return page->postList().size() == 1; }));
    EXPECT_FALSE(ui::testing::isVisible(*page->placeholderView()));
    shoot("channel_first_post.png");
    ASSERT_TRUE(until([&] { return !server.requests("/post").empty(); }));
    server.releaseStalled();
    // After the answer, the row's id becomes the 9001 the server assigned.
    ASSERT_TRUE(until([&] { return page->postList().at(0)->postId == 9001; }));
    EXPECT_FALSE(ui::testing::isVisible(*page->placeholderView()));

    server.on("POST", "/post/9001/delete", FixtureReply::json(okReply(json::object())));
    // Deleting the only post empties the list, and the placeholder must show again.
    page->onClickDelete(page->postList()[0], nullptr);
    ASSERT_TRUE(until([&] { return page->postList().empty(); }));
    EXPECT_TRUE(ui::testing::isVisible(*page->placeholderView()));
}

TEST_F(ChannelActionsTest, TheTrashIsIgnoredOnAnotherUsersChannel) {
    open(json::array({postJson(5, 5, {{"content", "一"}})}));
    server.on("POST", "/post/5/delete", FixtureReply::json(okReply(json::object())));
    page->onClickDelete(page->postList()[0], nullptr);
    // Only a deletion on one's own channel is sent; here the post stays.
    answeredLaterRequest();
    // Only the delete is looked for: the page's own loads may still be arriving.
    EXPECT_TRUE(server.requests("/post/5/delete").empty());
    EXPECT_EQ(ids(), std::vector<long long>{5});
}

// The answer to a delete lands after a refresh put older posts above it:
// the deleted post's row goes, not the row it had when the request left.
TEST_F(ChannelActionsTest, ADeleteAnsweredAfterARefreshRemovesItsOwnPost) {
    makeChannelMine();
    server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(0)));
    open(json::array({postJson(5, 5, {{"content", "五"}}), postJson(6, 5, {{"content", "六"}})}));
    FixtureReply stalled = FixtureReply::json(okReply(json::object()));
    stalled.stall = true;
    // Holds the delete answer until after the refresh below.
    server.on("POST", "/post/6/delete", stalled);
    page->onPostOperate(page->postList()[1]);
    ASSERT_TRUE(tapShare(10));
    ASSERT_TRUE(until([&] { return !server.requests("/post/6/delete").empty(); }));

    // A header refresh now returns posts 3 and 4, which the page puts above 5 and 6.
    server.on("POST", kList,
              FixtureReply::json(ownedPageReply(json::array(
                  {postJson(3, 5, {{"content", "三"}}), postJson(4, 5, {{"content", "四"}})}))));
    page->loadPostDataForHeaderRefresh();
    ASSERT_TRUE(until([&] { return page->postList().size() == 4; }));
    ASSERT_EQ(ids(), (std::vector<long long>{3, 4, 5, 6}));

    server.releaseStalled();
    // The delete left when post 6 was at row 1. Row 1 now holds 4, yet it is post 6 that must go,
    // leaving 3, 4, 5.
    ASSERT_TRUE(until([&] { return page->postList().size() == 3; }));
    EXPECT_EQ(ids(), (std::vector<long long>{3, 4, 5}));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
}

TEST_F(ChannelActionsTest, AReportSendsThePostAndTheOverlayGoesEitherWay) {
    // The same checks run for a success and an error answer: neither shows an alert or removes the
    // post.
    for (const auto& reply : {okReply(json::object()), errorReply(5, "失败")}) {
        open(json::array({postJson(5, 2), postJson(6, 5, {{"content", "字"}})}));
        server.on("POST", "/api/report", FixtureReply::json(reply));
        page->onPostOperate(page->postList()[1]);
        // Counts the earlier reports, since the server keeps requests across iterations.
        const auto before = server.requests("/api/report").size();
        ASSERT_TRUE(tapShare(8));
        EXPECT_TRUE(hudShown());
        ASSERT_TRUE(until([&] { return server.requests("/api/report").size() == before + 1; }));
        ASSERT_TRUE(untilHudGone());
        const auto form = server.requests("/api/report").back().form;
        EXPECT_EQ(form.at("uid"), "42");
        // Type 3 marks a post report, and the post id goes in relatiedId.
        EXPECT_EQ(form.at("reportType"), "3");
        EXPECT_EQ(form.at("relatiedId"), "6");
        EXPECT_EQ(form.at("content"), "频道视频举报");
        EXPECT_FALSE(form.count("reason"));  // a post report gives none
        EXPECT_FALSE(window.visibleAlert());
        EXPECT_EQ(ids(), (std::vector<long long>{5, 6}));
        leave();
    }
}

TEST_F(ChannelActionsTest, MembersOnlyOverlay) {
    open(json::array({postJson(5, 3)}));
    auto overlay = page->membershipViewSpace();
    EXPECT_TRUE(overlay->isHidden());
    page->showMembershipViewSpace();
    window.runUntilIdle();
    EXPECT_TRUE(ui::testing::isVisible(*overlay));
    // The overlay covers the page's whole view.
    EXPECT_EQ(overlay->frame(), page->view()->bounds());
    const auto image = page->membershipImageView()->frame();
    const auto bounds = page->view()->bounds();
    EXPECT_EQ(image.size, (gfx::Size{280, 220}));
    EXPECT_DOUBLE_EQ(image.midX(), bounds.midX());
    // The card is 280 × 220, centred horizontally and 60 points above the view's centre.
    EXPECT_DOUBLE_EQ(image.midY(), bounds.midY() - 60);
    // Inner frames are relative to the card: the close button sits 8 points in from its top right,
    // x = 280 − 8 − 20 = 252.
    EXPECT_EQ(page->btnMembershipClose()->frame(), (gfx::Rect{280 - 8 - 20, 8, 20, 20}));
    EXPECT_EQ(page->btnBecomeMembership()->frame(), (gfx::Rect{5, 180, 270, 40}));
    const auto title = page->labelMembershipTitle();
    EXPECT_EQ(title->text(), "阿七的专属会员可见");
    EXPECT_DOUBLE_EQ(title->frame().y(), 60);
    // 140 is half the card's width, so the title is centred on the card.
    EXPECT_DOUBLE_EQ(title->frame().midX(), 140);
    shoot("channel_members_only.png");

    ASSERT_TRUE(window.tap(page->btnMembershipClose()));
    EXPECT_TRUE(overlay->isHidden());

    page->showMembershipViewSpace();
    window.runUntilIdle();
    // "成为会员" offers a membership of the channel's owner.
    ASSERT_TRUE(window.tap(page->btnBecomeMembership()));
    window.advance(1);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(page->presentedViewController());
    ASSERT_TRUE(nav);
    auto buy = std::dynamic_pointer_cast<ZVBuyMembershipViewController>(nav->topViewController());
    ASSERT_TRUE(buy);
    // The membership on offer is for the channel's owner, taken from the channel record.
    EXPECT_EQ(buy->uid(), page->channelModel()->channelOwnerId);
    EXPECT_EQ(buy->nickName(), std::optional<std::string>("阿七"));
    page->dismissViewController(false);
    window.advance(1);
}

TEST_F(ChannelActionsTest, ABoughtMembershipOfTheOwnerMakesTheNextDialogAMembers) {
    open(json::array({postJson(5, 1, {{"price", 100}})}));
    EXPECT_FALSE(page->isMembership());
    // 2 comes from open's default mStatus.
    EXPECT_EQ(page->getMembershipStatusForChannelOwner(), 2);
    // A membership of any other uid changes nothing.
    page->becomeMembershipForUid(99);
    EXPECT_FALSE(page->isMembership());
    page->becomeMembershipForUid(kOwner);
    EXPECT_TRUE(page->isMembership());
    // isMembership turns true, but the stored status is left as the server sent it.
    EXPECT_EQ(page->membershipStatus(), 2);  // kept
    askUnlock(page->postList()[0]);
    // Price 100 for a member gives the free-unlock dialog, as in the first test.
    EXPECT_EQ(actionTitles(), (std::vector<std::string>{"取消", "免费解锁"}));
    EXPECT_TRUE(ui::testing::isVisible(*dialog()->view()));
    shoot("channel_unlock_member_100.png");
    press(0);

    // The board asks for the status to give a new comment: 0 on one's own.
    leave();
    makeChannelMine();
    server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(0)));
    open(json::array({postJson(5, 1)}), true, 1);
    // On one's own channel the status is 0 even though the reply said 1.
    EXPECT_EQ(page->getMembershipStatusForChannelOwner(), 0);
    ASSERT_TRUE(page->commentViewController());
    // The page itself is the board's delegate, so the board's status question reaches
    // getMembershipStatusForChannelOwner.
    EXPECT_EQ(page->commentViewController()->delegate(),
              std::static_pointer_cast<ZVChannelCommentViewDelegate>(page));
}

TEST_F(ChannelActionsTest, FollowBarOnlyOverAnUnfollowedChannelOfAnother) {
    struct Case {
        const char* name;
        bool mine;
        bool follows;
        bool bar;
    };
    // The bar shows only on another user's channel that is not yet followed.
    for (const auto& c :
         {Case{"another's, unfollowed", false, false, true},
          Case{"another's, followed", false, true, false}, Case{"own", true, false, false}}) {
        SCOPED_TRACE(c.name);
        if (c.mine) makeChannelMine();
        server.on("GET", "/channel/11/unreadCommentCount", FixtureReply::json(okReply(0)));
        open(json::array({postJson(5, 5, {{"content", "字"}})}), c.follows);
        EXPECT_EQ(page->channelFollowView() != nullptr, c.bar);
        if (c.bar) {
            auto bar = page->channelFollowView();
            EXPECT_EQ(bar->frame(), (gfx::Rect{0, 0, 375, 64}));
            EXPECT_EQ(bar->labelTitle()->text(), "阿七");
            // The table moves down by the bar's 64 points: height 667 − 64 − 60 = 543.
            EXPECT_EQ(page->tableView()->frame(), (gfx::Rect{0, 64, 375, 667 - 64 - 60}));
            shoot("channel_follow_bar.png");
        }
        leave();
    }
}

TEST_F(ChannelActionsTest, FollowingFadesTheBarWhateverTheAnswer) {
    for (const auto& reply :
         {okReply({{"defaultChannel", {{"id", kChannel}}}}), errorReply(7, "失败")}) {
        kits::Analytics::shared().reset();
        server.on("POST", "/user/follow", FixtureReply::json(reply));
        open(json::array({postJson(5, 5, {{"content", "字"}})}), false);
        auto bar = page->channelFollowView();
        ASSERT_TRUE(window.tap(bar->btnFollow()));
        // The event is logged at the tap, before any answer arrives.
        EXPECT_EQ(events(), std::vector<std::string>{"channel_follow"});
        ASSERT_TRUE(until([&] { return !server.requests("/user/follow").empty(); }));
        EXPECT_EQ(server.requests("/user/follow").back().form.at("toUid"), "7");
        // The button turns off once the request has gone out, whatever the reply.
        EXPECT_FALSE(bar->btnFollow()->isEnabled());
        // A second tap sends nothing: the button is off.
        window.tap(bar->btnFollow());
        EXPECT_EQ(events(), std::vector<std::string>{"channel_follow"});

        // At 0.49 s the bar is still fully shown; 0.31 s later (0.8 s in all) it is hidden with
        // alpha 0.
        window.advance(0.49);
        EXPECT_FALSE(bar->isHidden());
        EXPECT_DOUBLE_EQ(bar->alpha(), 1);
        window.advance(0.31);
        EXPECT_TRUE(bar->isHidden());
        EXPECT_DOUBLE_EQ(bar->alpha(), 0);
        // With the bar gone, the table rises to y 0, height 667 − 60 = 607.
        EXPECT_EQ(page->tableView()->frame(), (gfx::Rect{0, 0, 375, 667 - 60}));
        EXPECT_EQ(server.requests("/user/follow").size(), 1u);
        // Clears the log, so the next iteration's non-empty wait sees only its own follow.
        server.clearRequests();
        leave();
    }
}

TEST_F(ChannelActionsTest, TheFollowBarSwitchesAtTheTapEvenWithoutAnOwner) {
    // A bare bar outside any page, so only its own layout and state are checked.
    auto bar = ZVChannelFollowView::initWithFrame({0, 0, 375, 64});
    bar->setChannelModel(ZVChannelModel::initWithDictionary(
        {{"id", kChannel}, {"owner", kOwner}, {"ownerNickName", "阿七"}}));
    root->view()->addSubview(bar);
    window.runUntilIdle();
    const auto button = bar->btnFollow()->frame();
    EXPECT_EQ(button.size, (gfx::Size{72, 30}));
    EXPECT_DOUBLE_EQ(button.maxX(), 375 - 16);
    // 32 is half the bar's 64-point height, so the button is vertically centred.
    EXPECT_DOUBLE_EQ(button.midY(), 32);
    // 15 + 48 + 10 = 73 is where the title begins.
    EXPECT_DOUBLE_EQ(bar->labelTitle()->frame().x(), 15 + 48 + 10);
    EXPECT_DOUBLE_EQ(bar->labelTitle()->frame().midY(), 32);

    EXPECT_TRUE(window.tap(bar->imageViewAvatar()));  // no owner: nothing happens
    ASSERT_TRUE(window.tap(bar->btnFollow()));
    EXPECT_FALSE(bar->btnFollow()->isEnabled());
    // The followed image replaces the follow image at once.
    EXPECT_EQ(bar->btnFollow()->imageForState(ui::ControlState::Normal),
              gfx::Image::named("channel_already_attention"));
    // The button keeps its right edge after the image change.
    EXPECT_DOUBLE_EQ(bar->btnFollow()->frame().maxX(), 375 - 16);

    // A new channel record changes the names, not the button.
    bar->setChannelModel(
        ZVChannelModel::initWithDictionary({{"id", 12}, {"owner", 8}, {"ownerNickName", "小八"}}));
    EXPECT_EQ(bar->labelTitle()->text(), "小八");
    // The disabled state survives the new record.
    EXPECT_FALSE(bar->btnFollow()->isEnabled());
}

}  // namespace
