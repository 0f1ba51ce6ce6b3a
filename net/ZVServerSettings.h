#pragma once

#include <string>

// The server's hosts and the application's keys. They are settings (never
// built into the code and never logged): resources/settings.json, each
// overridable by its ZORVEL_* environment variable.
class ZVServerSettings {
  public:
    // "host" or "host:port" of the API server and of its test environment.
    static std::string apiHost();
    static std::string testApiHost();
    // Hosts of the platform's web pages and static share pages.
    static std::string webHost();
    static std::string staticPageHost();

    // The 11-character "apikey" of every signed parameter set.
    static std::string apiKey();
    // The 40-character HMAC key of the request signature.
    static std::string signingSecret();

    // The 16-character key of the password cipher.
    static std::string passwordKey();

    // The HTTP-DNS service and its account, which resolve the API host.
    static std::string httpDnsServiceUrl();
    static std::string httpDnsAccountId();
    static std::string httpDnsAccountKey();
};
