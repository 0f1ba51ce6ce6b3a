/*
 * Tests HttpFeedbackClient. It posts a JSON message to the endpoint given by setEndpoint or,
 * failing that, by ZORVEL_FEEDBACK_URL, and calls back with an error or with nothing on success.
 * post blocks until that completion arrives and returns its error.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/kits/feedback/FeedbackClient.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

class FeedbackClientTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { server.start(); }

    // Posts and waits (real time) for the completion on the client's queue.
    std::optional<foundation::Error> post(kits::HttpFeedbackClient& client,
                                          const nlohmann::json& message) {
        // Atomic because the completion may run on another thread while the test polls; result is
        // read only after done is seen true.
        std::atomic<bool> done{false};
        std::optional<foundation::Error> result;
        client.postMessage(message, [&](const std::optional<foundation::Error>& error) {
            result = error;
            done = true;
        });
        EXPECT_TRUE(time.waitFor([&] { return done.load(); }));
        return result;
    }

    zvtest::FixtureServer server;
};

TEST_F(FeedbackClientTest, PostsTheMessageAsJson) {
    server.on("POST", "/feedback", zvtest::FixtureReply::json("{}"));
    kits::HttpFeedbackClient client;
    client.setAppKey("key-1");
    client.setEndpoint(server.url("/feedback"));
    // No error means success; the body must parse back to the same JSON, and setAppKey shows up as
    // the X-App-Key header.
    EXPECT_FALSE(post(client, {{"content", "你好"}}));
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(nlohmann::json::parse(request->body), (nlohmann::json{{"content", "你好"}}));
    EXPECT_EQ(request->header("Content-Type"), "application/json");
    EXPECT_EQ(request->header("X-App-Key"), "key-1");
}

TEST_F(FeedbackClientTest, FailuresAreErrors) {
    server.on("POST", "/feedback", zvtest::FixtureReply::json("{}", 503));
    kits::HttpFeedbackClient client;
    client.setEndpoint(server.url("/feedback"));
    auto error = post(client, {{"content", ""}});
    ASSERT_TRUE(error);
    // An HTTP failure status is carried as the error code.
    EXPECT_EQ(error->code, 503);

    // Port 1 with nothing listening gives a connection error rather than silence.
    client.setEndpoint("http://127.0.0.1:1/feedback");
    EXPECT_TRUE(post(client, {{"content", "x"}})) << "nothing listens there";

    client.setEndpoint(std::nullopt);
    // An empty variable and no explicit endpoint count as no endpoint, reported as error code -1.
    setenv("ZORVEL_FEEDBACK_URL", "", 1);
    error = post(client, {{"content", "x"}});
    unsetenv("ZORVEL_FEEDBACK_URL");
    ASSERT_TRUE(error) << "no endpoint is no success";
    EXPECT_EQ(error->code, -1);
}

TEST_F(FeedbackClientTest, EndpointFromTheSettings) {
    server.on("POST", "/fb", zvtest::FixtureReply::json("{}"));
    // Set before the client exists and with no setEndpoint call, so the request can only have
    // found the URL in the variable.
    setenv("ZORVEL_FEEDBACK_URL", server.url("/fb").c_str(), 1);
    kits::HttpFeedbackClient client;
    EXPECT_FALSE(post(client, {{"content", "x"}}));
    unsetenv("ZORVEL_FEEDBACK_URL");
    EXPECT_EQ(server.requests("/fb").size(), 1u);
}

}  // namespace
