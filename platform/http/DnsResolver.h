#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// One source of addresses for host names. resolve() blocks; it answers
// address texts (IPv6 without brackets) and how long they may be kept.
class HostResolver {
  public:
    struct Answer {
        std::vector<std::string> addresses;  // empty: none known
        double ttl = 0;                      // seconds
    };
    virtual ~HostResolver() = default;
    virtual Answer resolve(const std::string& host) = 0;
};

// An HTTP-DNS service: GET <service>/<account>/d?host=<name>, answering
// {"host":..., "ips":[...], "ttl":N}. With an account key the query is signed
// (t = expiry in seconds, s = md5 of "host-key-t"); the key never travels.
// Anything but well-formed IP addresses in the answer is ignored.
class HttpDnsResolver final : public HostResolver {
  public:
    HttpDnsResolver(std::string serviceUrl, std::string accountId, std::string accountKey = {});
    void setTimeout(double seconds) { timeout_ = seconds; }
    Answer resolve(const std::string& host) override;

  private:
    std::string serviceUrl_;
    std::string accountId_;
    std::string accountKey_;
    double timeout_ = 3;
};

// The system's resolver (getaddrinfo); IPv4 addresses first. Names under
// .invalid answer nothing without a query.
class SystemResolver final : public HostResolver {
  public:
    static constexpr double kTtl = 60;
    Answer resolve(const std::string& host) override;
};

// An ordered list of resolvers with a cache. query() answers a fresh cached
// answer, or asks each resolver in turn and keeps the first answer that has
// addresses until its TTL runs out (by the main run loop's clock). It blocks:
// call it on a background queue. Thread-safe; the cache has its own lock and
// no lock is held while resolvers work.
class DnsResolver {
  public:
    explicit DnsResolver(std::vector<std::shared_ptr<HostResolver>> resolvers);

    std::vector<std::string> query(const std::string& host);
    void clearCache();

  private:
    struct Entry {
        std::vector<std::string> addresses;
        double expires = 0;
    };

    const std::vector<std::shared_ptr<HostResolver>> resolvers_;
    std::mutex mutex_;
    std::map<std::string, Entry> cache_;
};

// True for a textual IPv4 or IPv6 address.
bool isIpAddress(const std::string& text);
// Names under .invalid never resolve (RFC 6761): nothing asks anyone about them.
bool isUnderInvalid(std::string_view host);

}  // namespace http
