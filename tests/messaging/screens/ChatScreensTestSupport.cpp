/*
 * Builds the fixtures the chat screen tests share: cached users with conversations, an event
 * entry, stranger call messages, and the messages screen inside a navigation stack in a test
 * window. Avatars and voice files point at the fixture server. Announcements reach the screen by
 * broadcasting the core's delegate callbacks on the bus and then running the window until idle.
 * The constructor clears the user cache and TSMessage state, and the destructor puts back the
 * config flags and call holds, so each test starts and ends the same way.
 */
#include "tests/messaging/screens/ChatScreensTestSupport.h"

#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageKinds.h"
#include "ui/TSMessage.h"

namespace chattest {

ChatScreensTest::ChatScreensTest() {
    ZVUserInfoManager::resetSharedInstanceForTesting();
    TSMessage::reset();
    // The new-user guide after a call is not what these tests look at.
    ZVConfig::sharedConfig().setIsOldPerson(true);
    ZVConfig::sharedConfig().setIsEventEntrySetTop(false);
}

ChatScreensTest::~ChatScreensTest() {
    TSMessage::reset();
    // The window is dropped before the navigation stack and chat screen it holds.
    window.reset();
    nav.reset();
    chat.reset();
    ZVConfig::sharedConfig().setIsOldPerson(false);
    while (core().voiceForbitCount() > 0) core().setVoiceForbit(false);
    ZVConfig::sharedConfig().setIsEventEntrySetTop(false);
}

ConversationPtr ChatScreensTest::conversation(long long conversationId, long long uid,
                                              MessagePtr last, long long countNew,
                                              long long lastUpdateTime) {
    auto user = std::make_shared<UserInfo>();
    user->uid = uid;
    user->nickName = "用户" + std::to_string(uid);
    user->avatarUrl = server.url("/avatar/" + std::to_string(uid) + ".png");
    // Caching the user lets the row draw it without a request. The name is "用户" followed by the
    // uid, so uid 21 gives 用户21 with /avatar/21.png.
    ZVUserInfoManager::sharedInstance().setCacheUserInfo(user);
    auto c = std::make_shared<ZVMessageContainerConversation>();
    c->conversationId = conversationId;
    c->connectUserInfo = user;
    c->lastMessage = std::move(last);
    c->lastUpdateTime = lastUpdateTime;
    c->setMessageCountNew(countNew);
    return c;
}

EntryPtr ChatScreensTest::eventEntry(bool hasNewLike) {
    auto entry = std::make_shared<ZVMessageContainerEventEntry>();
    entry->hasNewLike = hasNewLike;
    auto picture = std::make_shared<ZVEventPictureMessage>();
    picture->content = "今天的晚霞";
    entry->lastUpdateEvent = ZVMessageContainerEvent::initWithEventMessage(picture, nullptr);
    // A fixed time keeps the entry's date the same on every run.
    entry->lastUpdateTime = 1'700'000'000'000;
    return entry;
}

// Every stranger call comes from sender 77 and points at /voice/<messageId>.amr, so calls need
// different messageIds to have different files.
MessagePtr ChatScreensTest::strangerCall(const std::string& messageId, bool hasRead,
                                         long long durationMs) {
    auto m = std::make_shared<ZVNormalMessage>();
    m->messageId = messageId;
    m->senderUid = 77;
    m->senderNickname = "路人";
    m->senderAvatarUrl = server.url("/avatar/77.png");
    m->resourceType = 2;
    m->resourceUrl = server.url("/voice/" + messageId + ".amr");
    m->resourceDuration = durationMs;
    m->isStrangerMessage = true;
    m->hasRead = hasRead;
    m->createTime = static_cast<long long>(time.now() * 1000);
    return m;
}

MessagePtr ChatScreensTest::preparingCall(const std::string& messageId) {
    // Starts from a stranger call and switches it to a video resource. Calls are held before
    // receiveCallMessage so the message stays queued, and the destructor releases each hold.
    auto m = strangerCall(messageId);
    m->resourceType = 3;
    m->resourceUrl = "http://video.zorvel.invalid/" + messageId + ".mp4";
    core().setVoiceForbit(true);
    core().receiveCallMessage(m);
    return m;
}

void ChatScreensTest::showChat() {
    chat = std::make_shared<ZVChatViewController>();
    nav = std::make_shared<ZVBaseNavigationController>(chat);
    // The window owns the stack, which owns the chat screen; pump lets the first layout pass run.
    window = std::make_unique<ui::testing::TestWindow>(nav);
    pump();
}

// Broadcasts to every delegate on the bus, as the core does, then runs the window until idle so
// the screen has redrawn before the caller checks it.
void ChatScreensTest::announce(const std::vector<ZVConversationListItem>& list) {
    zvbus::broadcast<ZVMessageManagerDelegate>(
        [&](ZVMessageManagerDelegate& o) { o.onContainerConversationListUpdate(list); });
    window->runUntilIdle();
}

void ChatScreensTest::announceStrangers(const std::vector<MessagePtr>& strangers) {
    zvbus::broadcast<ZVMessageManagerDelegate>(
        [&](ZVMessageManagerDelegate& o) { o.onStrangerMessageListUpdate(strangers); });
    window->runUntilIdle();
}

}  // namespace chattest
