/*
 * Drives an event-stream realtime client against a fixture stream that checks signatures, can
 * drop, stall or refuse connections, and counts what it accepts. Each test opens the client
 * through the fixture's open(), then acts on the stream or the simulated clock. It then watches
 * the delegate's log and the client status move through Paused, Resuming and Opened, or on to
 * Closed. The fixture closes any client a test leaves open. Back-off timing is checked by
 * advancing the clock in steps and counting the requests made to the stream path.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/http/HttpClient.h"
#include "platform/kits/realtime/RealtimeClient.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/EventStreamFixture.h"

namespace {

using kits::RealtimeClientStatus;

constexpr char kAppId[] = "AppIdOfTheFixture0000001";
constexpr char kKey[] = "ClientKeyOfTheFixture001";
constexpr char kClient[] = "client-7";

// Records every delegate callback as a string, in arrival order, so a test can compare the whole
// sequence with one vector. Both paused overloads log the same entry.
class Listener : public kits::RealtimeClientDelegate {
  public:
    void clientDidReceiveCommonMessage(const std::string& content) override {
        log.push_back("common " + content);
    }
    void clientDidReceiveTypedMessage(const std::string& text) override {
        log.push_back("typed " + text);
    }
    void clientPaused() override { log.push_back("paused"); }
    void clientPaused(const foundation::Error&) override { log.push_back("paused"); }
    void clientResuming() override { log.push_back("resuming"); }
    void clientResumed() override { log.push_back("resumed"); }

    std::vector<std::string> log;
};

class RealtimeClientTest : public zvtest::ApiServerTest {
  protected:
    RealtimeClientTest() {
        kits::RealtimeClient::setApplicationId(kAppId, kKey);
        // The stream accepts only signatures made with this same key, so changing the key with
        // setApplicationId later makes the open fail.
        stream.requireSignature(kAppId, kKey);
        client->setDelegate(listener);
    }
    ~RealtimeClientTest() override {
        // Closes only a client that is still open, so tests that end already closed, such as after
        // a refused open, do not close a second time.
        if (client->status() != RealtimeClientStatus::Closed) close();
    }

    // Opens and waits for the outcome.
    std::optional<foundation::Error> open() {
        bool done = false;
        std::optional<foundation::Error> error;
        client->openWithClientId(kClient, [&](bool ok, std::optional<foundation::Error> e) {
            done = true;
            // A failure that carries no error becomes a placeholder error, so a failed open is
            // never returned as an empty optional.
            error = ok ? std::nullopt : std::optional(e.value_or(foundation::Error("?", 0)));
        });
        EXPECT_TRUE(time.waitFor([&] { return done; }));
        return error;
    }
    void close() {
        bool closed = false;
        client->closeWithCallback([&](bool, std::optional<foundation::Error>) { closed = true; });
        EXPECT_TRUE(time.waitFor([&] { return closed; }));
    }
    // Waits on the run loop until the entry appears anywhere in the log, returning false if it
    // never does.
    bool heard(const std::string& entry) {
        return time.waitFor([&] {
            return std::find(listener->log.begin(), listener->log.end(), entry) !=
                   listener->log.end();
        });
    }

    // The stream serves the fixture's own server, whose recorded requests the tests count to
    // measure reconnect attempts.
    zvtest::FixtureEventStream stream{server};
    std::shared_ptr<kits::EventStreamRealtimeClient> client =
        std::make_shared<kits::EventStreamRealtimeClient>();
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(RealtimeClientTest, DeliversCommonAndTypedMessagesOfItsOwnClientId) {
    EXPECT_EQ(client->status(), RealtimeClientStatus::None);
    ASSERT_FALSE(open());
    EXPECT_EQ(client->status(), RealtimeClientStatus::Opened);
    // The return value is the number of open connections the message was delivered to, so 0 means
    // it was filtered out for another client id.
    EXPECT_EQ(stream.send("someone-else", "not mine"), 0u);
    // A newline inside the content must come through intact, as one common message.
    EXPECT_EQ(stream.send(kClient, "line one\nline two"), 1u);
    EXPECT_EQ(stream.send(kClient, "a typed one", "typed"), 1u);
    // Waiting for the later typed message is enough because the log comparison that follows checks
    // that both arrived in order.
    ASSERT_TRUE(heard("typed a typed one"));
    EXPECT_EQ(listener->log,
              (std::vector<std::string>{"common line one\nline two", "typed a typed one"}));
}

TEST_F(RealtimeClientTest, ReconnectsAfterTheStreamDropsAndDeliversWhatComesAfter) {
    ASSERT_FALSE(open());
    stream.dropAll();
    ASSERT_TRUE(heard("paused"));
    EXPECT_EQ(client->status(), RealtimeClientStatus::Paused);
    // The reconnection waits for the run loop's clock.
    time.runUntilIdle();
    // Running until idle without moving the clock must not reconnect, so only the first connection
    // has been accepted.
    EXPECT_EQ(stream.acceptedCount(), 1u);
    time.advance(1);
    ASSERT_TRUE(heard("resumed"));
    EXPECT_EQ(client->status(), RealtimeClientStatus::Opened);
    EXPECT_EQ(stream.acceptedCount(), 2u);
    stream.send(kClient, "after the return");
    ASSERT_TRUE(heard("common after the return"));
    EXPECT_EQ(listener->log, (std::vector<std::string>{"paused", "resuming", "resumed",
                                                       "common after the return"}));
}

TEST_F(RealtimeClientTest, BacksOffWhileTheServiceRefusesTheReturn) {
    ASSERT_FALSE(open());
    stream.refuseWith(503);
    stream.dropAll();
    ASSERT_TRUE(heard("paused"));
    // Counts every request to the stream path, including the first successful open, so the first
    // retry brings the count to 2.
    auto attempts = [&] { return server.requests("/rtm/stream").size(); };
    time.advance(1);
    ASSERT_TRUE(time.waitFor(
        [&] { return attempts() == 2u && client->status() == RealtimeClientStatus::Paused; }));
    time.advance(1.5);  // the second wait is 2 seconds
    EXPECT_EQ(attempts(), 2u);
    // At 2 seconds after the refused retry the third attempt is made, so the wait doubled from 1
    // to 2 seconds.
    time.advance(0.5);
    ASSERT_TRUE(time.waitFor(
        [&] { return attempts() == 3u && client->status() == RealtimeClientStatus::Paused; }));
    stream.refuseWith(0);
    // With refusals ended, the next wait is 4 seconds, and that attempt resumes the stream.
    time.advance(4);
    ASSERT_TRUE(heard("resumed"));
}

// An address that answers and ends at once is no healthier than one that
// refuses: the waits double up to a minute either way. They start again at one
// second after a stream that delivered (the next case's start).
TEST_F(RealtimeClientTest, TheWaitGrowsToAMinuteUntilAStreamWorksAgain) {
    // Each case turns a failure mode on with true and off with false. The plain JSON case answers
    // with a body that is not an event stream.
    const struct {
        const char* name;
        std::function<void(bool)> fail;
    } cases[] = {
        {"plain JSON",
         [&](bool on) { stream.answerPlainJson(on ? R"({"status":0,"data":{}})" : ""); }},
        {"refused", [&](bool on) { stream.refuseWith(on ? 503 : 0); }},
    };
    auto attempts = [&] { return server.requests("/rtm/stream").size(); };
    // The next attempt comes exactly after the delay, not before.
    auto expectAttemptAfter = [&](double delay) {
        const auto before = attempts();
        time.advance(delay - 0.25);
        EXPECT_EQ(client->status(), RealtimeClientStatus::Paused) << "before " << delay;
        time.advance(0.25);
        EXPECT_EQ(client->status(), RealtimeClientStatus::Resuming) << "after " << delay;
        ASSERT_TRUE(time.waitFor([&] { return attempts() == before + 1; }));
    };
    ASSERT_FALSE(open());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A delivered message at the start of each case shows the stream works, which resets the
        // wait to 1 second before the failure begins.
        stream.send(kClient, std::string("before ") + c.name);
        ASSERT_TRUE(heard(std::string("common before ") + c.name));
        c.fail(true);
        stream.dropAll();
        ASSERT_TRUE(time.waitFor([&] { return client->status() == RealtimeClientStatus::Paused; }));
        // The waits double, 1, 2, 4, 8, 16, 32, and are then capped at 60 seconds for each further
        // failed attempt.
        for (double delay : {1, 2, 4, 8, 16, 32, 60, 60}) {
            expectAttemptAfter(delay);
            ASSERT_TRUE(
                time.waitFor([&] { return client->status() == RealtimeClientStatus::Paused; }));
        }
        c.fail(false);
        // Once failures stop, the next attempt still waits the capped 60 seconds and then opens
        // the stream.
        expectAttemptAfter(60);
        ASSERT_TRUE(time.waitFor([&] { return client->status() == RealtimeClientStatus::Opened; }));
    }
}

TEST_F(RealtimeClientTest, AFailedOpenIsReportedAndNotRetried) {
    kits::RealtimeClient::setApplicationId(kAppId, "not the key");
    auto error = open();
    ASSERT_TRUE(error);
    // A wrong key gets 401 from the stream, and the client goes straight to Closed instead of
    // Paused.
    EXPECT_EQ(error->code, 401);
    EXPECT_EQ(client->status(), RealtimeClientStatus::Closed);
    time.advance(60);
    // After a minute only the first request has been made, so no retry was scheduled.
    EXPECT_EQ(server.requests("/rtm/stream").size(), 1u);
    // A failed open is reported only through the open callback, never to the delegate.
    EXPECT_TRUE(listener->log.empty());
}

TEST_F(RealtimeClientTest, NothingArrivesAfterClose) {
    ASSERT_FALSE(open());
    close();
    EXPECT_EQ(client->status(), RealtimeClientStatus::Closed);
    // Waits until the server side has no open connection before checking that nothing is
    // delivered.
    EXPECT_TRUE(stream.waitForNoneOpen());
    EXPECT_EQ(stream.send(kClient, "too late"), 0u);
    time.advance(60);
    // Still only one connection accepted after a minute, so close also stops reconnection.
    EXPECT_EQ(stream.acceptedCount(), 1u);
    EXPECT_TRUE(listener->log.empty());
}

// A connection that dies without closing, and one that never ends its line:
// each is dropped and reconnected with the usual back-off, and what follows
// arrives.
TEST_F(RealtimeClientTest, ASilentOrEndlessStreamIsDroppedAndReconnected) {
    ASSERT_FALSE(open());
    const struct {
        const char* name;
        std::function<void()> cut;
    } cases[] = {
        {"silent",
         [&] {
             stream.stallAll();
             // What was already under way arrives before the clock moves.
             time.waitFor([] { return false; }, 0.2);
             time.advance(89);  // the idle limit is 90 seconds
             time.waitFor([] { return false; }, 0.2);
             EXPECT_TRUE(listener->log.empty());
             // One second short of the idle limit, the stalled connection is still treated as
             // open.
             EXPECT_EQ(client->status(), RealtimeClientStatus::Opened);
             // Reaching 90 seconds of silence makes the client drop the connection.
             time.advance(1);
         }},
        {"endless line",
         [&] {
             stream.sendRaw(
                 kClient,
                 "data: " + std::string(kits::EventStreamRealtimeClient::kMaxLineBytes, 'x'));
         }},
    };
    // Starts at 1 for the connection made by open(), and each case adds one reconnection.
    std::size_t accepted = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        listener->log.clear();
        c.cut();
        ASSERT_TRUE(heard("paused"));
        // Both failures use the ordinary back-off, so the first retry comes after 1 second.
        time.advance(1);
        ASSERT_TRUE(heard("resumed"));
        EXPECT_EQ(stream.acceptedCount(), ++accepted);
        stream.send(kClient, std::string("after ") + c.name);
        ASSERT_TRUE(heard(std::string("common after ") + c.name));
    }
}

// A signature opens only its own client's stream, and only for a while.
TEST_F(RealtimeClientTest, TheServiceRefusesAnotherClientsOrAStaleSignature) {
    // Timestamps are built in milliseconds around the current time, and the stale and future cases
    // fall 1000 ms outside the signature lifetime in each direction.
    const long long now = foundation::nowMilliseconds();
    const long long lifetime = zvtest::FixtureEventStream::kSignatureLifetimeMs;
    const struct {
        const char* name;
        const char* signedFor;
        long long timestamp;
    } cases[] = {
        {"another client", "client-8", now},
        {"stale", kClient, now - lifetime - 1000},
        {"from the future", kClient, now + lifetime + 1000},
    };
    // Sends raw requests that bypass the client, so only the signature differs from a valid
    // request for kClient.
    http::HttpClient http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http::Request request;
        request.url = stream.url() + "?clientId=" + kClient;
        request.headers = {{"X-RT-Id", kAppId},
                           {"X-RT-Sign", kits::EventStreamRealtimeClient::signature(
                                             kKey, c.signedFor, c.timestamp)}};
        EXPECT_EQ(http.sendSync(request).response.status, 401);
    }
    // None of the forged requests was accepted as a stream connection.
    EXPECT_EQ(stream.acceptedCount(), 0u);
    // The client signs each connection afresh: a reconnect long after the
    // first sign-in is accepted.
    ASSERT_FALSE(open());
    // Jumping the clock an hour ahead puts the first signature's timestamp far outside the
    // lifetime. The reconnect is accepted only because it is signed again with the new time.
    time.clock().set(time.now() + 3600);
    stream.dropAll();
    ASSERT_TRUE(heard("paused"));
    time.advance(1);
    ASSERT_TRUE(heard("resumed"));
}

TEST_F(RealtimeClientTest, SignsWithTheKeyWithoutSendingIt) {
    ASSERT_FALSE(open());
    // The first recorded request is the one made by open().
    const auto request = server.requests("/rtm/stream").at(0);
    EXPECT_EQ(request.queryItems.at("clientId"), kClient);
    EXPECT_EQ(request.header("X-RT-Id"), kAppId);
    // The key must not appear in the URL target or in any header, only in the signature computed
    // from it.
    EXPECT_EQ(request.target.find(kKey), std::string::npos);
    for (const auto& [name, value] : request.headers)
        EXPECT_EQ(value.find(kKey), std::string::npos) << name;
}

}  // namespace
