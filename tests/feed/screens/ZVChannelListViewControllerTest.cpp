/*
 * Tests the channel list tab at two levels: the row cell on its own, fed channel models built from
 * JSON, and the whole list controller inside a navigation controller and a test window, fed
 * through the fixture server and the channel manager. Row tests check the summary text, kind icon,
 * first-line indent, time and new-post dot, and list tests check order, the empty placeholder,
 * notification-driven pushes, scroll-to-top and row taps. The list fixture answers page requests
 * from construction, but /channel/list only once followSixChannels runs, so calling it before or
 * after open() decides whether the list is known at start.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVChannelListTableViewCell.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/screens/ZVChannelViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/feed/FeedTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/MHPrettyDate.h"

namespace {

using json = nlohmann::json;
using zvtest::FixtureReply;

// Builds the dictionary ZVChannelModel reads: id, title, an icon address made from the id, and
// lastUpdateTime in milliseconds. lastPost is set only when last is not null, so passing nullptr
// gives a channel with no post at all.
json channelJson(long long id, const std::string& title, long long updated, const json& last) {
    json channel = {{"id", id},
                    {"title", title},
                    {"iconUrl", "http://image.zorvel.invalid/c" + std::to_string(id) + ".jpg"},
                    {"lastUpdateTime", updated}};
    if (!last.is_null()) channel["lastPost"] = last;
    return channel;
}

// Always channel 3 with the same title and, by default, time 1'700'000'000'000 ms, so only the
// last post and the time vary between row cases.
std::shared_ptr<ZVChannelModel> channel(const json& last, long long updated = 1'700'000'000'000LL) {
    return ZVChannelModel::initWithDictionary(channelJson(3, "三号频道", updated, last));
}

// ---- The row

class ChannelRowTest : public ::testing::Test {
  protected:
    zvtest::NamedImages images;
    // One cell serves every case in a loop, so each case also checks that setChannelModel
    // overwrites whatever the previous model left behind.
    std::shared_ptr<ZVChannelListTableViewCell> cell = std::make_shared<ZVChannelListTableViewCell>(
        ui::TableViewCellStyle::Default, "ChannelCell");
};

TEST_F(ChannelRowTest, SummaryAndKindIconFollowThePost) {
    struct Case {
        json last;
        std::string text;
        std::string icon;
    };
    // Each case pairs a lastPost with the expected summary and icon name, where an empty name
    // means no image. Type 5 quotes its content, and types 6 and 4 share a text but only type 4
    // gets an icon.
    const Case cases[] = {
        {nullptr, "频道主尚未发布任何内容耶...", ""},
        {{{"type", 3}}, "发布了一段语音", "channel_call"},
        {{{"type", 2}, {"content", ""}}, "发布了一张照片", "channel_pic"},
        {{{"type", 1}}, "发布了一段视频", "channel_video"},
        {{{"type", 5}, {"content", "abc"}}, "“abc”", ""},
        {{{"type", 6}}, "发布了一条记录", ""},
        {{{"type", 4}}, "发布了一条记录", "channel_reply"},
    };
    // The expected indent for any row with an icon is this width plus 2, so an icon 14 points wide
    // would give 16; every kind icon is expected to share this width.
    const double iconWidth = gfx::Image::named("channel_reply")->size().width;
    for (const auto& c : cases) {
        // Prints the case's JSON so a failure names the post that caused it.
        SCOPED_TRACE(c.last.dump());
        cell->setChannelModel(channel(c.last));
        EXPECT_EQ(cell->labelContent()->text(), c.text);
        const auto& icon = cell->imageViewIcon()->image();
        // An empty icon name means the icon view must hold no image at all.
        EXPECT_EQ(icon, c.icon.empty() ? nullptr : gfx::Image::named(c.icon));
        const auto& attributed = cell->labelContent()->attributedText();
        ASSERT_TRUE(attributed);
        const auto paragraph = attributed->attributesAt(0).paragraphStyle;
        ASSERT_TRUE(paragraph);
        EXPECT_EQ(paragraph->firstLineHeadIndent, c.icon.empty() ? 0 : iconWidth + 2);
        EXPECT_EQ(paragraph->lineSpacing, 3);
        // The layout stays fixed whatever the post: content starts at (72, 14) and the title's
        // bottom edge sits at 71.
        EXPECT_EQ(cell->labelContent()->frame().origin, (gfx::Point{72, 14}));
        EXPECT_EQ(cell->labelTitle()->text(), "三号频道");
        EXPECT_DOUBLE_EQ(cell->labelTitle()->frame().maxY(), 71);
    }
}

TEST_F(ChannelRowTest, LongSummaryTakesTwoLinesAndAReusedRowStartsAfresh) {
    // Measures the one-line height first, on the same cell, as the yardstick for the long text.
    const double oneLine = [&] {
        cell->setChannelModel(channel({{"type", 5}, {"content", "短"}}));
        return cell->labelContent()->frame().size.height;
    }();
    // 180 x's plus a Chinese sentence, far more than one line can hold.
    cell->setChannelModel(
        channel({{"type", 5}, {"content", std::string(60 * 3, 'x') + "很长很长的一段话"}}));
    const double two = cell->labelContent()->frame().size.height;
    // Between 1.5 and 2.8 one-line heights: the label wraps onto two lines but is cut off there
    // rather than growing.
    EXPECT_GT(two, oneLine * 1.5);
    EXPECT_LT(two, oneLine * 2.8);
    EXPECT_EQ(cell->labelContent()->numberOfLines(), 2);
    // prepareForReuse puts the label back to a height of 38, and the next short text must measure
    // exactly the one-line height again, with nothing left over from the two-line model.
    cell->prepareForReuse();
    EXPECT_EQ(cell->labelContent()->frame().size.height, 38);
    cell->setChannelModel(channel({{"type", 5}, {"content", "短"}}));
    EXPECT_EQ(cell->labelContent()->frame().size.height, oneLine);
}

// The two times differ only in their last three digits, 001 and 999 ms, so both must print as
// 1'700'000'000 seconds, passed to MHPrettyDate with 5.
TEST_F(ChannelRowTest, TimeDropsMillisecondsAndTheDotFollowsHasNew) {
    auto a = channel(nullptr, 1'700'000'000'001LL);
    auto b = channel(nullptr, 1'700'000'000'999LL);
    cell->setChannelModel(a);
    const auto first = cell->labelTime()->text();
    EXPECT_EQ(first, MHPrettyDate::prettyDateFromDate(foundation::Date(1'700'000'000), 5));
    EXPECT_TRUE(cell->viewAttention()->isHidden());
    // Only b is marked new, so the dot is hidden for a and shown for b.
    b->hasNew = 1;
    cell->setChannelModel(b);
    EXPECT_EQ(cell->labelTime()->text(), first);
    EXPECT_FALSE(cell->viewAttention()->isHidden());
    // The time's right edge sits 12 points in from the 375-wide row.
    EXPECT_DOUBLE_EQ(cell->labelTime()->frame().maxX(), 375 - 12);
}

// ---- The list

class ChannelListTest : public feedtest::FeedTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<ZVChannelListViewController> list =
        std::make_shared<ZVChannelListViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(list);
    // Created only in open(), so the controller's view loads when a test chooses.
    std::unique_ptr<ui::testing::TestWindow> window;

    ChannelListTest() {
        // Every page request gets an empty ok reply, so channel pages pushed from the list load no
        // posts.
        server.on("POST", "/post/listV2", FixtureReply::json(feedtest::okReply({})));
    }
    // Six channels with falling lastUpdateTime, one of each last-post kind including none; signing
    // in afterwards gives the manager this list to show.
    void followSixChannels() {
        server.on("POST", "/channel/list",
                  FixtureReply::json(feedtest::okReply(json::array({
                      channelJson(1, "视频频道", 1'700'000'400'000LL, {{"type", 1}}),
                      channelJson(2, "语音频道", 1'700'000'300'000LL, {{"type", 3}}),
                      channelJson(3, "文字频道", 1'700'000'200'000LL,
                                  {{"type", 5}, {"content", "今天天气很好，一起出去走走吧"}}),
                      channelJson(4, "空频道", 1'700'000'100'000LL, nullptr),
                      channelJson(5, "照片频道", 1'700'000'050'000LL, {{"type", 2}}),
                      channelJson(6, "回复频道", 1'700'000'040'000LL,
                                  {{"type", 4}, {"content", "说得对，下次一起去"}}),
                  }))));
        signIn("listuser");
    }
    void open() {
        window = std::make_unique<ui::testing::TestWindow>(nav);
        window->runUntilIdle();
    }
    // Reads ids from the controller's array rather than the table, and a model with no id shows as
    // -1.
    std::vector<long long> shownIds() const {
        std::vector<long long> out;
        for (const auto& c : list->channelArray()) out.push_back(c->channelId.value_or(-1));
        return out;
    }
    // Runs the window to idle first so the shot shows settled layout; files go under the home
    // folder's shots directory.
    void shoot(const std::string& name) {
        window->runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
    }
};

TEST_F(ChannelListTest, RowsFollowTheManagerAndThePlaceholderShowsWhileEmpty) {
    open();
    EXPECT_TRUE(list->channelArray().empty());
    EXPECT_FALSE(list->placeholderView()->isHidden());
    EXPECT_TRUE(window->viewWithText("主人，你尚未关注任何人哦"));
    shoot("channels-empty.png");

    followSixChannels();
    window->runUntilIdle();
    EXPECT_EQ(shownIds(), (std::vector<long long>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(list->placeholderView()->isHidden());
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 6);
    // Marks the second channel new and reloads so the screenshot shows a dot.
    manager().getCurrentChannelList()[1]->hasNew = 1;
    list->tableView()->reloadData();
    shoot("channels-list.png");

    // The manager's order stands, whatever the times say.
    auto reversed = manager().getCurrentChannelList();
    std::reverse(reversed.begin(), reversed.end());
    // Feeds the update callback directly with the order reversed: the list keeps the order it is
    // given instead of sorting by time.
    list->onChannelListUpdate(reversed);
    EXPECT_EQ(shownIds(), (std::vector<long long>{6, 5, 4, 3, 2, 1}));
    // An empty update brings the placeholder back.
    list->onChannelListUpdate({});
    EXPECT_FALSE(list->placeholderView()->isHidden());
}

// The server's list of a fresh sign-in was asked before a follow and an
// unfollow made while it was out: its reply joins them rather than undoing
// them, on the tab and in the store.
TEST_F(ChannelListTest, FollowsMadeWhileTheSignInListIsOutOutlastItsReply) {
    open();
    auto reply = FixtureReply::json(feedtest::okReply(json::array({
        channelJson(1, "一号", 1'700'000'400'000LL, nullptr),
        channelJson(2, "二号", 1'700'000'300'000LL, nullptr),
    })));
    // The reply is held until releaseStalled, and once means it answers only the next request.
    reply.stall = true;
    server.once("POST", "/channel/list", reply);
    // Cleared so the wait below counts only the request this sign-in makes.
    server.clearRequests();
    auto me = std::make_shared<UserInfo>();
    me->uid = feedtest::kMyUid;
    me->token = feedtest::kMyToken;
    me->leancloudClientId = "listuser";
    // Logs in directly rather than through signIn, so the sign-in's list request is the one that
    // meets the stalled reply.
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    // Waits until the request is out, so the follow and unfollow happen strictly while it is
    // pending.
    ASSERT_TRUE(waitFor([&] { return server.requests("/channel/list").size() == 1; }));
    auto followed = ZVChannelModel::initWithDictionary(channelJson(7, "七号", 0, nullptr));
    manager().followChannel(followed);  // stamped now: newest
    // Channel 2 is in the pending reply, so the final store of {1, 7} shows the reply did not
    // bring it back.
    manager().unfollowChannel(2);
    settle();
    EXPECT_EQ(shownIds(), std::vector<long long>{7});

    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return manager().isChannelExist(1); }));
    window->runUntilIdle();
    // 7 comes before 1 because the follow was stamped now, newer than 1's time.
    EXPECT_EQ(shownIds(), (std::vector<long long>{7, 1}));
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    ZVPostChannelDatabase::ChannelList stored;
    // The query hands its result to the callback; ids are sorted because only membership of the
    // store is checked here.
    manager().database()->queryChannelList([&](auto all) { stored = std::move(all); });
    std::vector<long long> storedIds;
    for (const auto& c : stored) storedIds.push_back(c->channelId.value_or(-1));
    std::sort(storedIds.begin(), storedIds.end());
    EXPECT_EQ(storedIds, (std::vector<long long>{1, 7}));
}

// Following before open() means the list must be there on the first layout, with no later update
// needed.
TEST_F(ChannelListTest, AListKnownAtStartShowsAtOnce) {
    followSixChannels();
    open();
    EXPECT_EQ(shownIds(), (std::vector<long long>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(list->placeholderView()->isHidden());
}

TEST_F(ChannelListTest, NotificationsOpenChannelsAndHomesAndScrollOnlyForTabOne) {
    open();
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto model = channel(nullptr);
    struct Case {
        foundation::UserInfo info;
        std::optional<long long> opened;
        bool fromModel;
    };
    // With a model, the page uses it and shows its id (3 from channel()), ignoring channel_id 9;
    // with only an id, the page opens 9 with a model of its own; with no id, nothing is pushed.
    const Case cases[] = {
        {{{"channel_id", 9LL}, {"channel_model", model}}, 3, true},
        {{{"channel_id", 9LL}}, 9, false},
        {{{"other", 1LL}}, std::nullopt, false},
        {{}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Each case starts from the list itself, without animation.
        nav->popToRootViewController(false);
        window->runUntilIdle();
        center.post(kZVNotificationEnterChannelInChannelListViewController, {}, c.info);
        // Gives the push animation time to finish before the top is read.
        window->advance(1);
        auto page = std::dynamic_pointer_cast<ZVChannelViewController>(nav->topViewController());
        ASSERT_EQ(page != nullptr, c.opened.has_value());
        if (!page) continue;
        EXPECT_EQ(page->channelId(), c.opened);
        EXPECT_EQ(page->channelModel() == model, c.fromModel);
    }

    nav->popToRootViewController(false);
    // Without a uid nothing is pushed and the stack stays at the list alone.
    center.post(kZVNotificationChannelEnterUserHomeViewController);
    window->runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    center.post(kZVNotificationChannelEnterUserHomeViewController, {}, {{"uid", 5LL}});
    // Pushed at once: no animation to wait for.
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 5);
    EXPECT_TRUE(home->hidesBottomBarWhenPushed());
    nav->popToRootViewController(false);
    window->runUntilIdle();

    followSixChannels();
    for (int i = 0; i < 3; ++i) list->onChannelListUpdate(manager().getCurrentChannelList());
    auto table = list->tableView();
    // Each pass sets the offset to 40 again; only index 1 scrolls back to 0, and the others must
    // leave it alone.
    for (int index : {0, 2, 3, 1}) {
        table->setContentOffset({0, 40});
        center.post(kScrollToTopNotification, {}, {{"index", index}});
        window->advance(1);
        EXPECT_EQ(table->contentOffset().y, index == 1 ? 0 : 40) << index;
    }
}

TEST_F(ChannelListTest, ARowOpensItsChannelAndComingBackClearsItsDot) {
    followSixChannels();
    manager().getCurrentChannelList()[1]->hasNew = 1;
    open();
    list->tableView()->reloadData();
    window->runUntilIdle();
    auto row = std::dynamic_pointer_cast<ZVChannelListTableViewCell>(
        list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->viewAttention()->isHidden());
    ASSERT_TRUE(window->tap(row));
    window->advance(1);
    auto page = std::dynamic_pointer_cast<ZVChannelViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->channelId(), 2);
    // The row's selection is already cleared by the time the channel page is on top.
    EXPECT_TRUE(list->tableView()->indexPathsForSelectedRows().empty());
    nav->popViewController(false);
    window->advance(1);
    row = std::dynamic_pointer_cast<ZVChannelListTableViewCell>(
        list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);
    // Coming back from the channel clears that row's dot.
    EXPECT_TRUE(row->viewAttention()->isHidden());
}

}  // namespace
