/*
 * Checks the share service's posting paths. A plain post and an interactive compose both answer
 * later on the main queue. The answer is the installed handler's code, or kNotAvailable when no
 * handler is set or there is nowhere to post. Every call is recorded in posts(), with its content
 * and, for an interactive compose, the interactive flag. The fixture resets the shared service
 * around each test, and each case also resets it so the record starts empty.
 */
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
        // Sets a message only for "qq", so only a post to that platform should carry it.
        kit.setMessage("qq", {"http://z.test/1", "标题", {}});
        std::optional<kits::ShareResponse> response;
        kit.post(c.platforms, "正文", nullptr, [&](const auto& r) { response = r; });
        // The callback must not run inside post: the response stays empty until the run loop
        // drains.
        EXPECT_FALSE(response) << "answers later, on the main queue";
        time.runUntilIdle();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->responseCode, c.code);
        ASSERT_EQ(kit.posts().size(), 1u);
        EXPECT_EQ(kit.posts()[0].content, "正文");
        // Only the "qq" case checks the stored message, since the other platforms had none set.
        if (!c.platforms.empty() && c.platforms[0] == "qq") {
            ASSERT_TRUE(kit.posts()[0].message);
            EXPECT_EQ(kit.posts()[0].message->url, "http://z.test/1");
        }
    }
}

struct Presenter : kits::ShareFinishedDelegate {
    std::vector<int> codes;
    void didFinishSharing(const kits::ShareResponse& response) override {
        codes.push_back(response.responseCode);
    }
};

// The compose flow answers the presenting screen, once, later on the main
// queue; a screen that is gone by then hears nothing.
TEST_F(ShareServiceTest, InteractiveFlowReportsToThePresentingScreen) {
    struct Case {
        std::optional<int> handler;
        bool presenterKept;
        std::vector<int> heard;
    } cases[] = {
        {200, true, {200}},
        {403, true, {403}},
        {std::nullopt, true, {kits::ShareService::kNotAvailable}},
        {200, false, {}},
    };
    for (const auto& c : cases) {
        kit.reset();
        std::vector<std::string> seen;
        if (c.handler)
            kit.setShareHandler([&seen, code = *c.handler](const kits::ShareService::Post& p) {
                seen.push_back(p.content);
                return code;
            });
        auto presenter = std::make_shared<Presenter>();
        // A weak pointer observes the presenter without keeping it alive, so after reset it shows
        // whether the service held the screen alive itself.
        std::weak_ptr<Presenter> watch = presenter;
        kit.presentInteractive("sina", "内容：http://z.test", nullptr, presenter);
        EXPECT_TRUE(presenter->codes.empty()) << "answers later";
        if (!c.presenterKept) presenter.reset();
        time.runUntilIdle();
        if (auto kept = watch.lock()) {
            EXPECT_EQ(kept->codes, c.heard);
        }
        // The presenter lives on only when the test keeps it, so the service does not own it.
        EXPECT_EQ(c.presenterKept, !watch.expired());
        if (c.handler && c.presenterKept) {
            // The handler sees the compose content unchanged.
            EXPECT_EQ(seen, (std::vector<std::string>{"内容：http://z.test"}));
        }
        // The call is recorded as interactive even when the presenter was released and heard
        // nothing.
        EXPECT_TRUE(kit.posts().at(0).interactive);
    }
}

}  // namespace
