#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVExtension.h"
#include "messaging/ZVSystemMessage.h"

class Story;
class ZVMessage;
class ZVMessageContainerEventModel;

// Told on the main queue when some event's unread count changed.
class ZVMessageContainerEventDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMessageContainerEventDelegate";
    virtual void onEventMessageCountNewUpdate() {}
};

// One event the user published, with the replies and likes that came back
// to it. Stored through its twin ZVMessageContainerEventModel. No lock.
class ZVMessageContainerEvent : public std::enable_shared_from_this<ZVMessageContainerEvent> {
  public:
    ZVMessageContainerEvent() = default;

    // A stored event; its message is looked up at once, by server id or,
    // for an event that never reached the server, by local id (a message
    // found still sending is then marked failed).
    static std::shared_ptr<ZVMessageContainerEvent> initWithModel(
        const ZVMessageContainerEventModel& model);
    // A newly published event: event id 0, a new local id.
    static std::shared_ptr<ZVMessageContainerEvent> initWithEventMessage(
        std::shared_ptr<ZVMessage> eventMessage, std::shared_ptr<Story> story);

    std::shared_ptr<ZVMessageContainerEventModel> getModel() const;

    // The page of stored replies older than lastCreateTime, through the
    // messaging core; always asked.
    void getMessage(std::optional<long long> lastCreateTime, long long count,
                    ZVMessagePageCallback finish);

    long long messageCountNew() const { return messageCountNew_; }
    // Tells every ZVMessageContainerEventDelegate when the value changed.
    void setMessageCountNew(long long count);
    // Sets both unread counts to 0; when either was above 0, stores the event
    // (by event id) and tells the messaging core's observers.
    void clearMessageCountNew();

    std::optional<long long> eventId;  // 0 until the server assigned one
    long long likeCountNew = 0;
    std::shared_ptr<ZVMessage> eventMessage;
    std::optional<long long> lastUpdateTime;  // ms since 1970
    std::optional<long long> createTime;      // the event message's
    std::optional<std::string> localEventId;
    long long replysCount = 0;
    long long likeCount = 0;
    std::shared_ptr<Story> story;  // while it is sent; not stored
    // Set once the event is deleted (under the messaging core's lock): a
    // publish still running stops and never files it again.
    bool deleted = false;

  private:
    long long messageCountNew_ = 0;
};

// The events row of the messages tab, standing for all published events.
class ZVMessageContainerEventEntry {
  public:
    bool hasNewLike = false;
    std::shared_ptr<ZVMessageContainerEvent> lastUpdateEvent;
    std::optional<long long> lastUpdateTime;
};
