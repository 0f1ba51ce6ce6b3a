#include "messaging/ZVMessageDatabase.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/kits/sql/DatabaseQueue.h"

namespace sql = kits::sql;

using json = nlohmann::json;
using Text = ZVMessageDatabase::Text;
using Number = ZVMessageDatabase::Number;
using ModelPtr = ZVMessageDatabase::ModelPtr;

namespace {

constexpr const char* kQueueLabel = "com.zorvel.messageDatabase";

bool empty(const Text& text) {
    return foundation::isNullOrEmpty(text);
}

// A flag column: the flag's truth as 0 or 1, NULL when absent.
sql::Value flag(const ZVMessageModel::Flag& value) {
    if (!value) return {};
    return value->value();
}

std::string contentOf(const ZVMessageModel& model, const Text& given) {
    return empty(given) ? model.toJson() : *given;
}

// Which flag columns a message query selects after msg_content.
enum class FlagColumns { None, RespondRead, RespondReadRepeat };

// The model of one message row, or none when its text is not a JSON object.
ModelPtr readMessageRow(const sql::ResultSet& rows, FlagColumns flags) {
    const Text content = rows.stringForColumn(0);
    if (!content) return nullptr;
    const json parsed = json::parse(*content, nullptr, false);
    if (!parsed.is_object()) return nullptr;
    auto model = ZVMessageModel::initWithStoredDictionary(parsed);
    if (flags != FlagColumns::None) {
        model->hasRespond = ZVMessageFlag::boolean(rows.boolForColumn(1));
        model->hasRead = ZVMessageFlag::boolean(rows.boolForColumn(2));
    }
    if (flags == FlagColumns::RespondReadRepeat)
        model->canRepeatRead = ZVMessageFlag::boolean(rows.boolForColumn(3));
    return model;
}

// Rows in query order until count models are read (all for count <= 0).
std::vector<ModelPtr> readMessageRows(sql::ResultSet rows, FlagColumns flags, long long count) {
    std::vector<ModelPtr> list;
    while ((count <= 0 || static_cast<long long>(list.size()) < count) && rows.next())
        if (auto model = readMessageRow(rows, flags)) list.push_back(std::move(model));
    return list;
}

ModelPtr readFirstMessage(sql::ResultSet rows, FlagColumns flags) {
    return rows.next() ? readMessageRow(rows, flags) : nullptr;
}

std::vector<ZVMessageDatabase::ConversationPtr> readConversations(sql::Database& db,
                                                                  sql::ResultSet rows) {
    std::vector<ZVMessageDatabase::ConversationPtr> list;
    while (rows.next()) {
        auto m = std::make_shared<ZVMessageContainerConversationModel>();
        m->conversationId = rows.longLongForColumn("conversation_id");
        m->connectUserId = rows.longLongForColumn("connect_user_id");
        m->connectUserAvatarUrl = rows.stringForColumn("connect_user_avatar_url");
        m->connectUserNickname = rows.stringForColumn("connect_user_nickname");
        m->messageCountNew = rows.intForColumn("new_message_count");
        m->needRespondCount = rows.intForColumn("need_respond_count");
        m->lastMessageId = rows.stringForColumn("last_message_id");
        m->lastUpdateTime = rows.longLongForColumn("last_update_time");
        list.push_back(std::move(m));
    }
    rows.close();
    const long long now = foundation::nowMilliseconds();
    for (auto& m : list) {
        sql::ResultSet count = db.executeQuery(
            "SELECT COUNT(*) FROM t_message WHERE conversation_id = ? AND has_respond <> 1 AND "
            "expire_time < ?",
            {m->conversationId, now});
        m->needRespondCount = count.next() ? count.intForColumn(0) : 0;
    }
    return list;
}

std::vector<ZVMessageDatabase::EventPtr> readEvents(sql::ResultSet rows) {
    std::vector<ZVMessageDatabase::EventPtr> list;
    while (rows.next()) {
        auto m = std::make_shared<ZVMessageContainerEventModel>();
        m->eventId = rows.longLongForColumn("event_id");
        m->messageCountNew = rows.intForColumn("new_message_count");
        m->likeCountNew = rows.intForColumn("new_like_count");
        m->replysCount = rows.intForColumn("total_replys");
        m->likeCount = rows.intForColumn("total_liked");
        m->eventMessageId = rows.stringForColumn("event_message_id");
        m->lastUpdateTime = rows.longLongForColumn("last_update_time");
        m->localId = rows.stringForColumn("local_id");
        m->localMessageId = rows.stringForColumn("local_message_id");
        list.push_back(std::move(m));
    }
    return list;
}

void upgradeSchema(sql::Database& db) {
    auto addColumnWhenMissing = [&](const char* table, const char* column, const char* sql) {
        if (!db.columnExists(column, table)) db.executeUpdate(sql);
    };

    if (db.tableExists("t_message")) {
        addColumnWhenMissing("t_message", "has_read", "ALTER TABLE t_message ADD has_read INTEGER");
        addColumnWhenMissing("t_message", "can_repeat_read",
                             "ALTER TABLE t_message ADD can_repeat_read INTEGER");
    } else {
        db.executeUpdate(
            "CREATE TABLE t_message(message_id TEXT, conversation_id INTEGER, event_id INTEGER, "
            "msg_content TEXT, msg_type INTEGER, msg_sub_type INTEGER, resource_type INTEGER, "
            "resource_url TEXT, expire_time INTEGER, has_respond INTEGER, has_read INTEGER, "
            "create_time INTEGER, local_message_id TEXT, can_repeat_read INTEGER)");
    }

    if (!db.tableExists("t_conversation"))
        db.executeUpdate(
            "CREATE TABLE t_conversation(conversation_id INTEGER, connect_user_id INTEGER, "
            "connect_user_avatar_url TEXT, connect_user_nickname TEXT, new_message_count "
            "INTEGER, need_respond_count INTEGER, last_message_id TEXT, last_update_time "
            "INTEGER)");

    if (db.tableExists("t_event")) {
        if (!db.columnExists("total_replys", "t_event")) {
            db.executeUpdate("ALTER TABLE t_event ADD total_replys INTEGER");
            db.executeUpdate("ALTER TABLE t_event ADD total_liked INTEGER");
        }
        addColumnWhenMissing("t_event", "new_like_count",
                             "ALTER TABLE t_event ADD new_like_count INTEGER");
        if (!db.columnExists("local_id", "t_event")) {
            db.executeUpdate("ALTER TABLE t_event ADD local_id TEXT");
            db.executeUpdate("ALTER TABLE t_event ADD local_message_id TEXT");
        }
    } else {
        db.executeUpdate(
            "CREATE TABLE t_event(event_id INTEGER, new_message_count INTEGER, new_like_count "
            "INTEGER, event_message_id TEXT, total_replys INTEGER, total_liked INTEGER, "
            "last_update_time INTEGER, local_id TEXT, local_message_id TEXT)");
    }

    if (db.tableExists("t_stranger_message")) {
        addColumnWhenMissing("t_stranger_message", "has_read",
                             "ALTER TABLE t_stranger_message ADD has_read INTEGER");
    } else {
        db.executeUpdate(
            "CREATE TABLE t_stranger_message(message_id TEXT, conversation_id INTEGER, "
            "msg_content TEXT, msg_type INTEGER, msg_sub_type INTEGER, resource_type INTEGER, "
            "resource_url TEXT, expire_time INTEGER, has_respond INTEGER, has_read INTEGER, "
            "create_time INTEGER)");
    }

    if (db.tableExists("t_system_notify")) {
        addColumnWhenMissing("t_system_notify", "ext_content",
                             "ALTER TABLE t_system_notify ADD ext_content TEXT");
        addColumnWhenMissing("t_system_notify", "ext_related_id",
                             "ALTER TABLE t_system_notify ADD ext_related_id TEXT");
        addColumnWhenMissing("t_system_notify", "from_vip",
                             "ALTER TABLE t_system_notify ADD from_vip INTEGER DEFAULT 0");
    } else {
        db.executeUpdate(
            "CREATE TABLE t_system_notify(from_uid INTEGER, from_nickname TEXT, from_avatar_url "
            "TEXT, content TEXT, type INTEGER, related_id INTEGER, resource_type INTEGER, "
            "resource_url TEXT, ext_content TEXT, ext_related_id INTEGER, timestamp INTEGER, "
            "from_vip INTEGER)");
    }

    if (db.tableExists("t_event_ext_info")) {
        if (!db.columnExists("gift_count", "t_event_ext_info")) {
            db.executeUpdate("ALTER TABLE t_event_ext_info ADD gift_count INTEGER");
            db.executeUpdate("ALTER TABLE t_event_ext_info ADD sprock_count INTEGER");
        }
    } else {
        db.executeUpdate(
            "CREATE TABLE t_event_ext_info(event_id INTEGER, replys_count INTEGER, watched_count "
            "INTEGER, liked_count INTEGER, gift_count INTEGER, sprock_count INTEGER)");
    }
}

constexpr const char* kMessageColumns =
    "SELECT msg_content, has_respond, has_read, can_repeat_read FROM t_message ";
constexpr const char* kStrangerColumns =
    "SELECT msg_content, has_respond, has_read FROM t_stranger_message ";
constexpr const char* kNotifyColumns =
    "SELECT from_uid, from_nickname, from_avatar_url, content, type, related_id, resource_type, "
    "resource_url, ext_content, ext_related_id, timestamp, from_vip FROM t_system_notify ";

std::string joined(const char* head, const char* tail) {
    return std::string(head) + tail;
}

void lookUp(sql::DatabaseQueue& queue, const std::string& query, const Text& id, FlagColumns flags,
            const ZVMessageDatabase::ModelCallback& finish) {
    // An empty id answers none rather than leaving the caller waiting.
    if (empty(id)) {
        if (finish) finish(nullptr);
        return;
    }
    queue.inDatabase([&](sql::Database& db) {
        auto model = readFirstMessage(db.executeQuery(query, {id}), flags);
        if (finish) finish(model);
    });
}

// Messages of the where clause (one id parameter), newest first.
void page(sql::DatabaseQueue& queue, const char* where, Number id, long long count,
          Number fromCreateTime, const ZVMessageDatabase::ModelListCallback& finish) {
    queue.inDatabase([&](sql::Database& db) {
        const std::string head = joined(kMessageColumns, where);
        sql::ResultSet rows =
            fromCreateTime
                ? db.executeQuery(head + " AND create_time < ? ORDER BY create_time DESC",
                                  {id, fromCreateTime})
                : db.executeQuery(head + " ORDER BY create_time DESC", {id});
        auto list = readMessageRows(std::move(rows), FlagColumns::RespondReadRepeat, count);
        if (finish) finish(std::move(list));
    });
}

}  // namespace

ZVMessageDatabase::ZVMessageDatabase(Text messageUserId)
    : messageUserId_(std::move(messageUserId)),
      databasePath_(
          ZVDirectoryManager::sharedDirectoryManager().getMessageDatabase(messageUserId_)) {
    createDatabase();
}

ZVMessageDatabase::~ZVMessageDatabase() = default;

void ZVMessageDatabase::createDatabase() {
    queue_ = std::make_unique<sql::DatabaseQueue>(databasePath_.value_or(""), kQueueLabel,
                                                  [](sql::Database& db) {
                                                      db.beginTransaction();
                                                      upgradeSchema(db);
                                                      db.commit();
                                                  });
}

void ZVMessageDatabase::checkpoint() {
    if (queue_) queue_->checkpoint();
}

void ZVMessageDatabase::closeDatabase() {
    if (queue_) queue_->close();
}

std::size_t ZVMessageDatabase::reentrantCallCount() const {
    return queue_ ? queue_->reentrantCallCount() : 0;
}

// ---- Messages

namespace {

void insertMessage(sql::Database& db, const ZVMessageModel& m, Number eventId,
                   const std::string& content) {
    db.executeUpdate(
        "INSERT INTO t_message (message_id, conversation_id, event_id, msg_content, "
        "msg_type, msg_sub_type, resource_type, resource_url, expire_time, has_respond, "
        "has_read, create_time, local_message_id, can_repeat_read) VALUES (?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?)",
        {m.messageId, m.conversationId, eventId, content, m.msgType, m.subType, m.resourceType,
         m.resourceUrl, m.expireTime, flag(m.hasRespond), flag(m.hasRead), m.createTime,
         m.localMessageId, flag(m.canRepeatRead)});
}

void insertEvent(sql::Database& db, const ZVMessageContainerEventModel& m) {
    db.executeUpdate(
        "INSERT INTO t_event (event_id, new_message_count, new_like_count, total_replys, "
        "total_liked, event_message_id, last_update_time, local_id, local_message_id) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {m.eventId, m.messageCountNew, m.likeCountNew, m.replysCount, m.likeCount, m.eventMessageId,
         m.lastUpdateTime, m.localId, m.localMessageId});
}

// The counters and time of the event rows that where (a column) equals key.
void updateEventWhere(sql::Database& db, const char* where, long long key,
                      const ZVMessageContainerEventModel& m) {
    db.executeUpdate(
        std::string("UPDATE t_event SET new_message_count = ?, new_like_count = ?, "
                    "total_replys = ?, total_liked = ?, last_update_time = ? WHERE ") +
            where + " = ?",
        {m.messageCountNew, m.likeCountNew, m.replysCount, m.likeCount, m.lastUpdateTime, key});
}

// A list of ids as one JSON array argument, for "IN (SELECT value FROM json_each(?))".
template <class Id>
std::string jsonList(const std::vector<Id>& ids) {
    return nlohmann::json(ids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Which of the ids have a row in table, in one query: one scan of a table
// without an index, whatever the number of ids.
std::set<std::string> storedIds(sql::Database& db, const char* table,
                                const std::vector<std::string>& ids) {
    std::set<std::string> stored;
    if (ids.empty()) return stored;
    auto rows = db.executeQuery(std::string("SELECT DISTINCT message_id FROM ") + table +
                                    " WHERE message_id IN (SELECT value FROM json_each(?))",
                                {jsonList(ids)});
    while (rows.next())
        if (auto id = rows.stringForColumn(0)) stored.insert(*id);
    return stored;
}

}  // namespace

void ZVMessageDatabase::addMessage(const ModelPtr& m, Number eventId, const Text& messageString) {
    if (!m) return;
    const std::string content = contentOf(*m, messageString);
    queue_->inDatabase([&](sql::Database& db) { insertMessage(db, *m, eventId, content); });
}

void ZVMessageDatabase::fileHistoryEvents(const std::vector<HistoryEvent>& page) {
    struct Entry {
        const ZVMessageModel& message;
        const ZVMessageContainerEventModel& event;
        std::string content;
    };
    std::vector<Entry> entries;
    std::vector<std::string> messageIds;
    std::vector<long long> eventIds;
    for (const auto& [message, event] : page) {
        if (!message || !event || !event->eventId) continue;
        entries.push_back({*message, *event, contentOf(*message, std::nullopt)});
        if (!empty(message->messageId)) messageIds.push_back(*message->messageId);
        eventIds.push_back(*event->eventId);
    }
    if (entries.empty() || !queue_) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.beginTransaction();
        const std::set<std::string> stored = storedIds(db, "t_message", messageIds);
        std::unordered_set<std::string_view> storedMessages(stored.begin(), stored.end());
        storedMessages.reserve(stored.size() + entries.size());
        // Rows by rowid: an update by event id would scan the table per event.
        std::unordered_map<long long, std::vector<long long>> eventRows;
        eventRows.reserve(entries.size());
        {
            auto rows = db.executeQuery(
                "SELECT rowid, event_id FROM t_event WHERE event_id IN (SELECT value FROM "
                "json_each(?))",
                {jsonList(eventIds)});
            while (rows.next())
                eventRows[rows.longLongForColumn(1)].push_back(rows.longLongForColumn(0));
        }
        for (const auto& e : entries) {
            const Text& messageId = e.message.messageId;
            if (empty(messageId) || storedMessages.insert(*messageId).second)
                insertMessage(db, e.message, e.event.eventId, e.content);
            auto& rowids = eventRows[*e.event.eventId];
            if (rowids.empty()) {
                insertEvent(db, e.event);
                rowids.push_back(db.lastInsertRowId());
            } else {
                for (long long rowid : rowids) updateEventWhere(db, "rowid", rowid, e.event);
            }
        }
        db.commit();
    });
}

void ZVMessageDatabase::getMessageById(const Text& messageId,
                                       const ZVMessageDatabase::ModelCallback& finish) {
    lookUp(*queue_, joined(kMessageColumns, "WHERE message_id = ?"), messageId,
           FlagColumns::RespondReadRepeat, finish);
}

std::set<std::string> ZVMessageDatabase::storedMessageIds(
    const std::vector<std::string>& messageIds) {
    std::set<std::string> stored;
    if (messageIds.empty() || !queue_) return stored;
    queue_->inDatabase([&](sql::Database& db) { stored = storedIds(db, "t_message", messageIds); });
    return stored;
}

void ZVMessageDatabase::getMessageByLocalId(const Text& localMessageId,
                                            const ZVMessageDatabase::ModelCallback& finish) {
    lookUp(*queue_, joined(kMessageColumns, "WHERE local_message_id = ?"), localMessageId,
           FlagColumns::RespondReadRepeat, finish);
}

void ZVMessageDatabase::queryMessageByConversationId(
    Number conversationId, long long count, Number fromCreateTime,
    const ZVMessageDatabase::ModelListCallback& finish) {
    page(*queue_, "WHERE conversation_id = ?", conversationId, count, fromCreateTime, finish);
}

void ZVMessageDatabase::queryMessageByEventId(Number eventId, long long count,
                                              Number fromCreateTime,
                                              const ZVMessageDatabase::ModelListCallback& finish) {
    page(*queue_, "WHERE event_id = ? AND msg_type == 3", eventId, count, fromCreateTime, finish);
}

void ZVMessageDatabase::getMessageEventByEventId(Number eventId,
                                                 const ZVMessageDatabase::ModelCallback& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        auto model = readFirstMessage(
            db.executeQuery(
                "SELECT msg_content FROM t_message WHERE event_id = ? AND msg_type == 1",
                {eventId}),
            FlagColumns::None);
        if (finish) finish(model);
    });
}

void ZVMessageDatabase::updateMessageForRespond(const Text& messageId, bool hasRespond) {
    if (empty(messageId)) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("UPDATE t_message SET has_respond = ? WHERE message_id = ?",
                         {hasRespond, messageId});
    });
}

void ZVMessageDatabase::updateMessageByLocalMessageId(const Text& localMessageId, const ModelPtr& m,
                                                      Number eventId) {
    if (empty(localMessageId) || !m) return;
    const std::string content = m->toJson();
    queue_->inDatabase([&](sql::Database& db) {
        if (eventId)
            db.executeUpdate(
                "UPDATE t_message SET message_id = ?, conversation_id = ?, event_id = ?, "
                "msg_content = ?, msg_type = ?, msg_sub_type = ?, resource_type = ?, "
                "resource_url = ?, expire_time = ?, has_respond = ?, has_read = ?, create_time = "
                "?, can_repeat_read = ? WHERE local_message_id = ?",
                {m->messageId, m->conversationId, eventId, content, m->msgType, m->subType,
                 m->resourceType, m->resourceUrl, m->expireTime, flag(m->hasRespond),
                 flag(m->hasRead), m->createTime, flag(m->canRepeatRead), localMessageId});
        else
            db.executeUpdate(
                "UPDATE t_message SET message_id = ?, conversation_id = ?, msg_content = ?, "
                "msg_type = ?, msg_sub_type = ?, resource_type = ?, resource_url = ?, expire_time "
                "= ?, has_respond = ?, has_read = ?, create_time = ?, can_repeat_read = ? WHERE "
                "local_message_id = ?",
                {m->messageId, m->conversationId, content, m->msgType, m->subType, m->resourceType,
                 m->resourceUrl, m->expireTime, flag(m->hasRespond), flag(m->hasRead),
                 m->createTime, flag(m->canRepeatRead), localMessageId});
    });
}

void ZVMessageDatabase::updateMessage(const ModelPtr& m) {
    if (!m) return;
    const std::string content = m->toJson();
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "UPDATE t_message SET  msg_content = ?, has_respond = ?, has_read = ?, "
            "can_repeat_read = ? WHERE message_id = ?",
            {content, flag(m->hasRespond), flag(m->hasRead), flag(m->canRepeatRead), m->messageId});
    });
}

void ZVMessageDatabase::deleteMessage(const Text& messageId) {
    if (empty(messageId)) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("DELETE FROM t_message WHERE message_id = ?", {messageId});
    });
}

// ---- Conversations and events

void ZVMessageDatabase::queryConversationAndEventList(
    const std::function<void(std::vector<ConversationPtr>, std::vector<EventPtr>)>& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        auto conversations = readConversations(db, db.executeQuery("SELECT * FROM t_conversation"));
        auto events = readEvents(db.executeQuery("SELECT * FROM t_event"));
        if (finish) finish(std::move(conversations), std::move(events));
    });
}

void ZVMessageDatabase::queryConversationList(
    const std::function<void(std::vector<ConversationPtr>)>& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        auto conversations = readConversations(
            db, db.executeQuery("SELECT conversation_id, connect_user_id, connect_user_avatar_url, "
                                "connect_user_nickname, new_message_count, need_respond_count, "
                                "last_message_id, last_update_time FROM t_conversation"));
        if (finish) finish(std::move(conversations));
    });
}

void ZVMessageDatabase::addConversation(const ConversationPtr& m) {
    if (!m) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "INSERT INTO t_conversation (conversation_id, connect_user_id, "
            "connect_user_avatar_url, connect_user_nickname, new_message_count, "
            "need_respond_count, last_message_id, last_update_time) VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?)",
            {m->conversationId, m->connectUserId, m->connectUserAvatarUrl, m->connectUserNickname,
             m->messageCountNew, m->needRespondCount, m->lastMessageId, m->lastUpdateTime});
    });
}

void ZVMessageDatabase::updateConversation(const ConversationPtr& m) {
    if (!m) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "UPDATE t_conversation SET new_message_count = ?, need_respond_count = ?, "
            "last_message_id = ?, connect_user_avatar_url = ?, connect_user_nickname = ?, "
            "last_update_time = ? WHERE conversation_id = ?",
            {m->messageCountNew, m->needRespondCount, m->lastMessageId, m->connectUserAvatarUrl,
             m->connectUserNickname, m->lastUpdateTime, m->conversationId});
    });
}

void ZVMessageDatabase::deleteConversation(Number conversationId) {
    if (!conversationId) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("DELETE FROM t_conversation WHERE conversation_id = ?", {conversationId});
        db.executeUpdate("DELETE FROM t_message WHERE conversation_id = ?", {conversationId});
    });
}

void ZVMessageDatabase::queryEventList(const std::function<void(std::vector<EventPtr>)>& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        auto events = readEvents(db.executeQuery(
            "SELECT event_id, new_message_count, new_like_count, total_replys, total_liked, "
            "event_message_id, last_update_time, local_id, local_message_id FROM t_event"));
        if (finish) finish(std::move(events));
    });
}

void ZVMessageDatabase::addEvent(const EventPtr& m) {
    if (!m) return;
    queue_->inDatabase([&](sql::Database& db) { insertEvent(db, *m); });
}

void ZVMessageDatabase::updateEventByEventId(Number eventId, const EventPtr& m) {
    if (!eventId || !m) return;
    queue_->inDatabase([&](sql::Database& db) { updateEventWhere(db, "event_id", *eventId, *m); });
}

void ZVMessageDatabase::updateEventByLocalId(const Text& localId, const EventPtr& m) {
    if (empty(localId) || !m) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "UPDATE t_event SET event_id = ?, event_message_id = ?, new_message_count = ?, "
            "new_like_count = ?, total_replys = ?, total_liked = ?, last_update_time = ?, "
            "local_message_id = ? WHERE local_id = ?",
            {m->eventId, m->eventMessageId, m->messageCountNew, m->likeCountNew, m->replysCount,
             m->likeCount, m->lastUpdateTime, m->localMessageId, localId});
    });
}

void ZVMessageDatabase::deleteEvent(const EventPtr& m) {
    if (!m) return;
    queue_->inDatabase([&](sql::Database& db) {
        if (m->eventId.value_or(0) != 0)
            db.executeUpdate("DELETE FROM t_event WHERE event_id = ?", {m->eventId});
        else
            db.executeUpdate("DELETE FROM t_event WHERE local_id = ?", {m->localId});
    });
}

void ZVMessageDatabase::deleteAllEvent() {
    queue_->inDatabase([](sql::Database& db) { db.executeUpdate("DELETE FROM t_event"); });
}

// ---- Strangers

namespace {
void insertStrangerMessage(sql::Database& db, const ZVMessageModel& m) {
    db.executeUpdate(
        "INSERT INTO t_stranger_message (message_id, conversation_id, msg_content, msg_type, "
        "msg_sub_type, resource_type, resource_url, expire_time, has_respond, has_read, "
        "create_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {m.messageId, m.conversationId, m.toJson(), m.msgType, m.subType, m.resourceType,
         m.resourceUrl, m.expireTime, flag(m.hasRespond), flag(m.hasRead), m.createTime});
}
}  // namespace

void ZVMessageDatabase::addStrangerMessage(const ModelPtr& m) {
    if (!m) return;
    queue_->inDatabase([&](sql::Database& db) { insertStrangerMessage(db, *m); });
}

std::vector<ModelPtr> ZVMessageDatabase::addNewStrangerMessages(
    const std::vector<ModelPtr>& models) {
    std::vector<ModelPtr> added;
    std::vector<std::string> ids;
    for (const auto& m : models)
        if (m && !empty(m->messageId)) ids.push_back(*m->messageId);
    queue_->inDatabase([&](sql::Database& db) {
        db.beginTransaction();
        std::set<std::string> stored = storedIds(db, "t_stranger_message", ids);
        for (const auto& m : models) {
            if (!m) continue;
            if (!empty(m->messageId) && !stored.insert(*m->messageId).second) continue;
            insertStrangerMessage(db, *m);
            added.push_back(m);
        }
        db.commit();
    });
    return added;
}

void ZVMessageDatabase::updateStrangerMessage(const ModelPtr& m) {
    if (!m) return;
    const std::string content = m->toJson();
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "UPDATE t_stranger_message SET msg_content = ?, has_respond = ?, has_read = ? WHERE "
            "message_id = ?",
            {content, flag(m->hasRespond), flag(m->hasRead), m->messageId});
    });
}

void ZVMessageDatabase::deleteStrangerMessage(const Text& messageId) {
    if (empty(messageId)) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("DELETE FROM t_stranger_message WHERE message_id = ?", {messageId});
    });
}

void ZVMessageDatabase::getStrangerMessageById(const Text& messageId,
                                               const ZVMessageDatabase::ModelCallback& finish) {
    lookUp(*queue_, joined(kStrangerColumns, "WHERE message_id = ?"), messageId,
           FlagColumns::RespondRead, finish);
}

void ZVMessageDatabase::queryAllStrangerMessage(
    const ZVMessageDatabase::ModelListCallback& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        auto list =
            readMessageRows(db.executeQuery(joined(kStrangerColumns, "ORDER BY create_time DESC")),
                            FlagColumns::RespondRead, 0);
        if (finish) finish(std::move(list));
    });
}

void ZVMessageDatabase::reloadMessageForMessageModel(
    const std::vector<ModelPtr>& models, const ZVMessageDatabase::ModelListCallback& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        std::vector<ModelPtr> fresh;
        for (const auto& m : models) {
            if (!m) continue;
            const bool stranger = m->isStrangerMessage && m->isStrangerMessage->value();
            const std::string query =
                stranger ? joined(kStrangerColumns, "WHERE message_id = ?")
                         : "SELECT msg_content, has_respond, has_read FROM t_message WHERE "
                           "message_id = ?";
            if (auto model = readFirstMessage(db.executeQuery(query, {m->messageId}),
                                              FlagColumns::RespondRead))
                fresh.push_back(std::move(model));
        }
        if (finish) finish(std::move(fresh));
    });
}

// ---- System notifications

void ZVMessageDatabase::addNotifyForList(const std::vector<NotifyPtr>& list) {
    if (list.empty()) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.beginTransaction();
        for (const auto& n : list) {
            if (!n) continue;
            const auto& sender = n->userInfoSimple;
            db.executeUpdate(
                "INSERT INTO t_system_notify (from_uid, from_nickname, from_avatar_url, content, "
                "type, related_id, resource_type, resource_url, ext_content, ext_related_id, "
                "timestamp,from_vip) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {sender ? sql::Value(sender->uid) : sql::Value(),
                 sender ? sql::Value(sender->nickName) : sql::Value(),
                 sender ? sql::Value(sender->avatarUrl) : sql::Value(), n->content, n->type,
                 n->relatedId, n->resourceType, n->resourceUrl, n->extContent, n->extRelatedId,
                 n->timestamp, sender ? sql::Value(sender->isVip) : sql::Value(false)});
        }
        db.commit();
    });
}

void ZVMessageDatabase::loadNotifyFromTimestamp(
    Number timestamp, long long count, const std::function<void(std::vector<NotifyPtr>)>& finish) {
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows =
            timestamp ? db.executeQuery(
                            joined(kNotifyColumns, "WHERE timestamp < ? ORDER BY timestamp DESC"),
                            {timestamp})
                      : db.executeQuery(joined(kNotifyColumns, "ORDER BY timestamp DESC"));
        std::vector<NotifyPtr> list;
        while ((count <= 0 || static_cast<long long>(list.size()) < count) && rows.next()) {
            auto n = std::make_shared<ZVSystemNotifyModel>();
            n->userInfoSimple->uid = rows.longLongForColumn(0);
            n->userInfoSimple->nickName = rows.stringForColumn(1);
            n->userInfoSimple->avatarUrl = rows.stringForColumn(2);
            n->userInfoSimple->isVip = foundation::boolValue(rows.stringForColumn(11).value_or(""));
            n->content = rows.stringForColumn(3);
            n->type = rows.longLongForColumn(4);
            n->relatedId = rows.longLongForColumn(5);
            n->resourceType = rows.longLongForColumn(6);
            n->resourceUrl = rows.stringForColumn(7);
            n->timestamp = rows.longLongForColumn(10);
            if (!rows.columnIsNull(8)) n->extContent = rows.stringForColumn(8);
            if (!rows.columnIsNull(9)) n->extRelatedId = rows.longLongForColumn(9);
            list.push_back(std::move(n));
        }
        rows.close();
        if (finish) finish(std::move(list));
    });
}

// ---- Counters of published events

void ZVMessageDatabase::addEventExtInfo(Number eventId, const CountInfoPtr& m) {
    if (!eventId || !m) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "INSERT INTO t_event_ext_info (event_id, replys_count, watched_count, liked_count, "
            "gift_count, sprock_count) VALUES (?, ?, ?, ?, ?, ?)",
            {eventId, m->replysCount, m->watchedCount, m->likedCount, m->giftCount,
             m->sprockCount});
    });
}

void ZVMessageDatabase::updateEventExtInfo(Number eventId, const CountInfoPtr& m) {
    if (!m) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate(
            "UPDATE t_event_ext_info SET replys_count = ?, watched_count = ?, liked_count = ?, "
            "gift_count = ?, sprock_count = ? WHERE event_id = ?",
            {m->replysCount, m->watchedCount, m->likedCount, m->giftCount, m->sprockCount,
             eventId});
    });
}

void ZVMessageDatabase::queryEventExtInfo(Number eventId,
                                          const std::function<void(CountInfoPtr)>& finish) {
    if (!eventId) {
        if (finish) finish(nullptr);
        return;
    }
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows = db.executeQuery(
            "SELECT replys_count, watched_count, liked_count, gift_count, sprock_count from "
            "t_event_ext_info WHERE event_id = ?",
            {eventId});
        CountInfoPtr last;
        while (rows.next()) {
            last = std::make_shared<ZVEventCountInfoModel>();
            last->replysCount = rows.longLongForColumn(0);
            last->watchedCount = rows.longLongForColumn(1);
            last->likedCount = rows.longLongForColumn(2);
            last->giftCount = rows.longLongForColumn(3);
            last->sprockCount = rows.longLongForColumn(4);
        }
        if (finish) finish(last);
    });
}
