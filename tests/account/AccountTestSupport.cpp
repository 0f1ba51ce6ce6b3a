/*
 * Shared support for account tests. It builds sign-in reply data and named broken variants of it,
 * wraps data in status envelopes, and provides a Recorder that logs delegate events together with
 * the messaging and post-channel login flags. The AccountTest fixture settles the configuration
 * fetch once per process, then resets the shared managers, the device token and analytics, and
 * puts the recorder on the bus. Its destructor takes the recorder off, drains leftover work and
 * resets the account manager. signIn drives loginWithMobile against a single /login reply.
 */
#include "tests/account/AccountTestSupport.h"

#include "account/ZVUserInfoManager.h"
#include "app/ZVConfig.h"
#include "app/ZVDevice.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostChannelManager.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/kits/analytics/Analytics.h"

namespace accounttest {

// accountInfo is taken by value, so the caller's object stays untouched while uid is written into
// the copy. The token lifetime is 7*24*3600 = 604800 seconds, and the channel id is 900000 + uid,
// so uid 5 gives 900005.
json accountData(long long uid, const std::string& token, const std::string& messageUserId,
                 json accountInfo) {
    accountInfo["uid"] = uid;
    return {{"accountInfo", accountInfo},
            {"tokenInfo", {{"token", token}, {"tokenExpireTime", 7 * 24 * 3600}}},
            {"leancloudClientId", messageUserId},
            {"defaultChannelId", 900000 + uid}};
}

std::vector<std::pair<std::string, json>> accountDataNamingNobody(
    long long uid, const std::string& token, const std::string& messageUserId) {
    // Each variant copies the good data and replaces one top-level key. withUid replaces the whole
    // accountInfo with only a uid, and withToken replaces tokenInfo using a 3600-second lifetime.
    const json good = accountData(uid, token, messageUserId);
    auto with = [&](const char* key, json value) {
        json d = good;
        d[key] = std::move(value);
        return d;
    };
    auto withUid = [&](json value) { return with("accountInfo", {{"uid", std::move(value)}}); };
    auto withToken = [&](json value) {
        return with("tokenInfo", {{"token", std::move(value)}, {"tokenExpireTime", 3600}});
    };
    return {
        {"empty account", with("accountInfo", json::object())},
        {"uid null", withUid(nullptr)},
        {"uid -1", withUid(-1)},
        {"uid 0", withUid(0)},
        {"uid 1e300", withUid(1e300)},
        {"uid past the 64-bit limit", withUid(json::parse("9223372036854775808"))},
        {"uid text \"abc\"", withUid("abc")},
        {"uid text \"0\"", withUid("0")},
        {"uid text \"\"", withUid("")},
        {"uid text \"-3\"", withUid("-3")},
        {"uid text \"4.5\"", withUid("4.5")},
        {"uid text past the 64-bit limit", withUid("99999999999999999999")},
        {"uid text with a sign", withUid("+" + std::to_string(uid))},
        {"uid text with a blank", withUid(" " + std::to_string(uid))},
        {"no token info", with("tokenInfo", nullptr)},
        {"token info without token", with("tokenInfo", {{"tokenExpireTime", 3600}})},
        {"token empty", withToken("")},
        {"token true", withToken(true)},
        {"token number", withToken(12345)},
        {"token blank", withToken("  \t ")},
    };
}

std::string okReply(const json& data) {
    return json{{"status", 0}, {"data", data}}.dump();
}

// Unlike okReply, the error envelope carries a message and no data.
std::string errorReply(long status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

namespace {
// Appends both managers' isLoginedForMsg values, so each onLogin or onLogout entry records whether
// messaging and the post channel were logged in at that moment.
std::string state() {
    return "(msg=" + std::to_string(ZVMessageManager::sharedInstance().isLoginedForMsg()) +
           ",post=" + std::to_string(ZVPostChannelManager::sharedInstance().isLoginedForMsg()) +
           ")";
}
}  // namespace

void Recorder::onLogin(const std::shared_ptr<UserInfo>&) {
    log.push_back("onLogin" + state());
}
void Recorder::onLogout() {
    log.push_back("onLogout" + state());
}
void Recorder::needAddUserInfo() {
    log.push_back("needAddUserInfo");
}
void Recorder::userInfoUpdate(const std::shared_ptr<UserInfo>&) {
    log.push_back("userInfoUpdate");
}

namespace {

// The configuration asks the server for its settings once, when it is made:
// let that happen against this test's server and end before the test starts,
// so its requests and events are not the test's.
void settleConfiguration(zvtest::FixtureServer& server, zvtest::ManualTime& time) {
    // The static flag makes this run once per process. It is set only when waitFor succeeds, so a
    // timed-out attempt is tried again by the next test.
    static bool settled = false;
    if (settled) return;
    server.on("GET", "/api/clientConfig",
              zvtest::FixtureReply::json(R"({"status": 0, "data": {"recommendCallPeriod": 61}})"));
    server.on("GET", "/api/isServerControlOpen",
              zvtest::FixtureReply::json(R"({"status": 0, "data": true})"));
    ZVConfig& config = ZVConfig::sharedConfig();
    // Both settings must show the fixture's values (61 and true) before the fetch counts as done.
    settled = time.waitFor(
        [&] { return config.recommendCallPeriod() == 61 && config.isServerControlOpen(); });
    // Clearing here keeps the configuration requests out of what sent() later reports.
    server.clearRequests();
}

}  // namespace

// The configuration is settled before the resets so its traffic is already cleared. The recorder
// is registered last so it hears only this test's events.
AccountTest::AccountTest() {
    settleConfiguration(server, time);
    AccountManager::resetSharedAccountManagerForTesting();
    ZVUserInfoManager::resetSharedInstanceForTesting();
    ZVMessageManager::sharedInstance().logout();
    ZVPostChannelManager::sharedInstance().logout();
    ZVConfig::sharedConfig().setLastRegisterDeviceToken(std::nullopt);
    ZVDevice::sharedInstance().setCurrentDeviceToken({});
    kits::Analytics::shared().reset();
    zvbus::registerObserver<AccountManagerDelegate>(recorder);
}

AccountTest::~AccountTest() {
    // The recorder leaves the bus before the drain, so events from leftover work do not reach its
    // log.
    zvbus::unregisterObserver<AccountManagerDelegate>(recorder.get());
    // Work still queued belongs to this test only.
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    // The reset comes after the drain, so no late work touches the next test's fresh manager.
    AccountManager::resetSharedAccountManagerForTesting();
}

// Writes to the path ZVDirectoryManager reports as the default user-info file, so a manager
// created afterwards can load it.
void AccountTest::writeArchive(const UserInfo& info) {
    foundation::ArchiveObject root("UserInfo");
    info.encodeWithCoder(root);
    foundation::KeyedArchiver::archiveRootObject(
        root, ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath());
}

// A nullopt expiresAt leaves the record with no local token expiry.
UserInfo AccountTest::archivedUser(long long uid, const std::string& token,
                                   const std::string& messageUserId,
                                   std::optional<long long> expiresAt) {
    UserInfo info;
    info.uid = uid;
    info.token = token;
    info.leancloudClientId = messageUserId;
    info.localTokenExpireTime = expiresAt;
    info.nickName = "小明";
    return info;
}

void AccountTest::signIn(const json& data) {
    // once serves the reply for a single /login request only. The first callback sets done, and
    // the failure slot is left null.
    server.once("POST", "/login", zvtest::FixtureReply::json(okReply(data)));
    bool done = false;
    manager().loginWithMobile(
        13800000000LL, "cipher", [&](auto) { done = true; }, nullptr);
    // ASSERT stops the test if the call never finishes, and settle then runs follow-up main-queue
    // work so observers have heard before signIn returns.
    ASSERT_TRUE(waitFor([&] { return done; }));
    settle();
}

}  // namespace accounttest
