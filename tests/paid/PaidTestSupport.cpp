/*
 * Builds fixture server replies in the `{status, data}` or `{status, message}` shape and gives
 * each paid test a signed-in user. The constructor resets the shared account and goods managers
 * before signing in, and the destructor signs out and resets again, so no account state carries
 * over between tests.
 */
#include "tests/paid/PaidTestSupport.h"

#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "paid/ZVGoodsManager.h"

namespace paidtest {

// Status 0 marks success. With nlohmann's default sorted keys, `okReply({{"mq", 80}})` dumps as
// `{"data":{"mq":80},"status":0}`.
std::string okReply(const json& data) {
    return json{{"status", 0}, {"data", data}}.dump();
}

std::string errorReply(long status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

PaidTest::PaidTest() {
    AccountManager::resetSharedAccountManagerForTesting();
    ZVGoodsManager::resetSharedInstanceForTesting();
    auto me = std::make_shared<UserInfo>();
    me->uid = kMyUid;
    me->token = kMyToken;
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    // Lets queued login work finish, so the test body starts already signed in.
    time.runUntilIdle();
}

PaidTest::~PaidTest() {
    AccountManager::sharedAccountManager().setLogoutStatus(false);
    time.runUntilIdle();
    AccountManager::resetSharedAccountManagerForTesting();
}

bool PaidTest::isSignedIn() const {
    return AccountManager::sharedAccountManager().isLogined();
}

std::map<std::string, std::string> PaidTest::formOf(const std::string& path) const {
    auto sent = server.requests(path);
    // EXPECT_EQ records a failure but lets the test go on. With duplicate requests the last one's
    // form is returned.
    EXPECT_EQ(sent.size(), 1u) << path;
    return sent.empty() ? std::map<std::string, std::string>{} : sent.back().form;
}

}  // namespace paidtest
