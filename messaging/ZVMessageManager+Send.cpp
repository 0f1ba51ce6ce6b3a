/*
 * Sends chat messages and tickets to the server and records how each send ends. The send entry
 * point moves work to the global queue. The synchronous path stamps the sender's details, marks
 * the message as sending (status 1), and stores it right away only when its conversation is
 * already held. For resource types 1 and 2 it uploads first, then calls the server. A successful
 * send ends with status 0 and a failed one with status 2. Both write the outcome to the store of
 * the user who started the send and touch the in-memory conversations only while that user is
 * still signed in. A text respond builds an answer message and sends it with its callbacks moved
 * to the main queue.
 */
#include "account/AccountManager.h"
#include "media/ZorResourceUploader.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"

namespace {

template <class... Kinds>
bool isKind(const ZVMessage* message) {
    // A fold over the listed kinds: true when the message casts to any of them, and false for a
    // null message.
    return (... || (dynamic_cast<const Kinds*>(message) != nullptr));
}

// Callbacks that reach their caller on the main queue.
ZVMessageManager::Success successOnMain(ZVMessageManager::Success success) {
    // Wraps the callback so that each call is posted to the main queue. A null callback is allowed
    // and posting it does nothing.
    return [success] {
        foundation::DispatchQueue::main().async([success] {
            if (success) success();
        });
    };
}

ZVMessageManager::Failure failureOnMain(ZVMessageManager::Failure failure) {
    return [failure](const foundation::Error& error) {
        foundation::DispatchQueue::main().async([failure, error] {
            if (failure) failure(error);
        });
    };
}

}  // namespace

void ZVMessageManager::addCurrentUserInfoToMessage(const MessagePtr& message) const {
    if (!message) return;
    auto me = AccountManager::sharedAccountManager().myInfo();
    // When no profile is available, all three sender fields are cleared instead of keeping old
    // values.
    message->senderUid = me ? me->uid : std::nullopt;
    message->senderNickname = me ? me->nickName : std::nullopt;
    message->senderAvatarUrl = me ? me->avatarUrl : std::nullopt;
}

void ZVMessageManager::delieverResource(const std::string& path, long long zorResourceType,
                                        std::function<void(std::string)> success, Failure failure) {
    // The uploader's second string result is dropped, and success receives only the URL.
    ZorResourceUploader::sharedInstance().upload(
        path, zorResourceType,
        [success](std::string url, std::string) {
            if (success) success(std::move(url));
        },
        [failure](const foundation::Error& error) {
            if (failure) failure(error);
        },
        nullptr);
}

void ZVMessageManager::sendMessage(const MessagePtr& message, const ConversationPtr& conversation,
                                   const MessagePtr& forRespondMessage, Success success,
                                   Failure failure) {
    // The arguments are captured by value, so the message and conversation stay alive until the
    // global queue runs the send.
    foundation::DispatchQueue::global().async(
        [=, this] { sendSyncMessage(message, conversation, forRespondMessage, success, failure); });
}

void ZVMessageManager::sendSyncMessage(const MessagePtr& message,
                                       const ConversationPtr& conversation,
                                       const MessagePtr& forRespondMessage, Success success,
                                       Failure failure) {
    // This failure is reported on the calling thread with code -1, and nothing is stored.
    if (!message || !conversation) {
        if (failure) failure(foundation::Error("参数为空", -1));
        return;
    }
    addCurrentUserInfoToMessage(message);
    // The send belongs to the user who starts it: after an upload that
    // outlasted their sign-in it goes out as nobody else, and its outcome is
    // filed in their own store, not in the lists of whoever is signed in.
    const auto owner = AccountManager::sharedAccountManager().signInTicket();
    // The manager's own ticket decides which store the outcome is written to. The account ticket
    // above only picks the signer.
    const auto signIn = signInTicket();
    // toUid is cleared when the conversation has no connected user.
    message->toUid =
        conversation->connectUserInfo ? conversation->connectUserInfo->uid : std::nullopt;
    // Status 1 marks the message as in flight until the send ends with 0 or 2.
    message->setSendStatus(1);
    bool held = false;
    {
        // The lock covers both the conversation map and the conversation's fields, which the
        // finishing step also reads and writes under the same lock.
        std::lock_guard lock(mutex_);
        if (conversation->conversationId) {
            message->conversationId = conversation->conversationId;
            // A conversation counts as held when its id is a key in the conversation map. A
            // conversation with no id is never held.
            held = conversationDic_ && conversationDic_->count(*conversation->conversationId);
        }
        if (!held) {
            // A conversation that is not held yet shows this message as its last one at once.
            conversation->lastMessage = message;
            conversation->lastUpdateTime = message->createTime;
        }
    }
    // A first message (no held conversation) is stored only once the server
    // has accepted it and given its conversation id.
    const bool stored = held;
    // A message in a held conversation is written before any check, so even a message of the wrong
    // kind is stored and then marked as failed below.
    if (held) submitMessage(message, message->getModel(), std::nullopt);

    // Only normal, ticket-use and respond messages can be sent this way. Any other kind fails at
    // once with code -1.
    if (!isKind<ZVNormalMessage, ZVUseTicketMessage, ZVRespondEventMessage>(message.get())) {
        failChatSend(signIn, message, stored, foundation::Error("发送消息类型与调用方法不匹配", -1),
                     failure);
        return;
    }

    // Every failure path goes through this single closure, so each one sets status 2 and updates a
    // stored row in the same way.
    auto fail = [this, signIn, message, stored, failure](const foundation::Error& error) {
        failChatSend(signIn, message, stored, error, failure);
    };
    // The signer is resolved when the request runs, which may be after an upload, and not when the
    // send began.
    auto request = [=, this] {
        const auto me = AccountManager::sharedAccountManager().signerFor(owner);
        // With no signer for the starting user, the send fails with a local error and the server
        // is never called.
        if (!me) return fail(ZVReplyEnvelope::localError("未登录"));
        auto done = [=, this] {
            finishChatSend(signIn, message, conversation, forRespondMessage, stored, success);
        };
        if (isKind<ZVRespondEventMessage>(message.get())) {
            sendRespondEventMessage(
                message, *me,
                [message, done](Number eventId, Text messageId) {
                    // The event id from the reply becomes the message's related id before the send
                    // is finished.
                    message->messageId = messageId;
                    message->relatiedId = eventId;
                    done();
                },
                fail);
            return;
        }
        SendMessageRequestParams params(message, me->uid, me->token);
        ZVMessageRequestOperator::sendMessage(
            params,
            [message, done](Text msgId, Number conversationId) {
                message->messageId = msgId;
                // The conversation id from the server is what the finishing step gives to a
                // conversation that had none yet.
                message->conversationId = conversationId;
                done();
            },
            fail);
    };

    // Resource types 1 and 2 are uploaded first. A missing path is passed as an empty string, and
    // the upload's own failure goes through the shared failure closure.
    const long long type = message->resourceType.value_or(0);
    if (type == 1 || type == 2) {
        delieverResource(
            message->resourcePath.value_or(""), type,
            [message, request](std::string url) {
                // The upload ends on the storage client's thread; the message is
                // on screen, whose cells read it on the main thread.
                foundation::DispatchQueue::main().async([message, request, url = std::move(url)] {
                    // The URL is set on the main queue, and the server request is then started
                    // from there.
                    message->resourceUrl = url;
                    request();
                });
            },
            fail);
    } else if (message->content) {
        // A message with no resource to upload needs content to be sent. Without it the send fails
        // with code -1.
        request();
    } else {
        fail(foundation::Error("不支持此消息", -1));
    }
}

void ZVMessageManager::finishChatSend(const SignInTicket& signIn, const MessagePtr& message,
                                      const ConversationPtr& conversation,
                                      const MessagePtr& forRespondMessage, bool stored,
                                      Success success) {
    message->setSendStatus(0);
    // This branch leaves the manager's database, conversation map and observers untouched.
    if (!isCurrentSignIn(signIn)) {
        // Its sender has signed out: their own store takes the message and
        // its conversation; the lists of whoever is signed in stay as they are.
        if (auto store = storeOf(signIn)) {
            // A message stored at the start has its row updated by local id, and an unstored first
            // message is added as a new row.
            if (stored)
                store->updateMessageByLocalMessageId(message->localMessageId, message->getModel(),
                                                     std::nullopt);
            else
                store->addMessage(message->getModel(), std::nullopt, std::nullopt);
            std::shared_ptr<ZVMessageContainerConversationModel> model;
            {
                std::lock_guard lock(mutex_);
                // A first message's conversation takes the id the server returned.
                if (!conversation->conversationId)
                    conversation->conversationId = message->conversationId;
                // With still no conversation id there is no model to write, so only the message
                // row is written.
                model = conversation->conversationId ? conversation->getModel() : nullptr;
            }
            // The conversation row is updated when the message was stored at the start, and added
            // otherwise.
            if (model && stored) store->updateConversation(model);
            if (model && !stored) store->addConversation(model);
            if (forRespondMessage && forRespondMessage->messageId)
                store->updateMessageForRespond(forRespondMessage->messageId, true);
        }
        // The respond flag is set in memory in both branches, but is persisted here only when the
        // answered message has an id.
        if (forRespondMessage) forRespondMessage->hasRespond = true;
        if (success) success();
        return;
    }
    bool held;
    {
        std::lock_guard lock(mutex_);
        if (!conversation->conversationId) conversation->conversationId = message->conversationId;
        // Held is checked again after the id is filled in, because a first message's conversation
        // may have gained an id only now.
        held = conversationDic_ && conversation->conversationId &&
               conversationDic_->count(*conversation->conversationId);
    }
    if (auto db = database()) {
        // The row stored when the send began, found by the local id.
        if (stored)
            db->updateMessageByLocalMessageId(message->localMessageId, message->getModel(),
                                              std::nullopt);
        else
            db->addMessage(message->getModel(), std::nullopt, std::nullopt);
    }
    // For a conversation not in the map, observers are told of the message as if it had been
    // received for that conversation id.
    if (!held && message->conversationId) {
        const long long conversationId = *message->conversationId;
        tellObservers([conversationId, message](ZVMessageManagerDelegate& o) {
            o.onMessageReceiveForConversation(conversationId, {message});
        });
    }
    // The conversation is saved before the list is sorted, so the sort sees its new last message.
    saveContainerConversation(conversation);
    if (forRespondMessage) {
        forRespondMessage->hasRespond = true;
        // The respond flag is persisted by id, and this is skipped when the answered message has
        // no id.
        updateMessage(forRespondMessage->messageId, true);
    }
    sortContainerList();
    if (success) success();
}

void ZVMessageManager::failChatSend(const SignInTicket& signIn, const MessagePtr& message,
                                    bool stored, const foundation::Error& error, Failure failure) {
    // Status 2 is set even when no row is written, so the message on screen shows the failure. A
    // first message that was never stored gets no row.
    message->setSendStatus(2);
    // A failed message stays its sender's, to resend after their next sign-in.
    if (auto db = isCurrentSignIn(signIn) ? database() : storeOf(signIn); db && stored)
        db->updateMessageByLocalMessageId(message->localMessageId, message->getModel(),
                                          std::nullopt);
    if (failure) failure(error);
}

void ZVMessageManager::respondText(const Text& text, const MessagePtr& forMessage, Success success,
                                   Failure failure) {
    // No callback is called when there is no message to answer or the text is missing or empty.
    if (!forMessage || !text || text->empty()) return;
    MessagePtr answer;
    // An event is answered with a respond message that carries its related id. A normal,
    // ticket-use or respond message is answered with a normal message carrying its token and
    // related id. Any other kind returns with no callback.
    if (isEventMessage(forMessage))
        answer = ZVRespondEventMessage::initWithContent(text, std::nullopt, forMessage->relatiedId);
    else if (isKind<ZVNormalMessage, ZVUseTicketMessage, ZVRespondEventMessage>(forMessage.get()))
        answer = ZVNormalMessage::initWithContent(text, std::nullopt, forMessage->token,
                                                  forMessage->relatiedId);
    else
        return;
    // The answered message is passed as the one being responded to, so a successful send marks it
    // as responded.
    sendMessage(answer, getConversationByMessage(forMessage), forMessage, successOnMain(success),
                failureOnMain(failure));
}

void ZVMessageManager::sendTicket(const std::shared_ptr<ZVTicketMessage>& message,
                                  std::int64_t count, Success success, Failure failure) {
    foundation::DispatchQueue::global().async(
        [=, this] { sendSyncTicket(message, count, success, failure); });
}

void ZVMessageManager::sendSyncTicket(const std::shared_ptr<ZVTicketMessage>& message,
                                      std::int64_t count, Success success, Failure failure) {
    // A null ticket message returns without calling either callback.
    if (!message) return;
    addCurrentUserInfoToMessage(message);
    const auto me = AccountManager::sharedAccountManager().credentials();
    SendTicketRequestParams params(message->messageSubType(), static_cast<long long>(count), me.uid,
                                   me.token);
    // The reply JSON is ignored, and both success and failure reach the caller on the main queue.
    ZVMessageRequestOperator::sendTicket(
        params, [success](std::shared_ptr<const nlohmann::json>) { successOnMain(success)(); },
        failureOnMain(failure));
}
