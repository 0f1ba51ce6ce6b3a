#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "platform/foundation/Error.h"
#include "tests/support/ApiServerTest.h"

namespace accounttest {

using json = nlohmann::json;

// The "data" of a sign-in reply.
json accountData(long long uid, const std::string& token, const std::string& messageUserId,
                 json accountInfo = json::object());
// Variants of accountData(uid, token, messageUserId) whose user id or token
// cannot stand for a sign-in (no user, a wrong type, an impossible number or
// numeric text, a blank token), by name.
std::vector<std::pair<std::string, json>> accountDataNamingNobody(long long uid,
                                                                  const std::string& token,
                                                                  const std::string& messageUserId);
// A whole reply envelope.
std::string okReply(const json& data);
std::string errorReply(long status, const std::string& message);

// Records, in order, what the observers and callbacks heard, with the state
// of the messaging core and the post-channel manager at each moment.
class Recorder : public AccountManagerDelegate {
  public:
    void onLogin(const std::shared_ptr<UserInfo>& userInfo) override;
    void onLogout() override;
    void needAddUserInfo() override;
    void userInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) override;

    // "onLogin(handed=0)" style entries; callers add their own.
    void note(const std::string& entry) { log.push_back(entry); }
    std::vector<std::string> log;
};

// Every account test: the fixture server as the API host, fresh managers,
// no device token, a recorder on the bus.
class AccountTest : public zvtest::ApiServerTest {
  protected:
    AccountTest();
    ~AccountTest() override;

    AccountManager& manager() { return AccountManager::sharedAccountManager(); }
    // Writes MyUserInfo.data as a sign-in left it.
    void writeArchive(const UserInfo& info);
    UserInfo archivedUser(long long uid, const std::string& token, const std::string& messageUserId,
                          std::optional<long long> expiresAt);
    // Signs in through the server with this reply data.
    void signIn(const json& data);
    // The requests to a path, ignoring any others.
    std::vector<zvtest::FixtureRequest> sent(const std::string& path) const {
        return server.requests(path);
    }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }
    // Runs queued main-queue work that is already due.
    void settle() { time.runUntilIdle(); }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Captures one callback's outcome.
struct Result {
    bool done = false;
    bool onMainThread = false;
    std::optional<foundation::Error> error;
    std::function<void()> ok() {
        return [this] { finish(); };
    }
    std::function<void(const foundation::Error&)> fail() {
        return [this](const foundation::Error& e) {
            error = e;
            finish();
        };
    }

  private:
    void finish() {
        onMainThread = foundation::RunLoop::main().isCurrentThread();
        done = true;
    }
};

}  // namespace accounttest
