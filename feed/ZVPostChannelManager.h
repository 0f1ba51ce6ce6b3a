#pragma once

#include <mutex>
#include <optional>
#include <string>

// PLACEHOLDER: sign-in state only; no channel list, post database, paging or publishing.
class ZVPostChannelManager {
  public:
    static ZVPostChannelManager& sharedInstance();

    // Any id is taken, an empty one included; every call starts afresh.
    void loginByMessageUserId(const std::optional<std::string>& messageUserId);
    void logout();

    bool isLoginedForMsg() const;

  private:
    ZVPostChannelManager() = default;

    mutable std::mutex mutex_;
    bool isLoginedForMsg_ = false;
};
