/*
 * Exercises the account manager's profile operations against a fixture server: profile changes,
 * avatar, greeting-voice and identity-photo uploads to storage buckets, and greeting-voice
 * deletion. Each test starts signed in as user 42 and checks the form the server received, the
 * callbacks that ran and the stored profile afterward. The second fixture replays operations whose
 * upload or reply is held back until a different user has signed in. It checks that the late
 * result fails for its caller and leaves the new user's session, profile and archive untouched.
 */
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/FileManager.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SignatureCheck.h"
#include "tests/support/StorageBucket.h"

namespace {

using namespace accounttest;
using zvtest::FixtureReply;

class AccountManagerProfileTest : public AccountTest {
  protected:
    AccountManagerProfileTest() {
        signIn(accountData(42, "tok42", "lc42", {{"status", 0}, {"nickName", "old"}}));
        // The sign-in traffic is cleared from the log so that each test sees only its own events.
        recorder->log.clear();
    }
    // The change travels as JSON text in the "accountJson" form field of the first PUT /account.
    json sentChange() { return json::parse(sent("/account").at(0).form.at("accountJson")); }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        auto path = home.path() / name;
        foundation::FileManager::writeAtomically(path, bytes);
        return path.string();
    }
};

TEST_F(AccountManagerProfileTest, ChangeWithNothingGivenStillCompletesTheProfile) {
    // The reply must pass the signature check before the manager acts on it.
    server.handle("PUT", "/account",
                  zvtest::requireSignature(zvtest::kTestSigningSecret,
                                           FixtureReply::json(R"({"status": 0})")));
    bool done = false;
    manager().changeUserInfo(
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt,
        [&] {
            done = true;
            recorder->note("success");
        },
        nullptr);
    ASSERT_TRUE(waitFor([&] { return recorder->log.size() >= 2; }));
    // The success callback runs before the profile-update notification is recorded.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"success", "userInfoUpdate"}));
    // When nothing is given, an empty object is sent, yet the status still becomes 1 while the
    // nickname stays as it was.
    EXPECT_EQ(sentChange(), json::object());
    EXPECT_EQ(manager().myInfo()->userStatus, 1);
    EXPECT_EQ(manager().myInfo()->nickName, "old");
}

TEST_F(AccountManagerProfileTest, ChangedFieldsAreSentAndKept) {
    const char* oldZone = std::getenv("TZ");
    const std::optional<std::string> savedZone =
        oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
    // The birthday text depends on the local zone: instant 0 in a UTC+8 zone formats as 08:00 on
    // the first day of 1970.
    setenv("TZ", "Asia/Shanghai", 1);
    server.on("PUT", "/account", FixtureReply::json(R"({"status": 0})"));
    Result r;
    manager().changeUserInfo("新名字", 0, "浙江", std::nullopt, std::nullopt, "签名", 0LL, r.ok(),
                             r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    json change = sentChange();
    EXPECT_EQ(change["nickName"], "新名字");
    EXPECT_EQ(change["sex"], 0);
    EXPECT_EQ(change["province"], "浙江");
    // city was not given, so its key is left out rather than sent empty.
    EXPECT_FALSE(change.contains("city"));
    EXPECT_EQ(change["sign"], "签名");
    // A birthday of 0 is still a birthday: the text of that instant.
    EXPECT_EQ(change["birthday"], "1970-01-01 08:00:00");
    // The zone is restored before the remaining checks, none of which depend on it.
    if (savedZone)
        setenv("TZ", savedZone->c_str(), 1);
    else
        unsetenv("TZ");
    auto info = manager().myInfo();
    EXPECT_EQ(info->nickName, "新名字");
    EXPECT_EQ(info->birthday, 0);
    EXPECT_EQ(info->sex, 0);
}

TEST_F(AccountManagerProfileTest, ChangeWhileSignedOutFailsInsteadOfStayingSilent) {
    manager().setLogoutStatus(false);
    Result r;
    manager().changeUserInfo("n", std::nullopt, std::nullopt, std::nullopt, "jpeg", std::nullopt,
                             std::nullopt, r.ok(), r.fail());
    // The failure is queued rather than delivered during the call; settle then runs the queue.
    EXPECT_FALSE(r.done);  // on the main queue
    settle();
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text, "未登录");
    EXPECT_EQ(r.error->code, -1);
    // The sign-in only: no upload, no change (the post-channel and messaging
    // cores' own sign-in traffic aside).
    auto sent = server.requests();
    std::erase_if(sent, [](const zvtest::FixtureRequest& r) {
        return r.path == "/channel/list" || r.path == "/rtm/stream" ||
               r.path == "/event/listByPage4Client" || r.path == "/recommendCall/list";
    });
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(AccountManagerProfileTest, ChangeFailuresCheckServerStatusesOnly) {
    server.once("PUT", "/account", FixtureReply::json(errorReply(1, "昵称已被占用")));
    Result taken;
    manager().changeUserInfo("n", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, taken.ok(), taken.fail());
    ASSERT_TRUE(waitFor([&] { return taken.done; }));
    EXPECT_EQ(taken.error->text, "昵称已被占用");
    // A non-zero status other than -1003 fails with the server's own message, keeps the old
    // nickname and keeps the session.
    EXPECT_EQ(manager().myInfo()->nickName, "old");
    EXPECT_TRUE(manager().isLogined());

    server.once("PUT", "/account", FixtureReply::json(errorReply(-1003, "登录过期")));
    Result expired;
    manager().changeUserInfo("n", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, expired.ok(), expired.fail());
    ASSERT_TRUE(waitFor([&] { return expired.done; }));
    EXPECT_EQ(expired.error->code, -1003);
    // A status of -1003 both fails the call and signs the user out.
    EXPECT_FALSE(manager().isLogined());
}

TEST_F(AccountManagerProfileTest, NewAvatarIsUploadedFirstAndItsUrlSent) {
    zvtest::StorageBucket bucket(server, "oss-zorvel-avatar", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    server.on("PUT", "/account", FixtureReply::json(R"({"status": 0})"));
    Result r;
    manager().changeUserInfo(std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::string("\xFF\xD8jpeg bytes"), std::nullopt, std::nullopt, r.ok(),
                             r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    ASSERT_FALSE(r.error) << r.error->text;
    json change = sentChange();
    // Only the new avatar URL is sent, because no other field was given.
    ASSERT_EQ(change.size(), 1u);
    const std::string url = change["avatarUrl"];
    // "http://<avatar host>/<UUID>_<uid>.jpg?t=<milliseconds>"
    const std::string prefix = "http://avatar.zorvel.invalid/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    // The key between the host prefix and the query is 36 UUID characters followed by "_42.jpg"
    // for uid 42.
    const std::string key = url.substr(prefix.size(), url.find('?') - prefix.size());
    EXPECT_EQ(key.size(), 36 + std::string("_42.jpg").size()) << key;
    EXPECT_EQ(key.substr(36), "_42.jpg");
    // The query is the test clock in milliseconds: a clock at 1000.5 seconds gives "?t=1000500".
    EXPECT_EQ(url.substr(url.find('?')),
              "?t=" + std::to_string(static_cast<long long>(time.now() * 1000)));
    auto stored = bucket.object(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->data, "\xFF\xD8jpeg bytes");
    EXPECT_EQ(stored->contentType, "application/octet-stream");
    EXPECT_EQ(manager().myInfo()->avatarUrl, url);
}

TEST_F(AccountManagerProfileTest, RefusedAvatarUploadFailsWithItsOwnSentence) {
    // The bucket checks a secret different from the one the manager signs with, so the upload is
    // refused.
    zvtest::StorageBucket bucket(server, "oss-zorvel-avatar", zvtest::kTestStorageKeyId,
                                 "SomeOtherSecretThanTheSetting0");
    Result r;
    manager().changeUserInfo("n", std::nullopt, std::nullopt, std::nullopt, std::string("jpeg"),
                             std::nullopt, std::nullopt, r.ok(), r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text, "头像上传失败");
    EXPECT_EQ(r.error->code, 403);
    // A failed upload stops the operation before any profile change is sent.
    EXPECT_TRUE(sent("/account").empty());
    EXPECT_EQ(bucket.objectCount(), 0u);
}

TEST_F(AccountManagerProfileTest, GreetingVoiceIsUploadedThenSaved) {
    zvtest::StorageBucket bucket(server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    server.on("POST", "/helloVoice", FixtureReply::json(R"({"status": 0})"));
    const std::string path = writeFile("hello.m4a", "voice bytes");
    std::string url;
    Result r;
    manager().saveHelloVoice(
        path, 3200,
        [&](std::string u) {
            url = u;
            r.done = true;
        },
        r.fail());
    // The local path is recorded synchronously, before the upload finishes.
    EXPECT_EQ(manager().myInfo()->helloVoicePath, path);  // before the upload
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    ASSERT_FALSE(r.error) << r.error->text;
    // The storage key is the MD5 of the file bytes plus the extension, so identical voice bytes
    // map to the same object.
    const std::string key = crypto::md5Hex("voice bytes") + ".m4a";
    EXPECT_EQ(url, "http://video.zorvel.invalid/" + key);
    EXPECT_TRUE(bucket.object(key));
    auto form = sent("/helloVoice").at(0).form;
    EXPECT_EQ(form.at("resourceUrl"), url);
    EXPECT_EQ(form.at("resourceDuration"), "3200");
    auto info = manager().myInfo();
    EXPECT_EQ(info->helloVoiceUrl, url);
    // After a successful save, the audit status is 1 and the duration is the one given.
    EXPECT_EQ(info->helloVoiceAuditStatus, 1);
    EXPECT_EQ(info->helloVoiceDuration, 3200);
}

TEST_F(AccountManagerProfileTest, MissingFilesFailAtOnce) {
    // Both an empty path and a path with no file behind it must fail.
    for (const std::string& path : {std::string(), (home.path() / "none.m4a").string()}) {
        Result voice, photo;
        manager().saveHelloVoice(path, 10, nullptr, voice.fail());
        manager().authentication(path, nullptr, photo.fail());
        // Both failures arrive synchronously, unlike the signed-out failure, which is queued.
        ASSERT_TRUE(voice.done && photo.done);  // before the calls returned
        EXPECT_EQ(voice.error->text, "文件不存在");
        EXPECT_EQ(voice.error->code, -2);
        EXPECT_EQ(photo.error->code, -2);
    }
    // The file check happens before helloVoicePath is recorded, so a failed call leaves it unset.
    EXPECT_FALSE(manager().myInfo()->helloVoicePath);
}

TEST_F(AccountManagerProfileTest, DeletedGreetingVoiceStaysClearedWhenTheRequestFails) {
    manager().myInfo()->helloVoiceUrl = "http://v/1";
    manager().myInfo()->helloVoiceDuration = 1000;
    server.on("POST", "/helloVoice/del", FixtureReply::json(errorReply(2, "失败")));
    Result r;
    manager().deleteHelloVoice(r.ok(), r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.error->text, "失败");
    // The greeting voice is cleared locally even though the server answered with status 2.
    EXPECT_FALSE(manager().myInfo()->helloVoiceUrl);
    EXPECT_EQ(manager().myInfo()->helloVoiceDuration, 0);
    EXPECT_EQ(sent("/helloVoice/del").at(0).form.at("uid"), "42");
}

TEST_F(AccountManagerProfileTest, IdentityPhotoIsUploadedAsAPicture) {
    zvtest::StorageBucket bucket(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret);
    server.on("POST", "/authentication", FixtureReply::json(R"({"status": 0})"));
    const std::string path = writeFile("id.jpg", "photo");
    Result r;
    manager().authentication(path, r.ok(), r.fail());
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    ASSERT_FALSE(r.error) << r.error->text;
    EXPECT_EQ(sent("/authentication").at(0).form.at("photoUrl"),
              "http://image.zorvel.invalid/" + crypto::md5Hex("photo") + ".jpg");
    EXPECT_EQ(bucket.objectCount(), 1u);
}

}  // namespace

namespace {

using namespace accounttest;
using zvtest::FixtureReply;

// User 42 starts an operation, signs out, user 43 signs in, then the stalled
// upload or reply of 42 finishes.
class AccountLateResultTest : public AccountManagerProfileTest {};

TEST_F(AccountLateResultTest, ResultsOfTheUserWhoLeftNeverReachTheNextOne) {
    const auto key = zvtest::kTestStorageKeyId;
    const auto secret = zvtest::kTestStorageKeySecret;
    zvtest::StorageBucket avatars(server, "oss-zorvel-avatar", key, secret);
    zvtest::StorageBucket voices(server, "oss-zorvel-video", key, secret);
    zvtest::StorageBucket photos(server, "oss-zorvel-story", key, secret);
    // Uploads to all three buckets stall until releaseStalled, so each upload case stops partway
    // through.
    for (auto* bucket : {&avatars, &voices, &photos}) bucket->setStallUploads(true);
    const std::string voice = writeFile("hello.m4a", "voice bytes");
    const std::string photo = writeFile("id.jpg", "photo");
    // These replies also wait for releaseStalled, so a reply case stops only after its request has
    // reached the server.
    FixtureReply stalledOk = FixtureReply::json(R"({"status": 0})");
    stalledOk.stall = true;
    FixtureReply stalledInvalid = FixtureReply::json(errorReply(-1003, "过期"));
    stalledInvalid.stall = true;

    struct Case {
        const char* name;
        // Where the request after the upload (or the stalled request) goes.
        const char* path;
        std::optional<FixtureReply> reply;  // a stalled reply to that path; none: upload stalls
        std::function<void(AccountManager&, Result&)> start;
    };
    const Case cases[] = {
        {"avatar then profile", "/account", std::nullopt,
         [](AccountManager& m, Result& r) {
             m.changeUserInfo("甲", std::nullopt, std::nullopt, std::nullopt, std::string("jpeg"),
                              std::nullopt, std::nullopt, r.ok(), r.fail());
         }},
        {"greeting voice", "/helloVoice", std::nullopt,
         [&](AccountManager& m, Result& r) {
             m.saveHelloVoice(
                 voice, 3000, [&r](std::string) { r.done = true; }, r.fail());
         }},
        {"identity photo", "/authentication", std::nullopt,
         [&](AccountManager& m, Result& r) { m.authentication(photo, r.ok(), r.fail()); }},
        {"profile reply", "/account", stalledOk,
         [](AccountManager& m, Result& r) {
             m.changeUserInfo("甲", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, r.ok(), r.fail());
         }},
        {"expired-token reply", "/account", stalledInvalid,
         [](AccountManager& m, Result& r) {
             m.changeUserInfo("甲", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, r.ok(), r.fail());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(accountData(42, "tok42", "lc42", {{"status", 0}, {"nickName", "甲旧"}}));
        server.clearRequests();
        // Only the stalled-reply cases install a handler; the upload cases never reach their path
        // while the upload is stalled.
        if (c.reply) server.on("*", c.path, *c.reply);
        Result r;
        c.start(manager(), r);
        // The stalled request itself at the server: a release before it
        // arrives would leave it stalled for good.
        ASSERT_TRUE(server.waitForRequests(
            [&](const zvtest::FixtureRequest& q) {
                // Upload cases wait for the storage PUT, and reply cases wait for the request at
                // their own path.
                return c.reply ? q.path == c.path : q.method == "PUT";
            },
            1, 10));
        // User 42 signs out and user 43 signs in while 42's operation is still held.
        manager().logout(nullptr, nullptr);
        signIn(accountData(43, "tok43", "lc43", {{"status", 1}, {"nickName", "乙"}}));
        // The count is taken before the release, so the upload cases can show that nothing reached
        // their path afterward.
        const auto sentBefore = server.requests(c.path).size();
        server.releaseStalled();
        ASSERT_TRUE(waitFor([&] { return r.done; }));
        settle();

        ASSERT_TRUE(r.error);
        // Only the expired-token reply keeps its server text; every other late result fails as
        // signed out.
        EXPECT_EQ(r.error->text,
                  c.reply && c.reply->body.find("-1003") != std::string::npos ? "过期" : "未登录");
        // Nothing went out under 43 after the switch.
        for (const auto& request : server.requests(c.path)) {
            // Each request at this path carries uid 42 or no uid, and never the new user's token.
            EXPECT_EQ(request.form.count("uid") ? request.form.at("uid") : "", "42");
            EXPECT_NE(request.form.count("token") ? request.form.at("token") : "", "tok43");
        }
        if (!c.reply) {
            EXPECT_EQ(server.requests(c.path).size(), sentBefore);
        }
        // 43 is still signed in, with its own record and archive.
        EXPECT_TRUE(manager().isLogined());
        // Even the -1003 reply, which answers 42's request, must not sign out user 43.
        auto info = manager().myInfo();
        EXPECT_EQ(info->uid, 43);
        EXPECT_EQ(info->nickName, "乙");
        EXPECT_FALSE(info->helloVoiceUrl);
        EXPECT_FALSE(info->avatarUrl);
        // Rebuilding the shared manager reloads 43's archived profile and credentials, which shows
        // that 42's late result did not overwrite the archive.
        AccountManager::resetSharedAccountManagerForTesting();
        EXPECT_EQ(manager().myInfo()->nickName, "乙");
        EXPECT_EQ(manager().credentials().token, "tok43");
        // This resets the path to a plain success so that no stalled handler carries into the next
        // case.
        server.on("*", c.path, FixtureReply::json(R"({"status": 0})"));
    }
}

}  // namespace
