/*
 * Resolves host names to address strings from pluggable sources: an HTTP-DNS service queried
 * through HttpClient, and the system's getaddrinfo. DnsResolver looks up the lowercased name in
 * its cache, then asks its resolvers in order and caches the first non-empty answer for that
 * answer's TTL. Textual IP addresses pass straight through, and names under .invalid get no
 * lookup.
 */
#include "platform/http/DnsResolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/crypto/Digest.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/http/HttpClient.h"

namespace http {

namespace {

// A service TTL is capped at one day; an answer without one is kept 60 seconds.
constexpr double kMaxTtl = 24 * 3600;
constexpr double kDefaultTtl = 60;
// How long a signed query stays valid, in seconds.
constexpr double kSignatureLifetime = 600;

}  // namespace

// Case and one trailing dot are ignored: "Foo.INVALID." matches, "invalidx" does not.
bool isUnderInvalid(std::string_view host) {
    std::string h = foundation::lowercased(host);
    if (!h.empty() && h.back() == '.') h.pop_back();
    return h == "invalid" || h.ends_with(".invalid");
}

// inet_pton takes only a complete textual address, so host names and bracketed IPv6 fail; the
// buffer is sized for the larger family.
bool isIpAddress(const std::string& text) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

HttpDnsResolver::HttpDnsResolver(std::string serviceUrl, std::string accountId,
                                 std::string accountKey)
    : serviceUrl_(std::move(serviceUrl)),
      accountId_(std::move(accountId)),
      accountKey_(std::move(accountKey)) {
    while (!serviceUrl_.empty() && serviceUrl_.back() == '/') serviceUrl_.pop_back();
}

// Blocks on sendSync. Any failure (transport, a status other than 200, a reply that isn't an
// object) yields an empty answer, which DnsResolver treats as no answer. Signing example: at now =
// 1000.4 the expiry is floor(1600.4) = 1600, so t is "1600" and s is md5Hex of "host-key-1600".
HostResolver::Answer HttpDnsResolver::resolve(const std::string& host) {
    Parameters parameters{{"host", host}};
    if (!accountKey_.empty()) {
        const auto expiry =
            static_cast<long long>(std::floor(foundation::nowSeconds() + kSignatureLifetime));
        const std::string t = std::to_string(expiry);
        parameters["t"] = t;
        parameters["s"] = crypto::md5Hex(host + "-" + accountKey_ + "-" + t);
    }
    Request request;
    request.url = serviceUrl_ + "/" + foundation::percentEncode(accountId_) + "/d";
    request.parameters = std::move(parameters);
    // The same short timeout bounds both connecting and idle time.
    request.timeout = timeout_;
    request.connectTimeout = timeout_;
    HttpClient client;
    const Result result = client.sendSync(std::move(request));
    Answer answer;
    if (!result.ok() || result.response.status != 200) return answer;

    const auto reply = foundation::parseJson(result.response.body);
    if (!reply.is_object()) return answer;
    if (auto ips = reply.find("ips"); ips != reply.end() && ips->is_array()) {
        for (const auto& ip : *ips)
            if (ip.is_string() && isIpAddress(ip.get<std::string>()))
                answer.addresses.push_back(ip.get<std::string>());
    }
    // A negative TTL clamps to 0, which DnsResolver does not cache; a missing or non-numeric one
    // gets the default.
    answer.ttl = kDefaultTtl;
    if (auto ttl = reply.find("ttl"); ttl != reply.end() && ttl->is_number())
        answer.ttl = std::clamp(ttl->get<double>(), 0.0, kMaxTtl);
    return answer;
}

// Duplicate addresses from getaddrinfo are dropped, and all IPv4 addresses come before IPv6, each
// group in the order given. A failed lookup gives an empty answer.
HostResolver::Answer SystemResolver::resolve(const std::string& host) {
    Answer answer;
    if (host.empty() || isUnderInvalid(host)) return answer;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return answer;
    std::vector<std::string> v4, v6;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ai_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text,
                      sizeof text);
            if (std::find(v4.begin(), v4.end(), text) == v4.end()) v4.emplace_back(text);
        } else if (a->ai_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, text,
                      sizeof text);
            if (std::find(v6.begin(), v6.end(), text) == v6.end()) v6.emplace_back(text);
        }
    }
    freeaddrinfo(list);
    answer.addresses = std::move(v4);
    answer.addresses.insert(answer.addresses.end(), v6.begin(), v6.end());
    answer.ttl = kTtl;
    return answer;
}

DnsResolver::DnsResolver(std::vector<std::shared_ptr<HostResolver>> resolvers)
    : resolvers_(std::move(resolvers)) {}

// The cache key is lowercased, but resolvers get the name as given. An expired entry is erased
// under the lock, and the lock is released before resolvers run. Two threads may therefore resolve
// the same name at once, and the later write wins. An answer with ttl 0 is returned but not
// cached.
std::vector<std::string> DnsResolver::query(const std::string& host) {
    if (isIpAddress(host)) return {host};
    const std::string key = foundation::lowercased(host);
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(key);
        if (it != cache_.end()) {
            if (foundation::RunLoop::main().now() < it->second.expires) return it->second.addresses;
            cache_.erase(it);
        }
    }
    for (const auto& resolver : resolvers_) {
        if (!resolver) continue;
        HostResolver::Answer answer = resolver->resolve(host);
        if (answer.addresses.empty()) continue;
        if (answer.ttl > 0) {
            std::lock_guard lock(mutex_);
            cache_[key] = Entry{answer.addresses, foundation::RunLoop::main().now() + answer.ttl};
        }
        return answer.addresses;
    }
    return {};
}

void DnsResolver::clearCache() {
    std::lock_guard lock(mutex_);
    cache_.clear();
}

}  // namespace http
