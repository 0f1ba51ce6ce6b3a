/*
 * Classifies messages by dynamic class and, for chat, reply and ticket-use messages, also by
 * resource type; each test returns false for a null message.
 */
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"

namespace {

template <class... Kinds>
bool isKind(const ZVMessage& message) {
    // A fold over dynamic_cast, so a subclass of a listed kind passes too.
    return (... || (dynamic_cast<const Kinds*>(&message) != nullptr));
}

// Chat messages, replies and ticket uses tell voice and video by their
// resource type; the event kinds by their class alone.
bool hasMediaOfType(const ZVMessage& message, long long type) {
    // Other kinds never pass, whatever their resourceType.
    return isKind<ZVNormalMessage, ZVRespondEventMessage, ZVUseTicketMessage>(message) &&
           message.resourceType.value_or(0) == type;
}

}  // namespace

bool ZVMessageManager::isEventMessage(const MessagePtr& message) const {
    return message && isKind<ZVEventStoryMessage, ZVEventPictureMessage, ZVEventVoiceMessage,
                             ZVEventVideoMessage>(*message);
}

bool ZVMessageManager::isNormalTextMessage(const MessagePtr& message) const {
    // A missing resource type reads as 0 before the comparison.
    return message && isKind<ZVNormalMessage>(*message) &&
           message->resourceType.value_or(0) == ZVMessageResourceNone;
}

bool ZVMessageManager::isMessageClass(const MessagePtr& message) const {
    // Ten kinds count; any class outside them and their subclasses fails.
    return message &&
           isKind<ZVNormalMessage, ZVRespondEventMessage, ZVTicketMessage, ZVUseTicketMessage,
                  ZVEventStoryMessage, ZVEventPictureMessage, ZVEventVoiceMessage,
                  ZVEventVideoMessage, ZVPersonalCardMessage, ZVReceiveGiftMessage>(*message);
}

bool ZVMessageManager::isVoiceMessage(const MessagePtr& message) const {
    // An event voice message counts by its class alone, while a chat, reply or ticket-use message
    // needs the voice resource type.
    return message && (isKind<ZVEventVoiceMessage>(*message) ||
                       hasMediaOfType(*message, ZVMessageResourceVoice));
}

bool ZVMessageManager::isVideoMessage(const MessagePtr& message) const {
    return message && (isKind<ZVEventVideoMessage>(*message) ||
                       hasMediaOfType(*message, ZVMessageResourceVideo));
}
