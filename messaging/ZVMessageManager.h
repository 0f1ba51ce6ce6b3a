#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVExtension.h"
#include "messaging/ZVSystemMessage.h"
#include "net/ZVSignInScope.h"
#include "platform/foundation/Error.h"

namespace foundation {
class DispatchWorkItem;
}
class Story;
class UserInfo;
class ZVEventCountInfoModel;
class ZVMessage;
class ZVMessageContainerConversation;
class ZVMessageContainerEvent;
class ZVMessageContainerEventEntry;
class ZVMessageDatabase;
class ZVMessageModel;
class ZVSystemNotifyModel;
class ZVTicketMessage;

// One row of the conversation list: a conversation or the events row.
using ZVConversationListItem = std::variant<std::shared_ptr<ZVMessageContainerConversation>,
                                            std::shared_ptr<ZVMessageContainerEventEntry>>;

// Observers of the messaging core on the bus; every method is optional and
// called on the main queue.
class ZVMessageManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVMessageManagerDelegate";
    using Conversations = std::vector<std::shared_ptr<ZVMessageContainerConversation>>;
    using Events = std::vector<std::shared_ptr<ZVMessageContainerEvent>>;
    using Messages = std::vector<std::shared_ptr<ZVMessage>>;

    // The sorted conversation list: conversations and the events row.
    virtual void onContainerConversationListUpdate(
        const std::vector<ZVConversationListItem>& list) {}
    // The event containers, newest first.
    virtual void onContainerEventListUpdate(const Events& events) {}
    // A conversation was saved or its unread count cleared.
    virtual void onUpdateConversation(
        const std::shared_ptr<ZVMessageContainerConversation>& conversation) {}
    // An event got a new like or its unread count was cleared; none when the
    // liked event is not held.
    virtual void onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>& event) {}
    virtual void onUpdateEventEntry(const std::shared_ptr<ZVMessageContainerEventEntry>& entry) {}
    virtual void onMessageReceiveForConversation(long long conversationId,
                                                 const Messages& messageList) {}
    virtual void onMessageReceiveForEvent(long long eventId, const Messages& messageList) {}
    // Declared only; never sent.
    virtual void onLikeUpdateForEventContainer(
        const std::shared_ptr<ZVMessageContainerEvent>& event) {}
    virtual void onCallMessageShow(const std::shared_ptr<ZVMessage>& message, bool isCallIn,
                                   bool needPreCall) {}
    // Newest first.
    virtual void onStrangerMessageListUpdate(const Messages& messages) {}
    virtual void onMessageCallFinish(const std::shared_ptr<ZVMessage>& message) {}
    virtual void onNotifyShowCount(std::int64_t count) {}
    virtual void onEventMessageUploadFinish(const std::shared_ptr<ZVMessage>& message,
                                            bool success) {}
    virtual void onRespondEventMessageFinish(const std::shared_ptr<ZVMessage>& message,
                                             bool success,
                                             const std::optional<foundation::Error>& error) {}
};

// The messaging core: one object for the process. Between a sign-in by
// message user id and the next sign-out it holds the user's message
// database, the conversation and event containers with their unread counts,
// the call-message queue and the strangers' messages; it reads what the
// real-time client delivers and sends through the API.
//
// Entry points are called on the main thread unless said otherwise. The
// sending operations work on the global queue. The manager's fields are
// guarded by one lock, which is never held while the database or an observer
// is called; observers always hear from the main queue.
class ZVMessageManager {
  public:
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;
    using MessagePtr = std::shared_ptr<ZVMessage>;
    using MessageList = std::vector<MessagePtr>;
    using ModelPtr = std::shared_ptr<ZVMessageModel>;
    using ConversationPtr = std::shared_ptr<ZVMessageContainerConversation>;
    using EventPtr = std::shared_ptr<ZVMessageContainerEvent>;
    using EntryPtr = std::shared_ptr<ZVMessageContainerEventEntry>;
    using EventKey = std::variant<long long, std::string>;  // event id or local event id
    using Failure = std::function<void(const foundation::Error&)>;
    using Success = std::function<void()>;

    static ZVMessageManager& sharedInstance();

    // --- Sign-in and the real-time client -------------------------------

    // Signs in with the message user id (an existing sign-in of another id is
    // closed first); an empty id, or the id already signed in, is ignored.
    void loginByMessageUserId(const Text& messageUserId);
    // logout(false).
    void logout();
    // keepClient: leave the real-time client open (process exit). Otherwise
    // the unread notification number is cleared too.
    void logout(bool keepClient);
    // At termination: logout(true) while signed in.
    void close();
    void onAppEnterBackground() {}
    // While signed in: a stranger query in 15 seconds.
    void onAppBecomeActive();
    // Opens the real-time client under the client id, closing it first when
    // it was ever opened.
    void openClientWithClientId(const std::string& clientId,
                                std::function<void(bool, std::optional<foundation::Error>)> done);

    bool isLoginedForMsg() const;
    bool isClientOpened() const;
    Text currentMessageUserId() const;
    // The signed-in user's database; after sign-out the last one, closed.
    std::shared_ptr<ZVMessageDatabase> database() const;

    // --- Inbound ---------------------------------------------------------

    // One delivery of the real-time client: Base64 of a JSON array of
    // message and system elements (only the text before the first line feed).
    void receiveMessage(const Text& text);
    // The kind chooser.
    MessagePtr messageModelToObject(const ZVMessageModel& model) const;
    // Stores one message, files it into its container, tells observers.
    void submitMessage(const MessagePtr& message, const ModelPtr& model, const Text& msgContent);
    void processSystemInfo(const nlohmann::json& element);
    bool isStatusMessage(const MessagePtr& message) const;
    void updateStatusForStatusMessage(const MessagePtr& message);
    MessageList getMessageListForMessage(const MessagePtr& message) const;

    // --- Containers, counts and lookups -----------------------------------

    void loadEventsAndConversations();
    // Sorts and announces the conversation list; withEvents also the events.
    void sortContainerList(bool withEvents);
    void sortContainerList() { sortContainerList(true); }
    void sortMessageContainerList() { sortContainerList(false); }
    // By creation, newest first; none while the table is not loaded.
    std::optional<std::vector<EventPtr>> queryContainerEventList() const;

    std::int64_t getMessageContainerTotalNewCount() const;
    std::int64_t getContainerEventTotalNewCount() const;

    ConversationPtr getConversationByConversationId(Number conversationId) const;
    bool isConversationExist(Number conversationId) const;
    EventPtr getEventByEventId(Number eventId) const;
    // The held conversation with the user, else a new one that is not held.
    ConversationPtr getConversationByUserInfo(const std::shared_ptr<UserInfo>& userInfo) const;
    // The held conversation of the message, else a new one for its sender.
    ConversationPtr getConversationByMessage(const MessagePtr& message) const;

    // Stored messages by server or local id, made with the kind chooser;
    // finish gets none when nothing is stored. Called at once, on this
    // thread; never without a database.
    void getMessageById(const Text& messageId, const std::function<void(MessagePtr)>& finish);
    void getMessageByLocalId(const Text& localMessageId,
                             const std::function<void(MessagePtr)>& finish);
    // Pages of a conversation (oldest first, with time separators and the
    // replied events) and of an event's replies (newest first); finish runs
    // on a background queue. Never called without a database.
    void getMessageByConversationId(Number conversationId, Number lastMessageCreateTime,
                                    long long count, ZVMessagePageCallback finish);
    void getMessageByEventId(Number eventId, Number lastMessageCreateTime, long long count,
                             ZVMessagePageCallback finish);
    void getMessageListFromModelListForView(
        const std::vector<ModelPtr>& models, Number lastMessageTime, bool needExternMessage,
        const std::function<void(ZVMessageDisplayList)>& finish);
    bool messageNeedRespond(const MessagePtr& message) const;
    std::shared_ptr<ZVSystemMessageRespond> getSystemRespondMessageForMessage(
        const MessagePtr& message) const;

    void updateContainerConversation(const MessagePtr& message);
    void updateContainerConversationForLastMessage(const MessagePtr& message);
    void updateContainerEvent(const MessagePtr& message);
    void updateContainerEventForStatusMessage(const MessagePtr& message);
    void updateContainerEventEntry(const EventPtr& event);
    void updateContainerEventForNewLike(const EventPtr& event);
    // Stores a conversation (new when the table does not hold its id) and
    // tells the observers onUpdateConversation.
    void saveContainerConversation(const ConversationPtr& conversation);
    void saveContainerConversationToDatabase(const ConversationPtr& conversation, bool isNew);
    // Adds the event's row (isNew), or updates it by local or event id.
    void saveContainerEvent(const EventPtr& event, bool isNew, bool updateByLocalId);
    // The same in a given store (none: nothing).
    void saveContainerEventIn(const std::shared_ptr<ZVMessageDatabase>& db, const EventPtr& event,
                              bool isNew, bool updateByLocalId);
    void forContainerConversationUpdate(const ConversationPtr& conversation);
    void forContainerEventUpdate(const EventPtr& event);
    void forContainerEventEntryUpdate();
    void clearContainerEventEntryNewLike();
    EntryPtr containerEventEntry() const;
    // Forgets every event, held and stored.
    void deleteLocalEvent();

    // Rewrites a stored message from its serialised form.
    void updateMessage(const MessagePtr& message);
    // Marks a stored message answered; nothing for an empty id.
    void updateMessage(const Text& messageId, bool forRespond);
    // Rewrites the stored row of a message, in the strangers' or the message
    // table.
    void storeMessageRecord(const MessagePtr& message);

    // --- Call-message queue -------------------------------------------------

    void loadMediaTaskList();
    void saveMediaTaskList() {}
    // Admits a voice or video message from another user.
    void receiveCallMessage(const MessagePtr& message);
    // Fetches the voice file (an AMR file is turned into WAV) into the cache.
    void downloadVoiceMessage(const MessagePtr& message, Success success, Failure failure);
    bool isCallMessageExpire(const MessagePtr& message) const;
    void checkAndStartCallMessageFromTaskList();
    bool isMessageInTaskList(const MessagePtr& message) const;
    void refuseAllCallMessageFromTaskList();
    // 1 ringing, 2 answered, 3 declined, 4 missed, 5 ended.
    void setMessageVoiceProcessStatus(long long status, const MessagePtr& message);
    bool isCallMessagePreparingToCall(const MessagePtr& message) const;
    void syncVoiceMessageStatus(const MessagePtr& message);
    void setVoiceForbit(bool forbid);
    void setVoiceForbitWhileViewAppear() { setVoiceForbit(true); }
    void setVoiceDisforbitWhileViewDisappear() { setVoiceForbit(false); }
    void setVoiceNotDisturbForTimeInterval();
    bool isVoiceNotDisturb();
    // Replays a message as a call; NO while its voice file is fetched first.
    bool recallMessage(const MessagePtr& message, bool needPreCall,
                       std::function<void(std::optional<foundation::Error>)> onDownloadFinish);

    std::optional<MessageList> voiceMessageTaskList() const;
    MessagePtr currentCallMessage() const;
    std::int64_t voiceForbitCount() const;
    double voiceNotDisturbTime() const;

    // --- Strangers ------------------------------------------------------------

    void loadStrangerMessageList();
    void sortStrangerMessageList();
    void delayQueryNewStrangerMessage(std::int64_t seconds);
    void queryNewStrangerMessage();
    // Rings for a call and lists the message; its row is already stored.
    void submitStrangerMessage(const MessagePtr& message);
    void updateStrangerMessage(const MessagePtr& message);
    std::optional<MessageList> strangerMessageList() const;
    bool isDelayQueryingNewStrangerMessage() const;

    // --- System notifications -----------------------------------------------

    std::int64_t getNotifyShowCount() const;
    void clearNotifyShowCount();
    void queryNewNotify(
        std::function<void(std::vector<std::shared_ptr<ZVSystemNotifyModel>>)> success,
        Failure failure);
    void loadNotifyFromTimestamp(
        Number timestamp, long long count,
        std::function<void(std::vector<std::shared_ptr<ZVSystemNotifyModel>>)> finish);

    // --- Event likes, counters and history ------------------------------------

    void commitLikeCountForEventMessage(const MessagePtr& message, std::int64_t likeCount,
                                        Success success, Failure failure);
    void getEventCountInfoByEventId(
        Number eventId,
        std::function<void(std::shared_ptr<ZVEventCountInfoModel> now,
                           std::shared_ptr<ZVEventCountInfoModel> before)>
            success,
        Failure failure);
    // The page is filed off the main queue, each event once, and finish runs
    // on the main queue when it is stored; a page that lands after its user
    // signed out goes to that user's store and finish hears an empty page.
    void queryHistoryEvent(Number minEventId,
                           std::function<void(std::vector<EventPtr>, bool hasMore)> finish);

    // --- Sending ----------------------------------------------------------------

    void sendMessage(const MessagePtr& message, const ConversationPtr& conversation,
                     const MessagePtr& forRespondMessage, Success success, Failure failure);
    void sendSyncMessage(const MessagePtr& message, const ConversationPtr& conversation,
                         const MessagePtr& forRespondMessage, Success success, Failure failure);
    void respondText(const Text& text, const MessagePtr& forMessage, Success success,
                     Failure failure);
    void sendRespondEventMessage(const MessagePtr& message,
                                 std::function<void(Number eventId, Text messageId)> success,
                                 Failure failure);
    void sendTicket(const std::shared_ptr<ZVTicketMessage>& message, std::int64_t count,
                    Success success, Failure failure);
    void sendSyncTicket(const std::shared_ptr<ZVTicketMessage>& message, std::int64_t count,
                        Success success, Failure failure);
    void addCurrentUserInfoToMessage(const MessagePtr& message) const;
    // Uploads one file (1 picture, 2 voice, 3 video); success gets its URL.
    void delieverResource(const std::string& path, long long zorResourceType,
                          std::function<void(std::string url)> success, Failure failure);

    // --- Events ------------------------------------------------------------------

    void sendEventPicture(const MessagePtr& message, Success success, Failure failure);
    void sendSyncEventPicture(const MessagePtr& message, Success success, Failure failure);
    void sendEventVoice(const MessagePtr& message, Success success, Failure failure);
    void sendSyncEventVoice(const MessagePtr& message, Success success, Failure failure);
    void sendEventVideo(const MessagePtr& message, Success success, Failure failure);
    void sendSyncEventVideo(const MessagePtr& message, Success success, Failure failure);
    void sendEventStory(const std::shared_ptr<Story>& story, Success success, Failure failure);
    void sendSyncEventStory(const std::shared_ptr<Story>& story, Success success, Failure failure);
    void retrySendEvent(const EventPtr& event, Success success, Failure failure);
    void retrySendResourceEvent(const EventPtr& event, Success success, Failure failure);
    void retrySendEventStory(const EventPtr& event, Success success, Failure failure);
    // abandoned (when given) is asked before each upload and the request: a
    // true answer stops the delivery without a report.
    void delieverResourceEvent(const MessagePtr& message,
                               std::function<void(Number eventId, Text messageId)> success,
                               Failure failure, std::function<bool()> abandoned = nullptr);
    bool isEventDeleted(const EventPtr& event) const;
    // The server's delete of an event, for the signed-in user.
    void deleteServerEvent(Number eventId, Success success, Failure failure);
    void notifyEventMessageUpload(const MessagePtr& message, bool success);

    // --- Blessings ----------------------------------------------------------------

    // Group greeting (event type 5); success gets the share link and event id
    // on the main queue.
    void collectBlessForResource(const std::string& resource, long long resourceType,
                                 long long resourceDuration, const Text& title,
                                 const Text& description, const Text& coverPath,
                                 std::function<void(std::string shareUrl, Number eventId)> success,
                                 Failure failure);
    // Personal greeting: event type 7 for a video, else 6.
    void blessingForResource(const std::string& resource, long long resourceType,
                             long long resourceDuration, const Text& title, const Text& description,
                             const Text& coverPath,
                             std::function<void(std::string shareUrl, Number eventId)> success,
                             Failure failure);
    void asynEvent4BlessingForResource(const std::string& resource, long long resourceType,
                                       long long resourceDuration, const Text& title,
                                       const Text& description, const Text& coverPath,
                                       long long eventType,
                                       std::function<void(Number eventId)> success,
                                       Failure failure);
    void setPropertyForBlessing(Number eventId, const Text& title, const Text& password,
                                Success success, Failure failure);
    void asynSetPropertyForBlessing(Number eventId, const Text& title, const Text& password,
                                    Success success, Failure failure);

    // --- Deleting ------------------------------------------------------------------

    void deleteEvent(const EventPtr& event, Success success, Failure failure);
    void deleteSyncEvent(const EventPtr& event, Success success, Failure failure);
    void deleteConversation(Number conversationId);
    void deleteMessage(const MessagePtr& message);

    // --- Kind tests ----------------------------------------------------------------

    // By the message's class (a subclass counts) and, for chat messages,
    // replies and ticket uses, its resource type (absent is 0).
    bool isEventMessage(const MessagePtr& message) const;
    bool isNormalTextMessage(const MessagePtr& message) const;
    // The kinds shown in a conversation.
    bool isMessageClass(const MessagePtr& message) const;
    bool isVoiceMessage(const MessagePtr& message) const;
    bool isVideoMessage(const MessagePtr& message) const;

  private:
    ZVMessageManager();
    class ClientDelegate;

    using SignInTicket = ZVSignInScope<ZVMessageDatabase>::Ticket;
    SignInTicket signInTicket() const { return signIn_.ticket(); }
    bool isCurrentSignIn(const SignInTicket& ticket) const { return signIn_.isCurrent(ticket); }
    // The store of the user who started the work: the open one while that
    // sign-in lasts, else that user's file opened for the caller alone; none
    // for work started signed out.
    std::shared_ptr<ZVMessageDatabase> storeOf(const SignInTicket& ticket) const;

    // Milliseconds since 1970 by the run loop's clock.
    static long long nowMs();
    // The event table's key of a container: its event id when not 0, else
    // its local id; none without either.
    static std::optional<EventKey> keyOfEvent(const ZVMessageContainerEvent& event);
    // Calls the observers of ZVMessageManagerDelegate from the main queue.
    static void tellObservers(std::function<void(ZVMessageManagerDelegate&)> call);
    // A channel update goes on to the post-channel manager.
    void forwardChannelUpdate(const nlohmann::json& msg);
    // The body of a history page's success, on a background queue.
    void fileHistoryPage(const SignInTicket& signIn, const std::vector<ModelPtr>& models,
                         bool hasMore,
                         const std::function<void(std::vector<EventPtr>, bool)>& finish);
    // A new event: filed under its local id, stored with its message, listed.
    EventPtr fileNewEvent(const MessagePtr& message, const std::shared_ptr<Story>& story);
    void publishResourceEvent(const MessagePtr& message, Success success, Failure failure,
                              bool reportUpload);
    void deliverStoryOfEvent(const EventPtr& event, Success success, Failure failure);
    void publishBlessing(const std::string& resource, long long resourceType,
                         long long resourceDuration, const Text& title, const Text& description,
                         const Text& coverPath, long long eventType,
                         std::function<void(std::string, Number)> success, Failure failure);
    // Marks the event sent or failed and re-files it; the end of every
    // publication and retry.
    // signIn is the messaging sign-in the send started in: when it has ended,
    // only that user's store takes the outcome.
    void finishEventSend(const SignInTicket& signIn, const EventPtr& event, Number eventId,
                         Text messageId, Success success);
    void failEventSend(const SignInTicket& signIn, const EventPtr& event,
                       const foundation::Error& error, bool reportUpload, Failure failure);
    // The last steps of a chat send started in the messaging sign-in signIn.
    // stored: whether the message's row was written when sending began (a
    // first message is written only once the server has accepted it).
    void finishChatSend(const SignInTicket& signIn, const MessagePtr& message,
                        const ConversationPtr& conversation, const MessagePtr& forRespondMessage,
                        bool stored, Success success);
    void failChatSend(const SignInTicket& signIn, const MessagePtr& message, bool stored,
                      const foundation::Error& error, Failure failure);
    // The answer sent as sender, the user who started it.
    void sendRespondEventMessage(const MessagePtr& message,
                                 const AccountManager::Credentials& sender,
                                 std::function<void(Number eventId, Text messageId)> success,
                                 Failure failure);

    mutable std::recursive_mutex mutex_;
    std::shared_ptr<ClientDelegate> clientDelegate_;
    bool isLoginedForMsg_ = false;
    bool isClientOpened_ = false;
    Text currentMessageUserId_;
    std::shared_ptr<ZVMessageDatabase> database_;
    std::optional<std::map<EventKey, EventPtr>> eventDic_;
    std::optional<std::map<long long, ConversationPtr>> conversationDic_;
    EntryPtr containerEventEntry_;
    std::optional<MessageList> voiceMessageTaskList_;
    MessagePtr currentCallMessage_;
    std::int64_t voiceForbitCount_ = 0;
    double voiceNotDisturbTime_ = 0;
    std::optional<MessageList> strangerMessageList_;
    bool isDelayQueryingNewStrangerMessage_ = false;
    std::shared_ptr<foundation::DispatchWorkItem> strangerQuery_;
    // The sign-in whose store is database_; work started for an earlier one
    // is dropped or goes to that user's own store.
    ZVSignInScope<ZVMessageDatabase> signIn_;
};
