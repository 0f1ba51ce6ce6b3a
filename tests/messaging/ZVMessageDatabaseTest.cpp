/*
 * Exercises the per-user message store through its public calls, checking results both through its
 * callbacks and by reading the SQLite file directly with RawSqliteFile. Each test gets a fresh
 * fixture whose store for user u1 is built lazily on the first db() call. Because of that, a test
 * can write an old-schema file before the store opens it. The fixture's helpers turn callback
 * queries into return values by capturing into a local inside the callback. They rely on each
 * callback having run before the query returns, which several tests also assert directly.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVDirectoryManager.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "tests/support/RawSqliteFile.h"
#include "tests/support/TestEnvironment.h"

namespace {

using json = nlohmann::json;
using ModelPtr = ZVMessageDatabase::ModelPtr;
using Models = std::vector<ModelPtr>;

// Expiry comparisons in the conversation test are made against this value: an expireTime of kNow -
// 1 counts as passed, while exactly kNow does not.
constexpr long long kNow = 1'800'000'000'000LL;  // the manual clock, in ms

using RawFile = zvtest::RawSqliteFile;

// Every flag starts false and the content is derived from the id, so a test only sets the fields
// it checks. The default type 5 is the code the kinds tests read as a normal chat message.
ModelPtr message(const std::string& id, long long conversationId, long long createTime,
                 long long type = 5) {
    auto m = std::make_shared<ZVMessageModel>();
    m->messageId = id;
    m->conversationId = conversationId;
    m->msgType = type;
    m->subType = 0;
    m->content = "text of " + id;
    m->createTime = createTime;
    m->hasRespond = ZVMessageFlag::boolean(false);
    m->hasRead = ZVMessageFlag::boolean(false);
    m->canRepeatRead = ZVMessageFlag::boolean(false);
    return m;
}

// Keeps result order; a model with no message id shows as "-" so list comparisons still line up.
std::vector<std::string> ids(const Models& models) {
    std::vector<std::string> out;
    for (const auto& m : models) out.push_back(m->messageId.value_or("-"));
    return out;
}

// db_ stays empty until the first db() call, so nothing touches the file before a test has
// prepared it.
class ZVMessageDatabaseTest : public zvtest::PlatformTest {
  protected:
    ZVMessageDatabase& db() {
        if (!db_) db_ = std::make_unique<ZVMessageDatabase>(std::string("u1"));
        return *db_;
    }
    // Dereferences the optional path, so this is only valid for a user id the store accepts; the
    // unsafe-id test therefore builds its own instance instead.
    std::string path() { return *db().databasePath(); }

    // Stays null both when the store answers with no model and when the callback never runs, so
    // callers that must tell these apart track the call themselves.
    ModelPtr byId(const std::string& id) {
        ModelPtr found;
        db().getMessageById(id, [&](ModelPtr m) { found = m; });
        return found;
    }
    // A count of 0 or below returns every row, and before excludes rows whose createTime equals
    // it, as ConversationPagesRunNewestFirst shows.
    Models conversationPage(long long conversationId, long long count,
                            std::optional<long long> before = std::nullopt) {
        Models page;
        db().queryMessageByConversationId(conversationId, count, before,
                                          [&](Models m) { page = std::move(m); });
        return page;
    }
    std::vector<ZVMessageDatabase::ConversationPtr> conversations() {
        std::vector<ZVMessageDatabase::ConversationPtr> list;
        db().queryConversationList([&](auto found) { list = std::move(found); });
        return list;
    }
    std::vector<ZVMessageDatabase::EventPtr> events() {
        std::vector<ZVMessageDatabase::EventPtr> list;
        db().queryEventList([&](auto found) { list = std::move(found); });
        return list;
    }

    std::unique_ptr<ZVMessageDatabase> db_;
};

// The file is named after the user id under Data/Message in the app documents directory. Only
// t_message has its full column list and order pinned; the other tables are checked by column
// count or by their last column.
TEST_F(ZVMessageDatabaseTest, LivesInTheUsersFileWithTheSixTables) {
    EXPECT_EQ(path(), ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory() +
                          "/Data/Message/message_u1.data");
    EXPECT_EQ(db().messageUserId(), "u1");
    RawFile file(path());
    EXPECT_EQ(
        file.columns("t_message"),
        (std::vector<std::string>{
            "message_id TEXT", "conversation_id INTEGER", "event_id INTEGER", "msg_content TEXT",
            "msg_type INTEGER", "msg_sub_type INTEGER", "resource_type INTEGER",
            "resource_url TEXT", "expire_time INTEGER", "has_respond INTEGER", "has_read INTEGER",
            "create_time INTEGER", "local_message_id TEXT", "can_repeat_read INTEGER"}));
    EXPECT_EQ(file.columns("t_event").size(), 9u);
    EXPECT_EQ(file.columns("t_conversation").size(), 8u);
    EXPECT_EQ(file.columns("t_stranger_message").size(), 11u);
    EXPECT_EQ(file.columns("t_system_notify").back(), "from_vip INTEGER");
    EXPECT_EQ(file.columns("t_event_ext_info").size(), 6u);
    // No keys and no indexes.
    EXPECT_TRUE(file.rows("SELECT name FROM sqlite_master WHERE type = 'index'").empty());
}

// An id with a path step gets no database path at all. Writes are then dropped, but reads still
// call back with null, so a caller waiting on the callback is not left hanging. The existence
// check shows no file was created outside the message directory.
TEST_F(ZVMessageDatabaseTest, UnsafeUserIdsStoreNothing) {
    ZVMessageDatabase none(std::string("../escape"));
    EXPECT_FALSE(none.databasePath());
    none.addMessage(message("m1", 1, 1), std::nullopt, std::nullopt);
    bool answered = false;
    none.getMessageById("m1", [&](ModelPtr m) {
        answered = true;
        EXPECT_FALSE(m);
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(std::filesystem::exists(
        ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory() +
        "/Data/escape.data"));
}

// The oldest files lack every column that later versions added.
TEST_F(ZVMessageDatabaseTest, UpgradesTheOldestSchemaAndReadsOldRows) {
    // Written at the same path the store will open, before db() first runs, with every later-added
    // column missing and no t_conversation table.
    const std::string file =
        ZVDirectoryManager::sharedDirectoryManager().getDataMessageDirectory() + "message_u1.data";
    {
        // Scoped so this handle is closed before the store opens the same file.
        RawFile old(file);
        old.exec(
            "CREATE TABLE t_message(message_id TEXT, conversation_id INTEGER, event_id INTEGER, "
            "msg_content TEXT, msg_type INTEGER, msg_sub_type INTEGER, resource_type INTEGER, "
            "resource_url TEXT, expire_time INTEGER, has_respond INTEGER, create_time INTEGER, "
            "local_message_id TEXT)");
        old.exec(
            "CREATE TABLE t_event(event_id INTEGER, new_message_count INTEGER, event_message_id "
            "TEXT, last_update_time INTEGER)");
        old.exec(
            "CREATE TABLE t_stranger_message(message_id TEXT, conversation_id INTEGER, "
            "msg_content TEXT, msg_type INTEGER, msg_sub_type INTEGER, resource_type INTEGER, "
            "resource_url TEXT, expire_time INTEGER, has_respond INTEGER, create_time INTEGER)");
        old.exec(
            "CREATE TABLE t_system_notify(from_uid INTEGER, from_nickname TEXT, from_avatar_url "
            "TEXT, content TEXT, type INTEGER, related_id INTEGER, resource_type INTEGER, "
            "resource_url TEXT, timestamp INTEGER)");
        old.exec(
            "CREATE TABLE t_event_ext_info(event_id INTEGER, replys_count INTEGER, watched_count "
            "INTEGER, liked_count INTEGER)");
        // The stored text says hasRead true, but the old table has no has_read column. After the
        // upgrade that column is NULL, and the read below gives false. has_respond is 1 here, so
        // hasRespond reads true.
        old.exec(
            "INSERT INTO t_message VALUES ('old-1', 7, NULL, '{\"msgId\":\"old-1\",\"msgType\":5,"
            "\"hasRead\":true}', 5, 0, 0, NULL, NULL, 1, 100, NULL)");
        old.exec("INSERT INTO t_event VALUES (31, 2, 'ev-1', 500)");
        old.exec(
            "INSERT INTO t_system_notify VALUES (8, '八', NULL, '关注了你', 3, 8, 0, NULL, 90)");
        old.exec("INSERT INTO t_event_ext_info VALUES (31, 4, 50, 6)");
    }

    // path() calls db() first, so the upgrade has already run by the time this handle lists the
    // columns.
    RawFile after(path());
    EXPECT_EQ(after.columns("t_message").size(), 14u);
    EXPECT_EQ(after.columns("t_event").size(), 9u);
    EXPECT_EQ(after.columns("t_stranger_message").size(), 11u);
    EXPECT_EQ(after.columns("t_event_ext_info").size(), 6u);
    EXPECT_EQ(
        after.columns("t_system_notify"),
        (std::vector<std::string>{"from_uid INTEGER", "from_nickname TEXT", "from_avatar_url TEXT",
                                  "content TEXT", "type INTEGER", "related_id INTEGER",
                                  "resource_type INTEGER", "resource_url TEXT", "timestamp INTEGER",
                                  "ext_content TEXT", "ext_related_id TEXT", "from_vip INTEGER"}));
    EXPECT_FALSE(
        after.rows("SELECT name FROM sqlite_master WHERE name = 't_conversation'").empty());

    // The new columns read NULL: false, 0 or absent.
    auto old = byId("old-1");
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->hasRespond->value());
    EXPECT_FALSE(old->hasRead->value());  // the column wins over the text
    EXPECT_FALSE(old->canRepeatRead->value());

    // This row's added columns are all NULL, so its counters read 0 and its localId reads absent.
    auto event = events().at(0);
    EXPECT_EQ(event->eventId, 31);
    EXPECT_EQ(event->replysCount, 0);
    EXPECT_EQ(event->likeCountNew, 0);
    EXPECT_FALSE(event->localId);

    std::vector<ZVMessageDatabase::NotifyPtr> notes;
    // No timestamp with a count of 0 loads every notification.
    db().loadNotifyFromTimestamp(std::nullopt, 0, [&](auto list) { notes = std::move(list); });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FALSE(notes[0]->userInfoSimple->isVip);
    EXPECT_FALSE(notes[0]->extContent);
    EXPECT_FALSE(notes[0]->extRelatedId);

    ZVMessageDatabase::CountInfoPtr counts;
    db().queryEventExtInfo(31, [&](auto found) { counts = found; });
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->watchedCount, 50);
    EXPECT_EQ(counts->giftCount, 0);

    // An upgraded TEXT column still reads back as a number.
    auto upgraded = std::make_shared<ZVSystemNotifyModel>();
    // ext_related_id was added as a TEXT column, yet a number stored in it reads back as the same
    // number.
    upgraded->extRelatedId = 12345;
    upgraded->timestamp = 91;
    db().addNotifyForList({upgraded});
    // Newest first with a count of 1: the new row's timestamp 91 beats the old row's 90, so at(0)
    // is the row just written.
    db().loadNotifyFromTimestamp(std::nullopt, 1, [&](auto list) { notes = std::move(list); });
    EXPECT_EQ(notes.at(0)->extRelatedId, 12345);
}

// With no text given, msg_content holds the model's own dictionary. With text given, reads build
// the model from that text. So m2 reads type 3 and no content, even though its model had type 5
// and content, while its event_id column stores 99.
TEST_F(ZVMessageDatabaseTest, StoresTheGivenTextOrTheModelsOwn) {
    auto m = message("m1", 7, 100);
    db().addMessage(m, std::nullopt, std::nullopt);
    db().addMessage(message("m2", 7, 200), 99, "{\"msgId\": \"m2\", \"msgType\": 3}");
    RawFile file(path());
    EXPECT_EQ(
        json::parse(file.rows("SELECT msg_content FROM t_message WHERE message_id = 'm1'")[0]),
        m->getModelDictionary());
    EXPECT_EQ(file.rows("SELECT event_id FROM t_message WHERE message_id = 'm2'"),
              std::vector<std::string>{"99"});
    EXPECT_EQ(byId("m2")->msgType, 3);  // read from the stored text
    EXPECT_FALSE(byId("m2")->content);
}

// The respond flag is written to the has_respond column, and reads take that column over the value
// inside the stored text, in both directions.
TEST_F(ZVMessageDatabaseTest, FlagColumnsOverrideTheText) {
    auto m = message("m1", 7, 100);
    m->hasRespond = ZVMessageFlag::boolean(true);
    db().addMessage(m, std::nullopt, std::nullopt);
    db().updateMessageForRespond("m1", false);
    EXPECT_FALSE(byId("m1")->hasRespond->value());
    db().updateMessageForRespond("m1", true);
    EXPECT_TRUE(byId("m1")->hasRespond->value());
}

// m1..m25 get createTime 1001..1025. The first page of 10 is m25..m16. Passing m16's time, 1016,
// as before gives m15..m6. Passing 1006 leaves only m1..m5.
TEST_F(ZVMessageDatabaseTest, ConversationPagesRunNewestFirst) {
    for (int i = 1; i <= 25; ++i)
        db().addMessage(message("m" + std::to_string(i), 7, 1000 + i), std::nullopt, std::nullopt);
    db().addMessage(message("other", 8, 5000), std::nullopt, std::nullopt);

    auto first = conversationPage(7, 10);
    EXPECT_EQ(ids(first).front(), "m25");
    EXPECT_EQ(ids(first).back(), "m16");
    auto second = conversationPage(7, 10, first.back()->createTime);
    EXPECT_EQ(ids(second).front(), "m15");
    EXPECT_EQ(ids(second).back(), "m6");
    EXPECT_EQ(conversationPage(7, 10, 1006).size(), 5u);  // m6 itself is excluded
    EXPECT_EQ(conversationPage(7, 0).size(), 25u);
    EXPECT_EQ(conversationPage(7, -1).size(), 25u);
}

// By createTime the rows run good-2, array, bad, good-1. A page of 2 still returns two readable
// models, so rows whose text is not a JSON object are skipped without using up the count.
TEST_F(ZVMessageDatabaseTest, UnreadableRowsAreSkippedAndNotCounted) {
    db().addMessage(message("good-1", 7, 1), std::nullopt, std::nullopt);
    db().addMessage(message("bad", 7, 2), std::nullopt, "{not json");
    db().addMessage(message("array", 7, 3), std::nullopt, "[1]");
    db().addMessage(message("good-2", 7, 4), std::nullopt, std::nullopt);
    EXPECT_EQ(ids(conversationPage(7, 2)), (std::vector<std::string>{"good-2", "good-1"}));
    EXPECT_FALSE(byId("bad"));
}

// Replies are the type-3 rows with that event id, newest first. The type-1 row is the event's own
// message, and the type-5 row is neither.
TEST_F(ZVMessageDatabaseTest, EventRepliesAndTheEventMessage) {
    db().addMessage(message("event", 0, 10, 1), 31, std::nullopt);
    db().addMessage(message("reply-1", 0, 20, 3), 31, std::nullopt);
    db().addMessage(message("chat", 0, 25, 5), 31, std::nullopt);
    db().addMessage(message("reply-2", 0, 30, 3), 31, std::nullopt);
    db().addMessage(message("elsewhere", 0, 40, 3), 32, std::nullopt);

    Models replies;
    db().queryMessageByEventId(31, 0, std::nullopt, [&](Models m) { replies = std::move(m); });
    EXPECT_EQ(ids(replies), (std::vector<std::string>{"reply-2", "reply-1"}));
    // before 30 excludes reply-2, whose createTime is exactly 30.
    db().queryMessageByEventId(31, 5, 30, [&](Models m) { replies = std::move(m); });
    EXPECT_EQ(ids(replies), (std::vector<std::string>{"reply-1"}));

    ModelPtr event;
    db().getMessageEventByEventId(31, [&](ModelPtr m) { event = m; });
    ASSERT_TRUE(event);
    EXPECT_EQ(event->messageId, "event");
}

// A sent message first exists only under its local id. updateMessageByLocalMessageId gives it the
// server id. With no event id passed, the stored event id 77 is kept; passing 78 replaces it.
TEST_F(ZVMessageDatabaseTest, SentMessagesReceiveTheirServerIds) {
    auto sent = message("", 0, 100, 1);
    sent->messageId.reset();
    sent->localMessageId = "LOCAL-1";
    db().addMessage(sent, 77, std::nullopt);

    sent->messageId = "srv-1";
    sent->conversationId = 9;
    db().updateMessageByLocalMessageId("LOCAL-1", sent, std::nullopt);
    ModelPtr found;
    db().getMessageByLocalId("LOCAL-1", [&](ModelPtr m) { found = m; });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->messageId, "srv-1");
    ModelPtr event;
    db().getMessageEventByEventId(77, [&](ModelPtr m) { event = m; });  // event id kept
    ASSERT_TRUE(event);

    db().updateMessageByLocalMessageId("LOCAL-1", sent, 78);
    db().getMessageEventByEventId(78, [&](ModelPtr m) { event = m; });
    EXPECT_EQ(event->messageId, "srv-1");

    sent->content = "changed";
    sent->canRepeatRead = ZVMessageFlag::boolean(true);
    // Afterwards, reads by the server id srv-1 see both the new content and the new flag.
    db().updateMessage(sent);
    EXPECT_EQ(byId("srv-1")->content, "changed");
    EXPECT_TRUE(byId("srv-1")->canRepeatRead->value());
    db().deleteMessage("srv-1");
    EXPECT_FALSE(byId("srv-1"));
}

// Lookups with an empty id answer none instead of never calling back.
TEST_F(ZVMessageDatabaseTest, LookupsWithoutAnIdAnswerNone) {
    // Each of the five lookups must call back exactly once, and with null.
    int answers = 0;
    auto expectNone = [&](ModelPtr m) {
        ++answers;
        EXPECT_FALSE(m);
    };
    db().getMessageById(std::nullopt, expectNone);
    db().getMessageById("", expectNone);
    db().getMessageByLocalId("", expectNone);
    db().getStrangerMessageById(std::nullopt, expectNone);
    db().queryEventExtInfo(std::nullopt, [&](auto info) {
        ++answers;
        EXPECT_FALSE(info);
    });
    EXPECT_EQ(answers, 5);
}

// A callback that asks the same database again is served at once instead of
// waiting for itself.
TEST_F(ZVMessageDatabaseTest, CallbacksMayAskTheDatabaseAgain) {
    // The outer page lists m2 then m1. Inside the callback, each row triggers two nested lookups,
    // which produce the strings in that order. reentrantCallCount is 4: the two nested calls per
    // row, without the outer query.
    auto first = message("m1", 7, 1);
    first->localMessageId = "L1";
    db().addMessage(first, std::nullopt, std::nullopt);
    db().addMessage(message("m2", 7, 2), std::nullopt, std::nullopt);

    std::vector<std::string> seen;
    db().queryMessageByConversationId(7, 0, std::nullopt, [&](Models page) {
        for (const auto& m : page) {
            db().getMessageById(m->messageId, [&](ModelPtr again) {
                db().getMessageByLocalId("L1", [&](ModelPtr local) {
                    seen.push_back(*again->messageId + "/" + local->messageId.value_or("-"));
                });
            });
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"m2/m1", "m1/m1"}));
    EXPECT_EQ(db().reentrantCallCount(), 4u);
}

// needRespondCount is derived from the messages rather than read back as stored. Of the four
// messages, only expired counts: answered has responded, waiting expires a minute after kNow, and
// expiringNow equals kNow, which is not yet past. messageCountNew and the nickname come back as
// stored.
TEST_F(ZVMessageDatabaseTest, ConversationsCountExpiredUnansweredMessages) {
    auto conversation = std::make_shared<ZVMessageContainerConversationModel>();
    conversation->conversationId = 7;
    conversation->connectUserId = 9;
    conversation->connectUserNickname = "九";
    conversation->messageCountNew = 3;
    conversation->needRespondCount = 99;  // never shown as stored
    conversation->lastMessageId = "m1";
    conversation->lastUpdateTime = 100;
    db().addConversation(conversation);

    auto expired = message("expired", 7, 1);
    expired->expireTime = kNow - 1;
    auto answered = message("answered", 7, 2);
    answered->expireTime = kNow - 1;
    answered->hasRespond = ZVMessageFlag::boolean(true);
    auto waiting = message("waiting", 7, 3);
    waiting->expireTime = kNow + 60000;
    auto expiringNow = message("expiringNow", 7, 4);  // not yet passed
    expiringNow->expireTime = kNow;
    for (const auto& m : {expired, answered, waiting, expiringNow})
        db().addMessage(m, std::nullopt, std::nullopt);

    auto list = conversations();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->needRespondCount, 1);
    EXPECT_EQ(list[0]->messageCountNew, 3);
    EXPECT_EQ(list[0]->connectUserNickname, "九");

    // After the update, the stored partner 9 stays, the nickname and messageCountNew take the new
    // values, and needRespondCount is still derived as 1.
    conversation->connectUserId = 10;  // the partner is not rewritten
    conversation->messageCountNew = 0;
    conversation->connectUserNickname = "新名字";
    db().updateConversation(conversation);
    std::vector<ZVMessageDatabase::ConversationPtr> both;
    db().queryConversationAndEventList([&](auto c, auto) { both = std::move(c); });
    EXPECT_EQ(both.at(0)->connectUserId, 9);
    EXPECT_EQ(both.at(0)->connectUserNickname, "新名字");
    EXPECT_EQ(both.at(0)->messageCountNew, 0);
    EXPECT_EQ(both.at(0)->needRespondCount, 1);
}

// Deleting conversation 7 removes its message m1 but keeps kept in conversation 8 and event 31.
TEST_F(ZVMessageDatabaseTest, DeletingAConversationTakesItsMessagesButNotItsEvents) {
    auto conversation = std::make_shared<ZVMessageContainerConversationModel>();
    conversation->conversationId = 7;
    db().addConversation(conversation);
    db().addMessage(message("m1", 7, 1), std::nullopt, std::nullopt);
    db().addMessage(message("kept", 8, 1), std::nullopt, std::nullopt);
    auto event = std::make_shared<ZVMessageContainerEventModel>();
    event->eventId = 31;
    db().addEvent(event);

    db().deleteConversation(7);
    EXPECT_TRUE(conversations().empty());
    EXPECT_FALSE(byId("m1"));
    EXPECT_TRUE(byId("kept"));
    EXPECT_EQ(events().size(), 1u);
}

// A locally created event has eventId 0 and a localId. updateEventByLocalId gives it its server
// ids and likeCountNew while localMessageId is kept. The list then shows the local event first.
TEST_F(ZVMessageDatabaseTest, EventsByServerIdOrLocalId) {
    auto local = std::make_shared<ZVMessageContainerEventModel>();
    local->eventId = 0;
    local->localId = "LE-1";
    local->localMessageId = "LM-1";
    local->lastUpdateTime = 10;
    db().addEvent(local);
    auto published = std::make_shared<ZVMessageContainerEventModel>();
    published->eventId = 31;
    published->eventMessageId = "ev-31";
    published->messageCountNew = 1;
    db().addEvent(published);

    // The local event gets its server ids.
    local->eventId = 32;
    local->eventMessageId = "ev-32";
    local->likeCountNew = 2;
    db().updateEventByLocalId("LE-1", local);
    published->messageCountNew = 5;
    published->replysCount = 8;
    db().updateEventByEventId(31, published);

    auto list = events();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->eventId, 32);
    EXPECT_EQ(list[0]->eventMessageId, "ev-32");
    EXPECT_EQ(list[0]->likeCountNew, 2);
    EXPECT_EQ(list[0]->localMessageId, "LM-1");
    EXPECT_EQ(list[1]->messageCountNew, 5);
    EXPECT_EQ(list[1]->replysCount, 8);

    // An event id of 0 or none deletes by the local id.
    auto byLocal = std::make_shared<ZVMessageContainerEventModel>();
    byLocal->eventId = 0;
    byLocal->localId = "LE-1";
    db().deleteEvent(byLocal);
    EXPECT_EQ(events().size(), 1u);
    db().deleteEvent(published);
    EXPECT_TRUE(events().empty());

    // addEvent never merges, so the same model twice gives two rows.
    db().addEvent(published);
    db().addEvent(published);  // adding twice keeps two rows
    EXPECT_EQ(events().size(), 2u);
    db().deleteAllEvent();
    EXPECT_TRUE(events().empty());
}

// A history page files each message and each event once, updating rows
// already stored (every row of an event id, as updating by event id does).
TEST_F(ZVMessageDatabaseTest, HistoryPagesFileEachMessageAndEventOnce) {
    // Before the page arrives, t_message holds m31@31 and t_event holds 31:1 and two rows of 33:1.
    auto event = [](long long id, long long replys) {
        auto e = std::make_shared<ZVMessageContainerEventModel>();
        e->eventId = id;
        e->replysCount = replys;
        return e;
    };
    auto eventMessage = [](const char* id, long long eventId) {
        auto m = message(id, 0, eventId, 1);
        if (!*id) m->messageId.reset();
        return m;
    };
    db().addMessage(eventMessage("m31", 31), 31, std::nullopt);
    db().addEvent(event(31, 1));
    db().addEvent(event(33, 1));
    db().addEvent(event(33, 1));
    // Expected outcome, entry by entry. m31 updates its row and 31 becomes 8. m32's two listings
    // make one message row and one event row, with the later value 3. m33 adds a message and sets
    // both 33 rows to 4. The id-less message adds a row with event 34. An event model without an
    // id, or a null message, files nothing.
    db().fileHistoryEvents({
        {eventMessage("m31", 31), event(31, 8)},
        {eventMessage("m32", 32), event(32, 2)},
        {eventMessage("m32", 32), event(32, 3)},  // listed twice
        {eventMessage("m33", 33), event(33, 4)},
        {eventMessage("", 34), event(34, 5)},  // no message id: always a new row
        {eventMessage("m35", 35), std::make_shared<ZVMessageContainerEventModel>()},
        {nullptr, event(36, 6)},
    });
    RawFile file(path());
    EXPECT_EQ(file.rows("SELECT ifnull(message_id, '-') || '@' || event_id FROM t_message "
                        "ORDER BY rowid"),
              (std::vector<std::string>{"m31@31", "m32@32", "m33@33", "-@34"}));
    // Rows already stored for 31 and 33 stay in place; only 32 and 34 are appended.
    EXPECT_EQ(file.rows("SELECT event_id || ':' || total_replys FROM t_event ORDER BY rowid"),
              (std::vector<std::string>{"31:8", "33:4", "33:4", "32:3", "34:5"}));
}

// Stranger messages live apart from t_message, so byId cannot find s1, and they list newest first.
TEST_F(ZVMessageDatabaseTest, StrangersHaveTheirOwnTable) {
    auto older = message("s1", 0, 100);
    older->isStrangerMessage = ZVMessageFlag::boolean(true);
    auto newer = message("s2", 0, 200);
    newer->isStrangerMessage = ZVMessageFlag::boolean(true);
    db().addStrangerMessage(older);
    db().addStrangerMessage(newer);
    db().addMessage(message("c1", 7, 300), std::nullopt, std::nullopt);

    Models all;
    db().queryAllStrangerMessage([&](Models m) { all = std::move(m); });
    EXPECT_EQ(ids(all), (std::vector<std::string>{"s2", "s1"}));
    EXPECT_FALSE(byId("s1"));

    older->hasRead = ZVMessageFlag::boolean(true);
    db().updateStrangerMessageForModel(older);
    ModelPtr found;
    db().getStrangerMessageById("s1", [&](ModelPtr m) { found = m; });
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->hasRead->value());

    Models fresh;
    auto gone = message("nowhere", 0, 1);
    // Only models found again in either table come back, in input order, each reread from storage;
    // nowhere is dropped.
    db().reloadMessageForMessageModel({newer, message("c1", 7, 0), gone},
                                      [&](Models m) { fresh = std::move(m); });
    EXPECT_EQ(ids(fresh), (std::vector<std::string>{"s2", "c1"}));

    db().deleteStrangerMessage("s1");
    db().queryAllStrangerMessage([&](Models m) { all = std::move(m); });
    EXPECT_EQ(ids(all), (std::vector<std::string>{"s2"}));
}

// Each batch returns only the messages it actually added: s2 is already stored, and the repeated
// s3 is added once.
TEST_F(ZVMessageDatabaseTest, RecommendedStrangersAreAddedOnceEach) {
    auto m = [&](const char* id, long long createTime) { return message(id, 0, createTime); };
    const struct {
        Models batch;
        std::vector<std::string> added;
    } rounds[] = {
        {{m("s1", 100), m("s2", 200)}, {"s1", "s2"}},
        {{m("s2", 200), m("s3", 300), m("s3", 300)}, {"s3"}},
    };
    for (const auto& round : rounds)
        EXPECT_EQ(ids(db().addNewStrangerMessages(round.batch)), round.added);
    Models all;
    db().queryAllStrangerMessage([&](Models found) { all = std::move(found); });
    EXPECT_EQ(ids(all), (std::vector<std::string>{"s3", "s2", "s1"}));
}

// Timestamps run 1000..5000, and even-numbered notifications are VIP. Before 4000 with a count of
// 2 gives n3 then n2, so 4000 itself is excluded. Only n2 carries ext fields.
TEST_F(ZVMessageDatabaseTest, NotificationsPageNewestFirst) {
    std::vector<ZVMessageDatabase::NotifyPtr> list;
    for (int i = 1; i <= 5; ++i) {
        auto n = std::make_shared<ZVSystemNotifyModel>();
        n->content = "n" + std::to_string(i);
        n->type = 3;
        n->timestamp = 1000 * i;
        n->userInfoSimple->uid = 100 + i;
        n->userInfoSimple->nickName = "u" + std::to_string(i);
        n->userInfoSimple->isVip = i % 2 == 0;
        if (i == 2) {
            n->extContent = "说明";
            n->extRelatedId = 77;
        }
        list.push_back(n);
    }
    db().addNotifyForList(list);
    db().addNotifyForList({});  // nothing

    std::vector<ZVMessageDatabase::NotifyPtr> page;
    db().loadNotifyFromTimestamp(4000, 2, [&](auto found) { page = std::move(found); });
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]->content, "n3");
    EXPECT_EQ(page[1]->content, "n2");
    EXPECT_TRUE(page[1]->userInfoSimple->isVip);
    EXPECT_EQ(page[1]->userInfoSimple->uid, 102);
    EXPECT_EQ(page[1]->extContent, "说明");
    EXPECT_EQ(page[1]->extRelatedId, 77);
    EXPECT_FALSE(page[0]->extContent);
    EXPECT_FALSE(page[0]->extRelatedId);

    db().loadNotifyFromTimestamp(std::nullopt, 0, [&](auto found) { page = std::move(found); });
    EXPECT_EQ(page.size(), 5u);
    EXPECT_EQ(page[0]->content, "n5");
}

// addEventExtInfo inserts a new row on each call, and a missing event id adds nothing. Event 31
// then has rows with replys 1 and 9, and the query answers from the last one, 9.
TEST_F(ZVMessageDatabaseTest, EventCountersKeepTheLastRowRead) {
    auto counts = std::make_shared<ZVEventCountInfoModel>();
    counts->replysCount = 1;
    counts->giftCount = 2;
    counts->sprockCount = 150;
    db().addEventExtInfo(31, counts);
    db().addEventExtInfo(std::nullopt, counts);  // nothing
    counts->replysCount = 9;
    db().addEventExtInfo(31, counts);

    ZVMessageDatabase::CountInfoPtr found;
    db().queryEventExtInfo(31, [&](auto info) { found = info; });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->replysCount, 9);
    EXPECT_EQ(found->watchedCount, 0);  // NULL reads 0
    EXPECT_EQ(found->sprockCount, 150);

    counts->likedCount = 12;
    db().updateEventExtInfo(31, counts);
    db().queryEventExtInfo(31, [&](auto info) { found = info; });
    EXPECT_EQ(found->likedCount, 12);
    bool called = false;
    // An event id with no rows still calls back, with null.
    db().queryEventExtInfo(32, [&](auto info) {
        called = true;
        EXPECT_FALSE(info);
    });
    EXPECT_TRUE(called);
}

// After closeDatabase, writes are dropped and reads call back empty. Even m1, written before the
// close, reads as none.
TEST_F(ZVMessageDatabaseTest, AClosedDatabaseAnswersEmpty) {
    db().addMessage(message("m1", 7, 1), std::nullopt, std::nullopt);
    db().closeDatabase();
    db().addMessage(message("m2", 7, 2), std::nullopt, std::nullopt);
    bool answered = false;
    db().getMessageById("m1", [&](ModelPtr m) {
        answered = true;
        EXPECT_FALSE(m);
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(conversationPage(7, 0).empty());
}

}  // namespace
