/*
 * Checks ZVRequestExecutor in two layers: the reply and transport-error handlers called directly,
 * and whole calls sent to the fixture server. handleReply reads the "status" of a JSON reply to
 * choose between the success and failure callbacks, and it may pass server codes to the
 * account-invalid hook. handleTransportError keeps the platform code, can wrap the text and can
 * log an analytics event. send builds the parameters, resolves the host through ZVDNSManager and
 * sends the request; the tests expect the callbacks, and the release of what they capture, on the
 * calling test thread. TearDown resets the hooks and the shared resolver, because they outlive a
 * test.
 */
#include "net/ZVRequestExecutor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

#include "net/OAuthUtil.h"
#include "net/ZVDNSManager.h"
#include "net/ZVParamHelp.h"
#include "net/ZVRequestHooks.h"
#include "platform/kits/analytics/Analytics.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/ReleaseProbe.h"
#include "tests/support/SignatureCheck.h"

namespace {

using json = nlohmann::json;
using foundation::Error;

// What reached the callbacks of one call.
struct Outcome {
    // The counts are atomic so that done() can be read while a call is in flight. Each callback
    // writes the other fields before it raises its count.
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
    std::optional<Error> error;
    json data;
    std::thread::id thread;

    // Both callbacks capture this, so an Outcome must outlive the call; every test that uses one
    // waits with finish before it goes out of scope.
    std::function<void()> success() {
        return [this] {
            thread = std::this_thread::get_id();
            ++successes;
        };
    }
    ZVFailure failure() {
        return [this](const Error& e) {
            thread = std::this_thread::get_id();
            error = e;
            ++failures;
        };
    }
    bool done() const { return successes + failures > 0; }
};

class ReplyHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hook hands out a checker that records every code it sees and treats only -1003 and
        // -1004 as an invalid account.
        ZVRequestHooks::setAccountInvalidCheck([this] {
            return [this](long code) {
                checked.push_back(code);
                return code == -1003 || code == -1004;
            };
        });
    }
    void TearDown() override { ZVRequestHooks::setAccountInvalidCheck(nullptr); }

    std::vector<long> checked;
};

TEST_F(ReplyHandlerTest, StatusDecidesBetweenSuccessAndServerFailure) {
    struct Case {
        const char* reply;
        bool success;
        const char* text;
        long code;
    };
    // Only a numeric status of 0, integer or floating, succeeds. The string "0" fails with code 0,
    // while the string "-1004" is read as code -1004. A non-string message such as 12 becomes its
    // text, and replies that are not objects fail with empty text and code 0.
    const Case cases[] = {
        {R"({"status": 0, "data": {"a": 1}})", true, "", 0},
        {R"({"status": 0})", true, "", 0},
        {R"({"status": 0.0})", true, "", 0},
        {R"({"status": "0", "message": "m"})", false, "m", 0},
        {R"({"message": "no status"})", false, "no status", 0},
        {R"({"status": null})", false, "", 0},
        {R"({"status": 17, "message": "密码错误"})", false, "密码错误", 17},
        {R"({"status": "-1004", "message": "x"})", false, "x", -1004},
        {R"({"status": 5, "message": 12})", false, "12", 5},
        {R"([1, 2, 3])", false, "", 0},
        {R"("text")", false, "", 0},
        {R"(null)", false, "", 0},
    };
    for (const auto& c : cases) {
        Outcome out;
        ZVRequestDescription d;
        ZVRequestExecutor::handleReply(
            d, true, json::parse(c.reply),
            [&](const json& data, const json&, const ZVFailure&) {
                out.data = data;
                ++out.successes;
            },
            out.failure());
        EXPECT_EQ(out.successes == 1, c.success) << c.reply;
        if (!c.success) {
            ASSERT_TRUE(out.error) << c.reply;
            EXPECT_EQ(out.error->text, c.text) << c.reply;
            EXPECT_EQ(out.error->code, c.code) << c.reply;
        }
    }
}

TEST_F(ReplyHandlerTest, SuccessGuardWithoutSuccessCallbackExaminesNothing) {
    ZVRequestDescription d;
    d.successGuard = true;
    d.accountCheck = true;
    Outcome out;
    // With successGuard set and false as the second argument, the reply is dropped: neither the
    // failure callback nor the account check runs, even though the status is -1003.
    ZVRequestExecutor::handleReply(d, false, json::parse(R"({"status": -1003, "message": "x"})"),
                                   nullptr, out.failure());
    EXPECT_EQ(out.failures, 0);
    EXPECT_TRUE(checked.empty());

    // The same reply with true reaches the failure callback once.
    ZVRequestExecutor::handleReply(d, true, json::parse(R"({"status": -1003, "message": "x"})"),
                                   nullptr, out.failure());
    EXPECT_EQ(out.failures, 1);
}

TEST_F(ReplyHandlerTest, AccountCheckSeesServerStatusesOnlyWhenOn) {
    for (bool on : {true, false}) {
        checked.clear();
        ZVRequestDescription d;
        d.accountCheck = on;
        Outcome out;
        // A failing status reaches the failure callback either way; the hook sees -1003 only when
        // accountCheck is on.
        ZVRequestExecutor::handleReply(d, true, json::parse(R"({"status": -1003})"), nullptr,
                                       out.failure());
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(checked, on ? std::vector<long>{-1003} : std::vector<long>{});
    }
}

TEST_F(ReplyHandlerTest, TransportFailuresAreWrappedAndCountedAsOptionsSay) {
    kits::Analytics::shared().reset();
    const Error transport("The request timed out.", -1001, "http");
    struct Case {
        bool event;
        bool wrap;
    };
    // Three of the four combinations: event with wrapping, wrapping alone, and event without
    // wrapping.
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        kits::Analytics::shared().reset();
        ZVRequestDescription d;
        d.transportEvent = c.event;
        d.wrapTransportError = c.wrap;
        d.accountCheck = true;
        Outcome out;
        ZVRequestExecutor::handleTransportError(d, transport, out.failure());
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->code, -1001);
        // Wrapping keeps the code and replaces the text with a fixed message that carries the code
        // in parentheses.
        EXPECT_EQ(out.error->text, c.wrap ? "网络请求错误(-1001)" : "The request timed out.");
        auto events = kits::Analytics::shared().events();
        if (c.event) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].id, "http_error");
            // The event carries the code as a decimal string attribute.
            EXPECT_EQ(events[0].attributes, (kits::Analytics::Attributes{{"code", "-1001"}}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
    // accountCheck was on in every case, yet the hook was never called.
    EXPECT_TRUE(checked.empty());  // the account check never sees transport codes
}

// Calls through the fixture server.
class RequestExecutorTest : public zvtest::ApiServerTest {
  protected:
    void SetUp() override {
        // Every request in these tests carries this device id unless the description turns the
        // header off.
        ZVRequestHooks::setDeviceIdSource([] { return std::string("DEVICE-1"); });
        kits::Analytics::shared().reset();
    }
    void TearDown() override {
        ZVRequestHooks::setDeviceIdSource(nullptr);
        ZVRequestHooks::setDebugSource(nullptr);
        ZVDNSManager::sharedInstance().setDns(nullptr);
    }

    // Waits through the fixture's time helper; false means no callback ran in time.
    bool finish(const Outcome& out) {
        return time.waitFor([&] { return out.done(); });
    }
};

TEST_F(RequestExecutorTest, PostsSignedSortedFormWithDeviceHeaderAndAnswersOnMain) {
    // requireSignature recomputes the signature under the test secret and refuses a mismatch, so a
    // success proves that the signature covers what the server decoded.
    server.handle("POST", "/login",
                  zvtest::requireSignature(zvtest::kTestSigningSecret,
                                           zvtest::FixtureReply::json(R"({"status": 0})")));
    auto params = ZVParamHelp::getParamForRequiredVariableDict(
        {{"mobile", 13800000000LL}, {"password", "a+b/c=="}, {"note", "a&b=c 中"}}, {}, true);
    Outcome out;
    ZVRequestExecutor::send(ZVRequestDescription(ZVHttpMethod::POST, "/login", params),
                            out.success(), out.failure());
    ASSERT_TRUE(finish(out));
    EXPECT_EQ(out.successes, 1) << (out.error ? out.error->text : "");
    // The success callback ran on the test thread, which acts as the main thread.
    EXPECT_EQ(out.thread, std::this_thread::get_id());

    auto request = server.lastRequest().value();
    EXPECT_EQ(request.header("deviceId"), "DEVICE-1");
    EXPECT_EQ(request.form.at("password"), "a+b/c==");
    EXPECT_EQ(request.form.at("note"), "a&b=c 中");
    EXPECT_EQ(request.form.at("mobile"), "13800000000");
    // Keys in signing order, the signature's "+", "/" and "=" escaped.
    EXPECT_EQ(request.body.substr(0, request.body.find('=')), "apikey");
    EXPECT_EQ(request.body.find("a+b"), std::string::npos);
    EXPECT_NE(request.body.find("password=a%2Bb%2Fc%3D%3D"), std::string::npos);
}

TEST_F(RequestExecutorTest, TamperedSignatureIsRefusedByTheServer) {
    server.handle("POST", "/login",
                  zvtest::requireSignature(zvtest::kTestSigningSecret,
                                           zvtest::FixtureReply::json(R"({"status": 0})")));
    auto params = ZVParamHelp::getParamForRequiredVariableDict({{"uid", 1}}, {}, true);
    (*params)["uid"] = 2;  // changed after signing
    Outcome out;
    ZVRequestExecutor::send(ZVRequestDescription(ZVHttpMethod::POST, "/login", params),
                            out.success(), out.failure());
    ASSERT_TRUE(finish(out));
    ASSERT_TRUE(out.error);
    // The fixture's signature refusal arrives as a server failure carrying its status 4001 as the
    // code.
    EXPECT_EQ(out.error->code, 4001);
    EXPECT_EQ(out.error->text, "签名错误");
}

TEST_F(RequestExecutorTest, MethodsCarryParametersWhereTheyBelong) {
    server.on("*", "/thing", zvtest::FixtureReply::json(R"({"status": 0})"));
    for (ZVHttpMethod method : {ZVHttpMethod::GET, ZVHttpMethod::PUT}) {
        server.clearRequests();
        Outcome out;
        ZVRequestDescription d(method, "/thing",
                               std::make_shared<ZVParams>(ZVParams{{"token", "t k"}, {"n", 3}}));
        d.deviceHeader = false;
        ZVRequestExecutor::send(d, out.success(), out.failure());
        ASSERT_TRUE(finish(out));
        auto request = server.lastRequest().value();
        EXPECT_FALSE(request.hasHeader("deviceId"));
        // GET carries the parameters in the query and PUT in the form body.
        const auto& where = method == ZVHttpMethod::GET ? request.queryItems : request.form;
        EXPECT_EQ(where.at("token"), "t k");
        EXPECT_EQ(where.at("n"), "3");
        EXPECT_EQ(request.method, method == ZVHttpMethod::GET ? "GET" : "PUT");
    }
}

TEST_F(RequestExecutorTest, NoParametersMeansNoBody) {
    server.on("POST", "/empty", zvtest::FixtureReply::json(R"({"status": 0})"));
    Outcome out;
    // No parameter map is given, so nothing is written to the body.
    ZVRequestExecutor::send(ZVRequestDescription(ZVHttpMethod::POST, "/empty"), out.success(),
                            out.failure());
    ASSERT_TRUE(finish(out));
    EXPECT_TRUE(server.lastRequest()->body.empty());
}

TEST_F(RequestExecutorTest, TransportFailuresCarryThePlatformCodes) {
    struct Case {
        const char* path;
        zvtest::FixtureReply reply;
        long code;
    };
    zvtest::FixtureReply stalled = zvtest::FixtureReply::json(R"({"status": 0})");
    stalled.stall = true;
    // An HTTP 500 gives -1011, an HTML reply gives -1016, and a stalled reply cut off by a 0.3 s
    // timeout gives -1001. Each one is wrapped, logs one http_error event and fails on the test
    // thread.
    const Case cases[] = {
        {"/error", zvtest::FixtureReply::json(R"({"status": 0})", 500), -1011},
        {"/html", zvtest::FixtureReply::text("<html></html>", "text/html"), -1016},
        {"/stall", stalled, -1001},
    };
    for (const auto& c : cases) {
        kits::Analytics::shared().reset();
        server.on("POST", c.path, c.reply);
        ZVRequestDescription d(ZVHttpMethod::POST, c.path);
        if (c.reply.stall) d.timeout = 0.3;  // the others answer, however slow the build
        Outcome out;
        ZVRequestExecutor::send(d, out.success(), out.failure());
        ASSERT_TRUE(finish(out)) << c.path;
        ASSERT_TRUE(out.error) << c.path;
        EXPECT_EQ(out.error->code, c.code) << c.path;
        EXPECT_EQ(out.error->text, "网络请求错误(" + std::to_string(c.code) + ")");
        EXPECT_EQ(out.thread, std::this_thread::get_id());
        EXPECT_EQ(kits::Analytics::shared().count("http_error"), 1u) << c.path;
    }
    // The stalled reply is held by the server until this call lets it go.
    server.releaseStalled();
}

TEST_F(RequestExecutorTest, ClosedPortFailsWithCannotConnect) {
    zvtest::FixtureServer closed;
    // Starting and then stopping a server yields a port that nothing listens on, so connecting
    // fails with -1004.
    closed.start();
    setSetting("api_host", closed.hostAndPort());
    closed.stop();
    Outcome out;
    ZVRequestExecutor::send(ZVRequestDescription(ZVHttpMethod::POST, "/login"), out.success(),
                            out.failure());
    ASSERT_TRUE(finish(out));
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code, -1004);
}

TEST_F(RequestExecutorTest, LateArgumentCheckFailsOnTheMainThreadAndSendsNothing) {
    ZVRequestDescription d(ZVHttpMethod::GET, "/user/1");
    // buildParameters runs after send is called, and its error ends the call before any request is
    // made.
    d.buildParameters = []() -> std::variant<ZVParamsPtr, Error> { return Error("参数错误", -1); };
    Outcome out;
    ZVRequestExecutor::send(d, out.success(), out.failure());
    ASSERT_TRUE(finish(out));
    EXPECT_EQ(out.error->text, "参数错误");
    EXPECT_EQ(out.thread, std::this_thread::get_id());
    EXPECT_TRUE(server.requests().empty());
}

// A caller's callbacks hold its screen until they have run: the executor lets
// them go on the main thread, whichever way the call ends.
TEST_F(RequestExecutorTest, WhatTheCallbacksHoldIsReleasedOnTheMainThread) {
    server.on("POST", "/ok", zvtest::FixtureReply::json(R"({"status":0})"));
    server.on("POST", "/gone", zvtest::FixtureReply::text("", "text/plain", 404));
    // In the first case the success callback holds the probe without ever running, and there is no
    // failure callback to report the late argument error.
    struct Case {
        const char* name;
        const char* path;
        bool lateArgumentError;
        bool withFailure;
    } cases[] = {
        {"late argument error, no failure callback", "/ok", true, false},
        {"answered", "/ok", false, true},
        {"refused", "/gone", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe state outlives the probe and records whether the release happened and whether
        // it happened on the main thread.
        auto probe = std::make_shared<zvtest::ReleaseProbe::State>();
        {
            // Once this block ends, the callbacks are the only owners of held, so its release
            // marks the moment the executor lets them go.
            auto held = std::make_shared<zvtest::ReleaseProbe>(probe);
            ZVRequestDescription d(ZVHttpMethod::POST, c.path);
            if (c.lateArgumentError)
                d.buildParameters = []() -> std::variant<ZVParamsPtr, Error> {
                    return Error("参数错误", -1);
                };
            ZVFailure failure;
            if (c.withFailure) failure = [held](const Error&) {};
            ZVRequestExecutor::send(d, [held] {}, failure);
        }
        ASSERT_TRUE(time.waitFor([&] { return probe->released.load(); }));
        EXPECT_TRUE(probe->onMain.load());
    }
}

TEST_F(RequestExecutorTest, MappingGivesValuesOrALocalFailure) {
    // Replies registered with once are served in order: the first with data, the second without.
    server.once("GET", "/record", zvtest::FixtureReply::json(R"({"status": 0, "data": {"n": 4}})"));
    server.once("GET", "/record", zvtest::FixtureReply::json(R"({"status": 0})"));
    ZVReplyMapping<long long> mapping = [](const json& data, const json&) -> ZVMapped<long long> {
        // A reply without "data" reaches the mapping as a non-object, and its Error goes to the
        // failure callback instead of the success callback.
        if (!data.is_object()) return Error("用户信息解析失败", -1);
        return data.value("n", 0LL);
    };
    for (const char* expected : {"4", "用户信息解析失败"}) {
        Outcome out;
        long long value = 0;
        ZVRequestExecutor::send<long long>(
            ZVRequestDescription(ZVHttpMethod::GET, "/record"), mapping,
            [&](long long v) {
                value = v;
                ++out.successes;
            },
            out.failure());
        ASSERT_TRUE(finish(out));
        EXPECT_EQ(out.error ? out.error->text : std::to_string(value), expected);
    }
}

TEST_F(RequestExecutorTest, DebugSwitchResolvesTheTestHost) {
    // The test host gets the fixture's port and, through the fixture's DNS answer, the local
    // address, so the call lands on the fixture server.
    setSetting("test_api_host", "test-api.zorvel.invalid:" + std::to_string(server.port()));
    server.setDnsAnswer("test-api.zorvel.invalid", {"127.0.0.1"});
    ZVRequestHooks::setDebugSource([] { return true; });
    server.on("POST", "/ping", zvtest::FixtureReply::json(R"({"status": 0})"));
    Outcome out;
    ZVRequestExecutor::send(ZVRequestDescription(ZVHttpMethod::POST, "/ping"), out.success(),
                            out.failure());
    ASSERT_TRUE(finish(out));
    EXPECT_EQ(out.successes, 1);
    // There is one DNS query, for the test host alone: the API host is not looked up while the
    // debug hook returns true.
    auto asked = server.requests(server.dnsPath());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryItems.at("host"), "test-api.zorvel.invalid");
}

}  // namespace
