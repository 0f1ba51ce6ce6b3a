/*
 * Checks how the messaging record models read server dictionaries through their initWithDictionary
 * factories, each of which takes one JSON object and fills its fields from it. A value of the
 * wrong JSON type, null or a missing key may be converted, skipped or left at the field's empty
 * state, and this differs per model, so each test pins down the cases for one model. The cases are
 * the time separator's text, notifications whose sender record comes from the same object, event
 * counters, published-event pages, and tickets built from their model. Every test runs on the
 * platform fixture, whose `time` clock feeds the separator.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/ZVUserInfoSimpleModel.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "messaging/ZVTicket.h"
#include "story/StoryCoverInfoServerModle.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;

class ZVMessagingRecordsTest : public zvtest::PlatformTest {};

// The separator text drops milliseconds: adding 999 ms to a whole-second time gives the same
// string, while a time 40 days earlier gives a different one.
TEST_F(ZVMessagingRecordsTest, SeparatorTimesCutTheMilliseconds) {
    // The cast truncates to whole seconds before scaling to milliseconds, so now + 999 still falls
    // in the same second.
    const long long now = static_cast<long long>(time.now()) * 1000;
    EXPECT_EQ(ZVSystemMessageTime(now).getTimeString(),
              ZVSystemMessageTime(now + 999).getTimeString());
    EXPECT_FALSE(ZVSystemMessageTime(now).getTimeString().empty());
    // 40 days is 40 × 24 × 3600 × 1000 = 3,456,000,000 ms, which is more than a 32-bit int holds,
    // hence the 40LL.
    EXPECT_NE(ZVSystemMessageTime(now).getTimeString(),
              ZVSystemMessageTime(now - 40LL * 24 * 3600 * 1000).getTimeString());
}

// The sender's fromUid, fromNickName and fromVip sit beside the notification's own keys in one
// flat object and end up in userInfoSimple.
TEST_F(ZVMessagingRecordsTest, NotificationsReadTheirSenderFromTheSameObject) {
    auto n = ZVSystemNotifyModel::initWithDictionary({{"content", "赞了你的动态"},
                                                      {"type", 1},
                                                      {"relatedId", 501},
                                                      {"extRelatedId", 77},
                                                      {"resourceType", "1"},
                                                      {"timestamp", 1800000000000LL},
                                                      {"fromUid", 9},
                                                      {"fromNickName", "九"},
                                                      {"fromVip", 1}});
    EXPECT_EQ(n->content, "赞了你的动态");
    EXPECT_EQ(n->relatedId, 501);
    EXPECT_EQ(n->extRelatedId, 77);
    EXPECT_FALSE(n->resourceType);  // a text is not a number here
    EXPECT_EQ(n->userInfoSimple->uid, 9);
    EXPECT_EQ(n->userInfoSimple->nickName, "九");
    EXPECT_TRUE(n->userInfoSimple->isVip);

    // With no from* keys at all a sender record is still made, and its uid stays empty.
    auto system = ZVSystemNotifyModel::initWithDictionary({{"content", "系统通知"}});
    ASSERT_TRUE(system->userInfoSimple);
    EXPECT_FALSE(system->userInfoSimple->uid);  // the system itself

    // A default-constructed notification also holds a sender record, whose membershipStatus starts
    // at 0.
    ZVSystemNotifyModel empty;
    ASSERT_TRUE(empty.userInfoSimple);
    EXPECT_EQ(empty.userInfoSimple->membershipStatus, 0);
}

// The server keys and the field names differ here: gotGiftsCount fills giftCount and gotSq fills
// sprockCount, while the server's own giftCount key (99) is not what giftCount ends up holding.
TEST_F(ZVMessagingRecordsTest, EventCountersUseTheServersKeys) {
    auto counts = ZVEventCountInfoModel::initWithDictionary({{"replysCount", 3},
                                                             {"gotGiftsCount", 2},
                                                             {"gotSq", 150},
                                                             {"giftCount", 99},
                                                             {"watchedCount", nullptr},
                                                             {"likedCount", "7"}});
    EXPECT_EQ(counts->replysCount, 3);
    EXPECT_EQ(counts->giftCount, 2);
    EXPECT_EQ(counts->sprockCount, 150);
    // A null watchedCount and likedCount given as the text "7" both stay empty.
    EXPECT_FALSE(counts->watchedCount);
    EXPECT_FALSE(counts->likedCount);

    // A top liker reads uid, nickName and count from keys of the same names.
    auto liker = ZVEventLikeTopModel::initWithDictionary({{"id", 1},
                                                          {"uid", 9},
                                                          {"nickName", "九"},
                                                          {"avatarUrl", "a"},
                                                          {"count", 12},
                                                          {"createTime", 5}});
    EXPECT_EQ(liker->uid, 9);
    EXPECT_EQ(liker->count, 12);
    EXPECT_EQ(liker->nickName, "九");
}

// Events keep the order they arrive in. The second event's id "32" is text, so its sid stays
// empty; this model does not convert text ids, unlike the ticket model below.
TEST_F(ZVMessagingRecordsTest, PublishedEventPagesKeepTheServersOrder) {
    auto page = ZVPublishedEventListModel::initWithDictionary(
        {{"events",
          {{{"id", 31}, {"description", "第一"}, {"createTime", 10}},
           {{"id", "32"},
            {"description", "第二"},
            {"coverUrl", "http://image.zorvel.invalid/c.jpg"}}}},
         {"context", "ctx-2"},
         {"hasMore", true}});
    ASSERT_EQ(page->publishEventList.size(), 2u);
    EXPECT_EQ(page->publishEventList[0]->sid, 31);
    EXPECT_EQ(page->publishEventList[0]->sdescription, "第一");
    EXPECT_FALSE(page->publishEventList[1]->sid);  // an id in text is skipped
    EXPECT_EQ(page->publishEventList[1]->coverUrl, "http://image.zorvel.invalid/c.jpg");
    EXPECT_EQ(page->context, "ctx-2");
    EXPECT_TRUE(page->hasMore);

    // With no events key the list is empty, and hasMore given as the integer 1 still reads as
    // true.
    auto bare = ZVPublishedEventListModel::initWithDictionary({{"context", "c"}, {"hasMore", 1}});
    EXPECT_TRUE(bare->publishEventList.empty());
    EXPECT_EQ(bare->context, "c");
    EXPECT_TRUE(bare->hasMore);

    // A numeric context and a null hasMore are both left empty.
    auto odd =
        ZVPublishedEventListModel::initWithDictionary({{"context", 5}, {"hasMore", nullptr}});
    EXPECT_FALSE(odd->context);
    EXPECT_FALSE(odd->hasMore);
}

// Here ticketId given as the text "88" becomes 88, and the null status stays empty.
TEST_F(ZVMessagingRecordsTest, TicketsTakeTheirValuesAsTheyCome) {
    auto model = ZVTicketModel::initWithDictionary({{"ticketId", "88"},
                                                    {"activityId", 7},
                                                    {"expireTime", 1800000000000LL},
                                                    {"status", nullptr}});
    EXPECT_EQ(model->ticketId, 88);
    EXPECT_EQ(model->activityId, 7);
    EXPECT_FALSE(model->status);
    // initWithModel carries ticketId and expireTime from the model over to the ticket.
    auto ticket = ZVTicket::initWithModel(*model);
    EXPECT_EQ(ticket->ticketId, 88);
    EXPECT_EQ(ticket->expireTime, 1800000000000LL);
}

}  // namespace
