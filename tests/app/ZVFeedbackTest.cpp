/*
 * Checks that ZVFeedback sends the text as a JSON object with a content field through the shared
 * FeedbackClient, and reports the result later on the main queue, never from inside the feedback
 * call. The scripted client records each message and completes synchronously with whatever error
 * it holds, so any deferral seen here comes from ZVFeedback itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ZVFeedback.h"
#include "platform/kits/feedback/FeedbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Answers every message at once, from the calling thread, with a scripted error.
class ScriptedClient : public kits::FeedbackClient {
  public:
    void setAppKey(const std::string&) override {}
    // Completes before returning, passing the stored error, or nullopt for success.
    void postMessage(const nlohmann::json& message, Completion completion) override {
        sent.push_back(message);
        completion(error);
    }
    std::vector<nlohmann::json> sent;
    std::optional<foundation::Error> error;
};

class FeedbackTest : public zvtest::PlatformTest {
  protected:
    // The shared client is replaced for each test and cleared afterwards, so the singleton never
    // keeps this fixture's client.
    void SetUp() override { kits::FeedbackClient::setShared(client); }
    void TearDown() override { kits::FeedbackClient::setShared(nullptr); }
    std::shared_ptr<ScriptedClient> client = std::make_shared<ScriptedClient>();
};

TEST_F(FeedbackTest, SendsTheTextAndAnswersOnTheMainQueue) {
    int successes = 0;
    ZVFeedback::sharedInstance().feedback(
        "", [&] { ++successes; }, nullptr);
    EXPECT_EQ(successes, 0) << "never during the call";
    time.runUntilIdle();
    EXPECT_EQ(successes, 1);
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent[0], (nlohmann::json{{"content", ""}}));

    client->error = foundation::Error("offline", -1009, "http");
    std::optional<foundation::Error> failed;
    ZVFeedback::sharedInstance().feedback(
        "x", [&] { ++successes; }, [&](const foundation::Error& e) { failed = e; });
    time.runUntilIdle();
    EXPECT_EQ(failed, client->error) << "handed on unchanged";
    EXPECT_EQ(successes, 1);

    ZVFeedback::sharedInstance().feedback("y", nullptr, nullptr);  // no callbacks: no failure
    time.runUntilIdle();
}

}  // namespace
