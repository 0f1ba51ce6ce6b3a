#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Resolves the API host and builds absolute URLs on it. Queries block: call
// them from a background queue only.
class ZVDNSManager {
  public:
    // Answers the addresses of a host name, best first; possibly none.
    using Resolver = std::function<std::vector<std::string>(const std::string& host)>;

    static ZVDNSManager& sharedInstance();

    // The first address the resolver answers for the API host (the test API
    // host in the debug environment), with that host's port; none when the
    // answer is empty. The argument is not used.
    std::optional<std::string> queryIpFromHost(const std::string& host);

    // "http://" + the address (the given host when there is none) + path.
    std::string queryAbsoluteUrlForHost(const std::string& host, const std::string& relativeUrl);

    Resolver dns() const;
    void setDns(Resolver dns);

  private:
    ZVDNSManager();

    mutable std::mutex mutex_;
    Resolver dns_;
};
