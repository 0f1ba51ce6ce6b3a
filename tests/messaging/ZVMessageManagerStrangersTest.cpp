#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;

class ZVMessageManagerStrangersTest : public ManagerTest {
  protected:
    ~ZVMessageManagerStrangersTest() override {
        ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    }
    std::size_t queries() { return server.requests("/recommendCall/list").size(); }
    bool queriesReach(std::size_t n) {
        return waitFor([&] { return queries() == n; });
    }
    // The server recommends one stranger's video call, made now.
    void answerWithVideoCall(const std::string& msgId) {
        json call = chat(msgId, 0, 77, static_cast<long long>(time.now() * 1000));
        call.erase("conversationId");
        call["resourceType"] = 3;
        call["resourceUrl"] = "http://video.zorvel.invalid/" + msgId + ".mp4";
        call["isStranger"] = 1;
        server.on("POST", "/recommendCall/list",
                  zvtest::FixtureReply::json(msgtest::okReply(json::array({call}))));
    }
};

TEST_F(ZVMessageManagerStrangersTest, TheFirstQueryComesSoonerForNewUsersFollowingFew) {
    // Signed in by the fixture: a new user following nobody asks after 1 s.
    time.advance(0.9);
    foundation::DispatchQueue::global().drain();
    EXPECT_EQ(queries(), 0u);
    time.advance(0.1);
    ASSERT_TRUE(queriesReach(1));

    struct Case {
        bool oldPerson;
        long long follows;
        double delay;
    };
    for (const Case& c : {Case{true, 0, 3}, Case{false, 5, 3}, Case{false, 1, 1}}) {
        ZVConfig::sharedConfig().setIsOldPerson(c.oldPerson);
        AccountManager::sharedAccountManager().myInfo()->followsCount = c.follows;
        server.clearRequests();
        signInAgain();
        time.advance(c.delay - 0.1);
        foundation::DispatchQueue::global().drain();
        EXPECT_EQ(queries(), 0u) << c.oldPerson << " " << c.follows;
        time.advance(0.1);
        EXPECT_TRUE(queriesReach(1)) << c.oldPerson << " " << c.follows;
    }
}

TEST_F(ZVMessageManagerStrangersTest, BecomingActiveSchedulesOneQueryAtATime) {
    time.advance(1);
    ASSERT_TRUE(queriesReach(1));
    core().onAppBecomeActive();
    time.advance(10);
    core().onAppBecomeActive();  // already pending: not moved
    time.advance(5);
    EXPECT_TRUE(queriesReach(2));
    time.advance(15);
    foundation::DispatchQueue::global().drain();
    EXPECT_EQ(queries(), 2u);
}

TEST_F(ZVMessageManagerStrangersTest, ARecommendedVideoIsStoredQueuedAndListed) {
    answerWithVideoCall("s1");
    time.advance(1);
    ASSERT_TRUE(heard("strangers 1"));
    EXPECT_TRUE(heard("callShow s1 in pre"));
    EXPECT_TRUE(manager->strangers.at(0)->isStrangerMessage);
    std::vector<ZVMessageDatabase::ModelPtr> stored;
    db().queryAllStrangerMessage([&](auto found) { stored = std::move(found); });
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(storedCount("s1"), 0u);  // not in the message table

    // A change of the message is written to the strangers' table.
    manager->strangers.at(0)->setCanRepeatRead(true);

    // The list comes back with the next sign-in, the change with it.
    signInAgain();
    ASSERT_TRUE(waitFor([] { return core().strangerMessageList()->size() == 1u; }));
    EXPECT_TRUE(core().strangerMessageList()->at(0)->canRepeatRead());

    // Deleting it removes it from the strangers' table only.
    core().deleteMessage(core().strangerMessageList()->at(0));
    db().queryAllStrangerMessage([&](auto found) { stored = std::move(found); });
    EXPECT_TRUE(stored.empty());
}

// The server answers more calls than were asked for: only the one asked for
// is stored and listed.
TEST_F(ZVMessageManagerStrangersTest, AFloodOfCallsKeepsWhatWasAskedForOnce) {
    json calls = json::array();
    for (int i = 0; i < 300; ++i) {
        json call = chat("r" + std::to_string(i), 0, 77, 1000 + i);
        call.erase("conversationId");
        calls.push_back(std::move(call));
    }
    server.on("POST", "/recommendCall/list", zvtest::FixtureReply::json(msgtest::okReply(calls)));
    auto stored = [&] {
        std::vector<std::string> ids;
        db().queryAllStrangerMessage([&](auto found) {
            for (const auto& m : found) ids.push_back(m->messageId.value_or("?"));
        });
        return ids;
    };
    time.advance(1);
    ASSERT_TRUE(heard("strangers 1"));
    EXPECT_EQ(server.requests("/recommendCall/list").at(0).form.at("count"), "1");
    EXPECT_EQ(stored(), std::vector<std::string>{"r0"});
}

TEST_F(ZVMessageManagerStrangersTest, NoQueryInTheBackgroundNorForAUserWhoLeft) {
    ui::Application::shared().setApplicationState(ui::ApplicationState::Background);
    time.advance(1);
    foundation::DispatchQueue::global().drain();
    EXPECT_EQ(queries(), 0u);
    EXPECT_FALSE(core().isDelayQueryingNewStrangerMessage());
    ui::Application::shared().setApplicationState(ui::ApplicationState::Active);

    // Scheduled, then the user signs out: nothing is asked on their behalf.
    core().onAppBecomeActive();
    EXPECT_TRUE(core().isDelayQueryingNewStrangerMessage());
    core().logout();
    time.advance(20);
    foundation::DispatchQueue::global().drain();
    EXPECT_EQ(queries(), 0u);
    // The next user gets their own first query.
    signInAgain();
    time.advance(1);
    EXPECT_TRUE(queriesReach(1));
}

// The first user's query is still pending when the account changes: it asks
// nothing, and the next user gets a query of their own after their own
// sign-in delay, signed as them, whose call rings for them.
TEST_F(ZVMessageManagerStrangersTest, TheNextUserGetsTheirOwnCallWhenTheFormerQueryWasPending) {
    ASSERT_TRUE(core().isDelayQueryingNewStrangerMessage());
    time.advance(0.5);  // the first user's query is due at 1 s
    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    auto next = std::make_shared<UserInfo>();
    next->uid = 43;
    next->token = "tok-43";
    next->followsCount = 0;
    next->leancloudClientId = "6a1b2c3d4e5f60718293a4b5";
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(next);
    waitReady();
    ASSERT_TRUE(core().isDelayQueryingNewStrangerMessage());
    answerWithVideoCall("b1");
    server.clearRequests();

    time.advance(0.9);  // past the first user's time, short of the next one's
    foundation::DispatchQueue::global().drain();
    EXPECT_EQ(queries(), 0u);
    time.advance(0.1);
    ASSERT_TRUE(queriesReach(1));
    const auto form = server.requests("/recommendCall/list").at(0).form;
    EXPECT_EQ(form.at("uid"), "43");
    EXPECT_EQ(form.at("token"), "tok-43");
    EXPECT_TRUE(heard("callShow b1 in pre"));
    ASSERT_TRUE(waitFor([] { return core().strangerMessageList()->size() == 1u; }));
}

}  // namespace
