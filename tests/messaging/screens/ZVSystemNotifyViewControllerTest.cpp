// The notification list: its loading order, its rows and what their taps open.
#include <gtest/gtest.h>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVConfig.h"
#include "feed/screens/ZVChannelViewController.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Date.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "tests/messaging/screens/PublishedEventsTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/MHPrettyDate.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using eventstest::json;
using Cell = ZVSystemNotifyTableViewCell;
using NotifyPtr = std::shared_ptr<ZVSystemNotifyModel>;

// Builds a notice from sender 9 whose content depends on the timestamp; the type defaults to 8,
// relatedId is 5 and the membership status is 0.
json notice(long long timestamp, long long type = 8, long long fromUid = 9) {
    return {{"content", "通知" + std::to_string(timestamp)},
            {"timestamp", timestamp},
            {"type", type},
            {"relatedId", 5},
            {"fromUid", fromUid},
            {"fromNickName", "小明"},
            {"mStatus", 0}};
}

// Resets the analytics counters, and answers every /notify/list with an empty list unless a test
// queues its own reply first.
class ZVSystemNotifyViewControllerTest : public eventstest::EventScreensTest {
  protected:
    ZVSystemNotifyViewControllerTest() {
        kits::Analytics::shared().reset();
        server.on("POST", "/notify/list", newNotices(json::array()));
    }
    // Wraps a list of notices in the ok reply under "notifys".
    static zvtest::FixtureReply newNotices(const json& list) {
        return zvtest::FixtureReply::json(msgtest::okReply({{"notifys", list}}));
    }
    // Stored notices at 1000, 2000, … ms.
    void store(int count) {
        std::vector<NotifyPtr> list;
        for (int i = 1; i <= count; ++i)
            list.push_back(ZVSystemNotifyModel::initWithDictionary(notice(i * 1000)));
        db().addNotifyForList(list);
    }
    // Builds and shows a new screen, then pumps so that the opening query's reply lands.
    void open() {
        screen = std::make_shared<ZVSystemNotifyViewController>();
        show(screen);
        pump();
    }
    // The shown notices' timestamps in list order; a missing timestamp reads as 0.
    std::vector<long long> timestamps() const {
        std::vector<long long> out;
        for (const auto& n : screen->notifyList()) out.push_back(n->timestamp.value_or(0));
        return out;
    }
    // A standalone cell set from one notice, outside the screen's table.
    std::shared_ptr<Cell> row(const json& n) {
        auto cell = std::make_shared<Cell>();
        cell->setSystemNotify(ZVSystemNotifyModel::initWithDictionary(n));
        return cell;
    }
    // The top of the navigation stack cast to T; null when it is another type.
    template <class T>
    std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }

    std::shared_ptr<ZVSystemNotifyViewController> screen;
};

TEST_F(ZVSystemNotifyViewControllerTest, NothingNewAndNothingStoredShowsThePlaceholder) {
    open();
    EXPECT_EQ(screen->title(), "提醒");
    // Opening counts a single Page_bell event.
    EXPECT_EQ(kits::Analytics::shared().count("Page_bell"), 1u);
    EXPECT_TRUE(screen->hasLoadInit());
    EXPECT_TRUE(screen->notifyList().empty());
    EXPECT_EQ(screen->footer()->state(), ui::RefreshState::NoMoreData);
    EXPECT_FALSE(screen->placeholderView()->isHidden());
    EXPECT_TRUE(window->viewWithText("主人，你还没收到任何消息哦"));
    const gfx::Rect p = screen->placeholderView()->frame();
    // The placeholder is centred on 375 across and sits 60 points above the vertical centre of
    // 667.
    EXPECT_DOUBLE_EQ(p.x() + p.width() / 2, 375.0 / 2);
    EXPECT_DOUBLE_EQ(p.y() + p.height() / 2, 667.0 / 2 - 60);
}

// Stored pages asked while the opening query for new notices is out: however
// the answers land, the new notices stay on top and every notice shows once,
// newest first, down to the oldest stored.
TEST_F(ZVSystemNotifyViewControllerTest, PagesAskedDuringTheOpeningQueryShowEachNoticeOnce) {
    std::vector<long long> stored;
    // Timestamps 20000 down to 1000, newest first, as stored below.
    for (long long t = 20; t >= 1; --t) stored.push_back(t * 1000);
    const struct Case {
        const char* order;
        json fresh;  // the opening query's answer, held until the pulls are out
        int pulls;   // stored pages asked meanwhile: a pull-up, or calls in one turn
        std::vector<long long> shown;
    } cases[] = {
        {"nothing new, slow; the first stored page asked twice meanwhile", json::array(), 2,
         stored},
        // Last: its new notices join the store.
        {"new notices slow, a pull-up meanwhile", json::array({notice(40000), notice(30000)}), 1,
         [&] {
             std::vector<long long> all = {40000, 30000};
             all.insert(all.end(), stored.begin(), stored.end());
             return all;
         }()},
    };
    // Twenty stored notices, shared by both cases.
    store(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // The opening reply is held, so the stored pages are asked for while it is out.
        auto held = newNotices(c.fresh);
        held.stall = true;
        server.once("POST", "/notify/list", held);
        const auto asked = server.requests("/notify/list").size();
        // A fresh screen for each case; the previous one is popped at the end of the loop.
        screen = std::make_shared<ZVSystemNotifyViewController>();
        show(screen);
        ASSERT_TRUE(waitForRequest("/notify/list", asked + 1));
        // A single pull goes through the footer, with the clock moved a second so its action runs.
        if (c.pulls == 1) {
            screen->footer()->beginRefreshing();
            window->advance(1);
        } else {
            // Both in one turn, as the footer's action and a second call.
            for (int i = 0; i < c.pulls; ++i) screen->loadMoreData();
        }
        // Waits until 15 rows show, one page of the store, before the opening answer is let go.
        ASSERT_TRUE(waitFor([&] {
            window->runUntilIdle();
            return screen->notifyList().size() == 15;
        }));
        // The opening answer lands only after the stored page is already shown.
        server.releaseStalled();
        ASSERT_TRUE(waitFor([&] {
            window->runUntilIdle();
            return !screen->pages().loading();
        }));
        // Then pull up until the store has no more.
        while (screen->footer()->state() != ui::RefreshState::NoMoreData &&
               screen->notifyList().size() < 2 * c.shown.size()) {
            // The row count before the call; the wait ends when it changes or the footer reaches
            // NoMoreData.
            const auto rows = screen->notifyList().size();
            screen->loadMoreData();
            ASSERT_TRUE(waitFor([&] {
                window->runUntilIdle();
                return !screen->pages().loading() &&
                       (screen->notifyList().size() != rows ||
                        screen->footer()->state() == ui::RefreshState::NoMoreData);
            }));
        }
        EXPECT_EQ(timestamps(), c.shown);
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<long>(c.shown.size()));
        // A row count that did not match the table's updates would leave an error here.
        EXPECT_FALSE(screen->tableView()->lastUpdateError());
        // Pops back to the root so the next case starts with a new screen.
        nav->popToRootViewController(false);
        window->runUntilIdle();
    }
}

TEST_F(ZVSystemNotifyViewControllerTest, NewNoticesFirstThenStoredPagesThenNewOnTop) {
    store(20);
    // An unread count of 4 is set before opening; appearing resets it to 0.
    ZVConfig::sharedConfig().setNoReadNotifyCount(4);
    server.once("POST", "/notify/list", newNotices(json::array({notice(40000), notice(30000)})));
    open();
    EXPECT_EQ(ZVConfig::sharedConfig().noReadNotifyCount(), 0);
    EXPECT_EQ(timestamps(), (std::vector<long long>{40000, 30000}));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(screen->placeholderView()->isHidden());

    // Pages of 15 older than the last row, until there are none.
    screen->loadMoreData();
    // Pages hold up to 15 notices older than the last row: 20000 to 6000 gives 17 rows, 5000 to
    // 1000 gives 22, and an empty page then sets NoMoreData.
    pump();
    ASSERT_EQ(screen->notifyList().size(), 17u);
    EXPECT_EQ(screen->notifyList()[2]->timestamp, 20000);
    EXPECT_EQ(screen->notifyList()[16]->timestamp, 6000);
    screen->loadMoreData();
    pump();
    EXPECT_EQ(screen->notifyList().size(), 22u);
    // A short page of 5 does not end paging on its own.
    EXPECT_NE(screen->footer()->state(), ui::RefreshState::NoMoreData);
    screen->loadMoreData();
    pump();
    EXPECT_EQ(screen->notifyList().size(), 22u);
    EXPECT_EQ(screen->footer()->state(), ui::RefreshState::NoMoreData);

    // A pull-down puts new notices on top; a failure changes nothing.
    server.once("POST", "/notify/list", newNotices(json::array({notice(50000)})));
    // A pull-down asks for new notices and puts them above the existing rows.
    screen->queryNewData();
    pump();
    EXPECT_EQ(screen->notifyList().front()->timestamp, 50000);
    server.once("POST", "/notify/list", zvtest::FixtureReply::json(msgtest::errorReply(-9, "no")));
    screen->queryNewData();
    pump();
    // The error reply leaves the 23 rows as they were, and the header leaves Refreshing.
    EXPECT_EQ(screen->notifyList().size(), 23u);
    EXPECT_NE(screen->header()->state(), ui::RefreshState::Refreshing);

    // Every appearance clears the unread count and asks for new notices.
    const auto asked = server.requests("/notify/list").size();
    // Pushes another screen and pops back, so the list appears again.
    nav->pushViewController(std::make_shared<zvtest::PlainScreen>(), false);
    pump();
    ZVConfig::sharedConfig().setNoReadNotifyCount(3);
    nav->popViewController(false);
    pump();
    EXPECT_EQ(ZVConfig::sharedConfig().noReadNotifyCount(), 0);
    EXPECT_EQ(server.requests("/notify/list").size(), asked + 1);
}

TEST_F(ZVSystemNotifyViewControllerTest, RowsShowSenderTextAndTime) {
    struct Case {
        const char* name;
        json sender;  // merged into the notice
        std::optional<std::string> content;
        std::string title;
        std::string text;
        const char* badge;  // none: hidden
    };
    // Sender uid 0 leaves the title empty; mStatus 1 gives the coloured badge and 2 the grey one.
    // With a badge, five spaces follow the name; without one, a single space.
    const std::vector<Case> cases = {
        {"system", {{"fromUid", 0}, {"fromNickName", "系统"}}, "欢迎", "", "欢迎", nullptr},
        {"member", {{"mStatus", 1}}, "关注了你", "小明", "小明     关注了你", "membership_icon"},
        {"lapsed member",
         {{"mStatus", 2}},
         "关注了你",
         "小明",
         "小明     关注了你",
         "membership_icon_grey"},
        {"no membership", json::object(), "关注了你", "小明", "小明 关注了你", nullptr},
        {"empty content", json::object(), "", "小明", "小明 ", nullptr},
    };
    for (const auto& c : cases) {
        json n = notice(1'600'000'000'123);
        n.update(c.sender);
        // Each case's content replaces the notice's own.
        n["content"] = *c.content;
        auto cell = row(n);
        EXPECT_EQ(cell->labelTitle()->text(), c.title) << c.name;
        EXPECT_EQ(cell->labelContent()->text(), c.text) << c.name;
        EXPECT_EQ(cell->imageViewMembershipIcon()->isHidden(), !c.badge) << c.name;
        if (c.badge) {
            EXPECT_EQ(cell->imageViewMembershipIcon()->image(), gfx::Image::named(c.badge))
                << c.name;
            // The badge sits 2 points right of the title's right edge.
            EXPECT_EQ(cell->imageViewMembershipIcon()->frame().x(),
                      cell->labelTitle()->frame().maxX() + 2)
                << c.name;
        }
        // Only the nickname's room is white.
        auto shown = cell->labelContent()->attributedText();
        ASSERT_TRUE(shown) << c.name;
        // The byte length of the name and its spaces, found as the whole text minus the content; 0
        // when there is no title.
        const std::size_t roomEnd = c.title.empty() ? 0 : c.text.size() - c.content->size();
        for (const auto& run : shown->runs()) {
            // A run counts as part of the name's room when it ends within that prefix.
            const bool room = run.end <= roomEnd;
            EXPECT_EQ(run.attributes.foregroundColor,
                      colorWithHexColorString(room ? "ffffff" : "7e7e7e", 1))
                << c.name;
        }
        // The time sits 9 points below the content label.
        EXPECT_EQ(cell->labelTime()->frame().y(), cell->labelContent()->frame().maxY() + 9)
            << c.name;
        // The notice's millisecond timestamp is shown as the date of second 1,600,000,000, so the
        // 123 ms do not count.
        EXPECT_EQ(cell->labelTime()->text(),
                  MHPrettyDate::prettyDateFromDate(foundation::Date(1'600'000'000), 0));
    }
    // The system's icon stays even when the notice names an avatar.
    auto system = row(
        json{{"content", "x"}, {"type", 2}, {"fromUid", 0}, {"fromAvatarUrl", imageUrl("a.png")}});
    open();
    // For uid 0, the avatar keeps the named system icon even though fromAvatarUrl is given.
    EXPECT_EQ(system->avatarView()->imageViewAvatar()->image(),
              gfx::Image::named("notification_system"));
    // The content label lines up with the title's x.
    EXPECT_EQ(system->labelContent()->frame().x(), system->labelTitle()->frame().x());
}

TEST_F(ZVSystemNotifyViewControllerTest, TheRightSideFollowsTypeAndResource) {
    // Every follow-status question is answered with 1 until it is replaced below.
    server.on("POST", "/user/42/followStatus",
              zvtest::FixtureReply::json(msgtest::okReply(json::array({1}))));
    struct Case {
        const char* name;
        json fields;
        const char* image;  // the named image on the right; "" none
        bool panel;
        bool playMark;
    };
    const std::string picture = imageUrl("p.png");
    // Type 1 with text gets the text panel, voice a named icon, and types 5, 7, 9 and 10 the check
    // icon; pictures and videos load the address, and a video gets a play mark only when it has
    // one.
    const std::vector<Case> cases = {
        {"text", {{"type", 1}, {"resourceType", 0}, {"extContent", "好文"}}, "", true, false},
        {"no text", {{"type", 2}, {"resourceType", 0}}, "", false, false},
        {"picture", {{"type", 4}, {"resourceType", 1}, {"resourceUrl", picture}}, "", false, false},
        {"voice", {{"type", 6}, {"resourceType", 2}}, "notify_voice", false, false},
        {"video", {{"type", 11}, {"resourceType", 3}, {"resourceUrl", picture}}, "", false, true},
        {"video without picture", {{"type", 11}, {"resourceType", 3}}, "", false, false},
        {"comment", {{"type", 5}}, "notify_check", false, false},
        {"reward", {{"type", 7}}, "notify_check", false, false},
        {"user", {{"type", 9}}, "notify_check", false, false},
        {"channel", {{"type", 10}}, "notify_check", false, false},
        {"other", {{"type", 12}}, "", false, false},
    };
    std::vector<std::shared_ptr<Cell>> rows;  // their pictures load while they live
    for (const auto& c : cases) {
        json n = notice(1000);
        n.update(c.fields);
        // Kept in `rows`, so each cell lives while its picture loads.
        auto cell = rows.emplace_back(row(n));
        EXPECT_EQ(cell->resourceImageName(), c.image) << c.name;
        EXPECT_EQ(!cell->rightContentSpace()->isHidden(), c.panel) << c.name;
        if (c.panel) {
            EXPECT_EQ(cell->labelRightContent()->text(), "好文");
        }
        EXPECT_EQ(cell->imageViewVideoIcon() != nullptr, c.playMark) << c.name;
        if (std::string(c.image) == "notify_check") {
            // The check icon's right edge is 12 points in from the 375-point edge.
            EXPECT_EQ(cell->resourceImage()->frame().maxX(), 375 - 12) << c.name;
        }
    }
    EXPECT_TRUE(waitForRequest("/img/p.png@!300-300"));

    // A follow notice asks whether the sender is followed.
    auto followed = row(notice(1000, 3));
    // Type 3 asks for the follow status; an answer of 1 gives notify_followed.
    ASSERT_TRUE(waitFor([&] { return followed->resourceImageName() == "notify_followed"; }));
    EXPECT_TRUE(followed->isFollow());
    // otherUids carries the sender uid 9 set by notice().
    EXPECT_EQ(server.requests("/user/42/followStatus").back().form.at("otherUids"), "9");
    // Replaces the persistent answer with 0 for the next cell.
    server.on("POST", "/user/42/followStatus",
              zvtest::FixtureReply::json(msgtest::okReply(json::array({0}))));
    auto notFollowed = row(notice(1000, 3));
    ASSERT_TRUE(waitFor([&] { return notFollowed->resourceImageName() == "notify_follow"; }));
    EXPECT_FALSE(notFollowed->isFollow());
}

TEST_F(ZVSystemNotifyViewControllerTest, TapsActByType) {
    // The screen is opened because the tap handlers push onto the navigation stack.
    open();
    struct Case {
        const char* name;
        json fields;
        std::function<bool(ui::ViewController*)> opened;  // none: nothing opens
    };
    // The comment board is a one-shot the page consumes once it has loaded.
    auto channelAt = [](long long channel, std::optional<long long> post) {
        return [=](ui::ViewController* vc) {
            auto* c = dynamic_cast<ZVChannelViewController*>(vc);
            return c && c->channelId() == channel && c->placeholderPostId() == post;
        };
    };
    auto reward = [](long long id) {
        return [=](ui::ViewController* vc) {
            auto* r = dynamic_cast<ZVRewardDetailViewController*>(vc);
            return r && r->rewardId() == id;
        };
    };
    auto home = [](long long uid) {
        return [=](ui::ViewController* vc) {
            auto* h = dynamic_cast<ZVUserHomeViewController*>(vc);
            return h && h->uid() == uid && h->hidesBottomBarWhenPushed();
        };
    };
    // Types 1, 10 and 11 open channel extRelatedId at post relatedId, and nothing when the channel
    // is 0. Type 5 opens channel relatedId with no post, types 6 and 7 open reward relatedId,
    // types 8 and 9 open the home of user relatedId, and an id of 0 or type 2 opens nothing.
    const std::vector<Case> cases = {
        {"post", {{"type", 1}, {"relatedId", 5}, {"extRelatedId", 70}}, channelAt(70, 5)},
        {"post 10", {{"type", 10}, {"relatedId", 6}, {"extRelatedId", 71}}, channelAt(71, 6)},
        {"post without channel", {{"type", 11}, {"extRelatedId", 0}}, nullptr},
        {"comments", {{"type", 5}, {"relatedId", 72}}, channelAt(72, std::nullopt)},
        {"comments without channel", {{"type", 5}, {"relatedId", 0}}, nullptr},
        {"reward", {{"type", 6}, {"relatedId", 73}}, reward(73)},
        {"reward 7", {{"type", 7}, {"relatedId", 74}}, reward(74)},
        {"reward without id", {{"type", 7}, {"relatedId", 0}}, nullptr},
        {"user", {{"type", 8}, {"relatedId", 75}}, home(75)},
        {"user 9", {{"type", 9}, {"relatedId", 76}}, home(76)},
        {"other", {{"type", 2}, {"relatedId", 77}}, nullptr},
    };
    for (const auto& c : cases) {
        json n = notice(1000);
        n.update(c.fields);
        auto cell = row(n);
        // Calls the screen's handler directly with the cell and its notice.
        screen->onCheckClick(*cell, cell->systemNotify());
        pump();
        // What the list pushed (it may open more of its own on top).
        const auto& stack = nav->viewControllers();
        // Finds the list on the stack; the screen just above it is what the tap opened.
        auto at = std::find(stack.begin(), stack.end(), screen);
        ASSERT_NE(at, stack.end());
        auto shown = at + 1 == stack.end() ? nullptr : *(at + 1);
        if (c.opened) {
            EXPECT_TRUE(shown && c.opened(shown.get())) << c.name;
            // Pops back to the list for the next case.
            nav->popToViewController(screen, false);
            pump();
        } else {
            EXPECT_FALSE(shown) << c.name;
        }
    }

    // The avatar opens the sender, not the system's.
    for (const auto& [uid, opens] : {std::pair{9LL, true}, std::pair{0LL, false}}) {
        // A type 2 notice from uid 9, then from uid 0.
        auto cell = row(notice(1000, 2, uid));
        screen->onAvatarClick(*cell, cell->systemNotify());
        pump();
        // Only uid 9 puts its home on top; for uid 0 nothing is pushed, so the check fails.
        EXPECT_EQ(home(9)(nav->topViewController().get()), opens) << uid;
        if (opens) nav->popViewController(false), pump();
    }
}

TEST_F(ZVSystemNotifyViewControllerTest, RowTapsRaiseTheirEventsAndFollowOnce) {
    // Every follow-status question is answered with 0 (not followed).
    server.on("POST", "/user/42/followStatus",
              zvtest::FixtureReply::json(msgtest::okReply(json::array({0}))));
    json follow = notice(3000, 3);
    json reply = notice(2000, 5);
    json voice = notice(1000, 6);
    voice["resourceType"] = 2;
    // Three new notices in timestamp order: follow (3000), reply (2000) and voice (1000).
    server.once("POST", "/notify/list", newNotices(json::array({follow, reply, voice})));
    open();
    ASSERT_EQ(screen->notifyList().size(), 3u);
    auto cellAt = [&](long r) {
        return std::dynamic_pointer_cast<Cell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0)));
    };
    auto followRow = cellAt(0);
    // The follow row waits until its status answer has arrived.
    ASSERT_TRUE(waitFor([&] { return followRow->resourceImageName() == "notify_follow"; }));

    auto& analytics = kits::Analytics::shared();
    // The tap changes the icon to followed at once, counts ring_follow and sends /user/follow.
    ASSERT_TRUE(window->tap(followRow->checkSpace()));
    EXPECT_EQ(followRow->resourceImageName(), "notify_followed");
    EXPECT_EQ(analytics.count("ring_follow"), 1u);
    ASSERT_TRUE(waitForRequest("/user/follow"));
    // Row 1's tap counts ring_reply and pushes a screen, which is popped before the next tap.
    ASSERT_TRUE(window->tap(cellAt(1)->checkSpace()));
    EXPECT_EQ(analytics.count("ring_reply"), 1u);
    nav->popViewController(false);
    pump();
    ASSERT_TRUE(window->tap(cellAt(2)->checkSpace()));
    EXPECT_EQ(analytics.count("ring_pic"), 1u);
    nav->popViewController(false);
    pump();
    // A tap on the voice row's title counts ring_head and opens a user home.
    ASSERT_TRUE(window->tap(cellAt(2)->labelTitle()));
    EXPECT_EQ(analytics.count("ring_head"), 1u);
    EXPECT_TRUE(top<ZVUserHomeViewController>());

    // An already followed sender: the right side does nothing at all.
    server.on("POST", "/user/42/followStatus",
              zvtest::FixtureReply::json(msgtest::okReply(json::array({1}))));
    // A new cell for the same follow notice, now answered as followed.
    auto followedRow = row(follow);
    ASSERT_TRUE(waitFor([&] { return followedRow->isFollow(); }));
    // On a followed row the handler does nothing, so ring_follow stays at 1.
    followedRow->onCheckTap();
    EXPECT_EQ(analytics.count("ring_follow"), 1u);
}

}  // namespace
