/*
 * Tests HttpClient end to end against the fixture server. It covers how parameters become a query
 * or a form body, which headers go out, which replies parse as JSON and which fail with which
 * code, and how transport failures map to codes. It also covers the blocking, raw-send, upload and
 * cancel paths. The fixture's run, get and makeRequest helpers send a request and collect its
 * reply or error, noting whether the callback ran on the main thread; server.lastRequest shows
 * what was sent. Completion runs on the main thread unless another queue is set, and what the
 * callbacks capture is released there too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/foundation/Json.h"
#include "platform/http/HttpError.h"
#include "tests/http/HttpFixture.h"
#include "tests/support/ReleaseProbe.h"

using zvtest::FixtureReply;

class HttpClientTest : public HttpTest {};

TEST_F(HttpClientTest, GetPutsParametersInTheQueryAndSendsDefaultAndExtraHeaders) {
    server.on("GET", "/user/7", FixtureReply::json(R"({"status":0})"));
    http::HttpClient client;
    client.setHeader("deviceId", "D-1");
    http::Request r;
    r.url = server.url("/user/7");
    // The parameters are given out of order, so the query has to sort them by key: "Name" before
    // the lower-case keys.
    r.parameters = {{"uid", "7"}, {"sig", "a+b/c="}, {"Name", "李"}};
    const auto out = run(client, r);

    ASSERT_TRUE(out.reply) << out.error->text;
    EXPECT_EQ((*out.reply)["status"], 0);
    const auto req = server.lastRequest();
    ASSERT_TRUE(req);
    EXPECT_EQ(req->method, "GET");
    // The query is form-encoded in key order, with "+", "/" and "=" escaped, and decodes back to
    // the original sig value.
    EXPECT_EQ(req->query, "Name=%E6%9D%8E&sig=a%2Bb%2Fc%3D&uid=7");
    EXPECT_EQ(req->queryItems.at("sig"), "a+b/c=");
    EXPECT_TRUE(req->body.empty());
    EXPECT_EQ(req->header("deviceId"), "D-1");
    // Accept-Language and a "Zorvel/" User-Agent go out without the caller setting them.
    EXPECT_FALSE(req->header("Accept-Language").empty());
    EXPECT_EQ(req->header("User-Agent").rfind("Zorvel/", 0), 0u);
}

TEST_F(HttpClientTest, PostAndPutSendTheFormInTheBody) {
    for (auto method : {http::Method::Post, http::Method::Put}) {
        const std::string name = method == http::Method::Post ? "POST" : "PUT";
        SCOPED_TRACE(name);
        // The server keeps requests across iterations; clearing them ensures lastRequest belongs
        // to this method.
        server.clearRequests();
        server.on(name, "/account", FixtureReply::json("{}"));
        http::HttpClient client;
        http::Request r;
        r.method = method;
        // The existing query item stays in the URL, and the parameters go only into the body,
        // sorted and encoded, with a form Content-Type.
        r.url = server.url("/account?existing=1");
        r.parameters = {{"password", "x=y&z"}, {"mobile", "138 0000"}};
        ASSERT_TRUE(run(client, r).reply);
        const auto req = server.lastRequest();
        ASSERT_TRUE(req);
        EXPECT_EQ(req->method, name);
        EXPECT_EQ(req->query, "existing=1");
        // mobile sorts before password, the space becomes %20, and "=" and "&" inside the value
        // are escaped.
        EXPECT_EQ(req->body, "mobile=138%200000&password=x%3Dy%26z");
        EXPECT_EQ(req->header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
        EXPECT_EQ(req->form.at("password"), "x=y&z");
    }
}

TEST_F(HttpClientTest, NoParametersMeansNoQueryAndNoBody) {
    server.on("POST", "/logout", FixtureReply::json("{}"));
    server.on("GET", "/api/getAllSysTags", FixtureReply::json("{}"));
    http::HttpClient client;
    // Without parameters a POST sends an empty body and no Content-Type, and a GET adds no "?" to
    // the target.
    ASSERT_TRUE(run(client, makeRequest(server.url("/logout"), http::Method::Post)).reply);
    auto req = server.lastRequest();
    EXPECT_TRUE(req->body.empty());
    EXPECT_FALSE(req->hasHeader("Content-Type"));
    ASSERT_TRUE(get("/api/getAllSysTags").reply);
    EXPECT_EQ(server.lastRequest()->target, "/api/getAllSysTags");
}

namespace {
// A reply nested depth levels deep: [[…[0]…]].
std::string nestedReply(std::size_t depth) {
    // Depth 3 gives "[[[0]]]".
    return std::string(depth, '[') + "0" + std::string(depth, ']');
}
}  // namespace

TEST_F(HttpClientTest, AcceptedRepliesArriveParsedOnTheMainThread) {
    // The expected value for the deepest accepted reply: 0 wrapped in kMaxJsonDepth arrays, the
    // same shape nestedReply(kMaxJsonDepth) spells out.
    nlohmann::json deepest = 0;
    for (std::size_t i = 0; i < foundation::kMaxJsonDepth; ++i)
        deepest = nlohmann::json::array({deepest});
    struct Case {
        std::string body;
        const char* contentType;
        nlohmann::json expected;
    };
    // JSON is accepted under application/json in any case and with parameters, under text/json and
    // under text/javascript. An empty body is accepted as null even under text/html.
    const Case cases[] = {
        {R"({"status":0,"data":{"a":[1,2]}})",
         "application/json",
         {{"status", 0}, {"data", {{"a", {1, 2}}}}}},
        {"[1,\"two\"]", "application/json; charset=utf-8", nlohmann::json::array({1, "two"})},
        {"42", "text/json", 42},
        {"\"text\"", "text/javascript", "text"},
        {"null", "APPLICATION/JSON", nullptr},
        {"", "text/html", nullptr},  // nothing to judge: no content
        {nestedReply(foundation::kMaxJsonDepth), "application/json", deepest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        server.on("GET", "/r", FixtureReply::text(c.body, c.contentType));
        const auto out = get("/r");
        ASSERT_TRUE(out.reply) << out.error->text;
        EXPECT_EQ(*out.reply, c.expected);
        EXPECT_TRUE(out.onMainThread);
    }
}

TEST_F(HttpClientTest, ReplyFailuresCarryThePlatformCodeAndStatus) {
    struct Case {
        const char* name;
        FixtureReply reply;
        long code;
        int status;
    };
    // Any status outside 2xx, 304 included, gives -1011 with that status. A 2xx whose content type
    // is not JSON gives -1016. A JSON type with a cut-off, trailing-garbage or too-deep body gives
    // -1017. kMaxJsonDepth levels parse in the earlier test, while one more is refused here.
    const Case cases[] = {
        {"server error", FixtureReply::json(R"({"status":0})", 500), -1011, 500},
        {"not found", FixtureReply::text("missing", "text/plain", 404), -1011, 404},
        {"not modified", FixtureReply::json("{}", 304), -1011, 304},
        {"html", FixtureReply::text("<html></html>", "text/html"), -1016, 200},
        {"no content type", FixtureReply::text("{}", ""), -1016, 200},
        {"bad json", FixtureReply::json("{\"status\":"), -1017, 200},
        {"trailing garbage", FixtureReply::json("{} x", 201), -1017, 201},
        // Copying a value recurses per level: this one would overflow the stack.
        {"nested 60,000 deep", FixtureReply::json(nestedReply(60000)), -1017, 200},
        {"one level too deep", FixtureReply::json(nestedReply(foundation::kMaxJsonDepth + 1)),
         -1017, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/e", c.reply);
        const auto out = get("/e");
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->code, c.code);
        EXPECT_EQ(out.error->httpStatus, c.status);
        EXPECT_EQ(out.error->domain, http::kErrorDomain);
        EXPECT_FALSE(out.error->text.empty());
        EXPECT_TRUE(out.onMainThread);
    }
}

TEST_F(HttpClientTest, TransportFailuresMapToThePlatformCodes) {
    FixtureReply stalled = FixtureReply::json("{}");
    stalled.stall = true;
    server.on("GET", "/stall", stalled);
    // Leading spaces make the body 4002 bytes, so the stall after 100 bytes falls mid-body.
    FixtureReply midBody = FixtureReply::json(std::string(4000, ' ') + "{}");
    midBody.stallAfterBytes = 100;
    server.on("GET", "/stall-body", midBody);
    FixtureReply dropped = FixtureReply::json(R"({"status":0,"padding":"xxxxxxxxxxxx"})");
    dropped.drop = true;
    server.on("GET", "/drop", dropped);

    struct Case {
        std::string url;
        long code;
    };
    // Stalling before the reply and during the body both time out. The dropped reply maps to a
    // lost connection and the closed port to a connect failure. The unresolvable names, the
    // unsupported scheme and the unparsable URL each get their own code.
    const Case cases[] = {
        {server.url("/stall"), http::kErrorTimedOut},
        {server.url("/stall-body"), http::kErrorTimedOut},
        {server.url("/drop"), http::kErrorNetworkConnectionLost},
        {"http://127.0.0.1:" + std::to_string(zvtest::unusedLocalPort()) + "/x",
         http::kErrorCannotConnectToHost},
        {"http://api.zorvel.invalid/x", http::kErrorCannotFindHost},
        {"http://INVALID./x", http::kErrorCannotFindHost},
        {"ftp://127.0.0.1/x", http::kErrorUnsupportedUrl},
        {"not a url", http::kErrorBadUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        http::HttpClient client;
        // Only the stalled answers wait for the time-out: a slow machine must
        // not turn the others into time-outs.
        client.setTimeout(c.code == http::kErrorTimedOut ? 0.3 : 30);
        const auto out = run(client, makeRequest(c.url));
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->code, c.code) << out.error->text;
        EXPECT_TRUE(out.onMainThread);
    }
    // Releases the held replies once every row has failed.
    server.releaseStalled();
}

TEST_F(HttpClientTest, SlowButMovingReplyIsNotATimeOut) {
    FixtureReply late = FixtureReply::json(R"({"late":true})");
    // A reply delayed 0.1 seconds, well inside the 5-second time-out, must still succeed.
    late.delay = 0.1;
    server.on("GET", "/late", late);
    http::HttpClient client;
    client.setTimeout(5);
    const auto out = run(client, makeRequest(server.url("/late")));
    ASSERT_TRUE(out.reply);
    EXPECT_EQ((*out.reply)["late"], true);
}

TEST_F(HttpClientTest, CompletionQueueCanBeAnotherQueue) {
    server.on("GET", "/q", FixtureReply::json("{}"));
    http::HttpClient client;
    client.setCompletionQueue(foundation::DispatchQueue::global());
    std::promise<bool> onMain;
    client.get(
        server.url("/q"), {},
        [&](const nlohmann::json&) {
            onMain.set_value(foundation::RunLoop::main().isCurrentThread());
        },
        nullptr);
    // get blocks until the success callback sets the promise; false means it ran on a global-queue
    // thread.
    EXPECT_FALSE(onMain.get_future().get());
}

TEST_F(HttpClientTest, BlockingRequestWorksFromABackgroundQueue) {
    server.on("POST", "/sync", FixtureReply::json(R"({"n":1})"));
    server.on("GET", "/sync-bad", FixtureReply::json("", 502));
    std::promise<std::pair<nlohmann::json, long>> answer;
    // requestSync runs on a background queue; it returns an error only on failure and writes the
    // reply into its json argument.
    foundation::DispatchQueue::global().async([&] {
        http::HttpClient client;
        nlohmann::json ok;
        auto error = client.requestSync(
            makeRequest(server.url("/sync"), http::Method::Post, {{"a", "1"}}), ok);
        nlohmann::json bad;
        auto failed = client.requestSync(makeRequest(server.url("/sync-bad")), bad);
        // Packs the first reply, or null if it failed, with the second call's code, or 0 if it
        // succeeded.
        answer.set_value({error ? nlohmann::json() : ok, failed ? failed->code : 0});
    });
    const auto [reply, code] = answer.get_future().get();
    EXPECT_EQ(reply["n"], 1);
    // A 502 with an empty body fails as bad server response, and the second request is the last
    // one the server saw.
    EXPECT_EQ(code, http::kErrorBadServerResponse);
    EXPECT_EQ(server.lastRequest()->path, "/sync-bad");
}

TEST_F(HttpClientTest, CancelEndsARequestWithCancelled) {
    FixtureReply stalled = FixtureReply::json("{}");
    stalled.stall = true;
    server.on("GET", "/hang", stalled);
    http::HttpClient client;
    std::optional<foundation::Error> error;
    bool succeeded = false;
    auto task = client.get(
        server.url("/hang"), {}, [&](const nlohmann::json&) { succeeded = true; },
        [&](const foundation::Error& e) { error = e; });
    // The cancel comes only after the server has the request, so it ends one in flight rather than
    // one not yet sent.
    ASSERT_TRUE(server.waitForRequests(1));
    task->cancel();
    ASSERT_TRUE(time.waitFor([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, http::kErrorCancelled);
    // After a cancel the success callback is never called.
    EXPECT_FALSE(succeeded);
    // Lets the held reply go after the assertions.
    server.releaseStalled();
}

TEST_F(HttpClientTest, RawSendReturnsAnyStatusWithHeadersAndBody) {
    FixtureReply reply = FixtureReply::text("<Error/>", "application/xml", 403);
    reply.headers = {{"ETag", "\"abc\""}};
    server.on("GET", "/raw", reply);
    http::HttpClient client;
    std::optional<http::Result> result;
    // send passes any status through: ok() here holds for a 403, whose status, headers and body
    // are all kept.
    client.send(makeRequest(server.url("/raw")), [&](const http::Result& r) { result = r; });
    ASSERT_TRUE(time.waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok());
    EXPECT_EQ(result->response.status, 403);
    EXPECT_EQ(result->response.body, "<Error/>");
    // Header lookup ignores case: "etag" finds "ETag".
    EXPECT_EQ(result->response.header("etag"), "\"abc\"");
    EXPECT_EQ(result->response.mimeType(), "application/xml");
}

TEST_F(HttpClientTest, UploadPutsRawBytesWithProgress) {
    server.on("PUT", "/bucket/key", FixtureReply::text("", "text/plain"));
    std::string bytes;
    for (int i = 0; i < 300'000; ++i) bytes.push_back(static_cast<char>(i % 251));
    http::HttpClient client;
    std::int64_t lastDone = 0, lastTotal = 0;
    std::optional<http::Result> result;
    client.upload(
        server.url("/bucket/key"), bytes, "image/jpeg", {{"Authorization", "OSS id:sig"}},
        [&](std::int64_t done, std::int64_t total) {
            // Progress must never go backwards, and the last call must report every byte sent out
            // of the full total.
            EXPECT_GE(done, lastDone);
            lastDone = done;
            lastTotal = total;
        },
        [&](const http::Result& r) { result = r; });
    ASSERT_TRUE(time.waitFor([&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok());
    EXPECT_EQ(result->response.status, 200);
    EXPECT_EQ(lastDone, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(lastTotal, static_cast<std::int64_t>(bytes.size()));
    const auto req = server.lastRequest();
    EXPECT_EQ(req->method, "PUT");
    EXPECT_EQ(req->body, bytes);
    EXPECT_EQ(req->header("Content-Type"), "image/jpeg");
    EXPECT_EQ(req->header("Authorization"), "OSS id:sig");
}

// Callers keep screens and request state alive in their callbacks; what the
// callbacks hold is released on the main thread once the answer is in, what
// the callback that was not called holds too.
TEST_F(HttpClientTest, WhatTheCallbacksHoldIsReleasedOnTheMainThread) {
    enum class Call { Request, Download };
    struct Case {
        const char* name;
        Call call;
        int status;  // the answer: success or failure
    } cases[] = {
        {"request answered", Call::Request, 200},
        {"request failed", Call::Request, 404},
        {"download answered", Call::Download, 200},
        {"download failed", Call::Download, 404},
    };
    server.on("GET", "/200", FixtureReply::json(R"({"status":0})"));
    server.on("GET", "/404", FixtureReply::text("", "text/plain", 404));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe state outlives the inner block, so it can observe when the ReleaseProbe is
        // destroyed and on which thread.
        auto probe = std::make_shared<zvtest::ReleaseProbe::State>();
        bool answered = false;
        {
            // Held by the callback that is not called: nothing but the
            // client's own clean-up lets it go.
            auto held = std::make_shared<zvtest::ReleaseProbe>(probe);
            const bool fails = c.status != 200;
            // Only the callback that will not be called holds the probe: the success lambda when
            // the status fails, the failure lambda when it succeeds.
            auto succeeded = [&answered, held = fails ? held : nullptr](auto&&...) {
                answered = true;
            };
            auto failed = [&answered, held = fails ? nullptr : held](const foundation::Error&) {
                answered = true;
            };
            // Drops the test's own reference, leaving the uncalled lambda's copy as the only
            // holder.
            held.reset();
            const std::string url = server.url("/" + std::to_string(c.status));
            // The client and the local lambdas go out of scope at the closing brace, before the
            // answer; the request still completes, so the copies it was given are what keep the
            // probe alive.
            http::HttpClient client;
            if (c.call == Call::Request)
                client.request(makeRequest(url), succeeded, failed);
            else
                client.download(url, home.path() / "file", nullptr, succeeded, failed);
        }
        ASSERT_TRUE(time.waitFor([&] { return answered; }));
        // After the answer arrives, the probe must be released, and its release must have happened
        // on the main thread.
        ASSERT_TRUE(time.waitFor([&] { return probe->released.load(); }));
        EXPECT_TRUE(probe->onMain.load());
    }
}
