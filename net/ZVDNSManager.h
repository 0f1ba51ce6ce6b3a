#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace http {
class DnsResolver;
}

// Resolves the API host through the HTTP-DNS service, with the system
// resolver behind it, and builds absolute URLs on the API host. Queries
// block: call them from a background queue only.
class ZVDNSManager {
  public:
    static ZVDNSManager& sharedInstance();

    // The first address the resolver answers for the API host (the test API
    // host in the debug environment), with that host's port; none when the
    // answer is empty. The argument is not used.
    std::optional<std::string> queryIpFromHost(const std::string& host);

    // "http://" + the address (the given host when there is none) + path.
    std::string queryAbsoluteUrlForHost(const std::string& host, const std::string& relativeUrl);

    // The resolver: the HTTP-DNS service of the settings, then the system's.
    // Made from the settings on first use; setDns(nullptr) makes it afresh.
    std::shared_ptr<http::DnsResolver> dns();
    void setDns(std::shared_ptr<http::DnsResolver> dns);

  private:
    ZVDNSManager() = default;

    std::mutex mutex_;
    std::shared_ptr<http::DnsResolver> dns_;
};
