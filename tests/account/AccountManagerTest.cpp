/*
 * Tests the account manager's sign-in, registration, sign-out, start-from-archive and
 * token-refresh paths against a fixture HTTP server. It checks three things: the order of
 * broadcasts and callbacks the recorder captures, what reaches the messaging and post-channel
 * managers, and what the archive on disk holds for the next start. The shared helpers used
 * unqualified (server, recorder, time, manager, signIn, waitFor, settle, sent) come from the
 * account test support. start() rebuilds the shared manager so it reads the archive as an app
 * start would, and sendMarker shows that a request absent so far will not come later.
 */
#include "account/AccountManager.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>

#include "account/AccountRequestOperator.h"
#include "app/ZVConfig.h"
#include "app/ZVDevice.h"
#include "app/ZVDirectoryManager.h"
#include "feed/ZVPostChannelManager.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "paid/ZVMembership.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/FileModes.h"
#include "tests/support/RawSqliteFile.h"
#include "tests/support/SignatureCheck.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;

// Path of the token refresh request. A start from a usable archive sends it, and so does
// getUserInfoByToken.
const char* const kRefresh = "/account/getUserInfoByToken";

class AccountManagerTest : public AccountTest {
  protected:
    // Reads the messaging manager's own sign-in state, the same flag the recorder logs as "msg="
    // in each broadcast entry.
    bool messagingSignedIn() { return ZVMessageManager::sharedInstance().isLoginedForMsg(); }
    // User id handed to the messaging manager, or an empty string when none was handed over.
    std::string handedId() {
        return ZVMessageManager::sharedInstance().currentMessageUserId().value_or("");
    }
    // The archive as the next start will read it.
    std::shared_ptr<UserInfo> archived() {
        // Returns null when the file is missing, cannot be unarchived or its root is not a
        // UserInfo, so tests can assert both absence and field values.
        auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(
            ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath());
        if (!root || root->className() != "UserInfo") return nullptr;
        return UserInfo::initWithCoder(*root);
    }
    // Makes the manager as the app's start does, from the archive on disk.
    AccountManager& start() {
        // After the reset, manager() constructs a new shared instance, which reads the archive
        // during construction.
        AccountManager::resetSharedAccountManagerForTesting();
        return manager();
    }
    // Waits until a request to path arrived and everything it caused on the
    // main queue has run.
    void waitForRequest(const std::string& path, std::size_t count = 1) {
        // count lets a test wait for a repeated request, e.g. 2 for a second device token
        // registration.
        ASSERT_TRUE(waitFor([&] { return sent(path).size() >= count; })) << path;
    }
    // A request sent after everything the test did before: once it arrived,
    // a request that was never queued will not come.
    void sendMarker() {
        // The marker route is registered on each call. done is set only by the success callback,
        // so the wait ends once the reply was received and handled.
        server.on("POST", "/marker", FixtureReply::json(R"({"status": 0})"));
        bool done = false;
        ZVRequestExecutor::send(
            ZVRequestDescription(ZVHttpMethod::POST, "/marker"), [&] { done = true; }, nullptr);
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    // The bytes are sent hex-encoded: {0xab, 0x01} appears as "ab01" in the registration form and
    // in the stored last token.
    void setDeviceToken(std::vector<std::uint8_t> bytes) {
        ZVDevice::sharedInstance().setCurrentDeviceToken(bytes);
    }
};

// Profile status 0 in the reply. onLogin is broadcast before messaging and post channels are
// signed in (msg=0,post=0). The success callback then sees messaging signed in (msg=1), and
// needAddUserInfo comes last.
TEST_F(AccountManagerTest, SignInOrderOfBroadcastsHandOverAndCallbacks) {
    server.on("POST", "/login",
              FixtureReply::json(okReply(accountData(10001, "tok", "lc-1", {{"status", 0}}))));
    manager().loginWithMobile(
        13800000000LL, "cipher",
        [&](std::shared_ptr<UserInfo> info) {
            // Records the messaging state at the moment the success callback runs, which fixes its
            // place relative to the hand-over.
            recorder->note("success(msg=" + std::to_string(messagingSignedIn()) + ")");
            EXPECT_EQ(info, manager().myInfo());
        },
        nullptr);
    // Three entries are expected: the onLogin broadcast, the success callback and the missing-data
    // request.
    ASSERT_TRUE(waitFor([&] { return recorder->log.size() >= 3; }));
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"onLogin(msg=0,post=0)", "success(msg=1)",
                                                       "needAddUserInfo"}));
    EXPECT_TRUE(manager().isLogined());
    EXPECT_EQ(manager().currentUserid(), 10001);
    EXPECT_EQ(handedId(), "lc-1");
    EXPECT_TRUE(ZVPostChannelManager::sharedInstance().isLoginedForMsg());
    ASSERT_TRUE(archived());
    EXPECT_EQ(archived()->token, "tok");
    EXPECT_EQ(archived()->leancloudClientId, "lc-1");
    // The archive holding the token must be readable by its owner only.
    EXPECT_TRUE(
        zvtest::isOwnerOnly(ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath()));
}

TEST_F(AccountManagerTest, OnlyAProfileStatusOfZeroAsksForMissingData) {
    // Without a "status" field the reply never triggers needAddUserInfo; only a status of exactly
    // 0 does.
    signIn(accountData(1, "t", "lc"));  // no "status"
    EXPECT_EQ(recorder->log, std::vector<std::string>{"onLogin(msg=0,post=0)"});
}

TEST_F(AccountManagerTest, SignInFailureChangesNothing) {
    // The error reply's text reaches the failure callback unchanged, and no record, sign-in or
    // broadcast is produced.
    server.on("POST", "/login", FixtureReply::json(errorReply(-1003, "密码错误")));
    Result r;
    manager().loginWithMobile(1, "p", nullptr, r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.error->text, "密码错误");
    EXPECT_FALSE(manager().isLogined());
    EXPECT_FALSE(manager().myInfo());
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(AccountManagerTest, RegistrationCountsAndHandsOnTheMembership) {
    // Status 0 is present here too, yet registration logs no needAddUserInfo (see the "no ask"
    // check below).
    json data = accountData(5, "t", "lc", {{"status", 0}});
    data["membershipInfo"] = {{"id", 9}};
    server.on("POST", "/register", FixtureReply::json(okReply(data)));
    std::shared_ptr<ZVMembership> membership;
    manager().registerWithMobile(
        138, "p", "1234", "INVITE", [&](auto, auto m) { membership = m; }, nullptr);
    ASSERT_TRUE(waitFor([&] { return membership != nullptr; }));
    // Lets the main queue run what the registration scheduled before analytics and broadcasts are
    // counted.
    settle();
    EXPECT_EQ(membership->cid, 9);
    EXPECT_EQ(kits::Analytics::shared().count("Registed"), 1u);
    EXPECT_EQ(recorder->log, std::vector<std::string>{"onLogin(msg=0,post=0)"});  // no ask
    // The invite code passed to registerWithMobile does not appear as an inviteCode form field.
    EXPECT_EQ(sent("/register").at(0).form.count("inviteCode"), 0u);
}

TEST_F(AccountManagerTest, PasswordResetLeavesTheSignInAlone) {
    // A successful reset reports success but creates no sign-in.
    server.on("POST", "/account/resetPass", FixtureReply::json(R"({"status": 0})"));
    Result r;
    manager().resetPasswordWithMobile(138, "p", "1234", r.ok(), r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_FALSE(r.error);
    EXPECT_FALSE(manager().isLogined());
}

// Registration happens after the first sign-in, using the signed-in token, and is skipped on a
// repeated sign-in while the stored last token matches. Logout clears the stored value, so the
// next sign-in registers again.
TEST_F(AccountManagerTest, DeviceTokenIsRegisteredOnceUntilSignOut) {
    setDeviceToken({0xab, 0x01});
    server.on("POST", "/account/registerDeviceToken", FixtureReply::json(R"({"status": 0})"));
    server.on("POST", "/logout", FixtureReply::json(R"({"status": 0})"));
    signIn(accountData(1, "t", "lc"));
    // The last registered token is stored only after the registration reply, so waiting on it
    // waits for the whole round trip.
    ASSERT_TRUE(
        waitFor([] { return ZVConfig::sharedConfig().lastRegisterDeviceToken() == "ab01"; }));
    auto form = sent("/account/registerDeviceToken").at(0).form;
    EXPECT_EQ(form.at("deviceToken"), "ab01");
    EXPECT_EQ(form.at("token"), "t");

    signIn(accountData(1, "t", "lc"));
    // After the marker, a second registration would already have arrived, so the count of 1 is
    // final.
    sendMarker();
    EXPECT_EQ(sent("/account/registerDeviceToken").size(), 1u);

    manager().logout(nullptr, nullptr);
    // Checked right after logout returns, so the stored token is cleared synchronously.
    EXPECT_FALSE(ZVConfig::sharedConfig().lastRegisterDeviceToken());
    signIn(accountData(1, "t", "lc"));
    // Waits for a second registration, triggered by the sign-in after logout.
    waitForRequest("/account/registerDeviceToken", 2);
}

TEST_F(AccountManagerTest, NoDeviceTokenNoRegistration) {
    // No device token was set, so the sign-in sends no registration at all.
    signIn(accountData(1, "t", "lc"));
    sendMarker();
    EXPECT_TRUE(sent("/account/registerDeviceToken").empty());
}

TEST_F(AccountManagerTest, ValidArchiveSignsInAtStartWithoutOnLogin) {
    // The archive expires 60 seconds after now, so it is still valid at start.
    writeArchive(archivedUser(7, "tok7", "lc7", static_cast<long long>(time.now()) + 60));
    // The refresh fails with HTTP 500, which neither renews nor ends the sign-in restored from the
    // archive.
    server.on("POST", kRefresh, FixtureReply::json("{}", 500));
    AccountManager& m = start();
    // The sign-in is restored during construction, before any main-queue turn; the messaging
    // hand-over waits for the next turn.
    EXPECT_TRUE(m.isLogined());
    EXPECT_FALSE(messagingSignedIn());  // handed over on the next main-queue turn
    settle();
    EXPECT_EQ(handedId(), "lc7");
    waitForRequest(kRefresh);
    auto form = sent(kRefresh).at(0).form;
    EXPECT_EQ(form.at("uid"), "7");
    EXPECT_EQ(form.at("token"), "tok7");
    // Starting from the archive broadcasts no onLogin, and the failed refresh broadcasts nothing
    // either.
    EXPECT_TRUE(recorder->log.empty());
}

// The first use on several threads at once, some of them through the remix
// directory, which asks the account manager for its user: each caller gets
// the one manager, only once it has read the archive.
TEST_F(AccountManagerTest, FirstUseOnSeveralThreadsAtOnce) {
    manager();  // installs the remix directory's user provider
    writeArchive(archivedUser(7, "tok7", "lc7", static_cast<long long>(time.now()) + 60));
    server.on("POST", kRefresh, FixtureReply::json("{}", 500));
    // Drops the manager built above so the threads below race to create the next one from the
    // archive just written.
    AccountManager::resetSharedAccountManagerForTesting();

    auto& dirs = ZVDirectoryManager::sharedDirectoryManager();
    constexpr int kThreads = 4;
    // Counts all eight tasks (four of each kind) so they are released together and hit first use
    // at once.
    std::latch ready(2 * kThreads);
    std::vector<std::future<AccountManager*>> managers;
    std::vector<std::future<std::string>> remix;
    for (int i = 0; i < kThreads; ++i) {
        managers.push_back(std::async(std::launch::async, [&] {
            ready.arrive_and_wait();
            return &AccountManager::sharedAccountManager();
        }));
        remix.push_back(std::async(std::launch::async, [&] {
            ready.arrive_and_wait();
            return dirs.getDataRemixDirectory();
        }));
    }
    AccountManager* first = managers.front().get();
    for (std::size_t i = 1; i < managers.size(); ++i) EXPECT_EQ(managers[i].get(), first);
    EXPECT_EQ(first, &manager());
    EXPECT_TRUE(first->isLogined());
    // The remix path carries uid 7 from the archive, so each directory caller got a manager that
    // had already read it.
    for (auto& path : remix) EXPECT_EQ(path.get(), dirs.getDataDirectory() + "Remix/7/");
    waitForRequest(kRefresh);
    // One refresh request means the archive was read, and the manager built, only once.
    EXPECT_EQ(sent(kRefresh).size(), 1u) << "the archive is read once";
}

// The refresh reply signs in again while the event history request is held. After release, events
// 41 and 42 must each be stored once in t_event and once in t_message.
TEST_F(AccountManagerTest, ASlowHistoryIsFiledOnceWhenTheRefreshSignsInAgain) {
    writeArchive(archivedUser(7, "tok7", "lc7", static_cast<long long>(time.now()) + 60));
    server.on("POST", kRefresh, FixtureReply::json(okReply(accountData(7, "tok7", "lc7"))));
    json events = json::array();
    for (int id : {41, 42})
        events.push_back({{"msgId", "e" + std::to_string(id)},
                          {"msgType", 1},
                          {"subType", 1},
                          {"relatiedId", id}});
    auto history = FixtureReply::json(okReply({{"messages", events}, {"hasMore", false}}));
    // A stalled reply is held by the server until releaseStalled is called.
    history.stall = true;
    server.on("POST", "/event/listByPage4Client", history);
    start();
    waitForRequest("/event/listByPage4Client");
    ASSERT_TRUE(waitFor([&] { return !recorder->log.empty(); }));  // the refresh signed in
    // Drains the background queue and then the main queue, so everything the renewed sign-in
    // started has run before the held history is answered.
    foundation::DispatchQueue::global().drain();
    settle();
    server.releaseStalled();
    auto db = ZVMessageManager::sharedInstance().database();
    ASSERT_TRUE(db && db->databasePath());
    zvtest::RawSqliteFile file(*db->databasePath());
    const std::vector<std::string> once = {"41", "42"};
    // Waits for both rows, then drains again, so a late duplicate insert would already be visible
    // in the exact comparison below.
    ASSERT_TRUE(waitFor(
        [&] { return file.rows("SELECT event_id FROM t_event ORDER BY event_id").size() >= 2; }));
    foundation::DispatchQueue::global().drain();
    settle();
    EXPECT_EQ(file.rows("SELECT event_id FROM t_event ORDER BY event_id"), once);
    EXPECT_EQ(file.rows("SELECT event_id FROM t_message ORDER BY event_id"), once);
}

TEST_F(AccountManagerTest, ExpiredArchiveIsRenewedByTheRefresh) {
    // Expiring exactly now counts as expired.
    writeArchive(archivedUser(7, "tok7", "lc7", static_cast<long long>(time.now())));
    // Truncates the clock to whole seconds so now equals the archived expiry exactly: now 1000.4
    // gives expiry 1000 and clock 1000.0.
    time.clock().set(static_cast<double>(static_cast<long long>(time.now())));
    // The reply waits until the start has shown that nothing was handed over.
    auto renewed = FixtureReply::json(okReply(accountData(7, "new", "lc7b")));
    renewed.stall = true;
    server.on("POST", kRefresh, renewed);
    AccountManager& m = start();
    // An expired archive does not sign in at start, but its uid and token still go out in the
    // refresh.
    EXPECT_FALSE(m.isLogined());
    waitForRequest(kRefresh);
    settle();
    EXPECT_FALSE(messagingSignedIn());
    EXPECT_TRUE(recorder->log.empty());
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return !recorder->log.empty(); }));
    // After the held reply arrives, the renewed sign-in broadcasts onLogin and carries the new
    // token and messaging id.
    EXPECT_EQ(recorder->log, std::vector<std::string>{"onLogin(msg=0,post=0)"});
    EXPECT_TRUE(m.isLogined());
    EXPECT_EQ(m.myInfo()->token, "new");
    EXPECT_EQ(handedId(), "lc7b");
}

TEST_F(AccountManagerTest, ArchivesThatSignNobodyIn) {
    // record tells whether myInfo() should still return a record although nobody is signed in.
    struct Case {
        const char* name;
        std::function<void()> write;
        bool record;
    };
    const std::string path = ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath();
    const Case cases[] = {
        {"no archive", [] {}, false},
        {"damaged archive", [&] { foundation::FileManager::writeAtomically(path, "{\"cut"); },
         false},
        {"empty token", [&] { writeArchive(archivedUser(7, "", "lc", 9'999'999'999)); }, true},
        {"no uid",
         [&] {
             // Built by hand so the UserInfo root has a token and expiry but no uid key.
             foundation::ArchiveObject root("UserInfo");
             root.encodeString("t", "token");
             root.encodeInt64(9'999'999'999, "localTokenExpireTime");
             foundation::KeyedArchiver::archiveRootObject(root, path);
         },
         true},
    };
    for (const auto& c : cases) {
        // Removes the previous case's archive so each case starts from only what its own write
        // produced.
        foundation::FileManager::removeItem(path);
        c.write();
        AccountManager& m = start();
        settle();
        EXPECT_FALSE(m.isLogined()) << c.name;
        EXPECT_EQ(static_cast<bool>(m.myInfo()), c.record) << c.name;
        // currentUserid is 0 whenever the sign-in was not restored, even for the empty-token case
        // whose record has uid 7.
        EXPECT_EQ(m.currentUserid(), 0) << c.name;
    }
    // None of the four archives leads to a refresh request.
    sendMarker();
    EXPECT_TRUE(sent(kRefresh).empty());
}

TEST_F(AccountManagerTest, SignOutIsLocalAndImmediate) {
    setDeviceToken({0x0f});
    server.on("POST", "/account/registerDeviceToken", FixtureReply::json(R"({"status": 0})"));
    // The server answers logout with an error, so the local sign-out below does not depend on the
    // server.
    server.on("POST", "/logout", FixtureReply::json(errorReply(500, "server down")));
    signIn(accountData(3, "tok3", "lc3"));
    recorder->log.clear();

    bool done = false;
    manager().logout([&] { done = true; }, [&](const foundation::Error&) { ADD_FAILURE(); });
    // The success callback ran synchronously inside logout.
    EXPECT_TRUE(done);  // before logout returned
    EXPECT_FALSE(manager().isLogined());
    // The in-memory record keeps its uid but its token is cleared to no value; the next start
    // reads it back as an empty string.
    EXPECT_FALSE(manager().myInfo()->token);
    EXPECT_EQ(manager().myInfo()->uid, 3);
    EXPECT_FALSE(messagingSignedIn());
    EXPECT_TRUE(recorder->log.empty());  // onLogout comes on a later turn
    settle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"onLogout(msg=0,post=0)"});

    waitForRequest("/logout");
    auto form = sent("/logout").at(0).form;
    // The logout request still carries the signed-out user's uid and token, plus the device token
    // in hex.
    EXPECT_EQ(form.at("uid"), "3");
    EXPECT_EQ(form.at("token"), "tok3");
    EXPECT_EQ(form.at("deviceToken"), "0f");

    // The next start finds the record without its token: signed out, no refresh.
    AccountManager& next = start();
    settle();
    EXPECT_FALSE(next.isLogined());
    EXPECT_EQ(next.myInfo()->token, "");
    sendMarker();
    EXPECT_TRUE(sent(kRefresh).empty());
}

TEST_F(AccountManagerTest, SignOutWithoutARecordStillTellsEveryone) {
    // Sign-out with no record at all.
    server.on("POST", "/logout", FixtureReply::json(R"({"status": 0})"));
    manager().logout(nullptr, nullptr);
    settle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"onLogout(msg=0,post=0)"});
    waitForRequest("/logout");
    // With no record there is nothing to put in the logout request, so its body is empty.
    EXPECT_TRUE(sent("/logout").at(0).body.empty());
    EXPECT_FALSE(archived());
    // The archive file still exists after logout but holds no UserInfo, as archived() returned
    // null.
    EXPECT_TRUE(foundation::FileManager::fileExists(
        ZVDirectoryManager::sharedDirectoryManager().getDefaultUserInfoPath()));
}

// Only account statuses -1004 and -1003 sign out after a failed refresh. Status 1, a reply without
// data and a connection failure all keep the sign-in, even though the failed connection reports
// the same number, -1004.
TEST_F(AccountManagerTest, RefreshFailuresSignOutOnlyForInvalidAccountStatuses) {
    struct Case {
        const char* name;
        std::function<void()> script;
        bool signedOut;
    };
    // Started and stopped only to obtain a host and port on which nothing listens.
    zvtest::FixtureServer closed;
    closed.start();
    const std::string closedHost = closed.hostAndPort();
    closed.stop();
    const std::string apiHost = server.hostAndPort();
    const Case cases[] = {
        {"status -1004",
         [&] { server.once("POST", kRefresh, FixtureReply::json(errorReply(-1004, "x"))); }, true},
        {"status -1003",
         [&] { server.once("POST", kRefresh, FixtureReply::json(errorReply(-1003, "x"))); }, true},
        {"status 1", [&] { server.once("POST", kRefresh, FixtureReply::json(errorReply(1, "x"))); },
         false},
        {"no data", [&] { server.once("POST", kRefresh, FixtureReply::json(R"({"status": 0})")); },
         false},
        {"cannot connect (-1004)", [&] { setSetting("api_host", closedHost); }, false},
    };
    for (const auto& c : cases) {
        // Restores the working host each round, since the last case points the API at the closed
        // one.
        setSetting("api_host", apiHost);
        signIn(accountData(3, "tok3", "lc3"));
        recorder->log.clear();
        c.script();
        Result r;
        manager().getUserInfoByToken(nullptr, r.fail());
        ASSERT_TRUE(waitFor([&] { return r.done; })) << c.name;
        settle();
        // r.error is streamed unguarded, so every case must fail through the failure callback.
        EXPECT_EQ(manager().isLogined(), !c.signedOut) << c.name << ": " << r.error->text;
        EXPECT_EQ(messagingSignedIn(), !c.signedOut) << c.name;
        EXPECT_EQ(recorder->log, c.signedOut ? std::vector<std::string>{"onLogout(msg=0,post=0)"}
                                             : std::vector<std::string>{})
            << c.name;
    }
}

// Each of these refresh replies names no usable uid and token for user 3. Each must fail with the
// parse-failure text, keep the sign-in, broadcast nothing and leave the archived uid and token as
// they were.
TEST_F(AccountManagerTest, RefreshWithoutThisUsersUidAndTokenKeepsTheStoredSignIn) {
    const json good = accountData(3, "tok3", "lc3");
    auto with = [&](const char* key, json value) {
        json d = good;
        d[key] = std::move(value);
        return d;
    };
    auto account = [&](json value) { return with("accountInfo", std::move(value)); };
    // The shared variants are extended with wrong-typed uids, a different uid and a null token.
    auto cases = accountDataNamingNobody(3, "tok3", "lc3");
    cases.insert(cases.end(), {
                                  {"uid object", account({{"uid", json::object()}})},
                                  {"uid array", account({{"uid", json::array({3})}})},
                                  {"another uid", account({{"uid", 4}})},
                                  {"token null", with("tokenInfo", {{"token", nullptr}})},
                              });
    for (const auto& [name, data] : cases) {
        signIn(good);
        recorder->log.clear();
        server.once("POST", kRefresh, FixtureReply::json(okReply(data)));
        Result r;
        manager().getUserInfoByToken([&](auto) { r.done = true; }, r.fail());
        ASSERT_TRUE(waitFor([&] { return r.done; })) << name;
        settle();
        ASSERT_TRUE(r.error) << name;
        EXPECT_EQ(r.error->text, "用户信息解析失败") << name;
        EXPECT_TRUE(manager().isLogined()) << name;
        EXPECT_TRUE(recorder->log.empty()) << name;
        auto stored = archived();
        ASSERT_TRUE(stored) << name;
        EXPECT_EQ(stored->uid, 3) << name;
        EXPECT_EQ(stored->token, "tok3") << name;  // what the next start signs in with
    }
}

TEST_F(AccountManagerTest, EachSuccessfulRefreshSignsInAgain) {
    // From here on the log shows the first sign-in plus one onLogin per refresh; after the first,
    // messaging and post channels are already signed in.
    signIn(accountData(3, "tok3", "lc3"));
    server.on("POST", kRefresh, FixtureReply::json(okReply(accountData(3, "tok3", "lc3"))));
    for (int i = 0; i < 2; ++i) {
        Result r;
        manager().getUserInfoByToken([&](auto) { r.done = true; }, r.fail());
        ASSERT_TRUE(waitFor([&] { return r.done; }));
    }
    EXPECT_EQ(recorder->log,
              (std::vector<std::string>{"onLogin(msg=0,post=0)", "onLogin(msg=1,post=1)",
                                        "onLogin(msg=1,post=1)"}));
}

TEST_F(AccountManagerTest, InvalidAccountCodesWhileSignedOutSignOutAgain) {
    // -1004 counts as an invalid account and -1001 does not; the true result alone broadcasts
    // onLogout, even with nobody signed in.
    EXPECT_TRUE(manager().checkIsErrorCodeForAccountInvalid(-1004));
    EXPECT_FALSE(manager().checkIsErrorCodeForAccountInvalid(-1001));
    settle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"onLogout(msg=0,post=0)"});
}

}  // namespace
