/*
 * Checks that the shared Analytics instance fetches its update answer from the URL in
 * ZORVEL_UPDATE_CHECK_URL. It calls back only when the endpoint gives a usable JSON answer. The
 * constructor clears any answer set through setUpdateAnswer so the check falls through to the
 * endpoint. The destructor removes the variable so it can't reach later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/kits/analytics/Analytics.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

class UpdateCheckTest : public zvtest::PlatformTest {
  protected:
    zvtest::FixtureServer server;
    UpdateCheckTest() {
        server.start();
        kits::Analytics::shared().setUpdateAnswer(std::nullopt);
    }
    ~UpdateCheckTest() override { unsetenv("ZORVEL_UPDATE_CHECK_URL"); }

    std::optional<kits::Analytics::Attributes> check() {
        std::optional<kits::Analytics::Attributes> answer;
        kits::Analytics::shared().checkUpdate([&](const auto& a) { answer = a; });
        // A bounded wait: if no answer comes, check returns nullopt instead of failing, which is
        // how silence is tested.
        time.waitFor([&] { return answer.has_value(); }, 2);
        return answer;
    }
};

TEST_F(UpdateCheckTest, AsksTheConfiguredEndpointAndStaysSilentOtherwise) {
    EXPECT_FALSE(check());  // no endpoint
    server.on("GET", "/update",
              zvtest::FixtureReply::json(
                  R"({"version": "2.1.0", "update_log": "修复问题", "path": "https://d.test/a"})"));
    setenv("ZORVEL_UPDATE_CHECK_URL", server.url("/update").c_str(), 1);
    const auto answer = check();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at("version"), "2.1.0");
    EXPECT_EQ(answer->at("update_log"), "修复问题");
    EXPECT_EQ(answer->at("path"), "https://d.test/a");

    server.on("GET", "/down", zvtest::FixtureReply::json("{}", 503));
    setenv("ZORVEL_UPDATE_CHECK_URL", server.url("/down").c_str(), 1);
    // A 503 reply gives no answer at all rather than an empty one.
    EXPECT_FALSE(check());
    setenv("ZORVEL_UPDATE_CHECK_URL", "file:///etc/hosts", 1);
    // A non-HTTP URL is also met with silence.
    EXPECT_FALSE(check());
}

}  // namespace
