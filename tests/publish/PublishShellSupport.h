#pragma once

#include <memory>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/StorageBucket.h"

namespace zvtest {

// The shell over the fixture server with what a publish needs: the picture and video buckets,
// the post replies, and a signed-in user whose own channel is kChannel.
class PublishShellTest : public ShellTest {
  protected:
    static constexpr long long kChannel = 77;

    PublishShellTest()
        : imageBucket(server, "oss-zorvel-story", kTestStorageKeyId, kTestStorageKeySecret),
          videoBucket(server, "oss-zorvel-video", kTestStorageKeyId, kTestStorageKeySecret) {
        imageBucket.setPublicRead(true);
        videoBucket.setPublicRead(true);
        server.on("POST", "/channel/list", FixtureReply::json(R"({"status": 0, "data": []})"));
        server.on("POST", "/post",
                  FixtureReply::json(R"({"status": 0, "data": {"postId": 9001, "indexId": 17}})"));
        auto me = std::make_shared<UserInfo>();
        me->uid = 5;
        me->token = "t";
        me->leancloudClientId = "shelluser5";
        me->defaultChannelId = kChannel;
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
        time.runUntilIdle();
    }
    ~PublishShellTest() override { ZVPostChannelManager::sharedInstance().logout(); }

    StorageBucket imageBucket;
    StorageBucket videoBucket;
};

}  // namespace zvtest
