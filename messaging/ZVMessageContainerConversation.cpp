#include "messaging/ZVMessageContainerConversation.h"

#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVUUID.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"

std::shared_ptr<ZVMessageContainerConversation> ZVMessageContainerConversation::initWithModel(
    const ZVMessageContainerConversationModel& model) {
    auto c = std::make_shared<ZVMessageContainerConversation>();
    c->conversationId = model.conversationId;
    c->lastUpdateTime = model.lastUpdateTime;
    c->messageCountNew_ = model.messageCountNew.value_or(0);
    c->needRespondCount = model.needRespondCount.value_or(0);

    auto user = std::make_shared<UserInfo>();
    user->uid = model.connectUserId;
    user->nickName = model.connectUserNickname;
    user->avatarUrl = model.connectUserAvatarUrl;
    c->connectUserInfo = user;
    ZVUserInfoManager::sharedInstance().setCacheUserInfo(user);

    auto& manager = ZVMessageManager::sharedInstance();
    if (model.lastMessageId && !model.lastMessageId->empty() && manager.isLoginedForMsg())
        manager.getMessageById(model.lastMessageId, [&](std::shared_ptr<ZVMessage> message) {
            c->lastMessage = message;
        });
    return c;
}

std::shared_ptr<ZVMessageContainerConversation> ZVMessageContainerConversation::initWithUserInfo(
    std::shared_ptr<UserInfo> userInfo) {
    auto c = std::make_shared<ZVMessageContainerConversation>();
    ZVUserInfoManager::sharedInstance().setCacheUserInfo(userInfo);
    c->connectUserInfo = std::move(userInfo);
    c->localConversationId = ZVUUID::CreateUUID();
    return c;
}

std::shared_ptr<ZVMessageContainerConversationModel> ZVMessageContainerConversation::getModel()
    const {
    auto m = std::make_shared<ZVMessageContainerConversationModel>();
    m->conversationId = conversationId;
    m->messageCountNew = messageCountNew_;
    m->needRespondCount = needRespondCount;
    m->lastUpdateTime = lastUpdateTime;
    if (connectUserInfo) {
        m->connectUserId = connectUserInfo->uid;
        m->connectUserNickname = connectUserInfo->nickName;
        m->connectUserAvatarUrl = connectUserInfo->avatarUrl;
    }
    if (lastMessage) m->lastMessageId = lastMessage->messageId;
    return m;
}

void ZVMessageContainerConversation::getMessage(std::optional<long long> lastCreateTime,
                                                long long count, ZVMessagePageCallback finish) {
    if (!conversationId) return;
    ZVMessageManager::sharedInstance().getMessageByConversationId(conversationId, lastCreateTime,
                                                                  count, std::move(finish));
}

void ZVMessageContainerConversation::setMessageCountNew(long long count) {
    const bool changed = count != messageCountNew_;
    messageCountNew_ = count;
    if (!changed) return;
    foundation::DispatchQueue::main().async([] {
        zvbus::broadcast<ZVMessageContainerConversationDelegate>(
            [](ZVMessageContainerConversationDelegate& o) {
                o.onConversationMessageCountNewUpdate();
            });
    });
}

void ZVMessageContainerConversation::clearMessageCountNew() {
    const long long before = messageCountNew_;
    setMessageCountNew(0);
    if (before <= 0) return;
    // Only a shared container can be stored and announced.
    auto self = weak_from_this().lock();
    if (!self) return;
    auto& manager = ZVMessageManager::sharedInstance();
    manager.saveContainerConversation(self);
    manager.forContainerConversationUpdate(self);
}
