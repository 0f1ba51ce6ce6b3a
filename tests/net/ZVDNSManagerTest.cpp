/*
 * Checks how ZVDNSManager builds an absolute URL from the configured API host and a path, putting
 * a resolved address in place of the host name. Each test either installs a resolver chain on the
 * shared manager through answer() or installs none, which leaves the default HTTP DNS lookup
 * against the fixture server. TearDown clears the resolver and the debug hook, because the manager
 * is one shared instance that outlives each test.
 */
#include "net/ZVDNSManager.h"

#include <gtest/gtest.h>

#include "net/ZVRequestHooks.h"
#include "platform/http/DnsResolver.h"
#include "tests/support/ApiServerTest.h"

namespace {

// Answers from a table, as a resolver would.
class TableResolver : public http::HostResolver {
  public:
    explicit TableResolver(std::map<std::string, std::vector<std::string>> table)
        : table_(std::move(table)) {}
    // An unknown host gets an empty address list, which stands for a lookup with no result.
    Answer resolve(const std::string& host) override {
        auto it = table_.find(host);
        return {it == table_.end() ? std::vector<std::string>{} : it->second, 60};
    }

  private:
    std::map<std::string, std::vector<std::string>> table_;
};

class ZVDNSManagerTest : public zvtest::ApiServerTest {
  protected:
    void SetUp() override {
        // The API host carries a port and the test host carries none, so each URL shows whose port
        // was used.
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
        ZVDNSManager::sharedInstance().setDns(
            std::make_shared<http::DnsResolver>(std::vector<std::shared_ptr<http::HostResolver>>{
                std::make_shared<TableResolver>(std::move(table))}));
    }
};

TEST_F(ZVDNSManagerTest, FirstAddressOfTheApiHostWithItsPort) {
    // Only the first of two addresses is used, and the port from the setting is kept; an IPv6
    // answer is wrapped in brackets.
    answer({{"api.zorvel.invalid", {"10.0.0.5", "10.0.0.6"}}});
    EXPECT_EQ(url(), "http://10.0.0.5:8080/user/7?x=1");
    answer({{"api.zorvel.invalid", {"fe80::1"}}});
    EXPECT_EQ(url(), "http://[fe80::1]:8080/user/7?x=1");
}

TEST_F(ZVDNSManagerTest, NoAddressKeepsTheGivenHostName) {
    answer({});
    EXPECT_EQ(url(), "http://api.zorvel.invalid:8080/user/7?x=1");
}

TEST_F(ZVDNSManagerTest, AnAddressNeedsNoResolution) {
    setSetting("api_host", "127.0.0.1:8080");
    // The table would map the literal address elsewhere, so the unchanged URL shows that a literal
    // skips the lookup.
    answer({{"127.0.0.1", {"10.9.9.9"}}});
    EXPECT_EQ(url(), "http://127.0.0.1:8080/user/7?x=1");
}

TEST_F(ZVDNSManagerTest, DefaultResolverAsksTheHttpDnsServiceOfTheSettings) {
    // No resolver is installed here, so the lookup goes to the fixture's DNS path, asking for the
    // host without its port.
    server.setDnsAnswer("api.zorvel.invalid", {"10.2.2.2"});
    EXPECT_EQ(url(), "http://10.2.2.2:8080/user/7?x=1");
    auto asked = server.requests(server.dnsPath());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryItems.at("host"), "api.zorvel.invalid");
}

TEST_F(ZVDNSManagerTest, DebugEnvironmentAsksForTheTestHost) {
    ZVRequestHooks::setDebugSource([] { return true; });
    answer({{"test-api.zorvel.invalid", {"10.1.1.1"}}, {"api.zorvel.invalid", {"10.0.0.5"}}});
    // The test host's address is used with no port, since its setting has none.
    EXPECT_EQ(url(), "http://10.1.1.1/user/7?x=1");
    // Without an address for the test host the request goes to the API host's name.
    answer({{"api.zorvel.invalid", {"10.0.0.5"}}});
    // The table still has an address for the API host, but this fallback keeps its name.
    EXPECT_EQ(url(), "http://api.zorvel.invalid:8080/user/7?x=1");
}

}  // namespace
