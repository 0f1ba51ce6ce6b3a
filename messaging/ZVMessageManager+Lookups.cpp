/*
 * Reads messages from the signed-in user's message database, turns stored models into message
 * objects, and builds the display lists the chat view shows. Every lookup returns without calling
 * its callback when no database is open. Each database call hands back its result through a
 * callback that fills a local captured by reference, and that local is read straight after the
 * call, so these methods rely on the callback running before the call returns. Page queries build
 * their display list on the global queue, adding time separators and placing each event that
 * another user's respond message answers just before that message. The remaining methods decide
 * whether a message still needs a respond and write message records, sending stranger messages to
 * their own table.
 */
#include <algorithm>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

using ModelList = std::vector<ZVMessageDatabase::ModelPtr>;

// A gap of more than ten minutes between two messages gets a time separator.
constexpr long long kSeparatorGapMs = 600000;

}  // namespace

// finish is never called when no database is open, so a caller waiting on it gets no answer in
// that case.
void ZVMessageManager::getMessageById(const Text& messageId,
                                      const std::function<void(MessagePtr)>& finish) {
    auto db = database();
    if (!db) return;
    ModelPtr model;
    db->getMessageById(messageId, [&](ModelPtr found) { model = std::move(found); });
    // finish gets null both when no row matches and when the stored model does not convert to a
    // message.
    if (finish) finish(model ? messageModelToObject(*model) : nullptr);
}

void ZVMessageManager::getMessageByLocalId(const Text& localMessageId,
                                           const std::function<void(MessagePtr)>& finish) {
    auto db = database();
    if (!db) return;
    ModelPtr model;
    db->getMessageByLocalId(localMessageId, [&](ModelPtr found) { model = std::move(found); });
    if (finish) finish(model ? messageModelToObject(*model) : nullptr);
}

// The count and cursor are passed on to the database unchanged, and this method only reorders what
// comes back.
void ZVMessageManager::getMessageByConversationId(Number conversationId,
                                                  Number lastMessageCreateTime, long long count,
                                                  ZVMessagePageCallback finish) {
    auto db = database();
    if (!db) return;
    ModelList models;
    db->queryMessageByConversationId(conversationId, count, lastMessageCreateTime,
                                     [&](ModelList found) { models = std::move(found); });
    // Sorts oldest first by creation time. A missing time counts as 0 and so sorts to the front,
    // and the stable sort keeps the database order among equal times.
    std::stable_sort(models.begin(), models.end(), [](const ModelPtr& a, const ModelPtr& b) {
        return a->createTime.value_or(0) < b->createTime.value_or(0);
    });
    // The page counts as short when fewer rows come back than were asked for. For example, count
    // 20 with 12 rows gives true.
    const bool fewer = static_cast<long long>(models.size()) < count;
    // After the ascending sort the front row holds the smallest creation time, and that becomes
    // the cursor handed back. An empty page hands back the caller's own cursor unchanged.
    const auto oldest = models.empty() ? lastMessageCreateTime : models.front()->createTime;
    // The models are copied into the task, so the list is built after this method has returned.
    // finish runs on the global queue, not the main queue.
    foundation::DispatchQueue::global().async([this, models, fewer, oldest, finish] {
        getMessageListFromModelListForView(models, std::nullopt, true,
                                           [&](ZVMessageDisplayList list) {
                                               if (finish) finish(std::move(list), fewer, oldest);
                                           });
    });
    // Only a first page (no cursor) that has rows brings the conversation row up to date. Older
    // pages leave it alone.
    if (lastMessageCreateTime || models.empty()) return;
    // The conversation row catches up with the newest stored message, on the
    // main queue: the unread count is written there, as everywhere else.
    foundation::DispatchQueue::main().async([this, newest = models.back()] {
        // After the ascending sort, the last model holds the newest stored message.
        auto message = messageModelToObject(*newest);
        if (!message || !message->messageId || message->messageId->empty() ||
            !message->conversationId)
            return;
        auto held = getConversationByConversationId(message->conversationId);
        // Nothing is written when the held conversation already shows this message as its last
        // one. A conversation that is not held yet still gets updated.
        if (held && held->lastMessage && held->lastMessage->messageId == message->messageId) return;
        // The conversation is updated first and then sorted, so the list order reflects the new
        // last message.
        updateContainerConversation(message);
        sortContainerList();
    });
}

void ZVMessageManager::getMessageByEventId(Number eventId, Number lastMessageCreateTime,
                                           long long count, ZVMessagePageCallback finish) {
    auto db = database();
    if (!db) return;
    ModelList models;
    db->queryMessageByEventId(eventId, count, lastMessageCreateTime,
                              [&](ModelList found) { models = std::move(found); });
    // The same short-page test as for a conversation page applies here.
    const bool fewer = static_cast<long long>(models.size()) < count;
    // These rows are not sorted, so the cursor is the last row in the order the database returned
    // them. A conversation page instead takes the front row after sorting.
    const auto oldest = models.empty() ? lastMessageCreateTime : models.back()->createTime;
    foundation::DispatchQueue::global().async([this, models, fewer, oldest, finish] {
        // With false, this list gets no time separators and no answered events inserted.
        getMessageListFromModelListForView(models, std::nullopt, false,
                                           [&](ZVMessageDisplayList list) {
                                               if (finish) finish(std::move(list), fewer, oldest);
                                           });
    });
}

// The unnamed Number parameter is ignored. Items keep the order of the models passed in.
void ZVMessageManager::getMessageListFromModelListForView(
    const std::vector<ModelPtr>& models, Number, bool needExternMessage,
    const std::function<void(ZVMessageDisplayList)>& finish) {
    ZVMessageDisplayList list;
    std::vector<MessagePtr> replies;
    for (std::size_t i = 0; i < models.size(); ++i) {
        auto message = messageModelToObject(*models[i]);
        // Status messages and models that do not convert are left out, and no time separator is
        // added for them.
        if (!message || isStatusMessage(message)) continue;
        if (needExternMessage) {
            // Only respond messages sent by someone else are collected, to have their events
            // placed before them afterwards.
            if (dynamic_cast<const ZVRespondEventMessage*>(message.get()) && !message->isSendFromMe)
                replies.push_back(message);
            // The gap is measured from the previous model's time even when that model was skipped
            // as a status message.
            const auto previous = i == 0 ? std::nullopt : models[i - 1]->createTime;
            // A separator goes before the first message, after a previous message with no time, or
            // after a gap longer than 600000 ms. For example, 1000000 then 1600001 gives a gap of
            // 600001 and so a separator, while a gap of exactly 600000 gives none. A message with
            // no time counts as 0, so its gap is negative and it gets no separator unless it comes
            // first.
            if (i == 0 || !previous ||
                message->createTime.value_or(0) - *previous > kSeparatorGapMs)
                list.emplace_back(std::make_shared<ZVSystemMessageTime>(message->createTime));
        }
        // The voice status is synced before the message enters the list, so the view reads the
        // synced state.
        syncVoiceMessageStatus(message);
        list.emplace_back(message);
    }
    // Events are looked up one at a time and only for collected replies. Without a database each
    // lookup finds nothing and the reply stays without its event.
    if (needExternMessage && !replies.empty()) {
        auto db = database();
        for (const auto& reply : replies) {
            ModelPtr eventModel;
            if (db)
                db->getMessageEventByEventId(
                    reply->relatiedId, [&](ModelPtr found) { eventModel = std::move(found); });
            auto event = eventModel ? messageModelToObject(*eventModel) : nullptr;
            if (!event) continue;
            // Matches by pointer identity. The reply was appended to this same list above, so it
            // is found and its event lands just before it.
            auto at = std::find_if(list.begin(), list.end(), [&](const ZVMessageDisplayItem& item) {
                auto m = std::get_if<MessagePtr>(&item);
                return m && *m == reply;
            });
            list.insert(at, event);
        }
    }
    if (finish) finish(std::move(list));
}

// True only when the message has not been responded to and its expiry time is strictly later than
// now. A message with no expiry never needs a respond.
bool ZVMessageManager::messageNeedRespond(const MessagePtr& message) const {
    return message && !message->hasRespond && message->expireTime && *message->expireTime > nowMs();
}

std::shared_ptr<ZVSystemMessageRespond> ZVMessageManager::getSystemRespondMessageForMessage(
    const MessagePtr& message) const {
    if (!messageNeedRespond(message)) return nullptr;
    // Only story and picture events pass their related id on. Every other kind passes none, and a
    // missing send-type limit becomes 0.
    const bool storyOrPicture = dynamic_cast<const ZVEventStoryMessage*>(message.get()) ||
                                dynamic_cast<const ZVEventPictureMessage*>(message.get());
    return std::make_shared<ZVSystemMessageRespond>(
        storyOrPicture ? message->relatiedId : std::nullopt, message, message->expireTime,
        message->sendTypeLimit.value_or(0), message->token);
}

void ZVMessageManager::updateMessage(const MessagePtr& message) {
    auto db = database();
    // Writes the whole model of the message. Nothing is written when there is no database or no
    // message.
    if (db && message) db->updateMessage(message->getModel());
}

void ZVMessageManager::updateMessage(const Text& messageId, bool forRespond) {
    auto db = database();
    // Nothing is written when the id is missing or empty.
    if (db && messageId && !messageId->empty()) db->updateMessageForRespond(messageId, forRespond);
}

void ZVMessageManager::storeMessageRecord(const MessagePtr& message) {
    if (!message) return;
    // Stranger messages are kept in their own table, and all other messages go through the regular
    // update.
    if (message->isStrangerMessage)
        updateStrangerMessage(message);
    else
        updateMessage(message);
}
