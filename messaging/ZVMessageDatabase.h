#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kits::sql {
class DatabaseQueue;
}
class ZVEventCountInfoModel;
class ZVMessageContainerConversationModel;
class ZVMessageContainerEventModel;
class ZVMessageModel;
class ZVSystemNotifyModel;

// The per-user SQLite store of the messaging core, Data/Message/
// message_<message user id>.data: messages (as the JSON text of their
// serialised form, with the searched fields in columns), conversation and
// event containers, strangers' messages, system notifications and the
// counters of published events.
//
// Every operation is synchronous through the database's one serial queue and
// calls its callback inside that work, before it returns. Nothing reports an
// error: a failed statement is ignored, a failed query gives an empty list or
// none. An operation whose guard holds (no record, an empty id) does nothing
// at all, except the three lookups by id, which answer none. A callback may
// call the same database again; that call runs at once (see kits::sql::DatabaseQueue).
class ZVMessageDatabase {
  public:
    using Text = std::optional<std::string>;
    using Number = std::optional<long long>;
    using ModelPtr = std::shared_ptr<ZVMessageModel>;
    using ModelCallback = std::function<void(ModelPtr)>;
    using ModelListCallback = std::function<void(std::vector<ModelPtr>)>;
    using ConversationPtr = std::shared_ptr<ZVMessageContainerConversationModel>;
    using EventPtr = std::shared_ptr<ZVMessageContainerEventModel>;
    using NotifyPtr = std::shared_ptr<ZVSystemNotifyModel>;
    using CountInfoPtr = std::shared_ptr<ZVEventCountInfoModel>;

    // Opens (creating or upgrading) the user's database. An id that names no
    // safe file gives a database without a file, which stores nothing.
    explicit ZVMessageDatabase(Text messageUserId);
    ~ZVMessageDatabase();
    ZVMessageDatabase(const ZVMessageDatabase&) = delete;
    ZVMessageDatabase& operator=(const ZVMessageDatabase&) = delete;

    void createDatabase();
    void closeDatabase();
    // Moves what the write-ahead log holds into the database file, which then
    // holds every row by itself (on exit and in the background).
    void checkpoint();

    const Text& databasePath() const { return databasePath_; }
    const Text& messageUserId() const { return messageUserId_; }

    // Messages. messageString is the stored text (a received message's
    // element as the device keeps it); empty means the model's toJson.
    void addMessage(const ModelPtr& message, Number eventId, const Text& messageString);
    // A page of history events (each its message and its event row), in one
    // transaction: a message row unless one of that message id is stored or
    // came earlier in the page, and an event row, updated when that event id
    // is stored. What the store holds for the page is read in one query per
    // table (they have no index), so the work grows with the page, not with
    // the page times the table. Entries without an event id are passed over.
    using HistoryEvent = std::pair<ModelPtr, EventPtr>;
    void fileHistoryEvents(const std::vector<HistoryEvent>& page);
    void getMessageById(const Text& messageId, const ModelCallback& finish);
    // Which of the server ids have a row in the message table, in one query
    // (the table has no index: one scan for a whole delivery).
    std::set<std::string> storedMessageIds(const std::vector<std::string>& messageIds);
    void getMessageByLocalId(const Text& localMessageId, const ModelCallback& finish);
    // Newest first, older than fromCreateTime when given, up to count (all
    // when count <= 0); unreadable rows are skipped and not counted.
    void queryMessageByConversationId(Number conversationId, long long count, Number fromCreateTime,
                                      const ModelListCallback& finish);
    // The replies (type 3) to an event, likewise.
    void queryMessageByEventId(Number eventId, long long count, Number fromCreateTime,
                               const ModelListCallback& finish);
    // The event's own message (type 1); its flags as its text holds them.
    void getMessageEventByEventId(Number eventId, const ModelCallback& finish);
    void updateMessageForRespond(const Text& messageId, bool hasRespond);
    // A sent message receives its server ids; without eventId the stored
    // event id stays.
    void updateMessageByLocalMessageId(const Text& localMessageId, const ModelPtr& model,
                                       Number eventId);
    void updateMessage(const ModelPtr& model);
    void deleteMessage(const Text& messageId);

    // Conversations and events, in table order. Each conversation's
    // needRespondCount is recounted from its messages when read.
    void queryConversationAndEventList(
        const std::function<void(std::vector<ConversationPtr>, std::vector<EventPtr>)>& finish);
    void queryConversationList(const std::function<void(std::vector<ConversationPtr>)>& finish);
    void addConversation(const ConversationPtr& model);
    void updateConversation(const ConversationPtr& model);
    // Also deletes the conversation's messages.
    void deleteConversation(Number conversationId);
    void queryEventList(const std::function<void(std::vector<EventPtr>)>& finish);
    void addEvent(const EventPtr& model);
    void updateEventByEventId(Number eventId, const EventPtr& model);
    void updateEventByLocalId(const Text& localId, const EventPtr& model);
    // By event id when it is present and not 0, else by local id.
    void deleteEvent(const EventPtr& model);
    void deleteAllEvent();

    // Strangers' messages.
    void addStrangerMessage(const ModelPtr& model);
    // In one transaction, those whose message id is not stored yet (a call
    // recommended again is listed once); answers the ones it added.
    std::vector<ModelPtr> addNewStrangerMessages(const std::vector<ModelPtr>& models);
    void updateStrangerMessage(const ModelPtr& model);
    void updateStrangerMessageForModel(const ModelPtr& model) { updateStrangerMessage(model); }
    void deleteStrangerMessage(const Text& messageId);
    void getStrangerMessageById(const Text& messageId, const ModelCallback& finish);
    void queryAllStrangerMessage(const ModelListCallback& finish);  // newest first
    // Fresh copies of the given messages, in their order; a message marked as
    // a stranger's is read from the strangers' table. Missing ones are left out.
    void reloadMessageForMessageModel(const std::vector<ModelPtr>& models,
                                      const ModelListCallback& finish);

    // System notifications: a list is written in one transaction; pages run
    // newest first, strictly older than the timestamp when given.
    void addNotifyForList(const std::vector<NotifyPtr>& list);
    void loadNotifyFromTimestamp(Number timestamp, long long count,
                                 const std::function<void(std::vector<NotifyPtr>)>& finish);

    // Counters of published events. The query without an event id answers
    // none at once; with several rows, the last one read.
    void addEventExtInfo(Number eventId, const CountInfoPtr& model);
    void updateEventExtInfo(Number eventId, const CountInfoPtr& model);
    void queryEventExtInfo(Number eventId, const std::function<void(CountInfoPtr)>& finish);

    // Calls made from inside a callback (see kits::sql::DatabaseQueue).
    std::size_t reentrantCallCount() const;

  private:
    Text messageUserId_;
    Text databasePath_;
    std::unique_ptr<kits::sql::DatabaseQueue> queue_;
};
