/*
 * Tests the membership-cards list screen over the fixture server. openWith queues one reply,
 * presents a fresh controller and settles until rows or the empty-list picture appear. Later tests
 * pull down to replace the cards, pull up to append pages with the kept context, and check that
 * the footer state follows hasMore. They also run every order of crossing pulls through
 * PagedScreenDriver, and check the card faces, non-object list elements, the renew button and
 * screenshots.
 */
#include "paid/ZVMyMembershipCardsViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/ZVHelp.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVMembershipCardView.h"
#include "paid/ZVMembershipModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/paid/MembershipScreensTestSupport.h"
#include "tests/support/PagedListOrders.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using namespace paidtest;
using ui::RefreshState;
using zvtest::FixtureReply;

// The cards path is built from the signed-in uid and is shared by every reply and request count.
const std::string kCards = "/user/" + std::to_string(kMyUid) + "/membershipCards";
// One hour in milliseconds, the unit that expireTime and expireInMs use.
constexpr long long kHour = 3'600'000;

// Builds one card in which no is toUid + 100 and expireTime is now plus expireInMs, and status is
// left out when nullopt. For example, card(3, ..., 12 * kHour) shows No.103 and 1天.
json card(long long toUid, const std::string& nick, std::optional<long long> status,
          long long expireInMs) {
    json c = {{"fromUid", kMyUid}, {"fromNickName", "小鱼"},
              {"toUid", toUid},    {"toNickName", nick},
              {"no", toUid + 100}, {"expireTime", foundation::nowMilliseconds() + expireInMs}};
    if (status) c["status"] = *status;
    return c;
}

json page(json cards, const std::string& context, bool hasMore) {
    return {{"list", std::move(cards)}, {"context", context}, {"hasMore", hasMore}};
}

class ZVMyMembershipCardsViewControllerTest : public MembershipScreensTest {
  protected:
    std::shared_ptr<ZVMyMembershipCardsViewController> list;

    // Queues a single reply; the next request to kCards takes it.
    void answer(const json& data) {
        server.once("POST", kCards, FixtureReply::json(okReply(data)));
    }
    // Opened with its first page applied.
    void openWith(const json& data) {
        answer(data);
        list = std::make_shared<ZVMyMembershipCardsViewController>();
        open(list);
        // The wait accepts either rows or the empty-list picture, since an empty first page shows
        // no rows.
        ASSERT_TRUE(settle([&] { return !list->cardList().empty() || imageNullShown(); }));
    }
    bool imageNullShown() const { return ui::testing::isVisible(*list->imageViewNull()); }
    std::size_t sentCount() const { return server.requests(kCards).size(); }
    // Runs the window first so the table has laid out the row; the cast yields null for any other
    // cell type.
    std::shared_ptr<ZVMyMembershipCardCell> row(long index) {
        window.runUntilIdle();
        return std::dynamic_pointer_cast<ZVMyMembershipCardCell>(
            list->tableView()->cellForRowAtIndexPath({0, index}));
    }
};

TEST_F(ZVMyMembershipCardsViewControllerTest, PullDownsReplaceTheCardsOrFailQuietly) {
    openWith(page({card(1, "一", 1, 48 * kHour), card(2, "二", 1, 48 * kHour)}, "c0", true));
    EXPECT_EQ(list->title(), "会员卡列表");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    // The opening request asks for 10 cards with an empty context and carries the token.
    const auto first = server.requests(kCards).at(0).form;
    EXPECT_EQ(first.at("size"), "10");
    EXPECT_EQ(first.at("context"), "");
    EXPECT_EQ(first.at("token"), kMyToken);

    // Each pull-down sends an empty context and replaces the rows. An empty page shows the
    // picture, a page with hasMore leaves the footer idle, and a page without hasMore sets
    // NoMoreData.
    struct Case {
        const char* name;
        std::string reply;
        long rows;
        bool imageNull;
        RefreshState footer;
    } cases[] = {
        {"empty", okReply(page(json::array(), "e", true)), 0, true, RefreshState::Idle},
        {"one card", okReply(page({card(3, "三", 1, kHour)}, "c1", true)), 1, false,
         RefreshState::Idle},
        {"no more", okReply(page({card(4, "四", 1, kHour)}, "c2", false)), 1, false,
         RefreshState::NoMoreData},
        // Only the header stops: the rows, the picture and the footer stay.
        {"failure", errorReply(-1003, "登录失效"), 1, false, RefreshState::NoMoreData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.once("POST", kCards, FixtureReply::json(c.reply));
        const auto before = sentCount();
        pullDown(list->tableView());
        ASSERT_TRUE(settle([&] { return !list->refreshHeader()->isRefreshing(); }));
        // Each pull-down sends exactly one request.
        ASSERT_EQ(sentCount(), before + 1);
        EXPECT_EQ(server.requests(kCards).back().form.at("context"), "");
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(imageNullShown(), c.imageNull);
        EXPECT_EQ(list->refreshFooter()->state(), c.footer);
    }
    EXPECT_TRUE(isSignedIn()) << "a list failure never signs out";
}

TEST_F(ZVMyMembershipCardsViewControllerTest, AFirstPageWithMoreReopensTheFooterAfterALastPage) {
    // A first page without hasMore puts the footer in NoMoreData, so the pull-up below must send
    // nothing.
    openWith(page({card(1, "一", 1, kHour)}, "c0", false));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::NoMoreData);
    pullUp(list->tableView());
    window.runUntilIdle();
    EXPECT_EQ(sentCount(), 1u) << "no more data: a pull-up loads nothing";

    answer(page({card(2, "二", 1, kHour)}, "n1", true));
    pullDown(list->tableView());
    // The wait is on the context rather than the rows, because both the old page and the refreshed
    // page hold one card.
    ASSERT_TRUE(settle([&] { return list->context() == "n1"; }));
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::Idle);

    answer(page({card(3, "三", 1, kHour)}, "n2", false));
    pullUp(list->tableView());
    // The pull-up sends n1, the refreshed page's context, and appends to give two cards.
    ASSERT_TRUE(settle([&] { return list->cardList().size() == 2; }));
    EXPECT_EQ(server.requests(kCards).back().form.at("context"), "n1");
}

TEST_F(ZVMyMembershipCardsViewControllerTest, APullUpAppendsOneTurnLaterWithTheKeptContext) {
    openWith(page({card(1, "一", 1, kHour), card(2, "二", 2, kHour)}, "c1", true));
    auto next = FixtureReply::json(
        okReply(page({card(3, "三", 1, kHour), card(4, "四", 1, kHour)}, "c2", false)));
    // stall holds the reply until releaseStalled, so the footer can be seen Refreshing while the
    // request is in flight.
    next.stall = true;
    server.once("POST", kCards, next);
    pullUp(list->tableView());
    ASSERT_EQ(list->refreshFooter()->state(), RefreshState::Refreshing);
    ASSERT_TRUE(waitFor([&] { return sentCount() == 2; }));
    server.releaseStalled();

    // The turn that applies the reply stops the footer; the rows, the context
    // and the last page's footer come a turn later.
    ASSERT_TRUE(
        waitFor([&] { return list->refreshFooter()->state() != RefreshState::Refreshing; }));
    EXPECT_EQ(list->cardList().size(), 2u);
    // One more main run-loop turn applies the appended rows, the context and the footer state
    // after the footer has stopped refreshing.
    foundation::RunLoop::main().runOnce();
    ASSERT_EQ(list->cardList().size(), 4u);
    EXPECT_EQ(list->refreshFooter()->state(), RefreshState::NoMoreData);
    EXPECT_EQ(list->context(), "c2");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    // No table update error may be recorded after the four-row append.
    EXPECT_FALSE(list->tableView()->lastUpdateError()) << *list->tableView()->lastUpdateError();
    // The pull-up asked with c1, the context kept from the opening page.
    EXPECT_EQ(server.requests(kCards).back().form.at("context"), "c1");
    std::vector<long long> owners;
    for (const auto& m : list->cardList()) owners.push_back(m->toUid.value_or(0));
    EXPECT_EQ(owners, (std::vector<long long>{1, 2, 3, 4}));
}

// Pulls crossing the opening page, each other and repeated pages leave the
// server's current cards once, in order: a page asked before a refresh is
// not appended to the refreshed cards.
TEST_F(ZVMyMembershipCardsViewControllerTest, AnswersThatCrossPullsLeaveEveryCardOnce) {
    // PagedServerList holds the server-side cards. The handler passes it the request's context as
    // the cursor, or nullopt when the form has no context key.
    zvtest::PagedServerList cards;
    server.handle("POST", kCards, [&cards](const zvtest::FixtureRequest& r) {
        const auto cursor =
            r.form.count("context") ? std::optional(r.form.at("context")) : std::nullopt;
        return cards.answer(cursor, [](const zvtest::PagedServerList::Page& p) {
            json list = json::array();
            for (long long owner : p.ids) list.push_back(card(owner, "主", 1, kHour));
            // A last page has no next cursor and is sent with an empty context.
            return FixtureReply::json(okReply(page(list, p.next.value_or(""), p.hasMore)));
        });
    });
    zvtest::PagedScreenDriver driver;
    driver.open = [&] {
        list = std::make_shared<ZVMyMembershipCardsViewController>();
        open(list);
    };
    driver.close = [&] {
        // close dismisses and drops the controller, so the next open starts from a new one.
        host->dismissViewController(false);
        window.runUntilIdle();
        list.reset();
    };
    driver.pullDown = [&] { pullDown(list->tableView()); };
    driver.pullUp = [&] { pullUp(list->tableView()); };
    // askNextPageAgain calls loadMoreData directly to repeat a page request outside a pull
    // gesture.
    driver.askNextPageAgain = [&] { list->loadMoreData(); };
    // The screen counts as settled only when the paging state and both refresh controls are idle.
    driver.settled = [&] {
        return !list->pages().loading() && !list->refreshHeader()->isRefreshing() &&
               !list->refreshFooter()->isRefreshing();
    };
    driver.shown = [&] {
        std::vector<long long> owners;
        for (const auto& m : list->cardList()) owners.push_back(m->toUid.value_or(0));
        return owners;
    };
    driver.rows = [&] { return list->tableView()->numberOfRowsInSection(0); };
    driver.updateError = [&] { return list->tableView()->lastUpdateError(); };
    zvtest::runEveryPagingOrder(cards, server, driver);
}

TEST_F(ZVMyMembershipCardsViewControllerTest, CardFacesShowDaysLeftAndGreyExpiredCards) {
    struct Case {
        const char* name;
        std::optional<long long> status;
        long long expireInMs;
        const char* days;
        bool expired;
    } cases[] = {
        {"expired, whatever its end", 2, 400 * 24 * kHour, "0天", true},
        {"active, half a day left", 1, 12 * kHour, "1天", false},
        {"no status", std::nullopt, 12 * kHour, "1天", false},
    };
    json cards = json::array();
    // Owners start at 9 and go up by one, so each case gets its own card and row.
    long long owner = 9;  // a card per owner
    for (const auto& c : cases) cards.push_back(card(owner++, c.name, c.status, c.expireInMs));
    openWith(page(cards, "c", false));
    for (long i = 0; i < static_cast<long>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        const auto& face = cell->viewCard();
        EXPECT_EQ(face->labelDays()->text(), c.days);
        EXPECT_EQ(ui::testing::isVisible(*cell->backgroundCover()), c.expired);
        EXPECT_EQ(ui::testing::isVisible(*cell->labelExpired()), c.expired);
        EXPECT_EQ(ui::testing::isVisible(*cell->buttonRenew()), c.expired);
        // The cards have no avatar URLs, so both faces fall back to the default image.
        EXPECT_EQ(face->fromAvatar()->image(), gfx::Image::named("headpic_defult"));
        EXPECT_EQ(face->toAvatar()->image(), gfx::Image::named("headpic_defult"));
        if (c.expired) {
            EXPECT_EQ(cell->labelExpired()->text(), "已过期");
            const auto& layers = face->subviews();
            // at gives a view's index among the face's subviews; a larger index is drawn in front.
            auto at = [&](const ui::View* v) {
                return std::find_if(layers.begin(), layers.end(),
                                    [&](const auto& s) { return s.get() == v; }) -
                       layers.begin();
            };
            EXPECT_GT(at(face->toAvatar().get()), at(cell->backgroundCover().get()))
                << "the owner's face stays in front of the cover";
        }
    }
}

// Elements of "list" that are not objects hold no card; a card without its
// number or end shows neither rather than "No.0" and a negative day count.
TEST_F(ZVMyMembershipCardsViewControllerTest, OnlyObjectElementsBecomeCardsWithTheNumbersGiven) {
    const json bare = {{"toUid", 5}, {"toNickName", "空"}, {"status", 1}};
    // Null, string, number and array elements must be dropped. That leaves two rows: bare, which
    // has no no or expireTime, and card 3, which has both.
    openWith(page({nullptr, "card", 5, json::array({1}), bare, card(3, "三", 1, 12 * kHour)}, "c",
                  false));
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
    struct Case {
        const char* number;
        const char* days;
    } cases[] = {{"", ""}, {"No.103", "1天"}};
    for (long i = 0; i < static_cast<long>(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->viewCard()->labelNumber()->text(), cases[i].number);
        EXPECT_EQ(cell->viewCard()->labelDays()->text(), cases[i].days);
    }
    shoot("membership_cards_hostile.png");
}

TEST_F(ZVMyMembershipCardsViewControllerTest, RenewOpensTheBuyScreenAndAGoneListHearsNothing) {
    // Canned replies for the buy screen's own requests let it open without other routes.
    server.on("POST", "/wealth/detail", FixtureReply::json(okReply({{"mq", 10}})));
    server.on("POST", "/user/" + std::to_string(kMyUid) + "/followStatus",
              FixtureReply::json(okReply(json::array({true}))));
    openWith(page({card(42, "阿飞", 2, kHour)}, "c", false));
    auto cell = row(0);
    ASSERT_TRUE(cell);
    // Renew on the expired card presents the buy screen inside a navigation controller, carrying
    // the card's uid, nickname and status.
    ASSERT_TRUE(window.tap(cell->buttonRenew()));
    window.advance(1);
    auto presented =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(list->presentedViewController());
    ASSERT_TRUE(presented);
    auto buy =
        std::dynamic_pointer_cast<ZVBuyMembershipViewController>(presented->topViewController());
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->uid(), std::optional<long long>(42));
    EXPECT_EQ(buy->nickName(), std::optional<std::string>("阿飞"));
    EXPECT_EQ(buy->membershipStatus(), 2);
    list->dismissViewController(false);
    window.advance(1);

    // The list leaves; a card kept elsewhere reaches no one.
    host->dismissViewController(false);
    window.advance(1);
    // The weak pointer shows that the controller was freed once list and nav were released.
    std::weak_ptr<ZVMyMembershipCardsViewController> gone = list;
    list.reset();
    nav.reset();
    window.runUntilIdle();
    ASSERT_TRUE(gone.expired());
    // The cell outlives the list, yet tapping its renew button must present nothing on the host.
    cell->buttonRenew()->sendActionsForControlEvents(ui::ControlEvents::TouchUpInside);
    window.advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(ZVMyMembershipCardsViewControllerTest, Screenshots) {
    json cards = {card(42, "阿飞", 1, 30 * 24 * kHour), card(43, "小满", 2, kHour)};
    // Index toUid - 42 picks the tints for owners 42 and 43, and index 2 is used for the viewer's
    // own avatar.
    const unsigned tints[] = {0xf5a623, 0x57d0f3, 0x7ed321};
    for (auto& c : cards) {
        const auto to =
            "http://avatar.zorvel.invalid/" + std::to_string(c["toUid"].get<long long>()) + ".jpg";
        c["toAvatarUrl"] = to;
        c["fromAvatarUrl"] = "http://avatar.zorvel.invalid/me.jpg";
        // picture gets the 80x80 URL that ZVHelp derives from each avatar URL, together with that
        // owner's tint.
        picture(*ZVHelp::imageUrl80_80(to), tints[c["toUid"].get<long long>() - 42]);
    }
    picture(*ZVHelp::imageUrl80_80("http://avatar.zorvel.invalid/me.jpg"), tints[2]);
    openWith(page(cards, "c", false));
    shoot("membership_cards.png");
    host->dismissViewController(false);
    window.advance(1);
    // After dismissing, an empty first page is opened for the empty-list screenshot.
    openWith(page(json::array(), "", false));
    shoot("membership_cards_empty.png");
}

}  // namespace
