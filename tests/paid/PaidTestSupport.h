#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/Outcome.h"

namespace paidtest {

using json = nlohmann::json;

inline constexpr long long kMyUid = 7001;
inline constexpr const char* kMyToken = "tok/en+1";

std::string okReply(const json& data);
std::string errorReply(long status, const std::string& message);

// Every paid-content test: the fixture server as the API host and a user
// signed in with kMyUid and kMyToken.
class PaidTest : public zvtest::ApiServerTest {
  protected:
    PaidTest();
    ~PaidTest() override;

    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }
    bool isSignedIn() const;
    // Form of the only request to path; fails the test when there is none.
    std::map<std::string, std::string> formOf(const std::string& path) const;
};

using Outcome = zvtest::Outcome<>;

}  // namespace paidtest
