/*
 * Tests how the messaging core signs in and out on the fixture's real-time stream. A repeated
 * sign-in opens a new database object on the same file, reconnects the stream and reloads stored
 * conversations. An absent or empty id changes nothing. close signs out but leaves the shared
 * client open, while logout closes it. A refused stream open is not retried, and sign-out still
 * clears state afterwards.
 */
#include <gtest/gtest.h>

#include "messaging/ZVMessageContainerModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/realtime/RealtimeClient.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"

namespace {

using kits::RealtimeClientStatus;
using msgtest::ManagerTest;

using ZVMessageManagerSignInTest = ManagerTest;

TEST_F(ZVMessageManagerSignInTest, SigningInAgainReopensEverything) {
    EXPECT_TRUE(core().isLoginedForMsg());
    EXPECT_EQ(core().currentMessageUserId(), msgtest::kMessageUserId);
    EXPECT_EQ(stream.acceptedCount(), 1u);
    // Kept so the database object after the next sign-in can be compared with it.
    auto first = core().database();
    auto stored = std::make_shared<ZVMessageContainerConversationModel>();
    stored->conversationId = 700;
    // Written straight to the database, the conversation is not in memory until a sign-in reloads
    // the containers.
    db().addConversation(stored);
    EXPECT_FALSE(core().isConversationExist(700));

    signInAgain();
    EXPECT_NE(core().database(), first);
    // A new database object on the same path, and a second accepted stream connection.
    EXPECT_EQ(core().database()->databasePath(), first->databasePath());
    EXPECT_EQ(stream.acceptedCount(), 2u);
    EXPECT_TRUE(core().isConversationExist(700));  // reloaded
    EXPECT_TRUE(core().voiceMessageTaskList()->empty());
    EXPECT_TRUE(core().strangerMessageList());
}

TEST_F(ZVMessageManagerSignInTest, AnEmptyIdLeavesTheSignInAlone) {
    // Both an absent id and an empty string are tried, and neither replaces the signed-in id or
    // opens another stream.
    for (const auto& id : {std::optional<std::string>(), std::optional<std::string>("")}) {
        core().loginByMessageUserId(id);
        EXPECT_TRUE(core().isLoginedForMsg());
        EXPECT_EQ(core().currentMessageUserId(), msgtest::kMessageUserId);
    }
    EXPECT_EQ(stream.acceptedCount(), 1u);
}

TEST_F(ZVMessageManagerSignInTest, CloseSignsOutButLeavesTheClientOpen) {
    // close clears the sign-in and the event list, yet the shared client stays Opened on its
    // single stream.
    core().close();
    EXPECT_FALSE(core().isLoginedForMsg());
    EXPECT_FALSE(core().currentMessageUserId());
    EXPECT_FALSE(core().queryContainerEventList());
    EXPECT_EQ(kits::RealtimeClient::shared().status(), RealtimeClientStatus::Opened);
    EXPECT_EQ(stream.openCount(), 1u);
    core().close();  // signed out: nothing
    // A plain sign-out closes it.
    core().loginByMessageUserId(msgtest::kMessageUserId);
    waitReady();
    core().logout();
    EXPECT_TRUE(stream.waitForNoneOpen());
}

TEST_F(ZVMessageManagerSignInTest, AFailedOpenIsNotRetriedAndSignOutStillClears) {
    core().logout();
    // The stream refuses with 503, so the client ends Closed while the core still counts as signed
    // in.
    stream.refuseWith(503);
    core().loginByMessageUserId(msgtest::kMessageUserId);
    ASSERT_TRUE(waitFor(
        [] { return kits::RealtimeClient::shared().status() == RealtimeClientStatus::Closed; }));
    EXPECT_FALSE(core().isClientOpened());
    EXPECT_TRUE(core().isLoginedForMsg());
    time.advance(60);
    foundation::DispatchQueue::global().drain();
    // Two stream requests in all, the fixture's first open and the refused one; a minute later no
    // third has been made.
    EXPECT_EQ(server.requests("/rtm/stream").size(), 2u);
    core().logout();
    EXPECT_FALSE(core().isLoginedForMsg());
    EXPECT_FALSE(core().voiceMessageTaskList());
    EXPECT_EQ(kits::RealtimeClient::shared().status(), RealtimeClientStatus::Closed);
}

}  // namespace
