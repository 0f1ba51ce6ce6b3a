#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVExtension.h"
#include "messaging/ZVSystemMessage.h"

class ZVMessage;
class ZVMessageContainerConversation;
class ZVMessageContainerEvent;
class ZVMessageDatabase;
class ZVMessageModel;

// Observers of the messaging core on the bus; every method is optional and
// called on the main queue.
class ZVMessageManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMessageManagerDelegate";
    // A conversation was saved or its unread count cleared.
    virtual void onUpdateConversation(
        const std::shared_ptr<ZVMessageContainerConversation>& conversation) {}
    // An event got a new like or its unread count was cleared.
    virtual void onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>& event) {}
};

// PLACEHOLDER: no real-time client, inbound reader, container loading, call queue or sending.
// Here: sign-in with the user's database and ticket cache, lookups, container saves, pages without
// time separators or replied events, and the kind tests.
class ZVMessageManager {
  public:
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;
    using MessagePtr = std::shared_ptr<ZVMessage>;
    using ConversationPtr = std::shared_ptr<ZVMessageContainerConversation>;
    using EventPtr = std::shared_ptr<ZVMessageContainerEvent>;

    static ZVMessageManager& sharedInstance();

    // Signs in with the message user id: a new ticket cache, the user's
    // message database, empty container tables. An empty id is ignored and
    // an existing sign-in is closed first.
    void loginByMessageUserId(const std::optional<std::string>& messageUserId);
    // logout(false).
    void logout();
    // keepClient: leave the real-time client open (process exit).
    void logout(bool keepClient);
    // At termination: logout(true) while signed in.
    void close();
    void onAppEnterBackground() {}
    void onAppBecomeActive() {}
    // Status 3 (a call that could not be shown) marks the call message's status and stores it;
    // without the call queue nothing else is started.
    void setMessageVoiceProcessStatus(long long status, const MessagePtr& message);

    bool isLoginedForMsg() const;
    std::optional<std::string> currentMessageUserId() const;
    // The signed-in user's database; after sign-out the last one, closed.
    std::shared_ptr<ZVMessageDatabase> database() const;

    // The kind chooser.
    MessagePtr messageModelToObject(const ZVMessageModel& model) const;

    // Stored messages by server or local id, made with the kind chooser;
    // finish gets none when nothing is stored. Called at once, on this
    // thread; never without a database.
    void getMessageById(const Text& messageId, const std::function<void(MessagePtr)>& finish);
    void getMessageByLocalId(const Text& localMessageId,
                             const std::function<void(MessagePtr)>& finish);
    // Pages of a conversation (oldest first) and of an event's replies
    // (newest first); finish runs on a background queue.
    void getMessageByConversationId(Number conversationId, Number lastMessageCreateTime,
                                    long long count, ZVMessagePageCallback finish);
    void getMessageByEventId(Number eventId, Number lastMessageCreateTime, long long count,
                             ZVMessagePageCallback finish);

    // Rewrites a stored message from its serialised form.
    void updateMessage(const MessagePtr& message);
    // Marks a stored message answered; nothing for an empty id.
    void updateMessage(const Text& messageId, bool forRespond);

    // Stores a conversation (new when the table does not hold its id) and
    // tells the observers onUpdateConversation.
    void saveContainerConversation(const ConversationPtr& conversation);
    // Adds the event's row (isNew), or updates it by local or event id.
    void saveContainerEvent(const EventPtr& event, bool isNew, bool updateByLocalId);
    void forContainerConversationUpdate(const ConversationPtr& conversation);
    void forContainerEventUpdate(const EventPtr& event);
    ConversationPtr getConversationByConversationId(Number conversationId) const;

    // Kind tests: by the message's class (a subclass counts) and, for chat
    // messages, replies and ticket uses, its resource type (absent is 0).
    bool isEventMessage(const MessagePtr& message) const;
    bool isNormalTextMessage(const MessagePtr& message) const;
    // The kinds shown in a conversation.
    bool isMessageClass(const MessagePtr& message) const;
    bool isVoiceMessage(const MessagePtr& message) const;
    bool isVideoMessage(const MessagePtr& message) const;

  private:
    ZVMessageManager() = default;

    mutable std::mutex mutex_;
    bool isLoginedForMsg_ = false;
    std::optional<std::string> currentMessageUserId_;
    std::shared_ptr<ZVMessageDatabase> database_;
    std::optional<std::map<long long, ConversationPtr>> conversationDic_;
};
