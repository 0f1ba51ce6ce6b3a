#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/ZVPostChannelManager.h"
#include "platform/foundation/Error.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/Outcome.h"
#include "tests/support/StorageBucket.h"

namespace feedtest {

using json = nlohmann::json;

constexpr long long kMyUid = 42;
constexpr const char* kMyToken = "tok-42";
constexpr const char* kMessageUserId = "feeduser42";

std::string okReply(const json& data);
std::string errorReply(long status, const std::string& message);

// Notes every notice of the post-channel manager, in order.
class Recorder : public ZVPostChannelManagerDelegate {
  public:
    void onChannelListUpdate(const std::vector<std::shared_ptr<ZVChannelModel>>& list) override;
    void onChannel(std::optional<long long> channelId,
                   const std::shared_ptr<ZVPostModel>& post) override;
    void onPublishPostFinish(const std::shared_ptr<ZVPostModel>& post) override;
    void onPublishPostError(const foundation::Error& error,
                            const std::shared_ptr<ZVPostModel>& post) override;
    void onPublishPost(const std::shared_ptr<ZVPostModel>& post,
                       const std::optional<std::string>& description, float progress) override;
    void onPostUpdated(const std::shared_ptr<ZVPostModel>& post) override;

    struct Progress {
        std::optional<std::string> description;
        float value;
        long long statusThen;
    };
    std::vector<std::string> log;
    std::vector<Progress> progress;
    std::vector<std::vector<std::shared_ptr<ZVChannelModel>>> channelLists;
    std::vector<foundation::Error> errors;
    std::shared_ptr<ZVPostModel> lastPost;

    bool has(const std::string& entry) const;
    std::size_t count(const std::string& entry) const;
};

// A fresh home and manual time; the fixture server as API host and object
// storage (public image and video buckets); "/channel/list" answers no
// channels; user 42 signed in; a recorder on the bus.
class FeedTest : public zvtest::ApiServerTest {
  protected:
    FeedTest();
    ~FeedTest() override;

    ZVPostChannelManager& manager() { return ZVPostChannelManager::sharedInstance(); }
    void signIn(const std::string& messageUserId = kMessageUserId);
    void settle() { time.runUntilIdle(); }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }
    // Answers "/post" with the given ids.
    void acceptPosts(long long postId = 9001, long long indexId = 17);
    // A file of the given bytes under the home's documents directory.
    std::string writeFile(const std::string& name, const std::string& bytes);

    zvtest::StorageBucket imageBucket;
    zvtest::StorageBucket videoBucket;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

using zvtest::Outcome;

}  // namespace feedtest
