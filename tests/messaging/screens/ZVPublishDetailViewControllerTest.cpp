// The published event detail against the signed-in messaging core and the
// fixture server: header by kind, counters and their rise, the scroll
// behaviour, the three tabs with their paging, and the actions.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "messaging/screens/ZVPublishDetailEventLikeCell.h"
#include "messaging/screens/ZVPublishDetailGiftTableViewCell.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/testing/Alerts.h"
#include "tests/messaging/screens/PublishedEventsTestSupport.h"
#include "tests/ui/PullPagingDriver.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVRefreshFooter.h"

namespace {

using eventstest::EventPtr;
using eventstest::json;
using Detail = ZVPublishDetailViewController;

// make gives every event this id, and every route served in this file carries it, as in
// "/event/31/someCounts".
constexpr long long kEvent = 31;

struct DeleteRecorder : ZVPublishDetailDelegate {
    // Keeps, in order, each event the screen hands over for deletion.
    void onDeletePublishDetail(Detail&, const EventPtr& event) override { told.push_back(event); }
    std::vector<EventPtr> told;
};

class ZVPublishDetailViewControllerTest : public eventstest::EventScreensTest {
  protected:
    ZVPublishDetailViewControllerTest() {
        // Analytics are reset so the story test sees only its own events. Server control is
        // closed, so the share sheet offers only the copy link. Default answers for counts and
        // replies keep every opened screen from waiting on an unserved route.
        kits::Analytics::shared().reset();
        ZVConfig::sharedConfig().setIsServerControlOpen(false);
        serveCounts({});
        serveReplies(json::array(), std::nullopt, false);
    }
    ~ZVPublishDetailViewControllerTest() override {
        // ZVConfig is a shared singleton that outlives the fixture, so the flag the share test
        // turns on is turned off again here.
        ZVConfig::sharedConfig().setIsServerControlOpen(false);
    }

    void serveCounts(const json& counts) {
        server.on("POST", "/event/" + std::to_string(kEvent) + "/someCounts",
                  zvtest::FixtureReply::json(msgtest::okReply(counts)));
    }
    void serveReplies(const json& replys, std::optional<std::string> context, bool hasMore) {
        json page = {{"replys", replys}, {"hasMore", hasMore}};
        // A context is sent only when one is given. hasMore decides whether the footer can page
        // on.
        if (context) page["context"] = *context;
        server.on("POST", "/event/" + std::to_string(kEvent) + "/replys",
                  zvtest::FixtureReply::json(msgtest::okReply(page)));
    }
    template <class M>
    EventPtr make(std::function<void(M&)> fill = {}) {
        // Fills a fixed sender, an avatar URL and a createTime of 1'700'000'000'000 ms, then the
        // caller's changes, and wraps the message into a local event with id 31.
        auto m = std::make_shared<M>();
        m->senderNickname = "阿明";
        m->senderAvatarUrl = server.url("/avatar/42.png");
        m->createTime = 1'700'000'000'000;
        if (fill) fill(*m);
        auto e = localEvent(m, *m->createTime);
        e->eventId = kEvent;
        return e;
    }
    Detail& open(const EventPtr& event) {
        // detail always points at the screen opened last.
        detail = Detail::initWithContainerEvent(event);
        show(detail);
        pump();
        return *detail;
    }
    long rows() { return detail->tableView()->numberOfRowsInSection(0); }
    template <class Cell>
    std::shared_ptr<Cell> row(long i) {
        // Yields null when the row's cell is of another class, which the tests use as a check of
        // the row's type.
        return std::dynamic_pointer_cast<Cell>(
            detail->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0)));
    }
    double height(long i) {
        // Reads the height through the screen's own delegate method, not the table.
        return *detail->tableViewHeightForRowAtIndexPath(*detail->tableView(),
                                                         ui::IndexPath::forRow(i, 0));
    }
    void tab(long tag) {
        // Switches tabs the way a tap on the info view with that tag does.
        detail->tapInfoView(tag);
        pump();
    }
    void pull() {
        // Starts the footer's refresh, advances half a second of window time, and pumps, so the
        // next page's request goes out.
        detail->footer()->beginRefreshing();
        window->advance(0.5);
        pump();
    }
    // The createTime as the screen formats it, for comparing the time line.
    std::string date() const { return ZVHelp::dateFormatMillSeconds(1'700'000'000'000); }
    std::shared_ptr<ui::View> top() { return window->navigationStack().back()->view(); }

    std::shared_ptr<Detail> detail;
};

// ---- Header and counters

TEST_F(ZVPublishDetailViewControllerTest, HeaderTitleAndBarButtonByKind) {
    // Per kind: the title is the content when present, otherwise the nickname, and for a story its
    // title. The bar shows nav_share for voice and video, otherwise nav_more. Only pictures and
    // video get imageViewPublished.
    const std::string picturePath = file("pic.png");
    struct Case {
        const char* name;
        EventPtr event;
        std::string title, icon, barImage;
        bool picture;
        std::string loads;  // the image path asked of the server, if any
    };
    const std::vector<Case> cases = {
        {"local picture", make<ZVEventPictureMessage>([&](auto& m) {
             m.resourcePath = picturePath;
             m.resourceUrl = imageUrl("never.jpg");
             m.content = "晚霞";
         }),
         "晚霞", "event_details_icon_pic", "nav_more", true, ""},
        {"picture by URL, no caption", make<ZVEventPictureMessage>([&](auto& m) {
             m.resourceUrl = imageUrl("p1.jpg");
             m.content = "";
         }),
         "阿明", "event_details_icon_pic", "nav_more", true, "/img/p1.jpg"},
        {"voice", make<ZVEventVoiceMessage>(), "阿明", "event_details_icon_phone", "nav_share",
         false, ""},
        {"video", make<ZVEventVideoMessage>([&](auto& m) {
             m.coverUrl = imageUrl("cover.jpg");
             m.content = "看我";
         }),
         "看我", "camera_video_play", "nav_share", true, "/img/cover.jpg"},
        {"story", make<ZVEventStoryMessage>([](auto& m) {
             m.title = "春游";
             m.content = "正文";
         }),
         "春游", "event_details_icon_pic", "nav_more", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& screen = open(c.event);
        EXPECT_EQ(screen.labelTitle()->text(), c.title);
        EXPECT_EQ(screen.kindIconButton()->imageForState(ui::ControlState::Normal),
                  gfx::Image::named(c.icon));
        EXPECT_EQ(screen.rightBarButton()->imageForState(ui::ControlState::Normal),
                  gfx::Image::named(c.barImage));
        EXPECT_EQ(screen.imageViewPublished() != nullptr, c.picture);
        if (!c.loads.empty()) {
            EXPECT_TRUE(waitForRequest(c.loads));
        }
        // The header layout is the same for every kind: the detail view is 364 high, the info
        // strip 60 high at y 304, and the avatar 50 x 50 at (12, 242).
        EXPECT_EQ(screen.detailView()->frame(), (gfx::Rect{0, 0, 375, 364}));
        EXPECT_EQ(screen.viewInfo()->frame(), (gfx::Rect{0, 304, 375, 60}));
        EXPECT_EQ(screen.imageViewHeadPhoto()->frame(), (gfx::Rect{12, 242, 50, 50}));
    }
    // The local picture is shown from its file.
    EXPECT_TRUE(server.requests("/img/never.jpg").empty());
}

TEST_F(ZVPublishDetailViewControllerTest, CountersFirstThenRiseOnALaterVisit) {
    auto picture = make<ZVEventPictureMessage>([&](auto& m) { m.resourceUrl = imageUrl("a.jpg"); });
    serveCounts({{"watchedCount", 5},
                 {"replysCount", 3},
                 {"likedCount", 14},
                 {"gotGiftsCount", 2},
                 {"gotSq", 150}});
    auto& first = open(picture);
    ASSERT_TRUE(waitForRequest("/event/31/someCounts"));
    pump();
    // Count labels 0, 1 and 2 show replies, likes and gifts. The watched count leads the time
    // line, four spaces before the date, and gotSq becomes sprockCount.
    EXPECT_EQ(first.countLabel(0)->text(), "3");
    EXPECT_EQ(first.countLabel(1)->text(), "14");
    EXPECT_EQ(first.countLabel(2)->text(), "2");
    EXPECT_EQ(first.labelPublishTime()->text(), "5次浏览    " + date());
    EXPECT_EQ(first.sprockCount(), 150);
    EXPECT_FALSE(window->viewWithText("+2"));

    // Two new likes, one reply fewer than stored.
    serveCounts(
        {{"watchedCount", 6}, {"replysCount", 2}, {"likedCount", 16}, {"gotGiftsCount", 2}});
    // On the second visit the stored values show first. Likes rose from 14 to 16, so a "+2"
    // appears. Replies dropped from 3 to 2, so the stored 3 stays.
    auto& second = open(picture);
    ASSERT_TRUE(waitForRequest("/event/31/someCounts", 2));
    pump(0.1);
    EXPECT_EQ(second.countLabel(1)->text(), "14") << "the stored value first";
    EXPECT_EQ(second.countLabel(0)->text(), "3") << "a smaller fetched value keeps the stored one";
    auto rise = std::dynamic_pointer_cast<ui::Label>(window->viewWithText("+2"));
    ASSERT_TRUE(rise);
    EXPECT_EQ(rise->textColor(), gfx::Color::red());
    EXPECT_EQ(rise->superview(), second.viewInfo());
    const gfx::Rect name = second.tabView(1)->convertRectToView(second.countNameLabel(1)->frame(),
                                                                second.viewInfo().get());
    // The counter grew from "0" to "14": the label starts half that growth
    // right of the name.
    auto measure = [&](const char* text) {
        // Measures a text's width in the count label's font, to reproduce where the rise label is
        // placed.
        ui::Label probe;
        probe.setFont(second.countLabel(1)->font());
        probe.setText(text);
        return probe.sizeThatFits({300, 50}).width;
    };
    const double growth = measure("14") - measure("0");
    ASSERT_GT(growth, 1);
    // For example, if "14" is 10 points wider than "0", the "+2" starts 5 points right of the
    // name.
    EXPECT_DOUBLE_EQ(rise->frame().x(), name.x() + growth * 0.5);
    EXPECT_EQ(rise->frame().y(), name.y() - 12 - 30) << "risen 30 points above the name";
    // After 2.5 seconds the likes label shows the fetched 16 and the rise label is gone.
    window->advance(2.5);
    EXPECT_EQ(second.countLabel(1)->text(), "16");
    EXPECT_FALSE(window->viewWithText("+2"));
    EXPECT_EQ(second.countLabel(0)->text(), "3");
}

TEST_F(ZVPublishDetailViewControllerTest, TimeLineWordsAndAFailedCountRequest) {
    serveCounts({{"watchedCount", 7}});
    auto& voice = open(make<ZVEventVoiceMessage>());
    ASSERT_TRUE(waitForRequest("/event/31/someCounts"));
    pump();
    // A voice event's time line reads "次接听" where other kinds read "次浏览".
    EXPECT_EQ(voice.labelPublishTime()->text(), "7次接听    " + date());

    server.on("POST", "/event/31/someCounts",
              zvtest::FixtureReply::json(msgtest::errorReply(-9, "不行")));
    auto& failed = open(make<ZVEventStoryMessage>());
    ASSERT_TRUE(waitForRequest("/event/31/someCounts", 2));
    pump();
    // After a failed count request the time line holds only the date and the counters keep "0".
    EXPECT_EQ(failed.labelPublishTime()->text(), date());
    EXPECT_EQ(failed.countLabel(1)->text(), "0");
}

TEST_F(ZVPublishDetailViewControllerTest, ScrollingFadesTheBarLayerAndPinsTheTabBar) {
    auto event = make<ZVEventVoiceMessage>();
    event->setMessageCountNew(3);
    event->likeCountNew = 2;
    auto& screen = open(event);
    // Opening the screen resets the event's new-message and new-like counts to 0.
    EXPECT_EQ(event->messageCountNew(), 0);
    EXPECT_EQ(event->likeCountNew, 0);
    const auto bar = nav->navigationBar();
    EXPECT_TRUE(bar->isTranslucent());
    ASSERT_TRUE(screen.viewTabbarBackground());
    EXPECT_EQ(screen.tableView()->contentOffset().y, -64) << "at rest";

    struct Case {
        double y, alpha, layerAlpha;
        bool pinned;
    };
    // Between -64 and 176 the alpha is y / 176; negative values reach tabbarBackgroundAlpha, but
    // the layer's alpha stops at 0. At 176 and beyond it is 1. Below -64 it rises again: 0.5 at
    // -96 and 1 at -128. Only from 176 up does the tab strip move onto the screen's view at y 64.
    const std::vector<Case> cases = {
        {176, 1, 1, true},      {175, 175.0 / 176, 175.0 / 176, false},
        {300, 1, 1, true},      {-128, 1, 1, false},
        {-96, 0.5, 0.5, false}, {-64, -64.0 / 176, 0, false},
        {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        screen.tableView()->setContentOffset({0, c.y});
        EXPECT_DOUBLE_EQ(screen.tabbarBackgroundAlpha(), c.alpha);
        EXPECT_NEAR(screen.viewTabbarBackground()->backgroundColor()->a, c.layerAlpha, 0.01);
        if (c.pinned) {
            EXPECT_EQ(screen.viewInfo()->superview(), screen.view());
            EXPECT_EQ(screen.viewInfo()->frame(), (gfx::Rect{0, 64, 375, 60}));
        } else {
            EXPECT_EQ(screen.viewInfo()->superview(), screen.detailView());
            EXPECT_EQ(screen.viewInfo()->frame(), (gfx::Rect{0, 304, 375, 60}));
        }
    }
    // Under the status bar and behind the bar's items.
    EXPECT_EQ(screen.viewTabbarBackground()->superview(), bar);
    // The layer lives inside the navigation bar and spans the top 64 points of the window.
    EXPECT_EQ(bar->convertRectToView(screen.viewTabbarBackground()->frame(), nullptr),
              (gfx::Rect{0, 0, 375, 64}));

    // Popping the screen restores an opaque bar and takes the layer out of it.
    nav->popViewController(false);
    pump();
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_FALSE(screen.viewTabbarBackground()->superview());
}

TEST_F(ZVPublishDetailViewControllerTest, MadeWithoutAnEventItClosesOnceShown) {
    // A screen made without an event pops itself once shown and asks for no replies.
    detail = std::make_shared<Detail>();
    show(detail);
    pump(1);
    EXPECT_EQ(window->navigationStack().size(), 1u);
    EXPECT_TRUE(server.requests("/event/31/replys").empty());
}

// ---- Tabs

TEST_F(ZVPublishDetailViewControllerTest, RepliesPageOnAndSwitchingTabsResetsTheFooter) {
    serveReplies(json::array({{{"uid", 9}, {"nickName", "小林"}, {"content", "好看"}},
                              {{"uid", 10}, {"content", "真的"}, {"resourceUrl", ""}},
                              {{"uid", 11}, {"resourceUrl", imageUrl("r.jpg")}}}),
                 "c1", false);
    auto& screen = open(make<ZVEventVoiceMessage>());
    ASSERT_TRUE(waitForRequest("/event/31/replys"));
    pump();
    auto first = server.requests("/event/31/replys").back();
    // The opening page asks for 20 replies without a context.
    EXPECT_EQ(first.form.at("size"), "20");
    EXPECT_FALSE(first.form.count("context"));
    ASSERT_EQ(rows(), 3);
    EXPECT_TRUE(row<ZVMessageTextTableViewCell>(0));
    // A reply is a text row unless its resourceUrl is non-empty. Rows are sized as type 2, and
    // hasMore false leaves the footer at NoMoreData.
    EXPECT_TRUE(row<ZVMessageTextTableViewCell>(1)) << "an empty resourceUrl is a text reply";
    EXPECT_TRUE(row<ZVMessagePictureTableViewCell>(2));
    EXPECT_EQ(height(0), ZVMessageTextTableViewCell::getCellHeight("好看", 2));
    EXPECT_EQ(height(2), ZVMessagePictureTableViewCell::getCellHeightForMessageCellType(2));
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);

    // The like tab asks for its ranking on first selection, so the route needs an answer before
    // the switch.
    server.on("POST", "/eventLike/topTwenty",
              zvtest::FixtureReply::json(msgtest::okReply(json::array())));
    tab(Detail::kTabLike);
    tab(Detail::kTabReply);
    // Coming back to the replies resets the footer to Idle and moves the selection marker back to
    // tab 0.
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::Idle);
    EXPECT_TRUE(screen.selectedMarker(0)->isHidden() == false);
    EXPECT_TRUE(screen.selectedMarker(1)->isHidden());
    serveReplies(json::array({{{"uid", 12}, {"content", "再来"}}}), "c2", true);
    pull();
    ASSERT_TRUE(waitForRequest("/event/31/replys", 2));
    pump();
    // The pull sends the context from the previous page, "c1", and appends the new row after the
    // first three.
    EXPECT_EQ(server.requests("/event/31/replys").back().form.at("context"), "c1");
    EXPECT_EQ(rows(), 4) << "appended";
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::Idle);
}

TEST_F(ZVPublishDetailViewControllerTest, TheLikeRankingIsAskedOnceAndShowsPlaces) {
    auto& screen = open(make<ZVEventVoiceMessage>());
    // A refused ranking is asked again on the next visit.
    server.once("POST", "/eventLike/topTwenty",
                zvtest::FixtureReply::json(msgtest::errorReply(-1, "忙")));
    tab(Detail::kTabLike);
    ASSERT_TRUE(waitForRequest("/eventLike/topTwenty"));
    pump();
    // After a refused ranking no list is kept and no progress overlay is left on the table.
    EXPECT_FALSE(screen.arrayLikeTop());
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen.tableView()));

    json likers = json::array();
    for (int i = 1; i <= 5; ++i)
        likers.push_back({{"uid", 100 + i},
                          {"nickName", "粉丝" + std::to_string(i)},
                          {"count", 10 - i},
                          {"avatarUrl", server.url("/avatar/1.png")}});
    server.on("POST", "/eventLike/topTwenty", zvtest::FixtureReply::json(msgtest::okReply(likers)));
    // Leaving and coming back asks for the ranking again, because the first answer was refused.
    tab(Detail::kTabReply);
    tab(Detail::kTabLike);
    ASSERT_TRUE(waitForRequest("/eventLike/topTwenty", 2));
    pump();
    auto r = server.requests("/eventLike/topTwenty").back();
    EXPECT_EQ(r.form.at("eventId"), "31");
    EXPECT_EQ(r.form.at("uid"), "42");
    ASSERT_EQ(rows(), 5);
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);
    for (long i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto cell = row<ZVPublishDetailEventLikeCell>(i);
        ASSERT_TRUE(cell);
        const bool badge = i < 3;
        // The first three places show the images event_details_rank_1 to _3, and later places show
        // their number as text. The like counts, 9 down to 5, follow the server's order.
        EXPECT_EQ(cell->imageViewRank()->isHidden(), !badge);
        EXPECT_EQ(cell->labelRank()->isHidden(), badge);
        if (badge) {
            EXPECT_EQ(cell->imageViewRank()->image(),
                      gfx::Image::named("event_details_rank_" + std::to_string(i + 1)));
        } else {
            EXPECT_EQ(cell->labelRank()->text(), std::to_string(i + 1));
        }
        EXPECT_EQ(cell->labelLikeCount()->text(), std::to_string(9 - i));
    }

    // A second visit and a pull ask nothing more.
    tab(Detail::kTabGift);
    tab(Detail::kTabLike);
    pull();
    // Once a ranking is held, neither a visit nor a pull asks for it again, and the pull on the
    // like tab asks for no replies.
    EXPECT_EQ(server.requests("/eventLike/topTwenty").size(), 2u);
    EXPECT_EQ(server.requests("/event/31/replys").size(), 1u);
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);
}

TEST_F(ZVPublishDetailViewControllerTest, GiftsPageUnderTheEarnedCurrencyRow) {
    server.once(
        "POST", "/giftDonation/list",
        zvtest::FixtureReply::json(msgtest::okReply({{"hasMore", true}, {"list", json::array()}})));
    auto& screen = open(make<ZVEventVoiceMessage>());
    tab(Detail::kTabGift);
    ASSERT_TRUE(waitForRequest("/giftDonation/list"));
    pump();
    auto first = server.requests("/giftDonation/list").back();
    // Gifts are asked for 10 at a time, keyed by relatedId 31.
    EXPECT_EQ(first.form.at("size"), "10");
    EXPECT_EQ(first.form.at("relatedId"), "31");
    ASSERT_EQ(rows(), 1);
    // Row 0 is always the earned-currency row, 55 high, and reads "获得Sprock" followed by gotSq (0
    // before any count).
    EXPECT_EQ(row<ZVPublishDetailGiftSprockTableViewCell>(0)->labelSprockInfo()->text(),
              "获得Sprock0");
    EXPECT_EQ(height(0), 55);

    serveCounts({{"gotSq", 320}});
    // The newly fetched gotSq of 320 shows in row 0 once the pull reloads the table.
    screen.loadEventCountInfo();
    ASSERT_TRUE(waitForRequest("/event/31/someCounts", 2));
    server.once(
        "POST", "/giftDonation/list",
        zvtest::FixtureReply::json(msgtest::okReply(
            {{"hasMore", false},
             {"context", "g2"},
             {"list",
              json::array(
                  {{{"uid", 9}, {"nickName", "小林"}, {"giftName", "玫瑰"}, {"num", 1}}})}})));
    pull();
    ASSERT_TRUE(waitForRequest("/giftDonation/list", 2));
    pump();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row<ZVPublishDetailGiftSprockTableViewCell>(0)->labelSprockInfo()->text(),
              "获得Sprock320");
    // A gift row reads nickname, "赠送", gift name, "x" and count, and is 49 high.
    EXPECT_EQ(row<ZVPublishDetailGiftTableViewCell>(1)->labelContent()->text(), "小林赠送玫瑰x1");
    EXPECT_EQ(height(1), 49);
    EXPECT_EQ(screen.footer()->state(), ui::RefreshState::NoMoreData);
}

// The reply and gift tabs page by their footer alone; their opening page (the
// replies when the screen is built, the gifts when their tab is first chosen)
// is a next page with no cursor, so a pull while it is out asks it again.
// Whatever the order of the answers, each reply and each gift shows once, in
// the server's order.
TEST_F(ZVPublishDetailViewControllerTest, AnswersThatCrossPullsLeaveEveryReplyAndGiftOnce) {
    // The row as the table would make it, read by its label's leading number.
    const auto idOf = [&]<class Cell>(long r, Cell*) -> long long {
        // The cell comes from the data-source method, so rows outside the visible area can be read
        // too. A missing cell or a label not starting with a digit gives -1, and stoll reads the
        // leading number.
        auto cell = std::dynamic_pointer_cast<Cell>(
            detail->tableViewCellForRowAtIndexPath(*detail->tableView(), {0, r}));
        const auto text = cell ? cell->labelContent()->text() : std::string();
        return text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))
                   ? -1
                   : std::stoll(text);
    };
    // Each case names the route, the tab that shows it, how a PagedServerList page is encoded as
    // that route's answer, and how a shown row maps to its id.
    const struct Case {
        const char* path;
        long tab;
        std::function<zvtest::FixtureReply(const zvtest::PagedServerList::Page&)> encode;
        std::function<long long(long row)> shownAt;
    } cases[] = {
        {"/event/31/replys", Detail::kTabReply,
         [](const auto& p) {
             json list = json::array();
             // Each id becomes a reply whose id, uid and content are all that id, so the label's
             // number identifies it.
             for (auto id : p.ids)
                 list.push_back({{"id", id}, {"uid", id}, {"content", std::to_string(id)}});
             json data = {{"replys", list}, {"hasMore", p.hasMore}};
             if (p.next) data["context"] = *p.next;
             return zvtest::FixtureReply::json(msgtest::okReply(data));
         },
         [&](long r) { return idOf(r, static_cast<ZVMessageTextTableViewCell*>(nullptr)); }},
        {"/giftDonation/list", Detail::kTabGift,
         [](const auto& p) {
             json list = json::array();
             for (auto id : p.ids) list.push_back(gift(id, std::to_string(id), "玫瑰", 1));
             json data = {{"list", list}, {"hasMore", p.hasMore}};
             if (p.next) data["context"] = *p.next;
             return zvtest::FixtureReply::json(msgtest::okReply(data));
         },
         // Row 0 holds the earned currency.
         [&](long r) {
             // Row 0 holds the earned currency, so shown row r is table row r + 1.
             return idOf(r + 1, static_cast<ZVPublishDetailGiftTableViewCell*>(nullptr));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        zvtest::PagedServerList listed;
        // The route is cleared first, so only the paged handler answers this path.
        server.off("POST", c.path);
        server.handle("POST", c.path, [&](const zvtest::FixtureRequest& request) {
            return listed.answer(zvtest::formContext(request), c.encode);
        });
        // The gift tab's first row is the currency row, which counts neither as a shown item nor
        // as a row.
        const long firstRow = c.tab == Detail::kTabGift ? 1 : 0;
        zvtest::PagedScreenDriver driver;
        driver.open = [&] {
            open(make<ZVEventVoiceMessage>());
            // Replies load when the screen is built. Gifts load only when their tab is chosen.
            if (c.tab != Detail::kTabReply) detail->tapInfoView(c.tab);
        };
        driver.close = [&] {
            // Each order starts from a freshly opened screen: the old one is popped and released.
            nav->popToRootViewController(false);
            window->runUntilIdle();
            detail.reset();
        };
        // Gives the driver the footer to pull, the clock to advance, a loading test covering both
        // pagers, and the table.
        zvtest::drivePulls(
            driver,
            {{},
             [&] { return detail->footer().get(); },
             [&](double s) { window->advance(s); },
             [&] { return detail->replyPages().loading() || detail->giftPages().loading(); },
             [&] { return detail->tableView(); }});
        // loadData asks for the next page again, as a new request crossing the one already out.
        driver.askNextPageAgain = [&] { detail->loadData(); };
        driver.shown = [&] {
            std::vector<long long> ids;
            for (long r = 0; r < rows() - firstRow; ++r) ids.push_back(c.shownAt(r));
            return ids;
        };
        driver.rows = [&] { return rows() - firstRow; };
        driver.updateError = [&] { return detail->tableView()->lastUpdateError(); };
        // Each order of answers must show every id once, in the server's order, without a table
        // update error.
        zvtest::runEveryPagingOrder(listed, server, driver);
        // Later screens' requests for this path no longer reach this list.
        server.on("POST", c.path, zvtest::FixtureReply::json(msgtest::okReply(json::object())));
    }
}

// Leaving the gift tab before its first page lands and choosing it again asks
// that page again: however the two answers land, each giver shows once.
TEST_F(ZVPublishDetailViewControllerTest, GiftsAskedAgainWhileTheirFirstPageIsOutShowOnce) {
    // The first answer is held. Later requests get the same two gifts from serveGifts.
    auto stalled = zvtest::FixtureReply::json(msgtest::okReply(
        {{"hasMore", false},
         {"list", json::array({gift(7, "七", "玫瑰", 1), gift(8, "八", "玫瑰", 2)})}}));
    stalled.stall = true;
    server.once("POST", "/giftDonation/list", stalled);
    serveGifts(json::array({gift(7, "七", "玫瑰", 1), gift(8, "八", "玫瑰", 2)}), false);
    auto& screen = open(make<ZVEventVoiceMessage>());
    tab(Detail::kTabGift);
    ASSERT_TRUE(waitForRequest("/giftDonation/list"));
    tab(Detail::kTabReply);
    tab(Detail::kTabGift);
    ASSERT_TRUE(waitForRequest("/giftDonation/list", 2));
    const auto asked = server.requests("/giftDonation/list");
    // Both requests lack a context, since each is the opening page.
    EXPECT_EQ(asked[0].form.count("context"), 0u);
    EXPECT_EQ(asked[1].form.count("context"), 0u);
    // The loop runs inside the predicate, so the second answer is applied while waiting.
    ASSERT_TRUE(waitFor([&] {
        window->runUntilIdle();
        return screen.arrayGiftList().size() == 2;
    }));
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] {
        window->runUntilIdle();
        return !screen.giftPages().loading();
    }));
    window->runUntilIdle();
    // After the held answer lands as well, the table still holds the currency row and each giver
    // once: 3 rows.
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row<ZVPublishDetailGiftTableViewCell>(1)->labelContent()->text(), "七赠送玫瑰x1");
    EXPECT_EQ(row<ZVPublishDetailGiftTableViewCell>(2)->labelContent()->text(), "八赠送玫瑰x2");
    EXPECT_FALSE(screen.tableView()->lastUpdateError());
}

// ---- Actions

TEST_F(ZVPublishDetailViewControllerTest, ShareSheetTargetsLinkAndTitle) {
    auto& screen = open(make<ZVEventVideoMessage>());
    ASSERT_TRUE(window->tap(screen.rightBarButton()));
    pump();
    ASSERT_TRUE(screen.shareActivity());
    // With server control closed, the sheet offers only the copy link. Once it is open, a new
    // sheet offers all six targets and a delete.
    EXPECT_TRUE(window->viewWithText("复制Zor链接"));
    EXPECT_FALSE(window->viewWithText("微信好友"));
    ZVConfig::sharedConfig().setIsServerControlOpen(true);
    screen.onShareBtn();
    pump();
    for (const char* target :
         {"微信朋友圈", "微信好友", "QQ好友", "QQ空间", "新浪微博", "复制Zor链接"})
        EXPECT_TRUE(window->viewWithText(target)) << target;
    EXPECT_TRUE(window->viewWithText("删除"));

    const std::string link =
        "http://static.zorvel.com/eventshare/index.html?eventId=31&eventType=4";
    EXPECT_EQ(screen.shareUrl(), link);
    EXPECT_EQ(screen.shareTitle(), "阿明 给你发来视频通话");
    screen.didClickOnShareButton(6);
    // Copying happens asynchronously, so the pasteboard is polled.
    ASSERT_TRUE(waitFor([] { return foundation::Pasteboard::general().string().has_value(); }));
    EXPECT_EQ(foundation::Pasteboard::general().string(), link);

    // Titles by kind, with and without a nickname.
    struct Case {
        EventPtr event;
        std::string title, link;
    };
    // Voice titles drop the nickname and its space when there is none. A picture's title is the
    // nickname followed by a space.
    const std::vector<Case> cases = {
        {make<ZVEventVoiceMessage>(), "阿明 给你打电话啦", "eventType=3"},
        {make<ZVEventVoiceMessage>([](auto& m) { m.senderNickname.reset(); }), "给你打电话啦",
         "eventType=3"},
        {make<ZVEventPictureMessage>(), "阿明 ", "eventType=3"},
    };
    for (const auto& c : cases) {
        auto s = Detail::initWithContainerEvent(c.event);
        EXPECT_EQ(s->shareTitle(), c.title);
        EXPECT_NE(s->shareUrl().find(c.link), std::string::npos);
    }
}

TEST_F(ZVPublishDetailViewControllerTest, AnAvatarThatCannotBeLoadedSharesNothing) {
    foundation::Pasteboard::general().clear();
    auto& screen = open(make<ZVEventVoiceMessage>(
        [&](auto& m) { m.senderAvatarUrl = server.url("/missing/avatar.png"); }));
    screen.onShareBtn();
    screen.didClickOnShareButton(6);
    ASSERT_TRUE(waitForRequest("/missing/avatar.png"));
    pump();
    // The copy waits on the sender's avatar, and a failed avatar load leaves the pasteboard empty.
    EXPECT_FALSE(foundation::Pasteboard::general().string());
}

TEST_F(ZVPublishDetailViewControllerTest, DeletingFromEitherSheetAfterConfirming) {
    struct Case {
        const char* name;
        bool share;  // from the share sheet, else from the more sheet
        bool withDelegate;
    };
    const std::vector<Case> cases = {
        {"share sheet, delegate", true, true},
        {"more sheet, delegate", false, true},
        {"more sheet, no delegate", false, false},
    };
    server.on("POST", "/event/delete", zvtest::FixtureReply::json(msgtest::okReply({})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A voice event's bar button opens the share sheet, a story's opens the more sheet.
        auto event = c.share ? make<ZVEventVoiceMessage>() : make<ZVEventStoryMessage>();
        auto recorder = std::make_shared<DeleteRecorder>();
        detail = Detail::initWithContainerEvent(event);
        if (c.withDelegate) detail->setDelegate(recorder);
        show(detail);
        // The delete route is shared across cases, so requests are counted from here on.
        const std::size_t deletes = server.requests("/event/delete").size();
        ui::testing::clearShownAlerts();
        ASSERT_TRUE(window->tap(detail->rightBarButton()));
        pump();
        if (c.share) {
            ASSERT_TRUE(window->tapText("删除"));
        } else {
            auto sheet = window->visibleAlert();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"删除", "取消"}));
            sheet->pressButton(0);
        }
        pump();
        auto confirm = window->visibleAlert();
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->title, "确定要删除？");
        EXPECT_EQ(confirm->buttonTitles, (std::vector<std::string>{"取消", "确定"}));
        confirm->pressButton(1);
        pump();
        EXPECT_EQ(window->navigationStack().size(), 1u) << "popped";
        // With a delegate the screen only hands it the event and sends no request. Without one the
        // screen posts eventId 31 itself. Either way it pops.
        if (c.withDelegate) {
            ASSERT_EQ(recorder->told.size(), 1u);
            EXPECT_EQ(recorder->told[0], event);
            EXPECT_EQ(server.requests("/event/delete").size(), deletes) << "the delegate deletes";
        } else {
            ASSERT_TRUE(waitForRequest("/event/delete", deletes + 1));
            EXPECT_EQ(server.requests("/event/delete").back().form.at("eventId"), "31");
        }
    }
}

TEST_F(ZVPublishDetailViewControllerTest, OpeningTheEventByKind) {
    // A voice event with its file replays at once, without an overlay.
    auto heardCall = [&] { return manager->has("callShow ? out"); };
    auto& present =
        open(make<ZVEventVoiceMessage>([&](auto& m) { m.resourcePath = file("v.mp3"); }));
    present.showDetailAction();
    // With a local file the call starts without a progress overlay.
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(present.view()));
    ASSERT_TRUE(waitFor(heardCall));

    // Without its file: an overlay until the download has ended.
    manager->log.clear();
    zvtest::FixtureReply stalled = zvtest::FixtureReply::text("mp3", "audio/mpeg");
    stalled.stall = true;
    server.once("GET", "/voice/v.mp3", stalled);
    auto& missing = open(
        make<ZVEventVoiceMessage>([&](auto& m) { m.resourceUrl = server.url("/voice/v.mp3"); }));
    ASSERT_TRUE(window->tap(missing.kindIconButton()));
    ASSERT_TRUE(waitForRequest("/voice/v.mp3"));
    // Without the file, a tap on the kind icon shows the overlay while the held download is out.
    // It is gone once the call has started.
    EXPECT_TRUE(ui::ProgressHUD::HUDForView(missing.view()));
    server.releaseStalled();
    ASSERT_TRUE(waitFor(heardCall));
    pump();
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(missing.view()));

    // A story is counted as viewed; nothing opens.
    auto& story = open(make<ZVEventStoryMessage>([](auto& m) { m.relatiedId = 88; }));
    const auto depth = window->navigationStack().size();
    story.showDetailAction();
    pump();
    const auto& events = kits::Analytics::shared().events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().id, "Zor_View");
    // A story sends a Zor_View event carrying its relatiedId as storyid. Nothing is pushed or
    // presented.
    EXPECT_EQ(events.back().attributes.at("storyid"), "88");
    EXPECT_EQ(window->navigationStack().size(), depth);
    EXPECT_FALSE(window->presentedViewController());

    // A picture opens the browser over its thumbnail.
    auto& picture = open(make<ZVEventPictureMessage>([&](auto& m) {
        m.resourcePath = file("p.png");
        m.resourceUrl = imageUrl("big.jpg");
        m.content = "晚霞";
    }));
    ASSERT_TRUE(window->tap(picture.kindIconButton()));
    pump();
    auto browser =
        std::dynamic_pointer_cast<ZVImageDetailViewController>(window->presentedViewController());
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->datas().size(), 1u);
    // The browser gets one item: the remote URL rather than the local file, with the caption, the
    // event id and the header's image as its thumbnail. The transition starts from a 375 x 304
    // view.
    EXPECT_EQ(browser->datas()[0]->imageUrl(), imageUrl("big.jpg"));
    EXPECT_EQ(browser->datas()[0]->content(), "晚霞");
    EXPECT_EQ(browser->datas()[0]->eventId(), kEvent);
    EXPECT_EQ(browser->datas()[0]->imageThumb(), picture.imageViewPublished()->image());
    EXPECT_EQ(picture.transitionStartImageView()->frame(), (gfx::Rect{0, 0, 375, 304}));
}

TEST_F(ZVPublishDetailViewControllerTest, RowsOpenChatsAndOneHomePage) {
    serveReplies(json::array({{{"uid", 9}, {"nickName", "小林"}, {"content", "好看"}}}), "c1",
                 false);
    serveGifts(json::array({gift(10, "小王", "玫瑰", 2)}), false);
    auto& screen = open(make<ZVEventVoiceMessage>());
    ASSERT_TRUE(waitForRequest("/event/31/replys"));
    pump();

    // "回复" on a reply row opens the chat with the replier.
    auto reply = row<ZVMessageTextTableViewCell>(0);
    ASSERT_TRUE(reply);
    ASSERT_TRUE(window->tap(reply->buttonReply()));
    pump();
    auto chat =
        std::dynamic_pointer_cast<ZVConversationViewController>(window->navigationStack().back());
    ASSERT_TRUE(chat);
    // The reply button opens a chat with the replier, uid 9.
    EXPECT_EQ(chat->containerConversation()->connectUserInfo->uid, 9);

    // An avatar tap in that chat pushes one home page, not two.
    zvbus::broadcast<ZVConversationMessageDelegate>(
        [](ZVConversationMessageDelegate& d) { d.OnMessageAvatarClick(9); });
    pump();
    // The stack is root, detail, chat and one home page, so the avatar tap pushed a single page.
    ASSERT_EQ(window->navigationStack().size(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVUserHomeViewController>(window->navigationStack()[3]));
    nav->popToViewController(detail, false);
    pump();

    // "答谢" on a gift row opens the chat with the giver.
    tab(Detail::kTabGift);
    ASSERT_TRUE(waitForRequest("/giftDonation/list"));
    pump();
    // Row 0 is the currency row, so the first giver is at row 1.
    auto gift = row<ZVPublishDetailGiftTableViewCell>(1);
    ASSERT_TRUE(gift);
    ASSERT_TRUE(window->tap(gift->btnReply()));
    pump();
    chat =
        std::dynamic_pointer_cast<ZVConversationViewController>(window->navigationStack().back());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->containerConversation()->connectUserInfo->uid, 10);
    nav->popToViewController(detail, false);
    pump();

    // A liker's avatar opens the liker's home page.
    server.on(
        "POST", "/eventLike/topTwenty",
        zvtest::FixtureReply::json(msgtest::okReply(json::array({{{"uid", 77}, {"count", 3}}}))));
    tab(Detail::kTabLike);
    ASSERT_TRUE(waitForRequest("/eventLike/topTwenty"));
    pump();
    auto liker = row<ZVPublishDetailEventLikeCell>(0);
    ASSERT_TRUE(liker);
    ASSERT_TRUE(window->tap(liker->imageViewHead()));
    pump();
    auto home =
        std::dynamic_pointer_cast<ZVUserHomeViewController>(window->navigationStack().back());
    ASSERT_TRUE(home);
    // A liker's avatar opens that liker's home page (uid 77). The detail screen is still the one
    // opened at the start.
    EXPECT_EQ(home->uid(), 77);
    EXPECT_EQ(&screen, detail.get());
}

}  // namespace
