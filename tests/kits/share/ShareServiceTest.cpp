#include <gtest/gtest.h>

#include <optional>

#include "platform/kits/share/ShareService.h"
#include "tests/support/TestEnvironment.h"

namespace {

class ShareServiceTest : public zvtest::PlatformTest {
  protected:
    kits::ShareService& kit = kits::ShareService::shared();
    ShareServiceTest() { kit.reset(); }
    ~ShareServiceTest() override { kit.reset(); }
};

TEST_F(ShareServiceTest, PostsAnswerNotAvailableUnlessAHandlerAnswers) {
    struct Case {
        std::vector<std::string> platforms;
        std::optional<int> handler;
        int code;
    } cases[] = {
        {{"wxsession"}, std::nullopt, kits::ShareService::kNotAvailable},
        {{"qq"}, 200, 200},
        {{"qzone"}, 500, 500},
        {{}, 200, kits::ShareService::kNotAvailable},  // nowhere to post
    };
    for (const auto& c : cases) {
        kit.reset();
        if (c.handler) kit.setShareHandler([code = *c.handler](const auto&) { return code; });
        kit.setMessage("qq", {"http://z.test/1", "标题", {}});
        std::optional<kits::ShareResponse> response;
        kit.post(c.platforms, "正文", nullptr, [&](const auto& r) { response = r; });
        EXPECT_FALSE(response) << "answers later, on the main queue";
        time.runUntilIdle();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->responseCode, c.code);
        ASSERT_EQ(kit.posts().size(), 1u);
        EXPECT_EQ(kit.posts()[0].content, "正文");
        if (!c.platforms.empty() && c.platforms[0] == "qq") {
            ASSERT_TRUE(kit.posts()[0].message);
            EXPECT_EQ(kit.posts()[0].message->url, "http://z.test/1");
        }
    }
}

TEST_F(ShareServiceTest, InteractiveFlowGoesToTheHandlerWithoutAnswer) {
    std::vector<std::string> seen;
    kit.setShareHandler([&](const kits::ShareService::Post& p) {
        seen.push_back(p.content);
        return 200;
    });
    kit.presentInteractive("sina", "内容：http://z.test", nullptr);
    time.runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"内容：http://z.test"}));
    EXPECT_TRUE(kit.posts().at(0).interactive);
}

}  // namespace
