#include "net/ZVDNSManager.h"

#include <gtest/gtest.h>

#include "net/ZVRequestHooks.h"
#include "tests/support/ApiServerTest.h"

namespace {

class ZVDNSManagerTest : public zvtest::ApiServerTest {
  protected:
    void SetUp() override {
        setSetting("api_host", "api.zorvel.invalid:8080");
        setSetting("test_api_host", "test-api.zorvel.invalid");
    }
    void TearDown() override {
        ZVDNSManager::sharedInstance().setDns(nullptr);
        ZVRequestHooks::setDebugSource(nullptr);
    }
    std::string url() {
        return ZVDNSManager::sharedInstance().queryAbsoluteUrlForHost("api.zorvel.invalid:8080",
                                                                      "/user/7?x=1");
    }
    void answer(std::map<std::string, std::vector<std::string>> table) {
        ZVDNSManager::sharedInstance().setDns([table](const std::string& host) {
            auto it = table.find(host);
            return it == table.end() ? std::vector<std::string>{} : it->second;
        });
    }
};

TEST_F(ZVDNSManagerTest, FirstAddressOfTheApiHostWithItsPort) {
    answer({{"api.zorvel.invalid", {"10.0.0.5", "10.0.0.6"}}});
    EXPECT_EQ(url(), "http://10.0.0.5:8080/user/7?x=1");
    answer({{"api.zorvel.invalid", {"fe80::1"}}});
    EXPECT_EQ(url(), "http://[fe80::1]:8080/user/7?x=1");
}

TEST_F(ZVDNSManagerTest, NoAddressKeepsTheGivenHostName) {
    EXPECT_EQ(url(), "http://api.zorvel.invalid:8080/user/7?x=1");  // no resolver at all
    answer({});
    EXPECT_EQ(url(), "http://api.zorvel.invalid:8080/user/7?x=1");
    answer({{"api.zorvel.invalid", {""}}});
    EXPECT_EQ(url(), "http://api.zorvel.invalid:8080/user/7?x=1");
}

TEST_F(ZVDNSManagerTest, DebugEnvironmentAsksForTheTestHost) {
    ZVRequestHooks::setDebugSource([] { return true; });
    answer({{"test-api.zorvel.invalid", {"10.1.1.1"}}, {"api.zorvel.invalid", {"10.0.0.5"}}});
    EXPECT_EQ(url(), "http://10.1.1.1/user/7?x=1");
    // Without an address for the test host the request goes to the API host's name.
    answer({{"api.zorvel.invalid", {"10.0.0.5"}}});
    EXPECT_EQ(url(), "http://api.zorvel.invalid:8080/user/7?x=1");
}

}  // namespace
