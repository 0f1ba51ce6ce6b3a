#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class ZVMessage;

// A received message that waits for an answer before it expires; the chat
// screens show it as a row with a countdown and answer it with a reply to
// eventId.
class ZVSystemMessageRespond {
  public:
    ZVSystemMessageRespond(std::optional<long long> eventId,
                           std::shared_ptr<ZVMessage> relatiedMessage,
                           std::optional<long long> expireTime, long long respondType,
                           std::optional<std::string> token)
        : eventId_(eventId),
          relatiedMessage_(std::move(relatiedMessage)),
          expireTime_(expireTime),
          respondType_(respondType),
          token_(std::move(token)) {}

    // The event to answer: set for story and picture events only.
    const std::optional<long long>& eventId() const { return eventId_; }
    const std::shared_ptr<ZVMessage>& relatiedMessage() const { return relatiedMessage_; }
    const std::optional<long long>& expireTime() const { return expireTime_; }  // ms
    long long respondType() const { return respondType_; }
    const std::optional<std::string>& token() const { return token_; }

  private:
    std::optional<long long> eventId_;
    std::shared_ptr<ZVMessage> relatiedMessage_;
    std::optional<long long> expireTime_;
    long long respondType_ = 0;
    std::optional<std::string> token_;
};

// A time separator in a chat's display list.
class ZVSystemMessageTime {
  public:
    explicit ZVSystemMessageTime(std::optional<long long> time) : time_(time) {}

    const std::optional<long long>& time() const { return time_; }  // ms since 1970
    // The relative date with time of day, from the whole second (milliseconds
    // are cut). Main thread.
    std::string getTimeString() const;

  private:
    std::optional<long long> time_;
};

// A chat's display list: messages and time separators, in display order.
using ZVMessageDisplayItem =
    std::variant<std::shared_ptr<ZVMessage>, std::shared_ptr<ZVSystemMessageTime>>;
using ZVMessageDisplayList = std::vector<ZVMessageDisplayItem>;
// A page of a chat: the display list, whether fewer messages than asked were
// found, and the create time of the oldest message of the page.
using ZVMessagePageCallback =
    std::function<void(ZVMessageDisplayList list, bool fewer, std::optional<long long> oldest)>;
