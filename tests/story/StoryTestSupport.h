#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/foundation/Error.h"
#include "tests/support/ApiServerTest.h"

namespace storytest {

using json = nlohmann::json;

constexpr long long kMyUid = 42;
constexpr const char* kMyToken = "tok-42";

std::string okReply(const json& data);
std::string errorReply(long status, const std::string& message);

// A fresh home, manual time, the fixture server as the API host and a user
// (uid 42) signed in.
class StoryTest : public zvtest::ApiServerTest {
  protected:
    StoryTest();
    ~StoryTest() override;

    void signIn(long long uid, const std::string& token);
    void signOut();
    void settle() { time.runUntilIdle(); }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }

    void serve(const std::string& method, const std::string& path, const json& data) {
        server.on(method, path, zvtest::FixtureReply::json(okReply(data)));
    }
    void serveError(const std::string& method, const std::string& path, long status,
                    const std::string& message) {
        server.on(method, path, zvtest::FixtureReply::json(errorReply(status, message)));
    }
    // The one request that reached a path.
    zvtest::FixtureRequest sent(const std::string& path);
    // Signed with the test secret, over every form key but "eventJson".
    static bool signedRight(zvtest::FixtureRequest request);
    // The form keys beside the common signed ones.
    static std::set<std::string> ownKeys(const zvtest::FixtureRequest& request);
};

// Captures one callback pair's outcome.
template <class... V>
struct Outcome {
    bool done = false;
    std::optional<std::tuple<V...>> values;
    std::optional<foundation::Error> error;
    bool onMainThread = true;

    std::function<void(V...)> ok();
    std::function<void(const foundation::Error&)> fail();
    template <std::size_t I = 0>
    auto& value() {
        return std::get<I>(*values);
    }
};

bool isMainThread();

template <class... V>
std::function<void(V...)> Outcome<V...>::ok() {
    return [this](V... v) {
        onMainThread = onMainThread && isMainThread();
        done = true;
        values.emplace(std::move(v)...);
    };
}

template <class... V>
std::function<void(const foundation::Error&)> Outcome<V...>::fail() {
    return [this](const foundation::Error& e) {
        onMainThread = onMainThread && isMainThread();
        done = true;
        error = e;
    };
}

}  // namespace storytest
