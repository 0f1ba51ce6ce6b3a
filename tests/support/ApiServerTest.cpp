#include "tests/support/ApiServerTest.h"

#include <cctype>
#include <cstdlib>

namespace zvtest {

namespace {

std::string variableFor(const std::string& key) {
    std::string name = "ZORVEL_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

ApiServerTest::ApiServerTest() {
    server.start();
    server.setDnsAccount(kTestDnsAccountId, kTestDnsAccountKey);
    setSetting("api_host", server.hostAndPort());
    setSetting("httpdns_service_url", server.url());
    setSetting("httpdns_account_id", kTestDnsAccountId);
    setSetting("httpdns_account_key", kTestDnsAccountKey);
    setSetting("test_api_host", "test-api.zorvel.invalid");
    setSetting("api_key", kTestApiKey);
    setSetting("signing_secret", kTestSigningSecret);
    setSetting("password_key", kTestPasswordKey);
    setSetting("storage_region_host", server.hostAndPort());
    setSetting("storage_access_key_id", kTestStorageKeyId);
    setSetting("storage_access_key_secret", kTestStorageKeySecret);
    setSetting("avatar_host", "avatar.zorvel.invalid");
    setSetting("image_host", "image.zorvel.invalid");
    setSetting("video_host", "video.zorvel.invalid");
    setSetting("realtime_stream_url", server.url("/rtm/stream"));
    // What the messaging core asks by itself after every sign-in: the event
    // history when no event is stored, and soon a stranger call. Tests that
    // care script their own replies.
    server.on("POST", "/event/listByPage4Client",
              FixtureReply::json(R"({"status":0,"data":{"messages":[],"hasMore":false}})"));
    server.on("POST", "/recommendCall/list", FixtureReply::json(R"({"status":0,"data":[]})"));
    // Every sign-in asks for the followed channels; by default there are none.
    server.on("POST", "/channel/list",
              FixtureReply::json(R"({"status":0,"message":"ok","data":[]})"));
}

ApiServerTest::~ApiServerTest() {
    server.stop();
    for (const auto& [name, value] : saved_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ApiServerTest::setSetting(const std::string& key, const std::string& value) {
    const std::string name = variableFor(key);
    if (!saved_.count(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace zvtest
