/*
 * Reads each host and key from the shared settings store by its fixed key. Nothing is cached, so
 * every call reads the store again.
 */
#include "net/ZVServerSettings.h"

#include "platform/foundation/Settings.h"

namespace {

std::string setting(const char* key) {
    // The empty default means callers get "" for an unset key, never an error.
    return foundation::Settings::shared().string(key, "");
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
