/*
 * Turns the configured API host into one address for building request URLs. split separates the
 * host's name from its port, dns() builds the shared resolver lazily under the mutex,
 * queryIpFromHost resolves the name unless it is already an address and then puts the port back,
 * and queryAbsoluteUrlForHost uses the given host when resolution yields nothing.
 */
#include "net/ZVDNSManager.h"

#include "net/ZVRequestHooks.h"
#include "net/ZVServerSettings.h"
#include "platform/http/DnsResolver.h"

namespace {

struct HostAndPort {
    std::string name;
    std::string port;  // empty: the default
};

// "name", "name:port" or "[v6]:port".
HostAndPort split(const std::string& host) {
    // Bracketed IPv6 form: "[::1]:8080" has close at 4, so the name is "::1" and the rest ":8080"
    // gives port "8080"; a rest of only ":" gives no port.
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        // With no closing bracket the whole text is the name, with no port.
        if (close == std::string::npos) return {host, {}};
        auto rest = host.substr(close + 1);
        return {host.substr(1, close - 1), rest.size() > 1 && rest[0] == ':' ? rest.substr(1) : ""};
    }
    auto colon = host.rfind(':');
    // Two or more colons without brackets, as in a bare IPv6 address, mean there is no port;
    // "api:8080" splits into "api" and "8080".
    if (colon == std::string::npos || host.find(':') != colon) return {host, {}};
    return {host.substr(0, colon), host.substr(colon + 1)};
}

}  // namespace

ZVDNSManager& ZVDNSManager::sharedInstance() {
    static ZVDNSManager* instance = new ZVDNSManager();  // used by request threads until exit
    return *instance;
}

std::shared_ptr<http::DnsResolver> ZVDNSManager::dns() {
    // The same lock guards setDns, so concurrent first callers build a single resolver, and a
    // caller that holds the returned pointer keeps using the old resolver after a replacement.
    std::lock_guard lock(mutex_);
    if (!dns_) {
        std::vector<std::shared_ptr<http::HostResolver>> resolvers;
        const std::string service = ZVServerSettings::httpDnsServiceUrl();
        // Without a service URL the chain holds only the system resolver; when there is one, the
        // HTTP-DNS resolver is asked first.
        if (!service.empty())
            resolvers.push_back(std::make_shared<http::HttpDnsResolver>(
                service, ZVServerSettings::httpDnsAccountId(),
                ZVServerSettings::httpDnsAccountKey()));
        resolvers.push_back(std::make_shared<http::SystemResolver>());
        dns_ = std::make_shared<http::DnsResolver>(std::move(resolvers));
    }
    return dns_;
}

void ZVDNSManager::setDns(std::shared_ptr<http::DnsResolver> dns) {
    std::lock_guard lock(mutex_);
    dns_ = std::move(dns);
}

std::optional<std::string> ZVDNSManager::queryIpFromHost(const std::string&) {
    const std::string host =
        ZVRequestHooks::isDebug() ? ZVServerSettings::testApiHost() : ZVServerSettings::apiHost();
    HostAndPort target = split(host);
    // An empty configured host yields nothing, so queryAbsoluteUrlForHost falls back to the
    // caller's host.
    if (target.name.empty()) return std::nullopt;
    // An address needs no resolution.
    std::string address = target.name;
    if (!http::isIpAddress(address)) {
        // The lookup runs after dns() has released the lock, so a slow query does not hold up
        // setDns or other callers.
        std::vector<std::string> addresses = dns()->query(target.name);
        if (addresses.empty() || addresses.front().empty()) return std::nullopt;
        address = addresses.front();
    }
    // An IPv6 answer is bracketed again so the port and URL stay parseable: "::1" with port "8080"
    // becomes "[::1]:8080".
    if (address.find(':') != std::string::npos) address = "[" + address + "]";
    if (!target.port.empty()) address += ":" + target.port;
    return address;
}

std::string ZVDNSManager::queryAbsoluteUrlForHost(const std::string& host,
                                                  const std::string& relativeUrl) {
    auto address = queryIpFromHost(host);
    return "http://" + (address ? *address : host) + relativeUrl;
}
