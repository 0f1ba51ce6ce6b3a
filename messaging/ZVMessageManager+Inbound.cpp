/*
 * Turns deliveries from the message service into stored messages and observer calls.
 * receiveMessage decodes one base64 JSON array and handles control elements itself. It skips
 * messages already stored, passes status messages to the event containers and every other message
 * to submitMessage. submitMessage files the message, links replies to their event and tells
 * observers by conversation or event. The container list is re-sorted once per delivery, after all
 * elements.
 */
#include <nlohmann/json.hpp>

#include "app/ZVConfig.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "platform/crypto/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

void ZVMessageManager::receiveMessage(const Text& text) {
    if (!isLoginedForMsg()) return;
    if (!text || text->empty()) return;
    // Only the text before the first newline is decoded; with no newline the whole text is used.
    const std::string payload = text->substr(0, text->find('\n'));
    const auto bytes = crypto::base64Decode(payload);
    if (!bytes || bytes->empty()) return;
    const auto elements = foundation::parseJson(*bytes);
    if (elements.is_discarded() || !elements.is_array()) return;

    auto db = database();
    // The service sends a delivery again when it is not sure it arrived: a
    // message already stored is not stored (or announced) twice. All ids of
    // the delivery are looked up at once.
    std::vector<std::optional<ZVMessageElement>> reads;
    std::vector<std::string> ids;
    // reads gets one entry per element, even an unreadable one, so reads[i] lines up with
    // elements[i] in the loop below.
    reads.reserve(elements.size());
    for (const auto& element : elements) {
        reads.push_back(ZVMessageElement::read(element));
        if (reads.back() && !isStatusMessage(reads.back()->message))
            ids.push_back(reads.back()->model->messageId.value_or(""));
    }
    // Without a database nothing is looked up and no message is skipped as a repeat.
    std::set<std::string> stored = db ? db->storedMessageIds(ids) : std::set<std::string>();
    int made = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& element = elements[i];
        if (!element.is_object()) continue;
        const auto baseType = element.find("baseType");
        // Elements with baseType 1 never become messages. subType 2 is forwarded as a channel
        // update, with null json when msg is absent; subType 1 goes to processSystemInfo; any
        // other subType is dropped.
        if (baseType != element.end() && !baseType->is_null() &&
            foundation::Value(*baseType).intValue() == 1) {
            const auto subType = element.find("subType");
            if (subType == element.end() || subType->is_null()) continue;
            const int kind = foundation::Value(*subType).intValue();
            if (kind == 2) {
                forwardChannelUpdate(element.contains("msg") ? element["msg"] : nlohmann::json());
            } else if (kind == 1) {
                processSystemInfo(element);
            }
            continue;
        }
        auto& read = reads[i];
        if (!read) continue;
        // Inserting into stored also skips a message whose id appears twice in one delivery;
        // status messages are never skipped.
        if (db && !isStatusMessage(read->message) &&
            !stored.insert(read->model->messageId.value_or("")).second)
            continue;
        ++made;
        if (isStatusMessage(read->message))
            updateStatusForStatusMessage(read->message);
        else
            submitMessage(read->message, read->model, read->msgContent);
    }
    // One sort per delivery, and only if some message or status was handled.
    if (made >= 1) sortContainerList();
}

ZVMessageManager::MessagePtr ZVMessageManager::messageModelToObject(
    const ZVMessageModel& model) const {
    return ZVMessageForModel(model);
}

void ZVMessageManager::processSystemInfo(const nlohmann::json& element) {
    if (!element.is_object()) return;
    const auto subType = element.find("subType");
    // A missing total, or one of 0 or less, changes neither the config nor the observers.
    if (subType == element.end() || foundation::Value(*subType).intValue() != 1) return;
    const auto msg = element.find("msg");
    if (msg == element.end() || !msg->is_object()) return;
    const auto total = msg->find("total");
    if (total == msg->end() || total->is_null()) return;
    const long long count = foundation::Value(*total).longLongValue();
    if (count <= 0) return;
    ZVConfig::sharedConfig().setNoReadNotifyCount(count);
    tellObservers([count](ZVMessageManagerDelegate& o) { o.onNotifyShowCount(count); });
}

bool ZVMessageManager::isStatusMessage(const MessagePtr& message) const {
    // A dynamic cast, so any subclass of ZVStatusMessageLike counts too.
    return dynamic_cast<const ZVStatusMessageLike*>(message.get()) != nullptr;
}

void ZVMessageManager::updateStatusForStatusMessage(const MessagePtr& message) {
    if (isStatusMessage(message)) updateContainerEventForStatusMessage(message);
}

ZVMessageManager::MessageList ZVMessageManager::getMessageListForMessage(
    const MessagePtr& message) const {
    return {message};
}

void ZVMessageManager::submitMessage(const MessagePtr& message, const ModelPtr& model,
                                     const Text& msgContent) {
    if (!message) return;
    auto db = database();
    // Only replies from someone else are tied to their event; replies sent from this device take
    // the conversation path.
    const bool replyFromOther =
        dynamic_cast<const ZVRespondEventMessage*>(message.get()) && !message->isSendFromMe;
    if (replyFromOther) {
        // The row is stored with the related id so the reply is listed under its event.
        if (db) db->addMessage(model, message->relatiedId, msgContent);
        if (isVoiceMessage(message) || isVideoMessage(message)) receiveCallMessage(message);
        updateContainerEvent(message);
        if (message->relatiedId) {
            const long long eventId = *message->relatiedId;
            tellObservers([eventId, message](ZVMessageManagerDelegate& o) {
                o.onMessageReceiveForEvent(eventId, {message});
            });
        }
    } else {
        if (db) db->addMessage(model, std::nullopt, msgContent);
        // A call sent from this device raises no incoming call.
        if (!message->isSendFromMe && (isVoiceMessage(message) || isVideoMessage(message)))
            receiveCallMessage(message);
        updateContainerConversation(message);
    }
    // Both paths also tell conversation observers when the message has a conversation id.
    if (message->conversationId) {
        const long long conversationId = *message->conversationId;
        tellObservers([conversationId, message](ZVMessageManagerDelegate& o) {
            o.onMessageReceiveForConversation(conversationId, {message});
        });
    }
}
