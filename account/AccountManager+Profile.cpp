/*
 * Implements AccountManager's profile operations: changing profile fields, submitting an identity
 * photo, and saving or deleting the greeting voice. Uploads go first through a resource uploader,
 * and only the URL it returns is sent to the account request operator. All operations but
 * deleteHelloVoice take a sign-in ticket before their first asynchronous step and re-read the uid
 * and token through credentialsFor at every later step. If a sign-out or another user's sign-in
 * happens in between, the step fails as not signed in instead of acting for the wrong user.
 * Results go into the shared record through updateMyInfo, and callbacks are posted to the main
 * queue.
 */
#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/AccountRequestParams.h"
#include "account/AccountResourceUploader.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "app/ZVUUID.h"
#include "media/ZorResourceUploader.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace {

// Resource kinds passed to the uploader: the first for the identity photo, the second for the
// greeting voice.
constexpr ZorResourceType kPicture = 1;
constexpr ZorResourceType kVoice = 2;

void onMain(std::function<void()> task) {
    foundation::DispatchQueue::main().async(std::move(task));
}

// Failure callback that reports on the main queue.
AccountManager::Failure failOnMain(AccountManager::Failure failure) {
    // The returned callback posts the call to the main queue. If failure is empty, the callback
    // does nothing.
    return [failure](const foundation::Error& error) {
        if (failure) onMain([failure, error] { failure(error); });
    };
}

// "文件不存在" (code -2), synchronously, when no file is at the path.
bool checkFile(const std::string& path, const AccountManager::Failure& failure) {
    // Runs before any upload or record change, and an empty path fails without touching the file
    // system. Unlike the other failures in this file, this one is reported synchronously on the
    // caller's thread.
    if (!path.empty() && foundation::FileManager::fileExists(path)) return true;
    if (failure) failure(ZVReplyEnvelope::localError("文件不存在", -2));
    return false;
}

// "未登录" on the main queue: the user who started the operation is no
// longer the one signed in.
void failNotSignedIn(const AccountManager::Failure& failure) {
    if (failure) onMain([failure] { failure(ZVReplyEnvelope::localError("未登录")); });
}

}  // namespace

void AccountManager::changeUserInfo(
    std::optional<std::string> nickName, std::optional<long long> sex,
    std::optional<std::string> province, std::optional<std::string> city,
    std::optional<std::string> avatarData, std::optional<std::string> sign,
    std::optional<long long> birthday, std::function<void()> success, Failure failure) {
    // Signed out, the caller still hears once instead of waiting for ever.
    if (!isLogined()) return failNotSignedIn(failure);
    // Only the supplied fields enter the request body, so omitted ones stay as the server has
    // them. For example, passing only sex 1 sends an object holding just "sex": 1.
    nlohmann::json change = nlohmann::json::object();
    if (nickName) change["nickName"] = *nickName;
    if (sex) change["sex"] = *sex;
    if (province) change["province"] = *province;
    if (city) change["city"] = *city;
    // The server gets a formatted date string, while the record below keeps the raw number.
    if (birthday) change["birthday"] = ZVHelp::dateFormat(*birthday, "yyyy-MM-dd HH:mm:ss");
    if (sign) change["sign"] = *sign;

    // The ticket is taken now, before any avatar upload, so a sign-out during the upload is
    // noticed when sendChange runs.
    const auto ticket = signInTicket();
    // Everything is captured by value because sendChange may run later from the upload callback.
    // It is mutable so it can add avatarUrl to its own copy of change.
    auto sendChange = [this, ticket, change, nickName, sex, province, city, sign, birthday, success,
                       failure](std::optional<std::string> avatarUrl) mutable {
        if (avatarUrl) change["avatarUrl"] = *avatarUrl;
        auto c = credentialsFor(ticket);
        // Credentials come from the ticket at send time rather than from the start, so a token
        // renewed for the same user in between is used.
        if (!c) return failNotSignedIn(failure);
        AccountRequestOperator::accountChangeInfo(
            AccountChangeInfoRequestParams(c->uid, change.dump(2), c->token),
            [=, this] {
                // The reply may arrive after a sign-out or another user's sign-in; the record is
                // then left untouched, since it no longer belongs to the user who made the change.
                if (!credentialsFor(ticket)) return failNotSignedIn(failure);
                // Only the fields that were sent are copied into the record, and userStatus
                // becomes 1 on every successful change.
                updateMyInfo([&](UserInfo& info) {
                    if (nickName) info.nickName = nickName;
                    if (sex) info.sex = sex;
                    if (province) info.province = province;
                    if (city) info.city = city;
                    if (sign) info.sign = sign;
                    if (birthday) info.birthday = birthday;
                    if (avatarUrl) info.avatarUrl = avatarUrl;
                    info.userStatus = 1;
                });
                // The archive is written before success and the userInfoUpdate broadcast, which
                // both run on the main queue with the updated record.
                save();
                onMain([this, success] {
                    if (success) success();
                    auto info = myInfo();
                    zvbus::broadcast<AccountManagerDelegate>(
                        [&](AccountManagerDelegate& d) { d.userInfoUpdate(info); });
                });
            },
            [this, failure, ticket](const foundation::Error& error) {
                // An invalid-account server status signs out only while the ticket's sign-in is
                // still current.
                checkAccountAfterFailure(error, ticket);
                failOnMain(failure)(error);
            });
    };

    // Without avatar data the change is sent at once, with no avatarUrl.
    if (!avatarData) {
        sendChange(std::nullopt);
        return;
    }
    // The upload key joins a fresh UUID with the uid, so uid 42 gives a key ending in _42.jpg;
    // with no uid the number is 0.
    auto uid = static_cast<unsigned long long>(credentials().uid.value_or(0));
    std::string key = ZVUUID::CreateUUID() + "_" + std::to_string(uid) + ".jpg";
    AccountResourceUploader::sharedInstance().upload(
        std::move(*avatarData), std::move(key),
        [sendChange](std::string url) mutable { sendChange(std::move(url)); },
        [failure](const foundation::Error& error) {
            // An upload failure keeps the uploader's error code but replaces its message with the
            // avatar-upload message.
            failOnMain(failure)(foundation::Error("头像上传失败", error.code));
        });
}

void AccountManager::authentication(const std::string& path, std::function<void()> success,
                                    Failure failure) {
    if (!checkFile(path, failure)) return;
    ZorResourceUploader::sharedInstance().upload(
        path, kPicture,
        [this, success, failure, ticket = signInTicket()](std::string url, std::string) {
            auto c = credentialsFor(ticket);
            if (!c) return failNotSignedIn(failure);
            AccountRequestOperator::authenticationForUser(
                AuthenticationForUserParams(c->uid, c->token, url),
                [success] {
                    if (success) onMain(success);
                },
                failOnMain(failure));
        },
        failOnMain(failure), [](std::string, float) {});
}

void AccountManager::saveHelloVoice(const std::string& path, long long durationMilliSeconds,
                                    std::function<void(std::string)> success, Failure failure) {
    if (!checkFile(path, failure)) return;
    // The local path and duration go into the record before the upload starts, and they stay there
    // even if the upload or the save request fails.
    updateMyInfo([&](UserInfo& info) {
        info.helloVoicePath = path;
        info.helloVoiceDuration = durationMilliSeconds;
    });
    ZorResourceUploader::sharedInstance().upload(
        path, kVoice,
        [this, durationMilliSeconds, success, failure, ticket = signInTicket()](std::string url,
                                                                                std::string) {
            auto c = credentialsFor(ticket);
            if (!c) return failNotSignedIn(failure);
            AccountRequestOperator::saveHelloVoice(
                SaveHelloVoiceParams(c->uid, c->token, url, durationMilliSeconds),
                [this, url, success, failure, ticket] {
                    if (!credentialsFor(ticket)) return failNotSignedIn(failure);
                    updateMyInfo([&](UserInfo& info) {
                        info.helloVoiceUrl = url;
                        // Only after the server accepts the voice does the record take the
                        // uploaded URL and audit status 1.
                        info.helloVoiceAuditStatus = 1;
                    });
                    if (success) onMain([success, url] { success(url); });
                },
                failOnMain(failure));
        },
        failOnMain(failure), [](std::string, float) {});
}

void AccountManager::deleteHelloVoice(std::function<void()> success, Failure failure) {
    // The record is cleared before the request and is not restored if it fails. The request uses
    // whatever credentials are current at this moment, with no ticket check.
    updateMyInfo([](UserInfo& info) {
        info.helloVoiceUrl.reset();
        info.helloVoicePath.reset();
        info.helloVoiceDuration = 0;
        info.helloVoiceAuditStatus = 0;
    });
    Credentials c = credentials();
    AccountRequestOperator::deleteHelloVoice(
        DeleteHelloVoiceParams(c.uid, c.token),
        [success] {
            if (success) onMain(success);
        },
        failOnMain(failure));
}
