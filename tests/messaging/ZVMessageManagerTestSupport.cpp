/*
 * Implements the ManagerTest helpers around the shared ZVMessageManager. The constructor and
 * signInAgain both end in waitReady, which waits for the stored event list and an open client,
 * then for one or two conversationList log entries. deliver pushes elements down the fixture
 * stream and waits on a caller's predicate, and heard waits on one log entry. Each wait ends by
 * draining the global dispatch queue and calling settle(). The json builders shape elements as the
 * server sends them, and storedCount reads the database file through its own sqlite connection.
 */
#include "tests/messaging/ZVMessageManagerTestSupport.h"

#include <sqlite3.h>

#include "app/ZVConfig.h"
#include "messaging/ZVMessageModel.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/DispatchQueue.h"

namespace msgtest {

ManagerTest::ManagerTest() {
    // The configuration outlives a test's home.
    ZVConfig::sharedConfig().setNoReadNotifyCount(0);
    waitReady();
}

void ManagerTest::signInAgain() {
    // Cleared first so that waitReady counts only this sign-in's conversationList entries.
    manager->log.clear();
    core().logout();
    core().loginByMessageUserId(kMessageUserId);
    waitReady();
}

void ManagerTest::waitReady() {
    ASSERT_TRUE(waitFor(
        [] { return core().queryContainerEventList().has_value() && core().isClientOpened(); }));
    // Without a stored event the history is fetched and the lists sorted again.
    const long sorts = core().queryContainerEventList()->empty() ? 2 : 1;
    // Matches entries that begin with conversationList, since rfind at position 0 finds only
    // prefixes; >= keeps extra sorts from stalling the wait.
    ASSERT_TRUE(waitFor([&] {
        return std::count_if(manager->log.begin(), manager->log.end(), [](const std::string& e) {
                   return e.rfind("conversationList", 0) == 0;
               }) >= sorts;
    }));
    foundation::DispatchQueue::global().drain();
    settle();
    // Cleared so that each test sees only the entries its own steps cause.
    manager->log.clear();
}

void ManagerTest::deliver(const json& elements, const std::function<bool()>& pred,
                          const std::string& trailer) {
    // The stream must report at least one delivery to the user's connection before waiting on
    // pred.
    ASSERT_GE(stream.sendPayload(kMessageUserId, elements, trailer), 1u);
    ASSERT_TRUE(waitFor(pred));
    foundation::DispatchQueue::global().drain();
    settle();
}

bool ManagerTest::heard(const std::string& entry) {
    return waitFor([&] { return manager->has(entry); });
}

std::string ManagerTest::payload(const json& elements) {
    return crypto::base64Encode(elements.dump());
}

json ManagerTest::element(const std::string& msgId, long long msgType, long long subType) {
    json e = {{"msgId", msgId}, {"msgType", msgType}};
    // A subType of 0 leaves the key out, as for chats.
    if (subType) e["subType"] = subType;
    return e;
}

json ManagerTest::chat(const std::string& msgId, long long conversationId, long long senderUid,
                       long long createTime) {
    // Chats are msgType 5 with no subType, and the nickname is a fixed prefix followed by the uid.
    json e = element(msgId, 5);
    e["conversationId"] = conversationId;
    e["senderUid"] = senderUid;
    e["senderNickname"] = "用户" + std::to_string(senderUid);
    e["content"] = "你好";
    e["createTime"] = createTime;
    return e;
}

std::size_t ManagerTest::storedCount(const std::string& msgId) {
    sqlite3* handle = nullptr;
    std::size_t count = 0;
    // A separate connection on the core's database file counts rows by message_id, and the count
    // stays 0 if the open fails. sqlite3_close is called either way, since a failed open can still
    // return a handle.
    if (sqlite3_open(db().databasePath()->c_str(), &handle) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM t_message WHERE message_id = ?", -1, &st,
                           nullptr);
        // SQLITE_TRANSIENT makes sqlite copy the id before the statement runs.
        sqlite3_bind_text(st, 1, msgId.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return count;
}

}  // namespace msgtest
