/*
 * Implements the feed test fixture and its recorder. FeedTest's constructor sets up public storage
 * buckets and an empty channel-list reply, resets the shared account singletons, puts the Recorder
 * on the bus and signs in. The Recorder appends one short text line per delegate notice to log,
 * which tests query with has and count. The destructor unwinds this in order: unregister, drain
 * queued work, release stalled requests, log out, drain again, reset accounts. okReply and
 * errorReply build the server's JSON envelopes.
 */
#include "tests/feed/FeedTestSupport.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostModel.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace feedtest {

// Wraps the payload under data with status 0. For example, okReply(json::array()) dumps as
// {"data":[],"message":"ok","status":0}, since the keys come out sorted.
std::string okReply(const json& data) {
    return json{{"status", 0}, {"message", "ok"}, {"data", data}}.dump();
}

// Error envelopes carry a status and message but no data key.
std::string errorReply(long status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

// Logs the list by its size, e.g. "channels 0" for the default empty reply, and keeps the list
// itself in channelLists.
void Recorder::onChannelListUpdate(const std::vector<std::shared_ptr<ZVChannelModel>>& list) {
    log.push_back("channels " + std::to_string(list.size()));
    channelLists.push_back(list);
}
void Recorder::onChannel(std::optional<long long>, const std::shared_ptr<ZVPostModel>& post) {
    log.push_back("added");
    lastPost = post;
}
void Recorder::onPublishPostFinish(const std::shared_ptr<ZVPostModel>& post) {
    // The post's localStatus is part of the line, so tests can tell which status a finish arrived
    // with.
    log.push_back("finish " + std::to_string(post->localStatus));
    lastPost = post;
}
void Recorder::onPublishPostError(const foundation::Error& error,
                                  const std::shared_ptr<ZVPostModel>& post) {
    log.push_back("error " + std::to_string(post->localStatus));
    errors.push_back(error);
    lastPost = post;
}
void Recorder::onPublishPost(const std::shared_ptr<ZVPostModel>& post,
                             const std::optional<std::string>& description, float value) {
    // A run of progress notices collapses to a single "progress" line in log. Every value is still
    // kept in progress, together with the post's status at that moment.
    if (log.empty() || log.back() != "progress") log.push_back("progress");
    progress.push_back({description, value, post->localStatus});
}
void Recorder::onPostUpdated(const std::shared_ptr<ZVPostModel>& post) {
    log.push_back("updated");
    lastPost = post;
}

bool Recorder::has(const std::string& entry) const {
    return count(entry) > 0;
}

std::size_t Recorder::count(const std::string& entry) const {
    // Counts exact matches only, so "finish 2" does not count as "finish".
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

FeedTest::FeedTest()
    : imageBucket(server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                  zvtest::kTestStorageKeySecret),
      videoBucket(server, "oss-zorvel-video", zvtest::kTestStorageKeyId,
                  zvtest::kTestStorageKeySecret) {
    imageBucket.setPublicRead(true);
    videoBucket.setPublicRead(true);
    // Each sign-in fetches the channel list; this default reply makes it answer with no channels.
    server.on("POST", "/channel/list", zvtest::FixtureReply::json(okReply(json::array())));
    // The singletons are reset before sign-in so no user from an earlier test remains.
    AccountManager::resetSharedAccountManagerForTesting();
    ZVUserInfoManager::resetSharedInstanceForTesting();
    // Registration must come before signIn, which waits for channelLists to grow; without the
    // recorder on the bus that wait could not end.
    zvbus::registerObserver<ZVPostChannelManagerDelegate>(recorder);
    signIn();
    // The sign-in notices are cleared so each test sees only its own.
    recorder->log.clear();
    recorder->channelLists.clear();
}

void FeedTest::signIn(const std::string& messageUserId) {
    auto me = std::make_shared<UserInfo>();
    me->uid = kMyUid;
    me->token = kMyToken;
    me->nickName = "我";
    me->avatarUrl = "http://image.zorvel.invalid/me.jpg";
    me->leancloudClientId = messageUserId;
    // Every sign-in announces the stored channels or, after the server's
    // answer, the server's: wait for it, so it does not land mid-test.
    const auto before = recorder->channelLists.size();
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    // The size taken before the call means a list recorded earlier does not satisfy the wait.
    waitFor([&] { return recorder->channelLists.size() > before; });
    // Runs the remaining timers so follow-up work from sign-in ends before the test body starts.
    settle();
}

FeedTest::~FeedTest() {
    zvbus::unregisterObserver<ZVPostChannelManagerDelegate>(recorder.get());
    // Queued work is drained and held server replies released before logout, and runUntilIdle
    // fires the timers they start.
    foundation::DispatchQueue::global().drain();
    server.releaseStalled();
    time.runUntilIdle();
    ZVMessageManager::sharedInstance().logout();
    manager().logout();
    // Logging out can queue more work, so the queue and timers are run a second time before the
    // account reset.
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    AccountManager::resetSharedAccountManagerForTesting();
}

void FeedTest::acceptPosts(long long postId, long long indexId) {
    // Replies to POST /post with data holding postId and indexId.
    server.on("POST", "/post",
              zvtest::FixtureReply::json(okReply({{"postId", postId}, {"indexId", indexId}})));
}

std::string FeedTest::writeFile(const std::string& name, const std::string& bytes) {
    const std::string dir =
        ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory() + "/Temp";
    // The Temp directory is created first so the write has a parent to land in.
    foundation::FileManager::createDirectory(dir);
    const std::string path = dir + "/" + name;
    foundation::FileManager::writeAtomically(path, bytes);
    return path;
}

}  // namespace feedtest
