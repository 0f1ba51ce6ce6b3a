#include "tests/messaging/MessagingTestSupport.h"

#include "account/AccountManager.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageDatabase.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"

namespace msgtest {

std::string okReply(const json& data) {
    return json{{"status", 0}, {"message", "ok"}, {"data", data}}.dump();
}

std::string errorReply(long status, const std::string& message) {
    return json{{"status", status}, {"message", message}}.dump();
}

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
    stream.requireSignature(settings.string("realtime_app_id", ""),
                            settings.string("realtime_client_key", ""));
    AccountManager::resetSharedAccountManagerForTesting();
    ZVUserInfoManager::resetSharedInstanceForTesting();
    auto me = std::make_shared<UserInfo>();
    me->uid = kMyUid;
    me->token = kMyToken;
    me->nickName = "我";
    me->leancloudClientId = kMessageUserId;
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    settle();
    recorder->registerAll(recorder);
}

MessagingTest::~MessagingTest() {
    // The database serves a callback that asks it again instead of hanging;
    // in the messaging core's own code that is still a fault.
    if (auto db = ZVMessageManager::sharedInstance().database()) {
        EXPECT_EQ(db->reentrantCallCount(), 0u) << "a database callback called the database again";
    }
    recorder->unregisterAll();
    ZVMessageManager::sharedInstance().logout();
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    AccountManager::resetSharedAccountManagerForTesting();
}

}  // namespace msgtest
