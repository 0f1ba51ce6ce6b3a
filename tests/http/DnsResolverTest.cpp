/*
 * Tests DnsResolver, which asks a list of HostResolvers in order, keeps a non-empty answer for its
 * TTL, and otherwise moves on to the next resolver. Here the first is HttpDnsResolver against the
 * fixture server under account "139", and the second is a ScriptedResolver used as fallback. The
 * cases cover cache lifetime and case-insensitive lookup, each way the service's reply can be
 * unusable, address filtering, and a negative TTL. They also cover empty answers that are not
 * kept, literal addresses that skip every resolver, and the signed query form.
 */
#include <gtest/gtest.h>

#include "platform/crypto/Digest.h"
#include "platform/http/DnsResolver.h"
#include "tests/http/HttpFixture.h"

using http::DnsResolver;
using http::HostResolver;
using http::HttpDnsResolver;
using zvtest::FixtureReply;

namespace {

// A resolver that answers what the test says and counts its calls.
struct ScriptedResolver : HostResolver {
    // Returned unchanged by every call; SetUp fills it with one address and a 60-second TTL.
    Answer answer;
    int calls = 0;
    Answer resolve(const std::string&) override {
        ++calls;
        return answer;
    }
};

const std::string kHost = "api.zorvel.test";

}  // namespace

class DnsResolverTest : public HttpTest {
  protected:
    // Builds a service resolver on the fixture server under account "139"; passing a key makes its
    // queries signed, as the signing test checks.
    std::shared_ptr<HttpDnsResolver> service(std::string key = {}) {
        return std::make_shared<HttpDnsResolver>(server.url(), "139", std::move(key));
    }
    void SetUp() override {
        HttpTest::SetUp();
        server.setDnsAccount("139");
        fallback->answer = {{"192.0.2.9"}, 60};
    }
    // Counts requests the server saw on the service path, that is, how often the cache was missed.
    std::size_t serviceQueries() { return server.requests("/139/d").size(); }

    std::shared_ptr<ScriptedResolver> fallback = std::make_shared<ScriptedResolver>();
};

TEST_F(DnsResolverTest, ServiceAnswerIsUsedFirstAndKeptUntilItsTtlRunsOut) {
    server.setDnsAnswer(kHost, {"10.0.0.7", "10.0.0.8"}, 30);
    DnsResolver dns({service(), fallback});

    EXPECT_EQ(dns.query(kHost), (std::vector<std::string>{"10.0.0.7", "10.0.0.8"}));
    EXPECT_EQ(server.lastRequest()->queryItems.at("host"), kHost);
    // The service's answer changes, but the cached pair is still what query returns.
    server.setDnsAnswer(kHost, {"10.0.0.9"}, 30);
    // At 29 of the 30 seconds the entry is still fresh, and a name differing only in case finds
    // the same entry.
    time.advance(29);
    EXPECT_EQ(dns.query("API.zorvel.test"), (std::vector<std::string>{"10.0.0.7", "10.0.0.8"}));
    EXPECT_EQ(serviceQueries(), 1u);

    // At 30 seconds in all the entry has run out, so the service is asked again and the new
    // address comes back.
    time.advance(1);
    EXPECT_EQ(dns.query(kHost), (std::vector<std::string>{"10.0.0.9"}));
    EXPECT_EQ(serviceQueries(), 2u);
    EXPECT_EQ(fallback->calls, 0);

    // clearCache drops even a fresh entry, forcing a third service query.
    dns.clearCache();
    dns.query(kHost);
    EXPECT_EQ(serviceQueries(), 3u);
}

TEST_F(DnsResolverTest, FallsBackToTheNextResolverWhenTheServiceHasNoUsableAnswer) {
    struct Case {
        const char* name;
        std::optional<FixtureReply> reply;
        bool reachable;
    };
    const Case cases[] = {
        {"unknown name", FixtureReply::json(R"({"host":"api.zorvel.test","ips":[],"ttl":60})"),
         true},
        {"service down", std::nullopt, false},
        {"server error", FixtureReply::json("{}", 500), true},
        {"not json", FixtureReply::text("<html>", "text/html"), true},
        {"list at top", FixtureReply::json(R"(["10.0.0.1"])"), true},
        {"ips not a list", FixtureReply::json(R"({"ips":"10.0.0.1","ttl":60})"), true},
        {"no real address",
         FixtureReply::json(R"({"ips":["evil.example/x?","10.0.0.300",7,null],"ttl":60})"), true},
    };
    // Unscripted, the service would answer this.
    server.setDnsAnswer(kHost, {"10.0.0.1"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = server.url();
        // once scripts only the next reply on the path; the unreachable row scripts none and is
        // pointed at a port with nothing listening.
        if (c.reply) server.once("GET", "/139/d", *c.reply);
        if (!c.reachable) url = "http://127.0.0.1:" + std::to_string(zvtest::unusedLocalPort());
        fallback->calls = 0;
        // A new DnsResolver for each row keeps an earlier row's cache from answering.
        DnsResolver dns({std::make_shared<HttpDnsResolver>(url, "139"), fallback});
        EXPECT_EQ(dns.query(kHost), (std::vector<std::string>{"192.0.2.9"}));
        EXPECT_EQ(fallback->calls, 1);
    }
}

TEST_F(DnsResolverTest, OnlyWellFormedAddressesAreTakenAndTtlIsBounded) {
    server.once("GET", "/139/d",
                FixtureReply::json(R"({"ips":["10.1.1.1","x","2001:db8::1"],"ttl":-5})"));
    DnsResolver dns({service()});
    // "x" is dropped, while the IPv4 and IPv6 addresses pass in the reply's order.
    EXPECT_EQ(dns.query(kHost), (std::vector<std::string>{"10.1.1.1", "2001:db8::1"}));
    // A TTL below zero keeps nothing: the next query asks again.
    server.setDnsAnswer(kHost, {"10.1.1.2"}, 60);
    // The negative TTL left nothing cached, so this query reaches the service and sees the new
    // address.
    EXPECT_EQ(dns.query(kHost), (std::vector<std::string>{"10.1.1.2"}));
}

TEST_F(DnsResolverTest, NoAnswerAnywhereIsEmptyAndNotKept) {
    fallback->answer = {};
    DnsResolver dns({service(), fallback});
    EXPECT_TRUE(dns.query(kHost).empty());
    EXPECT_TRUE(dns.query(kHost).empty());
    // An empty result is not kept: two queries mean two service requests and two fallback calls.
    EXPECT_EQ(fallback->calls, 2);
    EXPECT_EQ(serviceQueries(), 2u);
}

TEST_F(DnsResolverTest, AddressesAnswerThemselvesWithoutAQuery) {
    DnsResolver dns({service(), fallback});
    // Literal IPv4 and IPv6 addresses come back as given, without asking any resolver.
    EXPECT_EQ(dns.query("127.0.0.1"), (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(dns.query("::1"), (std::vector<std::string>{"::1"}));
    EXPECT_EQ(serviceQueries(), 0u);
    EXPECT_EQ(fallback->calls, 0);
}

TEST_F(DnsResolverTest, SignedQueriesCarryAnExpiryAndADigestButNotTheKey) {
    const std::string key = "Ru!4Yk%p";
    server.setDnsAccount("139", key);
    server.setDnsAnswer(kHost, {"10.0.0.7"});

    EXPECT_EQ(DnsResolver({service(key)}).query(kHost), (std::vector<std::string>{"10.0.0.7"}));
    const auto request = *server.lastRequest();
    const std::string t = request.queryItems.at("t");
    // The expiry t is the test clock's current time plus 600 seconds.
    EXPECT_EQ(std::stoll(t), static_cast<long long>(time.now()) + 600);
    // s is the MD5 hex of host, key and t joined by "-", so the server can check it without being
    // sent the key.
    EXPECT_EQ(request.queryItems.at("s"), crypto::md5Hex(kHost + "-" + key + "-" + t));
    // The request target must not contain the key's opening characters.
    EXPECT_EQ(request.target.find("Ru"), std::string::npos);

    // The service refuses a wrong signature; the next resolver answers.
    DnsResolver wrong({service("other"), fallback});
    // The service refuses a signature made with another key, so the answer comes from the
    // fallback.
    EXPECT_EQ(wrong.query(kHost), (std::vector<std::string>{"192.0.2.9"}));
}

// Uses the real system resolver, so it asks only for local names and names under the reserved
// .invalid domain; localhost may come back as IPv4 or IPv6 first.
TEST(SystemResolverTest, AnswersLocalNamesAndRefusesInvalidOnes) {
    http::SystemResolver system;
    EXPECT_EQ(system.resolve("127.0.0.1").addresses, (std::vector<std::string>{"127.0.0.1"}));
    const auto local = system.resolve("localhost");
    ASSERT_FALSE(local.addresses.empty());
    EXPECT_TRUE(local.addresses.front() == "127.0.0.1" || local.addresses.front() == "::1");
    // System answers carry the fixed kTtl rather than a TTL from the lookup.
    EXPECT_EQ(local.ttl, http::SystemResolver::kTtl);
    EXPECT_TRUE(system.resolve("api.zorvel.invalid").addresses.empty());
    EXPECT_TRUE(system.resolve("").addresses.empty());
}
