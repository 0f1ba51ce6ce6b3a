#pragma once

#include <map>
#include <optional>
#include <string>

#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace zvtest {

// Test values of the server settings.
inline constexpr const char* kTestApiKey = "Qm4TrB8zHcE";
inline constexpr const char* kTestSigningSecret = "T3stS1gningSecretF0rTheFixtureServer0040";
inline constexpr const char* kTestPasswordKey = "Hv3Kp9TdRw2YmB6q";
inline constexpr const char* kTestStorageKeyId = "TestKeyId0000001";
inline constexpr const char* kTestStorageKeySecret = "TestKeySecretForTheFixture0030";
inline constexpr const char* kTestDnsAccountId = "139";
inline constexpr const char* kTestDnsAccountKey = "Ru!4Yk%p";

// A fresh home, manual time and a running fixture server that the API host,
// the HTTP-DNS service and the object storage settings point at. The public
// hosts ("avatar.zorvel.invalid", "image.zorvel.invalid", "video.zorvel.invalid")
// are refused without a lookup. The settings it changes are restored afterwards.
class ApiServerTest : public PlatformTest {
  protected:
    ApiServerTest();
    ~ApiServerTest() override;

    // Overrides one setting ("api_host") for this test.
    void setSetting(const std::string& key, const std::string& value);

    FixtureServer server;

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace zvtest
