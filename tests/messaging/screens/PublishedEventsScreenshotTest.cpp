// The published events list and the event detail rendered for a person to
// look at (ZORVEL_SCREENSHOT_DIR keeps them).
#include <gtest/gtest.h>

#include "messaging/ZVMessageKinds.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "messaging/screens/ZVPublishedContainerEventListViewController.h"
#include "tests/messaging/screens/PublishedEventsTestSupport.h"

namespace {

using eventstest::EventPtr;
using eventstest::json;
using Detail = ZVPublishDetailViewController;

class PublishedEventsScreenshotTest : public eventstest::EventScreensTest {
  protected:
    template <class M>
    EventPtr make(long long eventId, std::function<void(M&)> fill = {}) {
        auto m = std::make_shared<M>();
        m->senderNickname = "阿明";
        m->senderAvatarUrl = server.url("/avatar/42.png");
        m->createTime = 1'700'000'000'000 - eventId * 3'600'000;
        if (fill) fill(*m);
        auto e = localEvent(m, *m->createTime);
        e->eventId = eventId;
        return e;
    }
    // Registers the count and reply answers for one event. The second reply carries an image
    // instead of text, so the reply list shows both kinds of cell.
    void serveEvent(long long id) {
        const std::string base = "/event/" + std::to_string(id);
        server.on("POST", base + "/someCounts",
                  zvtest::FixtureReply::json(msgtest::okReply({{"watchedCount", 128},
                                                               {"replysCount", 3},
                                                               {"likedCount", 26},
                                                               {"gotGiftsCount", 2},
                                                               {"gotSq", 360}})));
        server.on("POST", base + "/replys",
                  zvtest::FixtureReply::json(msgtest::okReply(
                      {{"hasMore", false},
                       {"replys", json::array({{{"uid", 9},
                                                {"nickName", "小林"},
                                                {"content", "拍得真好看！"},
                                                {"avatarUrl", server.url("/avatar/9.png")}},
                                               {{"uid", 10},
                                                {"nickName", "小王"},
                                                {"resourceUrl", imageUrl("reply.jpg")},
                                                {"avatarUrl", server.url("/avatar/10.png")}},
                                               {{"uid", 11},
                                                {"nickName", "阿花"},
                                                {"content", "下次带上我"},
                                                {"avatarUrl", server.url("/avatar/11.png")}}})}})));
    }
    // Serves the event before creating the screen, since the shown detail requests counts and
    // replies. It then waits for the reply request and pumps twice, one second each, so answers
    // and images have landed before the caller shoots.
    Detail& openDetail(const EventPtr& event) {
        serveEvent(*event->eventId);
        detail = Detail::initWithContainerEvent(event);
        show(detail);
        waitForRequest("/event/" + std::to_string(*event->eventId) + "/replys");
        pump(1);
        pump(1);
        return *detail;
    }
    std::shared_ptr<Detail> detail;
};

TEST_F(PublishedEventsScreenshotTest, EventsList) {
    auto sending = std::make_shared<ZVEventPictureMessage>();
    sending->content = "周末去海边，风很大";
    sending->resourceUrl = imageUrl("sea.jpg");
    sending->setSendStatus(1);
    auto failed = std::make_shared<ZVEventVoiceMessage>();
    failed->setSendStatus(2);
    // The first two are local events with send statuses set by hand. The other three come from
    // make with ids 41, 40 and 39.
    std::vector<EventPtr> events = {
        localEvent(sending, 1'700'000'000'000),
        localEvent(failed, 1'699'999'000'000),
        make<ZVEventVideoMessage>(41),
        make<ZVEventStoryMessage>(40),
        make<ZVEventPictureMessage>(39, [&](auto& m) { m.resourceUrl = imageUrl("p.jpg"); }),
    };
    auto list = std::make_shared<ZVPublishedContainerEventListViewController>();
    show(list);
    list->onContainerEventListUpdate(events);
    // The list requests a resized variant of the picture, so the wait uses that suffixed path.
    waitForRequest("/img/p.jpg@!300-300");
    pump(1);
    shoot("published_events_list.png");
}

TEST_F(PublishedEventsScreenshotTest, DetailByKindAndTab) {
    auto& picture = openDetail(make<ZVEventPictureMessage>(31, [&](auto& m) {
        m.resourceUrl = imageUrl("sunset.jpg");
        m.content = "晚霞";
    }));
    shoot("event_detail_picture.png");
    // Scrolling 200 points down gives the second, pinned shot of the same screen.
    picture.tableView()->setContentOffset({0, 200});
    pump();
    shoot("event_detail_picture_pinned.png");

    openDetail(make<ZVEventVoiceMessage>(32));
    shoot("event_detail_voice.png");
    openDetail(make<ZVEventStoryMessage>(33, [](auto& m) { m.title = "春游记"; }));
    shoot("event_detail_story.png");

    // The lambda is called on the spot, so the like list is built once: five likers with uids 101
    // to 105 and counts 10, 8, 6, 4 and 2.
    server.on("POST", "/eventLike/topTwenty", [&] {
        json likers = json::array();
        for (int i = 1; i <= 5; ++i)
            likers.push_back({{"uid", 100 + i},
                              {"nickName", "粉丝" + std::to_string(i)},
                              {"count", 12 - 2 * i},
                              {"avatarUrl", server.url("/avatar/1.png")}});
        return zvtest::FixtureReply::json(msgtest::okReply(likers));
    }());
    // Only the first gift gets an avatar. Both gifts are served before the video detail opens, so
    // the gift tab finds them.
    json gifts = json::array({gift(9, "小林", "玫瑰", 1), gift(10, "小王", "跑车", 3)});
    gifts[0]["avatarUrl"] = server.url("/avatar/9.png");
    serveGifts(gifts, false);
    auto& video = openDetail(make<ZVEventVideoMessage>(34, [&](auto& m) {
        m.coverUrl = imageUrl("cover.jpg");
        m.content = "看我跳舞";
    }));
    shoot("event_detail_video_replies.png");
    // Each tab switch is followed by a wait for its own request and a one-second pump before the
    // shot.
    video.tapInfoView(Detail::kTabLike);
    waitForRequest("/eventLike/topTwenty");
    pump(1);
    shoot("event_detail_video_likes.png");
    video.tapInfoView(Detail::kTabGift);
    waitForRequest("/giftDonation/list");
    pump(1);
    shoot("event_detail_video_gifts.png");
    video.tableView()->setContentOffset({0, 200});
    pump();
    shoot("event_detail_video_gifts_pinned.png");
    video.onShareBtn();
    pump(1);
    shoot("event_detail_share_sheet.png");
}

}  // namespace
