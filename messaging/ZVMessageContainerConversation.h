#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVExtension.h"
#include "messaging/ZVSystemMessage.h"

class UserInfo;
class ZVMessage;
class ZVMessageContainerConversationModel;

// Told on the main queue when some conversation's unread count changed; the
// notice does not say which.
class ZVMessageContainerConversationDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMessageContainerConversationDelegate";
    virtual void onConversationMessageCountNewUpdate() {}
};

// One row of the messages tab: the conversation with one other user, its
// unread count and newest message. Stored through its twin
// ZVMessageContainerConversationModel. No lock.
class ZVMessageContainerConversation
    : public std::enable_shared_from_this<ZVMessageContainerConversation> {
  public:
    ZVMessageContainerConversation() = default;

    // A stored conversation; its last message is looked up at once (through
    // the messaging core, when it is signed in).
    static std::shared_ptr<ZVMessageContainerConversation> initWithModel(
        const ZVMessageContainerConversationModel& model);
    // A new conversation with the user (who is put into the user-information
    // cache): a local id, no conversation id yet.
    static std::shared_ptr<ZVMessageContainerConversation> initWithUserInfo(
        std::shared_ptr<UserInfo> userInfo);

    std::shared_ptr<ZVMessageContainerConversationModel> getModel() const;

    // The page of stored messages older than lastCreateTime, through the
    // messaging core. Without a conversation id nothing is asked and finish
    // is never called.
    void getMessage(std::optional<long long> lastCreateTime, long long count,
                    ZVMessagePageCallback finish);

    long long messageCountNew() const { return messageCountNew_; }
    // Tells every ZVMessageContainerConversationDelegate when the value changed.
    void setMessageCountNew(long long count);
    // Sets the count to 0; when it was above 0, stores the conversation and
    // tells the messaging core's observers.
    void clearMessageCountNew();

    std::optional<long long> conversationId;
    std::shared_ptr<ZVMessage> lastMessage;
    std::shared_ptr<UserInfo> connectUserInfo;
    std::optional<long long> lastUpdateTime;  // ms since 1970; the list's order
    long long needRespondCount = 0;
    std::optional<std::string> localConversationId;  // not stored

  private:
    long long messageCountNew_ = 0;
};
