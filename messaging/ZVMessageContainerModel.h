#pragma once

#include <optional>
#include <string>

// The stored twins of the message containers: one row each of the
// conversation and event tables of the message database.

class ZVMessageContainerConversationModel {
  public:
    std::optional<long long> conversationId;
    std::optional<long long> messageCountNew;
    std::optional<std::string> lastMessageId;  // the last message's server id
    std::optional<long long> connectUserId;
    std::optional<std::string> connectUserAvatarUrl;
    std::optional<std::string> connectUserNickname;
    std::optional<long long> lastUpdateTime;  // ms since 1970
    std::optional<long long> needRespondCount;
};

class ZVMessageContainerEventModel {
  public:
    std::optional<long long> eventId;
    std::optional<std::string> eventMessageId;  // the event message's server id
    std::optional<long long> lastUpdateTime;    // ms since 1970
    std::optional<long long> messageCountNew;
    std::optional<long long> likeCountNew;
    std::optional<long long> replysCount;
    std::optional<long long> likeCount;
    std::optional<std::string> localId;         // the container's local event id
    std::optional<std::string> localMessageId;  // the event message's local id
};
