/*
 * Implements the shared messaging fixture. It has JSON reply builders, two recorders that turn
 * each delegate notice into a log line, and the MessagingTest lifecycle. The constructor stubs the
 * endpoints a sign-in calls by itself, resets the account singletons, registers the recorders on
 * the bus and signs in user 42. It then waits until the stored containers have loaded and flushes
 * the background and main queues, so every test starts after the sign-in's notices. The destructor
 * checks that no database callback called the database again. It then unregisters the recorders,
 * logs out, flushes the queues and resets the account manager.
 */
#include "tests/messaging/MessagingTestSupport.h"

#include "account/AccountManager.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageDatabase.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"

namespace msgtest {

// Success envelope: status 0, message "ok", plus the data. errorReply uses the same envelope with
// a caller-chosen status and no data.
std::string okReply(const json& data) {
    return json{{"status", 0}, {"message", "ok"}, {"data", data}}.dump();
}

std::string errorReply(long status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

// Only the three message notices add to messages, so its indexes do not line up with log once
// container notices are mixed in.
void BusRecorder::onMessageSendStatus(const std::shared_ptr<ZVMessage>& m, unsigned long status) {
    log.push_back("sendStatus " + std::to_string(status));
    messages.push_back(m);
}
void BusRecorder::onMessageResourceCallStatus(const std::shared_ptr<ZVMessage>& m,
                                              unsigned long status) {
    log.push_back("callStatus " + std::to_string(status));
    messages.push_back(m);
}
void BusRecorder::onMessageCanRepeatRead(const std::shared_ptr<ZVMessage>& m, bool can) {
    log.push_back(std::string("canRepeatRead ") + (can ? "1" : "0"));
    messages.push_back(m);
}
void BusRecorder::onConversationMessageCountNewUpdate() {
    log.push_back("conversationCount");
}
void BusRecorder::onEventMessageCountNewUpdate() {
    log.push_back("eventCount");
}
void BusRecorder::onUpdateConversation(const std::shared_ptr<ZVMessageContainerConversation>&) {
    log.push_back("updateConversation");
}
void BusRecorder::onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>&) {
    log.push_back("updateEvent");
}

void ManagerRecorder::onContainerConversationListUpdate(
    const std::vector<ZVConversationListItem>& list) {
    log.push_back("conversationList " + std::to_string(list.size()));
    conversationList = list;
}
void ManagerRecorder::onContainerEventListUpdate(const Events& events) {
    log.push_back("eventList " + std::to_string(events.size()));
    eventList = events;
}
void ManagerRecorder::onUpdateEventEntry(const std::shared_ptr<ZVMessageContainerEventEntry>&) {
    log.push_back("updateEventEntry");
}
void ManagerRecorder::onMessageReceiveForConversation(long long id, const Messages& list) {
    log.push_back("receiveForConversation " + std::to_string(id) + " " +
                  std::to_string(list.size()));
}
void ManagerRecorder::onMessageReceiveForEvent(long long id, const Messages& list) {
    log.push_back("receiveForEvent " + std::to_string(id) + " " + std::to_string(list.size()));
}
void ManagerRecorder::onCallMessageShow(const std::shared_ptr<ZVMessage>& m, bool in, bool pre) {
    // A message without a server id is logged with "?", followed by the call direction and, if
    // set, " pre".
    log.push_back(std::string("callShow ") + m->messageId.value_or("?") + (in ? " in" : " out") +
                  (pre ? " pre" : ""));
}
void ManagerRecorder::onStrangerMessageListUpdate(const Messages& messages) {
    log.push_back("strangers " + std::to_string(messages.size()));
    strangers = messages;
}
void ManagerRecorder::onMessageCallFinish(const std::shared_ptr<ZVMessage>& m) {
    log.push_back("callFinish " + m->messageId.value_or("?"));
}
void ManagerRecorder::onNotifyShowCount(std::int64_t count) {
    log.push_back("notifyCount " + std::to_string(count));
}
void ManagerRecorder::onEventMessageUploadFinish(const std::shared_ptr<ZVMessage>&, bool ok) {
    log.push_back(std::string("eventUpload ") + (ok ? "1" : "0"));
}
void ManagerRecorder::onRespondEventMessageFinish(const std::shared_ptr<ZVMessage>&, bool ok,
                                                  const std::optional<foundation::Error>& e) {
    // When an error is present, its text is appended after a space.
    log.push_back(std::string("respondEvent ") + (ok ? "1" : "0") + (e ? " " + e->text : ""));
}
bool ManagerRecorder::has(const std::string& entry) const {
    // Matches whole log lines only, not substrings.
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Registration takes the shared pointer while unregistration takes the raw pointer. The recorder
// is therefore passed its own shared pointer.
void BusRecorder::registerAll(const std::shared_ptr<BusRecorder>& self) {
    zvbus::registerObserver<ZVMessageDelegate>(self);
    zvbus::registerObserver<ZVMessageContainerConversationDelegate>(self);
    zvbus::registerObserver<ZVMessageContainerEventDelegate>(self);
    zvbus::registerObserver<ZVMessageManagerDelegate>(self);
}

void BusRecorder::unregisterAll() {
    zvbus::unregisterObserver<ZVMessageDelegate>(this);
    zvbus::unregisterObserver<ZVMessageContainerConversationDelegate>(this);
    zvbus::unregisterObserver<ZVMessageContainerEventDelegate>(this);
    zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
}

MessagingTest::MessagingTest() {
    const auto& settings = foundation::Settings::shared();
    // The event stream accepts only clients signing with the app id and client key from the
    // settings; both default to empty.
    stream.requireSignature(settings.string("realtime_app_id", ""),
                            settings.string("realtime_client_key", ""));
    // What a sign-in asks the server by itself: the event history when no
    // event is stored, a stranger call soon after.
    server.on(
        "POST", "/event/listByPage4Client",
        zvtest::FixtureReply::json(okReply({{"messages", json::array()}, {"hasMore", false}})));
    // The stranger-call list request is answered with an empty array.
    server.on("POST", "/recommendCall/list", zvtest::FixtureReply::json(okReply(json::array())));
    // The configuration asks the server when it is first used, which may be
    // during this test.
    server.on("*", "/api/clientConfig",
              zvtest::FixtureReply::json(okReply({{"recommendCallPeriod", "30"}})));
    server.on("*", "/api/isServerControlOpen", zvtest::FixtureReply::json(okReply(json::object())));
    // Fresh singletons, so no user or cached profile from an earlier test carries over.
    AccountManager::resetSharedAccountManagerForTesting();
    ZVUserInfoManager::resetSharedInstanceForTesting();
    // Listening before the sign-in, whose notices come from other threads.
    recorder->registerAll(recorder);
    // The manager recorder hears only the messaging core's own protocol.
    zvbus::registerObserver<ZVMessageManagerDelegate>(manager);
    auto me = std::make_shared<UserInfo>();
    me->uid = kMyUid;
    me->token = kMyToken;
    me->nickName = "我";
    me->leancloudClientId = kMessageUserId;
    // Signing in with this user opens that user's message core and database. The message user id
    // ties it to the event stream.
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    // The stored containers load in the background.
    EXPECT_TRUE(waitFor(
        [] { return ZVMessageManager::sharedInstance().queryContainerEventList().has_value(); }));
    // The background queue is drained first and the main queue afterwards, so notices that the
    // load queued for the main queue run before the test body.
    foundation::DispatchQueue::global().drain();
    settle();
}

MessagingTest::~MessagingTest() {
    // The database serves a callback that asks it again instead of hanging;
    // in the messaging core's own code that is still a fault.
    if (auto db = ZVMessageManager::sharedInstance().database()) {
        // Checked only when a database was opened.
        EXPECT_EQ(db->reentrantCallCount(), 0u) << "a database callback called the database again";
    }
    // Unregistered before logout, so logout's notices do not reach the recorders.
    recorder->unregisterAll();
    zvbus::unregisterObserver<ZVMessageManagerDelegate>(manager.get());
    ZVMessageManager::sharedInstance().logout();
    // Background work is drained before the main queue runs, so main-queue work it posts is still
    // delivered before the reset.
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    AccountManager::resetSharedAccountManagerForTesting();
}

}  // namespace msgtest
