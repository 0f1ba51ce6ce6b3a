/*
 * Tests the message manager's event requests against the fixture server: likes, counter fetches,
 * history paging and system notifications. Bad arguments are reported through the failure callback
 * before the call returns. Server calls finish asynchronously and are awaited through Outcome,
 * whose ok() and fail() callbacks record the values or the error and set done. The tests also
 * check what gets stored: events from history survive signInAgain, and fetched notifications can
 * be paged back later, even after a failed fetch.
 */
#include <gtest/gtest.h>

#include "app/ZVConfig.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;
using msgtest::Outcome;

using ZVMessageManagerEventInfoTest = ManagerTest;

TEST_F(ZVMessageManagerEventInfoTest, LikesGoOnlyToEventMessagesWithAnEventId) {
    auto chatMessage =
        core().messageModelToObject(*ZVMessageModel::initWithDictionary(chat("c", 700, 9, 1)));
    auto withoutId =
        core().messageModelToObject(*ZVMessageModel::initWithDictionary(element("e", 1, 2)));
    struct Case {
        std::shared_ptr<ZVMessage> message;
        const char* text;
    };
    // Three bad inputs: no message, a message that is not an event, and an event message without
    // relatiedId. Each fails with code -1 before the call returns.
    for (const Case& c : {Case{nullptr, "参数为空"}, Case{chatMessage, "非群发消息不能点赞"},
                          Case{withoutId, "事件Id为空"}}) {
        std::optional<foundation::Error> error;
        core().commitLikeCountForEventMessage(c.message, 3, nullptr,
                                              [&](const foundation::Error& e) { error = e; });
        ASSERT_TRUE(error) << c.text;  // at once
        EXPECT_EQ(error->text, c.text);
        EXPECT_EQ(error->code, -1);
    }
    server.on("POST", "/eventLike", zvtest::FixtureReply::json(msgtest::okReply({})));
    // With relatiedId set, the like is posted exactly once and succeeds.
    json event = element("e2", 1, 3);
    event["relatiedId"] = 31;
    Outcome<> outcome;
    core().commitLikeCountForEventMessage(
        core().messageModelToObject(*ZVMessageModel::initWithDictionary(event)), 3, outcome.ok(),
        outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(server.requests("/eventLike").size(), 1u);
}

TEST_F(ZVMessageManagerEventInfoTest, CountersComeWithThoseOfTheLastFetch) {
    std::optional<foundation::Error> error;
    // A missing event id is refused synchronously with the text checked below.
    core().getEventCountInfoByEventId(std::nullopt, nullptr,
                                      [&](const foundation::Error& e) { error = e; });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "参数错误");

    // Each fetch queues one reply for event 31 with the given likedCount. The success callback
    // gets the new counts plus those of the previous fetch, which are empty on the first fetch.
    auto fetch = [&](long long likes) {
        server.once("POST", "/event/31/someCounts",
                    zvtest::FixtureReply::json(msgtest::okReply({{"likedCount", likes}})));
        Outcome<std::shared_ptr<ZVEventCountInfoModel>, std::shared_ptr<ZVEventCountInfoModel>>
            outcome;
        core().getEventCountInfoByEventId(31, outcome.ok(), outcome.fail());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome;
    };
    auto first = fetch(4);
    ASSERT_TRUE(first.values);
    EXPECT_EQ(first.value<0>()->likedCount, 4);
    EXPECT_FALSE(first.value<1>());
    auto second = fetch(6);
    EXPECT_EQ(second.value<0>()->likedCount, 6);
    ASSERT_TRUE(second.value<1>());
    EXPECT_EQ(second.value<1>()->likedCount, 4);
}

TEST_F(ZVMessageManagerEventInfoTest, HistoryFilesEventsOnlyAndAFailureLooksLikeMoreToCome) {
    json story = element("s", 1, 1);
    story["relatiedId"] = 41;
    json noId = element("p", 1, 2);
    // The page holds a chat message, an event with relatiedId 41 and an event without one. Only
    // the one with an id becomes a container event, and it is cached under 41.
    server.on(
        "POST", "/event/listByPage4Client",
        zvtest::FixtureReply::json(msgtest::okReply(
            {{"messages", json::array({chat("c", 700, 9, 1), story, noId})}, {"hasMore", false}})));
    Outcome<std::vector<std::shared_ptr<ZVMessageContainerEvent>>, bool> outcome;
    core().queryHistoryEvent(std::nullopt, outcome.ok());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    ASSERT_EQ(outcome.value<0>().size(), 1u);
    EXPECT_EQ(outcome.value<0>()[0]->eventId, 41);
    // hasMore false from the server comes through as false.
    EXPECT_FALSE(outcome.value<1>());
    EXPECT_EQ(core().getEventByEventId(41), outcome.value<0>()[0]);
    signInAgain();
    EXPECT_TRUE(core().getEventByEventId(41));  // stored

    // On an error reply the list is empty but more is reported as true. The cursor 41 was sent as
    // minEventId.
    server.on("POST", "/event/listByPage4Client",
              zvtest::FixtureReply::json(msgtest::errorReply(-1, "no")));
    Outcome<std::vector<std::shared_ptr<ZVMessageContainerEvent>>, bool> failed;
    core().queryHistoryEvent(41, failed.ok());
    ASSERT_TRUE(waitFor([&] { return failed.done; }));
    EXPECT_TRUE(failed.value<0>().empty());
    EXPECT_TRUE(failed.value<1>());
    EXPECT_EQ(server.requests("/event/listByPage4Client").back().form.at("minEventId"), "41");
}

TEST_F(ZVMessageManagerEventInfoTest, NotificationsAreStoredThenPagedNewestFirst) {
    json notifys = json::array();
    // Timestamps are sent out of order, 1000, 3000, 2000, so the paging below shows its own
    // ordering.
    for (long long t : {1000, 3000, 2000})
        notifys.push_back({{"content", "通知" + std::to_string(t)}, {"timestamp", t}});
    server.once("POST", "/notify/list",
                zvtest::FixtureReply::json(msgtest::okReply({{"notifys", notifys}})));
    Outcome<std::vector<std::shared_ptr<ZVSystemNotifyModel>>> fetched;
    core().queryNewNotify(fetched.ok(), fetched.fail());
    ASSERT_TRUE(waitFor([&] { return fetched.done; }));
    EXPECT_EQ(fetched.value().size(), 3u);

    Outcome<std::vector<std::shared_ptr<ZVSystemNotifyModel>>> page;
    // Paging from 3000 returns only the two older notifications, newest first: 2000, then 1000.
    core().loadNotifyFromTimestamp(3000, 10, page.ok());
    ASSERT_TRUE(waitFor([&] { return page.done; }));
    ASSERT_EQ(page.value().size(), 2u);
    EXPECT_EQ(page.value()[0]->timestamp, 2000);

    // A failed fetch keeps what is stored and the unread number.
    ZVConfig::sharedConfig().setNoReadNotifyCount(5);
    server.once("POST", "/notify/list", zvtest::FixtureReply::json(msgtest::errorReply(-9, "no")));
    Outcome<std::vector<std::shared_ptr<ZVSystemNotifyModel>>> failed;
    core().queryNewNotify(failed.ok(), failed.fail());
    ASSERT_TRUE(waitFor([&] { return failed.done; }));
    EXPECT_EQ(failed.error->code, -9);
    EXPECT_EQ(core().getNotifyShowCount(), 5);
    Outcome<std::vector<std::shared_ptr<ZVSystemNotifyModel>>> again;
    // Without a timestamp, paging starts from the newest and still finds all three stored
    // notifications.
    core().loadNotifyFromTimestamp(std::nullopt, 10, again.ok());
    ASSERT_TRUE(waitFor([&] { return again.done; }));
    EXPECT_EQ(again.value().size(), 3u);
}

}  // namespace
