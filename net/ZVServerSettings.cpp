#include "net/ZVServerSettings.h"

#include <cctype>
#include <cstdlib>

namespace {

// ZORVEL_<KEY>; never logged.
std::string setting(const char* key) {
    std::string name = "ZORVEL_";
    for (const char* c = key; *c; ++c) name += static_cast<char>(std::toupper(*c));
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

}  // namespace

std::string ZVServerSettings::apiHost() {
    return setting("api_host");
}
std::string ZVServerSettings::testApiHost() {
    return setting("test_api_host");
}
std::string ZVServerSettings::webHost() {
    return setting("web_host");
}
std::string ZVServerSettings::staticPageHost() {
    return setting("static_page_host");
}
std::string ZVServerSettings::apiKey() {
    return setting("api_key");
}
std::string ZVServerSettings::signingSecret() {
    return setting("signing_secret");
}
std::string ZVServerSettings::passwordKey() {
    return setting("password_key");
}
std::string ZVServerSettings::httpDnsServiceUrl() {
    return setting("httpdns_service_url");
}
std::string ZVServerSettings::httpDnsAccountId() {
    return setting("httpdns_account_id");
}
std::string ZVServerSettings::httpDnsAccountKey() {
    return setting("httpdns_account_key");
}
