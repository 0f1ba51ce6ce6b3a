/*
 * Drives the shared ticket manager against the fixture server: listing posts to
 * /helloTicket/unusedTickets and grabbing posts to /helloTicketActivity/rob, each reporting
 * through a success and a failure callback. The manager keeps a per-uid ticket cache only while a
 * message user is signed in. Listing overwrites a uid's entry, grabbing adds the grabbed ticket
 * and creates the entry if it is missing, and spending removes one entry matched by pointer. The
 * helpers wrap each asynchronous call in an Outcome and wait until one of its callbacks has run.
 */
#include <gtest/gtest.h>

#include "messaging/ZVTicket.h"
#include "messaging/ZVTicketManager.h"
#include "tests/messaging/MessagingTestSupport.h"

namespace {

using msgtest::json;
using msgtest::MessagingTest;
using msgtest::Outcome;
using TicketList = ZVTicketManager::TicketList;
using TicketPtr = ZVTicketManager::TicketPtr;

class ZVTicketManagerTest : public MessagingTest {
  protected:
    // Every test goes through the same singleton, so state left by one call is seen by the next
    // call in that test.
    ZVTicketManager& tickets() { return ZVTicketManager::sharedInstance(); }

    // Answers every unused-ticket request with a success reply whose data is `list`.
    void serveList(const json& list) {
        server.on("POST", "/helloTicket/unusedTickets",
                  zvtest::FixtureReply::json(msgtest::okReply(list)));
    }
    void serveGrab(long long ticketId) {
        server.on("POST", "/helloTicketActivity/rob",
                  zvtest::FixtureReply::json(msgtest::okReply({{"ticketId", ticketId}})));
    }
    // Waits for either callback. On failure an empty list comes back, the same as when there are
    // no tickets.
    TicketList list(long long uid) {
        Outcome<TicketList> outcome;
        tickets().queryTicketsForUid(uid, outcome.ok(), outcome.fail());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome.values ? outcome.value() : TicketList{};
    }
    TicketPtr grab(long long uid, long long activityId) {
        Outcome<TicketPtr> outcome;
        tickets().getTicketForForUid(uid, activityId, outcome.ok(), outcome.fail());
        EXPECT_TRUE(waitFor([&] { return outcome.done; }));
        return outcome.values ? outcome.value() : nullptr;
    }
    // Gives nullopt both when there is no cache at all (signed out) and when the uid has no entry,
    // so a false cached(9) does not say which case it was.
    std::optional<TicketList> cached(long long uid) {
        const auto cache = tickets().ticketsForUid();
        if (!cache) return std::nullopt;
        auto it = cache->find(uid);
        return it == cache->end() ? std::nullopt : std::optional<TicketList>(it->second);
    }
};

// A grab before any listing creates uid 9's entry holding just that ticket. The later listing
// overwrites the entry with the server's two tickets instead of merging them in.
TEST_F(ZVTicketManagerTest, ListingReplacesWhatGrabbingAdded) {
    serveGrab(5);
    auto grabbed = grab(9, 700);  // no list for 9 yet: one is made
    ASSERT_TRUE(grabbed);
    ASSERT_TRUE(cached(9));
    EXPECT_EQ(*cached(9), TicketList{grabbed});

    serveList(json::array({{{"ticketId", 1}, {"expireTime", 20}}, {{"ticketId", 2}}}));
    auto listed = list(9);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(*cached(9), listed);  // the grabbed ticket is gone from the cache
    // The form carries the signed-in user's uid (42), the listed uid under reveiverUid, and the
    // session token.
    auto request = server.requests("/helloTicket/unusedTickets").back();
    EXPECT_EQ(request.form["uid"], "42");
    EXPECT_EQ(request.form["reveiverUid"], "9");
    EXPECT_EQ(request.form["token"], msgtest::kMyToken);
}

TEST_F(ZVTicketManagerTest, SpendingRemovesThatVeryTicket) {
    // Both entries share ticketId 1, so the test can tell removal by entry from removal by id.
    serveList(json::array({{{"ticketId", 1}}, {{"ticketId", 1}}}));
    auto listed = list(9);
    ASSERT_EQ(listed.size(), 2u);

    // None of these three calls removes anything: the copy is a different object, null is ignored,
    // and uid 10 has no entry.
    tickets().userTicketForUid(9, std::make_shared<ZVTicket>(*listed[0]));  // an equal copy
    tickets().userTicketForUid(9, nullptr);
    tickets().userTicketForUid(10, listed[0]);
    EXPECT_EQ(cached(9)->size(), 2u);

    tickets().userTicketForUid(9, listed[0]);  // same ticket id, different entries
    EXPECT_EQ(*cached(9), TicketList{listed[1]});
}

TEST_F(ZVTicketManagerTest, NothingIsCachedOutsideASignIn) {
    serveList(json::array({{{"ticketId", 1}}}));
    serveGrab(5);
    // After logout there is no cache. Results still reach the callbacks, but nothing is stored.
    ZVMessageManager::sharedInstance().logout();
    EXPECT_FALSE(tickets().ticketsForUid());
    EXPECT_EQ(list(9).size(), 1u);  // still reported
    EXPECT_TRUE(grab(9, 700));
    EXPECT_FALSE(tickets().ticketsForUid());

    // A new sign-in starts empty, whatever was listed before.
    ZVMessageManager::sharedInstance().loginByMessageUserId(msgtest::kMessageUserId);
    // This listing fills the new cache; the logout and fresh login below throw it away, so the
    // cache that follows is empty rather than missing.
    list(9);
    ZVMessageManager::sharedInstance().logout();
    ZVMessageManager::sharedInstance().loginByMessageUserId(msgtest::kMessageUserId);
    ASSERT_TRUE(tickets().ticketsForUid());
    EXPECT_TRUE(tickets().ticketsForUid()->empty());
}

// A call without a uid fails at once with code -1, before any request is sent. A server error
// passes its code and text through unchanged, and a failed grab creates no cache entry.
TEST_F(ZVTicketManagerTest, FailuresPassThroughAndLeaveTheCache) {
    bool failedAtOnce = false;
    tickets().queryTicketsForUid(std::nullopt, nullptr, [&](const foundation::Error& e) {
        failedAtOnce = e.text == "param is nil" && e.code == -1;
    });
    EXPECT_TRUE(failedAtOnce);

    server.on("POST", "/helloTicketActivity/rob",
              zvtest::FixtureReply::json(msgtest::errorReply(-2003, "已经抢过了")));
    Outcome<TicketPtr> outcome;
    tickets().getTicketForForUid(9, 700, outcome.ok(), outcome.fail());
    ASSERT_TRUE(waitFor([&] { return outcome.done; }));
    EXPECT_EQ(outcome.error->code, -2003);
    EXPECT_EQ(outcome.error->text, "已经抢过了");
    EXPECT_FALSE(cached(9));
}

}  // namespace
