/*
 * Provides the shared fixture behind the story tests. Two reply builders produce the server's
 * envelope: okReply gives status 0 with message ok and the payload under data, and errorReply
 * gives only status and message. StoryTest resets the shared account manager and signs user 42 in
 * when it is constructed. Teardown drains the global dispatch queue and settles manual time both
 * before and after the message manager logs out, so work queued by logout also finishes before the
 * account manager is reset. The helpers sent, signedRight and ownKeys inspect what the fixture
 * server received.
 */
#include "tests/story/StoryTestSupport.h"

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/SignatureCheck.h"

namespace storytest {

std::string okReply(const json& data) {
    return json{{"status", 0}, {"message", "ok"}, {"data", data}}.dump();
}

std::string errorReply(long status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

bool isMainThread() {
    return foundation::RunLoop::main().isCurrentThread();
}

StoryTest::StoryTest() {
    // The reset comes first so each test starts from a fresh shared account manager before its
    // user is signed in.
    AccountManager::resetSharedAccountManagerForTesting();
    signIn(kMyUid, kMyToken);
}

StoryTest::~StoryTest() {
    foundation::DispatchQueue::global().drain();
    settle();
    ZVMessageManager::sharedInstance().logout();
    foundation::DispatchQueue::global().drain();
    settle();
    AccountManager::resetSharedAccountManagerForTesting();
}

// Builds a UserInfo with only uid and token set and hands it to the account manager as a login. It
// then settles so that login's queued effects have run before the caller continues.
void StoryTest::signIn(long long uid, const std::string& token) {
    auto me = std::make_shared<UserInfo>();
    me->uid = uid;
    me->token = token;
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    settle();
}

void StoryTest::signOut() {
    AccountManager::sharedAccountManager().setLogoutStatus(true);
    settle();
}

// Expects exactly one request on the path. With none it records the failure and returns an empty
// request so the test can go on; with several it returns the last.
zvtest::FixtureRequest StoryTest::sent(const std::string& path) {
    auto requests = server.requests(path);
    EXPECT_EQ(requests.size(), 1u) << path;
    return requests.empty() ? zvtest::FixtureRequest{} : requests.back();
}

// The request is taken by value, so erasing eventJson leaves the caller's copy intact. The
// remaining form is then checked against the test signing secret.
bool StoryTest::signedRight(zvtest::FixtureRequest request) {
    request.form.erase("eventJson");
    return zvtest::hasValidSignature(request, zvtest::kTestSigningSecret);
}

// Drops the five common keys that every builder adds, leaving only the keys specific to the path.
std::set<std::string> StoryTest::ownKeys(const zvtest::FixtureRequest& r) {
    std::set<std::string> keys;
    for (const auto& [key, value] : r.form)
        if (key != "clientType" && key != "version" && key != "apikey" && key != "timestamp" &&
            key != "sig")
            keys.insert(key);
    return keys;
}

}  // namespace storytest
