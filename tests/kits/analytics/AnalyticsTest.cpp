/*
 * Tests for kits::Analytics: event counts and timestamps under the fixture's manual time, the
 * JSON-lines log in the home's Caches folder, recording from several threads, start options and
 * reset, and how update answers are delivered. Each test gets its own Analytics member, and
 * logLines reads the log file back line by line.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

#include "platform/kits/analytics/Analytics.h"
#include "tests/support/TestEnvironment.h"

using kits::Analytics;

namespace {

// Parsing with exceptions off turns a malformed line into a discarded value instead of throwing,
// so every line still counts toward the size; a missing file gives an empty vector.
std::vector<nlohmann::json> logLines() {
    std::vector<nlohmann::json> lines;
    std::ifstream in(Analytics::logPath());
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

}  // namespace

class AnalyticsTest : public zvtest::PlatformTest {
  protected:
    Analytics analytics;
};

TEST_F(AnalyticsTest, CountsEventsWithAttributesAndTime) {
    // The third start option is the channel id, read back through startOptions() in a later test.
    analytics.start({"app-key-1", 1, ""});
    analytics.event("channel_in");
    // Manual time makes the gap between the first two events exactly 2.5, which is checked below.
    time.advance(2.5);
    analytics.event("http_error", {{"code", "-1001"}});
    analytics.event("channel_in");

    EXPECT_EQ(analytics.count("channel_in"), 2u);
    EXPECT_EQ(analytics.count("http_error"), 1u);
    // An id that was never recorded counts as zero rather than failing.
    EXPECT_EQ(analytics.count("share"), 0u);
    const auto events = analytics.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].id, "http_error");
    EXPECT_EQ(events[1].attributes, (Analytics::Attributes{{"code", "-1001"}}));
    EXPECT_DOUBLE_EQ(events[1].time - events[0].time, 2.5);
}

TEST_F(AnalyticsTest, AppendsOneJsonLinePerEventToTheCachesLog) {
    ASSERT_EQ(Analytics::logPath(), home.path() / "Library" / "Caches" / "analytics.log");
    {
        // A line written before start must survive as lines[0], so the log is appended to, not
        // replaced.
        std::ofstream earlier(Analytics::logPath());
        earlier << R"({"id":"earlier"})"
                << "\n";
    }
    analytics.start({"secret-app-key", 1, ""});
    analytics.setAppVersion("1.0.0");
    analytics.event("Registed");
    analytics.event("share", {{"from", "频道"}, {"type", "1"}});
    // Flushed first because the test reads the file directly, not through the Analytics object.
    analytics.flush();

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["id"], "earlier");
    EXPECT_EQ(lines[1]["id"], "Registed");
    EXPECT_EQ(lines[1]["version"], "1.0.0");
    // An event with no attributes leaves the key out rather than writing an empty object.
    EXPECT_FALSE(lines[1].contains("attributes"));
    EXPECT_EQ(lines[2]["attributes"]["from"], "频道");
    std::ifstream in(Analytics::logPath());
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // The app key given to start must not appear anywhere in the log text.
    EXPECT_EQ(all.find("secret-app-key"), std::string::npos);
}

TEST_F(AnalyticsTest, EventsFromManyThreadsAreAllKept) {
    std::vector<std::thread> threads;
    // Four threads times 50 events gives 200, and both the in-memory count and the log line count
    // must reach it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) analytics.event("try_pic");
        });
    for (auto& t : threads) t.join();
    analytics.flush();
    EXPECT_EQ(analytics.count("try_pic"), 200u);
    EXPECT_EQ(logLines().size(), 200u);
}

TEST_F(AnalyticsTest, StartOptionsAndResetForgetTheRecord) {
    EXPECT_FALSE(analytics.isStarted());
    analytics.start({"k", 1, "channel"});
    analytics.setEncryptEnabled(true);
    analytics.event("a");
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_EQ(analytics.startOptions().channelId, "channel");
    EXPECT_TRUE(analytics.encryptEnabled());
    analytics.reset();
    EXPECT_FALSE(analytics.isStarted());
    EXPECT_TRUE(analytics.events().empty());
}

TEST_F(AnalyticsTest, UpdateCheckAnswersOnTheMainQueueOnlyWhenThereIsAnAnswer) {
    int calls = 0;
    // With no update answer set, the callback is never called, even after the queue has drained.
    analytics.checkUpdate([&](const Analytics::Attributes&) { ++calls; });
    time.runUntilIdle();
    EXPECT_EQ(calls, 0);

    analytics.setUpdateAnswer(Analytics::Attributes{{"version", "2.0"}, {"path", "http://x"}});
    Analytics::Attributes seen;
    analytics.checkUpdate([&](const Analytics::Attributes& answer) {
        EXPECT_TRUE(foundation::RunLoop::main().isCurrentThread());
        seen = answer;
    });
    EXPECT_TRUE(seen.empty());  // never inline
    time.runUntilIdle();
    EXPECT_EQ(seen.at("version"), "2.0");
}
