#include "messaging/ZVMessage.h"

#include "app/ZVExtensionCenter.h"
#include "app/ZVUUID.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace {

// Queues one walk of the ZVMessageDelegate observers on the main queue; the
// task keeps the message alive until it ran.
void tellObservers(
    const std::shared_ptr<ZVMessage>& message,
    std::function<void(ZVMessageDelegate&, const std::shared_ptr<ZVMessage>&)> call) {
    if (!message) return;
    foundation::DispatchQueue::main().async([message, call = std::move(call)] {
        zvbus::broadcast<ZVMessageDelegate>([&](ZVMessageDelegate& o) { call(o, message); });
    });
}

}  // namespace

ZVMessage::ZVMessage(long long messageType, long long messageSubType)
    : messageType_(messageType), messageSubType_(messageSubType) {}

ZVMessage::ZVMessage(const ZVMessageModel& model) {
    loadFromModel(model);
}

void ZVMessage::setSendStatus(Number status) {
    sendStatus_ = status;
    const long long value = status.value_or(0);
    if (value < 0 || value > 2) return;
    tellObservers(weak_from_this().lock(), [value](ZVMessageDelegate& o, const auto& m) {
        o.onMessageSendStatus(m, static_cast<unsigned long>(value));
    });
}

void ZVMessage::setResourceCallStatus(long long status) {
    resourceCallStatus_ = status;
    tellObservers(weak_from_this().lock(), [status](ZVMessageDelegate& o, const auto& m) {
        o.onMessageResourceCallStatus(m, static_cast<unsigned long>(status));
    });
}

void ZVMessage::setCanRepeatRead(bool can) {
    canRepeatRead_ = can;
    auto self = weak_from_this().lock();
    // A stranger's message lives in its own table.
    if (self) ZVMessageManager::sharedInstance().storeMessageRecord(self);
    // The flag as it is when the notice runs, not as it was set.
    tellObservers(self, [](ZVMessageDelegate& o, const auto& m) {
        o.onMessageCanRepeatRead(m, m->canRepeatRead());
    });
}

void ZVMessage::loadFromModel(const ZVMessageModel& m) {
    messageType_ = m.msgType.value_or(0);
    if (m.subType) messageSubType_ = *m.subType;
    messageId = m.messageId;
    conversationId = m.conversationId;
    senderUid = m.senderUid;
    senderAvatarUrl = m.senderAvatarUrl;
    senderNickname = m.senderNickname;
    title = m.title;
    content = m.content;
    relatiedId = m.relatiedId;
    resourceUrl = m.resourceUrl;
    resourceType = m.resourceType;
    resourceDuration = m.resourceDuration;
    createTime = m.createTime;
    token = m.token;
    sendTypeLimit = m.sendTypeLimit;
    expireTime = m.expireTime;
    replysCount = m.replysCount.value_or(0);
    likedCount = m.likedCount.value_or(0);
    pageCount = m.pageCount.value_or(0);
    auto flag = [](const ZVMessageModel::Flag& f) { return f && f->value(); };
    isStrangerMessage = flag(m.isStrangerMessage);
    isSendFromMe = flag(m.isSendFromMe);
    hasRespond = flag(m.hasRespond);
    hasRead = flag(m.hasRead);
    canRepeatRead_ = flag(m.canRepeatRead);
    toUid = m.toUid;
    resourcePath = m.resourcePath;
    localMessageId = m.localMessageId;
    sendStatus_ = m.sendStatus;
    coverUrl = m.coverUrl;
    coverPath = m.coverPath;
    resourceDownloadStatus = m.resourceDownloadStatus.value_or(0);
    resourceCallStatus_ = m.resourceCallStatus.value_or(0);
}

std::shared_ptr<ZVMessageModel> ZVMessage::getModel() const {
    auto m = std::make_shared<ZVMessageModel>();
    m->msgType = messageType_;
    m->subType = messageSubType_;
    m->messageId = messageId;
    m->conversationId = conversationId;
    m->senderUid = senderUid;
    m->senderAvatarUrl = senderAvatarUrl;
    m->senderNickname = senderNickname;
    m->title = title;
    m->content = content;
    m->relatiedId = relatiedId;
    m->resourceUrl = resourceUrl;
    m->resourceType = resourceType;
    m->resourceDuration = resourceDuration;
    m->createTime = createTime;
    m->token = token;
    m->sendTypeLimit = sendTypeLimit;
    m->expireTime = expireTime;
    m->replysCount = replysCount;
    m->likedCount = likedCount;
    m->pageCount = pageCount;
    m->isStrangerMessage = ZVMessageFlag::boolean(isStrangerMessage);
    m->isSendFromMe = ZVMessageFlag::integer(isSendFromMe ? 1 : 0);
    m->hasRespond = ZVMessageFlag::boolean(hasRespond);
    m->hasRead = ZVMessageFlag::boolean(hasRead);
    m->canRepeatRead = ZVMessageFlag::boolean(canRepeatRead_);
    m->toUid = toUid;
    m->resourcePath = resourcePath;
    m->localMessageId = localMessageId;
    m->sendStatus = sendStatus_;
    m->resourceDownloadStatus = resourceDownloadStatus;
    m->resourceCallStatus = resourceCallStatus_;
    m->coverUrl = coverUrl;
    m->coverPath = coverPath;
    return m;
}

void ZVMessage::encodeWithCoder(foundation::ArchiveObject& coder) const {
    getModel()->encodeWithCoder(coder);
}

std::shared_ptr<ZVMessage> ZVMessage::initWithCoder(const foundation::ArchiveObject& coder) {
    return ZVMessageForModel(*ZVMessageModel::initWithCoder(coder));
}

void ZVMessage::createTimeForNow() {
    createTime = foundation::longLongValue(foundation::nowSeconds() * 1000.0);
}

void ZVMessage::createLocalMessageId() {
    localMessageId = ZVUUID::CreateUUID();
}

void ZVMessage::prepareForSend() {
    isSendFromMe = true;
    createTimeForNow();
    createLocalMessageId();
}
