#pragma once

#include <mutex>
#include <optional>
#include <string>

// PLACEHOLDER: sign-in state only; no real-time client, database, containers or call queue.
class ZVMessageManager {
  public:
    static ZVMessageManager& sharedInstance();

    // Signs in with the message user id; an empty id is ignored and an
    // existing sign-in is closed first.
    void loginByMessageUserId(const std::optional<std::string>& messageUserId);
    // logout(false).
    void logout();
    // keepClient: leave the real-time client open (process exit).
    void logout(bool keepClient);
    // At termination: logout(true) while signed in.
    void close();
    void onAppEnterBackground() {}
    void onAppBecomeActive() {}

    bool isLoginedForMsg() const;
    std::optional<std::string> currentMessageUserId() const;

  private:
    ZVMessageManager() = default;

    mutable std::mutex mutex_;
    bool isLoginedForMsg_ = false;
    std::optional<std::string> currentMessageUserId_;
};
