/*
 * Tests for the user home page as a whole: header, follow button, channel and membership rows, and
 * how the page reacts to bus messages, notifications and account switches. Each test opens a page
 * over the fake server with canned profile, tag and album replies. It waits until the page has
 * rows and no overlay before checking. Stalled replies hold requests open, so the tests can check
 * what the page does while a follow or reload is out. They also check that a former account's late
 * answers do not show.
 */
#include "people/ZVUserHomeViewController.h"

#include <gtest/gtest.h>

#include <limits>

#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "feed/screens/ZVChannelViewController.h"
#include "paid/ZVBuyMembershipResultViewController.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVMembershipManager.h"
#include "paid/ZVMyMembershipListViewController.h"
#include "paid/ZVUserHomeMembershipTableViewCell.h"
#include "people/ZVFellowListViewController.h"
#include "people/ZVUserHomeChannelTableViewCell.h"
#include "people/ZVUserHomeTagTableViewCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "settings/ZVEditUserTagViewController.h"
#include "tests/people/PeopleScreenTestSupport.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVErrorTipView.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

using namespace peopletest;
using Page = ZVUserHomeViewController;

// Answers an empty album plus kMe's tags and profile, so the own centre and any page of kMe load
// without further setup.
class ZVUserHomeViewControllerTest : public PeopleScreenTest {
  protected:
    ZVUserHomeViewControllerTest() {
        answerAlbum(json::array());
        answerTags(kMe, json::array());
        answerProfile(kMe, userJson(kMe, "我自己"));
    }
    // Pushes the page, then waits until it has rows and its loading overlay is gone. runUntilIdle
    // lets layout finish.
    std::shared_ptr<Page> open(std::shared_ptr<Page> page) {
        push(page);
        EXPECT_TRUE(waitFor([&] { return page->hasRows() && !overlayShown(page->view()); }));
        window.runUntilIdle();
        return page;
    }
    // Flushes pending events first, then counts recorded events with this id; each comparison adds
    // 0 or 1.
    long analytics(const std::string& id) const {
        kits::Analytics::shared().flush();
        long n = 0;
        for (const auto& e : kits::Analytics::shared().events()) n += e.id == id;
        return n;
    }
};

// What each kind of page shows and lets the user do.
TEST_F(ZVUserHomeViewControllerTest, KindsOfPageDifferInTitleBarButtonAndCounts) {
    // The cases cover the own centre, kMe opened by id, and user 7 with relationship 0, 1, 2 and
    // 5. Only the own centre has draft and setting buttons and keeps the bottom bar. kMe opened by
    // id hides the follow button.
    struct Case {
        const char* name;
        bool centre;
        long long uid;
        long long relationship;
        const char* title;
        const char* buttonImage;  // none: hidden
        const char* secondLabel;
        bool followsTappable;
    } cases[] = {
        {"own centre", true, kMe, 0, "个人中心", "up_info_edit", "5 关注", true},
        {"own id", false, kMe, 0, "我自己", nullptr, "5 关注", true},
        {"not followed", false, 7, 0, "七号", "up_follow", "9 点赞", false},
        {"followed", false, 7, 1, "七号", "up_follow_d", "9 点赞", false},
        {"mutual", false, 7, 2, "七号", "up_follow_d", "9 点赞", false},
        {"other value", false, 7, 5, "七号", "up_follow", "9 点赞", false},
    };
    answerTags(7, json::array());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The relationship travels in the profile reply's extra fields, so each case reloads user
        // 7 with its own value.
        answerProfile(7, userJson(7, "七号"), {{"relationship", c.relationship}});
        auto page = open(c.centre ? Page::initForMyPersonalCenter() : Page::initWithUid(c.uid));
        EXPECT_EQ(page->title(), c.title);
        EXPECT_EQ(page->isSelf(), c.uid == kMe);
        EXPECT_EQ(page->buttonDraft() != nullptr, c.centre);
        EXPECT_EQ(page->buttonSetting() != nullptr, c.centre);
        EXPECT_EQ(page->hidesBottomBarWhenPushed(), !c.centre);
        if (c.buttonImage) {
            EXPECT_TRUE(ui::testing::isVisible(*page->buttonFollow()));
            // Values other than 0, 1 and 2 keep the button's first look.
            EXPECT_EQ(page->buttonFollow()->currentImage(), gfx::Image::named(c.buttonImage));
        } else {
            EXPECT_FALSE(ui::testing::isVisible(*page->buttonFollow()));
        }
        // On kMe's pages the second label shows the follow count; on others it shows likes. Only
        // on kMe's pages does a tap open the fellow list, of type 1.
        EXPECT_EQ(page->labelFollowInfo()->text(), c.secondLabel);
        EXPECT_EQ(page->labelFollowerInfo()->text(), "10  粉丝");
        window.tap(page->labelFollowInfo());
        window.runUntilIdle();
        auto list = std::dynamic_pointer_cast<ZVFellowListViewController>(top());
        EXPECT_EQ(list != nullptr, c.followsTappable);
        if (list) {
            EXPECT_EQ(list->userListType(), 1);
        }
        // Popping to root removes the page and any list, so each case starts from the root.
        nav->popToRootViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVUserHomeViewControllerTest, FollowAndUnfollowMoveTheFansCountAndTellTheCallScreen) {
    answerTags(7, json::array());
    answerProfile(7, userJson(7, "七号"), {{"relationship", 0}});
    std::vector<std::pair<long long, long long>> relations;
    // Records each changeRelationship notification as a (uid, relationship) pair. Opening the page
    // posts one with the loaded value, {7, 0}.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        "changeRelationship", {}, [&](const foundation::Notification& n) {
            relations.emplace_back(n.userInfo.integerValue("uid"),
                                   n.userInfo.integerValue("relationship"));
        });
    auto page = open(Page::initWithUid(7));
    ASSERT_EQ(relations, (std::vector<std::pair<long long, long long>>{{7, 0}}));

    // A refused follow changes nothing.
    server.once("POST", "/user/follow", FixtureReply::json(accounttest::errorReply(-1, "不行")));
    ASSERT_TRUE(window.tap(page->buttonFollow()));
    ASSERT_TRUE(waitFor([&] { return sent("/user/follow").size() == 1; }));
    // The refusal shows nothing; what ends it is the button taking taps again.
    ASSERT_TRUE(waitFor([&] { return !page->followInFlight(); }));
    settleScreen();
    // Relationship, fans count and recorded notifications all stay as they were.
    EXPECT_EQ(page->relationship(), 0);
    EXPECT_EQ(page->labelFollowerInfo()->text(), "10  粉丝");
    EXPECT_EQ(relations.size(), 1u);

    server.once(
        "POST", "/user/follow",
        FixtureReply::json(accounttest::okReply({{"defaultChannel", {{"channelId", 70}}}})));
    ASSERT_TRUE(window.tap(page->buttonFollow()));
    // A successful follow sets relationship 1 and adds one fan (10 to 11). It switches the button
    // image, posts {7, 1} and logs one Follow_personal event.
    ASSERT_TRUE(waitFor([&] { return page->relationship() == 1; }));
    EXPECT_EQ(sent("/user/follow").back().form.at("toUid"), "7");
    EXPECT_EQ(page->labelFollowerInfo()->text(), "11  粉丝");
    EXPECT_EQ(page->labelFollowInfo()->text(), "9  点赞");
    EXPECT_EQ(page->buttonFollow()->currentImage(), gfx::Image::named("up_follow_d"));
    EXPECT_EQ(relations.back(), (std::pair<long long, long long>{7, 1}));
    EXPECT_EQ(analytics("Follow_personal"), 1);

    server.once("POST", "/user/unfollow",
                FixtureReply::json(accounttest::okReply({{"defaultChannelId", 70}})));
    ASSERT_TRUE(window.tap(page->buttonFollow()));
    // Unfollow puts the count and image back and posts {7, 0}, but logs no further Follow_personal
    // event. The three notifications come from opening, following and unfollowing; the refused tap
    // posted none.
    ASSERT_TRUE(waitFor([&] { return page->relationship() == 0; }));
    EXPECT_EQ(page->labelFollowerInfo()->text(), "10  粉丝");
    EXPECT_EQ(page->buttonFollow()->currentImage(), gfx::Image::named("up_follow"));
    EXPECT_EQ(relations.back(), (std::pair<long long, long long>{7, 0}));
    EXPECT_EQ(analytics("Follow_personal"), 1);
    EXPECT_EQ(relations.size(), 3u);
}

// The follow button is ignored while its request is out, so a quick second
// tap neither sends again nor adds a second fan; a count at the integer's
// limit stays there.
TEST_F(ZVUserHomeViewControllerTest, TapsOnFollowWhileItsRequestIsOutAreIgnored) {
    // The second case starts the fans count at the largest long long. Adding a fan must not wrap,
    // so the shown count stays at the limit.
    const long long limit = std::numeric_limits<long long>::max();
    struct Case {
        long long uid;
        long long fans;
        std::string shown;
    };
    for (const auto& c :
         {Case{7, 10, "11  粉丝"}, Case{8, limit, std::to_string(limit) + "  粉丝"}}) {
        SCOPED_TRACE(c.fans);
        answerTags(c.uid, json::array());
        answerProfile(c.uid, userJson(c.uid, "七号", {{"followersCount", c.fans}}),
                      {{"relationship", 0}});
        auto page = open(Page::initWithUid(c.uid));
        const auto before = sent("/user/follow").size();
        auto reply =
            FixtureReply::json(accounttest::okReply({{"defaultChannel", {{"channelId", 70}}}}));
        // The stalled reply keeps the follow request open until releaseStalled, so the second tap
        // lands while it is in flight.
        reply.stall = true;
        server.once("POST", "/user/follow", reply);
        ASSERT_TRUE(window.tap(page->buttonFollow()));
        ASSERT_TRUE(waitFor([&] { return sent("/user/follow").size() == before + 1; }));
        ASSERT_TRUE(window.tap(page->buttonFollow()));
        settleScreen();
        server.releaseStalled();
        ASSERT_TRUE(waitFor([&] { return page->relationship() == 1; }));
        settleScreen();
        // There is still only one more follow request than before, and the count rose by one only
        // (10 to 11).
        EXPECT_EQ(sent("/user/follow").size(), before + 1);
        EXPECT_EQ(page->labelFollowerInfo()->text(), c.shown);
        // Answered, the button works again.
        server.once("POST", "/user/unfollow",
                    FixtureReply::json(accounttest::okReply({{"defaultChannelId", 70}})));
        ASSERT_TRUE(window.tap(page->buttonFollow()));
        ASSERT_TRUE(waitFor([&] { return page->relationship() == 0; }));
        // Each case pops its page, so the next one opens at the same depth.
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

// A nickname of millions of letters is laid out only as far as its one line
// shows: the page opens, and the name stops before the follow button.
TEST_F(ZVUserHomeViewControllerTest, AHugeNicknameOpensThePageOnOneLine) {
    answerTags(7, json::array());
    // Five million letters. The label must still end before the follow button's left edge and be
    // one line tall: under 30 points, but not empty.
    answerProfile(7, userJson(7, std::string(5'000'000, 'n')), {{"relationship", 0}});
    auto page = open(Page::initWithUid(7));
    const auto nick = page->labelNickName()->frame();
    EXPECT_LT(nick.maxX(), page->buttonFollow()->frame().minX());
    EXPECT_LT(nick.height(), 30);
    EXPECT_GT(nick.height(), 0);
    shoot("user_home_huge_nickname.png");
}

TEST_F(ZVUserHomeViewControllerTest, HeaderNicknameColourAndHeightFollowTheRecord) {
    // Uid 10000 shows its nickname in E75D59; another uid, 8, shows it in 191919.
    answerTags(10000, json::array());
    answerProfile(10000, userJson(10000, "官方", {{"sign", ""}}));
    auto page = open(Page::initWithUid(10000));
    EXPECT_EQ(page->labelNickName()->textColor(), colorWithHexColorString("E75D59", 1));
    // With an empty sign, the sign label still gets one line of height, and the header is 102
    // points plus that line.
    const double oneLine = page->labelSign()->frame().height();
    EXPECT_GT(oneLine, 0);
    EXPECT_DOUBLE_EQ(page->topView()->frame().height(), 102 + oneLine);
    // updateView(false) lays the header out again without that line, leaving exactly 102 points.
    page->updateView(false);
    ASSERT_TRUE(waitFor([&] { return !overlayShown(page->view()); }));
    EXPECT_DOUBLE_EQ(page->topView()->frame().height(), 102);

    answerTags(8, json::array());
    answerProfile(8, userJson(8, "八号"));
    auto other = open(Page::initWithUid(8));
    EXPECT_EQ(other->labelNickName()->textColor(), colorWithHexColorString("191919", 1));
    EXPECT_EQ(other->labelId()->text(), "ID · 100008");
}

TEST_F(ZVUserHomeViewControllerTest, AHeaderWithoutAWorkingAvatarKeepsThePlaceholder) {
    struct Case {
        const char* name;
        std::string avatarUrl;
    };
    // The avatar fails in two ways: an empty address, and a fake-server address with no fixture,
    // which answers 404.
    const Case cases[] = {
        {"no address", ""},
        {"an address that fails", server.url("/avatar/gone.jpg")},  // no fixture: 404
    };
    answerTags(7, json::array());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerProfile(7, userJson(7, "七号", {{"avatarUrl", c.avatarUrl}}));
        auto page = open(Page::initWithUid(7));
        // However the load ends, it has ended by now.
        time.waitFor([] { return false; }, 0.3);
        window.runUntilIdle();
        EXPECT_EQ(page->headPicture()->image(), gfx::Image::named("headpic_defult"));
        shoot("user_home_no_avatar.png");
    }
}

// The profile reply is stalled while the album and tags answer first, the tags with an error. The
// album is taken and the tag error shows its tip. The page still has no sections and keeps its
// overlay until the profile arrives; then it shows four rows and the nickname as title.
TEST_F(ZVUserHomeViewControllerTest, AnswersInAnyOrderFillThePageAndATagFailureShowsItsTip) {
    answerTags(7, json::array());
    server.on("GET", "/user/7", stalled({{"user", userJson(7, "七号")}}));
    answerAlbum(
        json::array({{{"photoId", 1}, {"resourceUrl", "http://image.zorvel.invalid/1.jpg"}}}));
    server.on("GET", "/user/7/tags", FixtureReply::json(accounttest::errorReply(-1, "标签出错")));
    auto page = Page::initWithUid(7);
    push(page);
    ASSERT_TRUE(waitFor([&] { return page->arrayAlbumPhoto().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return shows("标签出错"); }));
    EXPECT_FALSE(page->hasRows());
    EXPECT_EQ(page->tableViewInfo()->numberOfSections(), 0);
    EXPECT_TRUE(overlayShown(page->view()));

    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return page->hasRows(); }));
    EXPECT_EQ(page->tableViewInfo()->numberOfRowsInSection(0), 4);
    EXPECT_EQ(page->title(), "七号");
}

TEST_F(ZVUserHomeViewControllerTest, ChannelRowShowsTheLastPostOrAPlaceholderAndOpensTheChannel) {
    // A last post with text shows that text in quotes. One with empty content shows the video
    // line. With no last post, the row shows the placeholder. The row opens a channel only when
    // one is known, from the last post or from defaultChannelId.
    struct Case {
        const char* name;
        json ext;
        json user;
        const char* line;
        std::optional<long long> channel;
    } cases[] = {
        {"last post",
         {{"lastPost", {{"postId", 3}, {"channelId", 30}, {"content", "你好"}}}},
         userJson(7, "七号"),
         "“你好”",
         30},
        {"empty post",
         {{"lastPost", {{"postId", 3}, {"channelId", 31}, {"content", ""}}}},
         userJson(7, "七号"),
         "更新了一条视频",
         31},
        {"default channel", json::object(), userJson(7, "七号"), "主人还没发布过任何内容哦...", 77},
        {"neither", json::object(), userJson(7, "七号"), "主人还没发布过任何内容哦...",
         std::nullopt},
    };
    answerTags(7, json::array());
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json ext = c.ext;
        // The default channel id is added here, so only this case carries it next to an otherwise
        // empty ext.
        if (std::string(c.name) == "default channel") ext["defaultChannelId"] = 77;
        answerProfile(7, c.user, ext);
        auto page = open(Page::initWithUid(7));
        auto cell = std::dynamic_pointer_cast<ZVUserHomeChannelTableViewCell>(
            page->tableViewInfo()->cellForRowAtIndexPath({0, 1}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->labelSign()->text(), c.line);
        ASSERT_TRUE(window.tap(cell));
        window.runUntilIdle();
        auto channel = std::dynamic_pointer_cast<ZVChannelViewController>(top());
        EXPECT_EQ(channel != nullptr, c.channel.has_value());
        nav->popToRootViewController(false);
        window.runUntilIdle();
    }
}

// A user one was never a member of comes without a membership record, or
// with one that has no status: both are "not a member", as the row shows.
TEST_F(ZVUserHomeViewControllerTest, MembershipButtonOffersABuyOrShowsTheCardByStatus) {
    // Status 1 shows the membership card, 0 and 2 offer a buy, and 3 does neither. A missing
    // record, a null record or a record without status acts as 0, and the buy screen is then given
    // 0.
    struct Case {
        const char* name;
        json ext;
        long long status;  // what the buy screen is given
        bool buy, card;
    } cases[] = {
        {"0", {{"membershipInfo", {{"status", 0}}}}, 0, true, false},
        {"1", {{"membershipInfo", {{"status", 1}}}}, 1, false, true},
        {"2", {{"membershipInfo", {{"status", 2}}}}, 2, true, false},
        {"3", {{"membershipInfo", {{"status", 3}}}}, 3, false, false},
        {"no record", json::object(), 0, true, false},
        {"null record", {{"membershipInfo", nullptr}}, 0, true, false},
        {"no status", {{"membershipInfo", {{"no", 4}}}}, 0, true, false},
    };
    answerTags(7, json::array());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerProfile(7, userJson(7, "七号"), c.ext);
        auto page = open(Page::initWithUid(7));
        auto row = std::dynamic_pointer_cast<ZVUserHomeMembershipTableViewCell>(
            page->tableViewInfo()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(row);
        ASSERT_TRUE(window.tap(row->buttonBeMembership()));
        window.advance(1);
        // The buy screen is presented inside its own navigation controller. The card is looked for
        // on top of the page's stack.
        auto nav2 =
            std::dynamic_pointer_cast<ZVBaseNavigationController>(page->presentedViewController());
        auto buy = nav2 ? std::dynamic_pointer_cast<ZVBuyMembershipViewController>(
                              nav2->topViewController())
                        : nullptr;
        EXPECT_EQ(buy != nullptr, c.buy);
        if (buy) {
            EXPECT_EQ(buy->uid(), std::optional<long long>(7));
            EXPECT_EQ(buy->nickName(), std::optional<std::string>("七号"));
            EXPECT_EQ(buy->membershipStatus(), c.status);
            // Dismissing the buy screen leaves the stack clear for the card check and for the next
            // case.
            page->dismissViewController(false);
            window.advance(1);
        }
        EXPECT_EQ(std::dynamic_pointer_cast<ZVBuyMembershipResultViewController>(top()) != nullptr,
                  c.card);
        nav->popToRootViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVUserHomeViewControllerTest, AvatarOpensTheBrowserWithTheZoomTransition) {
    auto page = open(Page::initWithUid(kMe));
    ASSERT_TRUE(window.tap(page->headPicture()));
    window.advance(1);
    auto browser =
        std::dynamic_pointer_cast<ZVImageDetailViewController>(window.presentedViewController());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(page->imageDetailTransitioningDelegate());
    EXPECT_EQ(browser->transitioningDelegate(), page->imageDetailTransitioningDelegate());
    // The zoom starts from the avatar's frame, converted out of the avatar's own coordinates with
    // a null target view.
    EXPECT_EQ(page->imageDetailTransitioningDelegate()->transitionStartImageView()->frame(),
              page->headPicture()->convertRectToView(page->headPicture()->bounds(), nullptr));
}

TEST_F(ZVUserHomeViewControllerTest, BusMessagesReachOnlyThePagesTheyConcern) {
    answerTags(7, json::array());
    answerProfile(7, userJson(7, "七号"));
    auto centre = Page::initForMyPersonalCenter();
    // Loading the view without pushing it gives a centre that gets bus messages while not on
    // screen.
    centre->view();  // loaded off screen, as a tab not shown
    ASSERT_TRUE(waitFor([&] { return centre->hasRows(); }));
    auto other = open(Page::initWithUid(7));

    auto changed = std::make_shared<UserInfo>(*centre->userInfo());
    changed->nickName = "新名字";
    // userInfoUpdate changes only the centre, which shows the signed-in user; the page of user 7
    // keeps its name.
    zvbus::broadcast<AccountManagerDelegate>(
        [&](AccountManagerDelegate& d) { d.userInfoUpdate(changed); });
    EXPECT_EQ(centre->labelNickName()->text(), "新名字");
    EXPECT_EQ(other->labelNickName()->text(), "七号");

    server.clearRequests();
    // becomeMembershipForUid(7) reloads only the page of user 7: one profile and one tags request
    // for it, and no profile request for the own account.
    zvbus::broadcast<ZVMembershipManagerDelegate>(
        [](ZVMembershipManagerDelegate& d) { d.becomeMembershipForUid(7); });
    // The reload asks for the user and the tags again: both in before going on.
    ASSERT_TRUE(
        waitFor([&] { return sent("/user/7").size() == 1 && sent("/user/7/tags").size() == 1; }));
    window.runUntilIdle();
    EXPECT_TRUE(sent("/user/42").empty());

    // Only the visible page opens the editor; every page reloads its tags.
    server.clearRequests();
    // Only the visible page acts on OpenEditTag. The editor is pushed above user 7's page, giving
    // three controllers in the stack.
    foundation::NotificationCenter::defaultCenter().post("OpenEditTag");
    window.runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVEditUserTagViewController>(top()));
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    foundation::NotificationCenter::defaultCenter().post("updateUserTagSuccess");
    // On updateUserTagSuccess, both pages, shown or not, fetch their tags once.
    ASSERT_TRUE(waitFor([&] {
        return sent("/user/7/tags").size() == 1 && sent("/user/42/tags").size() == 1;
    })) << sent("/user/7/tags").size()
        << " " << sent("/user/42/tags").size();
}

TEST_F(ZVUserHomeViewControllerTest, SigningInAsAnotherAccountReloadsTheCentreForItOnly) {
    // The centre is made the root and then covered, so it is loaded but hidden when the account
    // changes.
    auto centre = Page::initForMyPersonalCenter();
    nav->setViewControllers({centre}, false);
    window.runUntilIdle();
    ASSERT_TRUE(waitFor([&] { return centre->hasRows(); }));
    push(std::make_shared<zvtest::PlainScreen>());  // the centre is not shown

    // A reload of the former account is on its way when the next one signs
    // in; its answer, released after the new account's, must not show.
    server.on("GET", "/user/42", stalled({{"user", userJson(42, "旧账号")}}));
    zvbus::broadcast<ZVMembershipManagerDelegate>(
        [](ZVMembershipManagerDelegate& d) { d.becomeMembershipForUid(kMe); });
    // The second request for the former account is the reload started by the bus message. Its
    // stalled answer is released only after the new account's has shown.
    ASSERT_TRUE(waitFor([&] { return sent("/user/42").size() == 2; }));
    answerProfile(43, userJson(43, "新账号"));
    answerTags(43, json::array());
    // Signing in as 43 reloads the hidden centre at once. The new profile is asked for once and
    // the former one not again, the uid moves to 43, and the draft badge resets to "0".
    signIn(accounttest::accountData(43, "tok43", "lc43"));
    // The sign-in's reload asks for the new account, with its token.
    ASSERT_TRUE(waitFor([&] { return sent("/user/43").size() == 1; }));
    EXPECT_EQ(sent("/user/42").size(), 2u);
    EXPECT_EQ(centre->uid(), 43);
    EXPECT_EQ(centre->draftBadge()->value(), "0");
    nav->popViewController(false);
    window.runUntilIdle();
    ASSERT_TRUE(waitFor([&] { return centre->labelNickName()->text() == "新账号"; }));
    // The former account's answer arrives last and must leave the new account's name and uid in
    // place. Appearing again sends no further profile request.
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return !overlayShown(centre->view()); }));
    settle();
    EXPECT_EQ(centre->labelNickName()->text(), "新账号");
    EXPECT_EQ(centre->userInfo()->uid, 43);
    EXPECT_EQ(sent("/user/43").size(), 1u) << "appearing asks nothing more";
}

}  // namespace
