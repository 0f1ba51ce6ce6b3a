/*
 * Helpers for HTTP client tests. makeRequest builds a request, and HttpTest starts a fixture
 * server before each test. run sends the request and waits for whichever callback fires, recording
 * the reply or error and whether it ran on the main run loop's thread. get does this for a GET to
 * a server path with a fresh client.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/http/HttpClient.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

inline http::Request makeRequest(std::string url, http::Method method = http::Method::Get,
                                 http::Parameters parameters = {}) {
    http::Request r;
    r.method = method;
    r.url = std::move(url);
    r.parameters = std::move(parameters);
    return r;
}

// A fresh home, manual time and a running fixture server.
class HttpTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { server.start(); }

    // What one request produced: done is set by either callback, and only the matching one of
    // reply or error is filled.
    struct Outcome {
        bool done = false;
        std::optional<nlohmann::json> reply;
        std::optional<foundation::Error> error;
        bool onMainThread = false;
    };

    // Sends a JSON request and pumps the main queue until it has answered.
    Outcome run(http::HttpClient& client, http::Request request) {
        Outcome out;
        client.request(
            std::move(request),
            [&](const nlohmann::json& reply) {
                out.reply = reply;
                out.onMainThread = foundation::RunLoop::main().isCurrentThread();
                out.done = true;
            },
            [&](const foundation::Error& error) {
                out.error = error;
                out.onMainThread = foundation::RunLoop::main().isCurrentThread();
                out.done = true;
            });
        // The callbacks capture out by reference, so run must not return before done is set; a
        // timeout still fails the test here.
        EXPECT_TRUE(time.waitFor([&] { return out.done; }));
        return out;
    }

    Outcome get(const std::string& path, http::Parameters params = {}) {
        // A new client for each call, so no state carries over between requests.
        http::HttpClient client;
        return run(client, makeRequest(server.url(path), http::Method::Get, std::move(params)));
    }

    zvtest::FixtureServer server;
};
