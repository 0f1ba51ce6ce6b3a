/*
 * Keeps the in-memory conversations and events shown in the message container, in conversationDic_
 * keyed by conversation id and in eventDic_ keyed by event key. containerEventEntry_ sums up the
 * newest event as one list row. loadEventsAndConversations fills both maps from the database;
 * until then they are unset, and most updates and sorts return early. Update methods change a
 * container under mutex_, then write it to the database through the save helpers and notify
 * observers. sortContainerList merges the conversations and the event entry into one newest-first
 * list for observers.
 */
#include <algorithm>
#include <climits>

#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageContainerModel.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Saturating.h"

namespace {

// Newest first; rows without a time go last.
template <class T>
void sortNewestFirst(std::vector<T>& rows,
                     const std::function<std::optional<long long>(const T&)>& time) {
    // The stable sort keeps equal-time rows in map order; a missing time maps to LLONG_MIN, so it
    // sorts after every real time.
    std::stable_sort(rows.begin(), rows.end(), [&](const T& a, const T& b) {
        return time(a).value_or(LLONG_MIN) > time(b).value_or(LLONG_MIN);
    });
}

}  // namespace

std::optional<ZVMessageManager::EventKey> ZVMessageManager::keyOfEvent(
    const ZVMessageContainerEvent& event) {
    // A non-zero server id wins. An event with id 0 but a non-empty localEventId is keyed on the
    // local id, and an event with neither gets no key and is left out of eventDic_.
    if (event.eventId.value_or(0) != 0) return EventKey(*event.eventId);
    if (event.localEventId && !event.localEventId->empty()) return EventKey(*event.localEventId);
    return std::nullopt;
}

void ZVMessageManager::loadEventsAndConversations() {
    auto db = database();
    if (!db) return;
    std::vector<ZVMessageDatabase::ConversationPtr> conversationRows;
    std::vector<ZVMessageDatabase::EventPtr> eventRows;
    // The rows this callback fills in are copied into the background task below.
    db->queryConversationAndEventList([&](auto conversations, auto events) {
        conversationRows = std::move(conversations);
        eventRows = std::move(events);
    });
    foundation::DispatchQueue::global().async(
        [this, ticket = signInTicket(), conversationRows, eventRows] {
            // The containers look their messages up in the database, so they are
            // built outside the lock and swapped in whole.
            std::map<EventKey, EventPtr> events;
            for (const auto& row : eventRows) {
                auto event = ZVMessageContainerEvent::initWithModel(*row);
                // When two rows share a key, the later row replaces the earlier one.
                if (auto key = keyOfEvent(*event)) events[*key] = event;
            }
            std::map<long long, ConversationPtr> conversations;
            for (const auto& row : conversationRows) {
                auto conversation = ZVMessageContainerConversation::initWithModel(*row);
                // Conversations without an id are dropped.
                if (conversation->conversationId)
                    conversations[*conversation->conversationId] = conversation;
            }
            const bool noEvent = events.empty();
            {
                std::lock_guard lock(mutex_);
                // The results are thrown away if the sign-in changed while they were being built.
                if (!isCurrentSignIn(ticket)) return;
                eventDic_ = std::move(events);
                conversationDic_ = std::move(conversations);
            }
            sortContainerList();
            // With no stored events, history is fetched, and the list is sorted again when it
            // arrives if the sign-in is still the same.
            if (noEvent)
                queryHistoryEvent(std::nullopt, [this, ticket](std::vector<EventPtr>, bool) {
                    if (isCurrentSignIn(ticket)) sortContainerList();
                });
        });
}

void ZVMessageManager::sortContainerList(bool withEvents) {
    std::vector<EventPtr> events;
    std::vector<ZVConversationListItem> list;
    const bool pinned = ZVConfig::sharedConfig().isEventEntrySetTop();
    {
        std::lock_guard lock(mutex_);
        // Nothing to show before the stored containers have loaded.
        if (!conversationDic_ || !eventDic_) return;
        for (const auto& [key, event] : *eventDic_) events.push_back(event);
        // The newest event by lastUpdateTime becomes the entry's event; with no events the entry
        // row is removed.
        sortNewestFirst<EventPtr>(events, [](const EventPtr& e) { return e->lastUpdateTime; });
        if (!events.empty())
            updateContainerEventEntry(events.front());
        else
            containerEventEntry_.reset();

        for (const auto& [id, conversation] : *conversationDic_) list.emplace_back(conversation);
        auto timeOf = [](const ZVConversationListItem& item) -> std::optional<long long> {
            if (auto c = std::get_if<ConversationPtr>(&item)) return (*c)->lastUpdateTime;
            return std::get<EntryPtr>(item)->lastUpdateTime;
        };
        // When not pinned, the entry row sorts among conversations by its time; when pinned, it is
        // placed first after sorting.
        if (containerEventEntry_ && !pinned) list.emplace_back(containerEventEntry_);
        sortNewestFirst<ZVConversationListItem>(list, timeOf);
        if (containerEventEntry_ && pinned) list.insert(list.begin(), containerEventEntry_);
    }
    tellObservers(
        [list](ZVMessageManagerDelegate& o) { o.onContainerConversationListUpdate(list); });
    // This list is sorted by lastUpdateTime, while queryContainerEventList sorts by createTime.
    if (withEvents)
        tellObservers(
            [events](ZVMessageManagerDelegate& o) { o.onContainerEventListUpdate(events); });
}

std::optional<std::vector<ZVMessageManager::EventPtr>> ZVMessageManager::queryContainerEventList()
    const {
    std::lock_guard lock(mutex_);
    // nullopt before loading, which is distinct from an empty loaded list.
    if (!eventDic_) return std::nullopt;
    std::vector<EventPtr> events;
    for (const auto& [key, event] : *eventDic_) events.push_back(event);
    sortNewestFirst<EventPtr>(events, [](const EventPtr& e) { return e->createTime; });
    return events;
}

std::int64_t ZVMessageManager::getMessageContainerTotalNewCount() const {
    std::lock_guard lock(mutex_);
    std::int64_t total = 0;
    if (conversationDic_)
        for (const auto& [id, c] : *conversationDic_) total += c->messageCountNew();
    // Adds the unread counts of all conversations to those of all events.
    return total + getContainerEventTotalNewCount();
}

std::int64_t ZVMessageManager::getContainerEventTotalNewCount() const {
    std::lock_guard lock(mutex_);
    std::int64_t total = 0;
    if (eventDic_)
        for (const auto& [key, e] : *eventDic_) total += e->messageCountNew();
    return total;
}

ZVMessageManager::ConversationPtr ZVMessageManager::getConversationByConversationId(
    Number conversationId) const {
    std::lock_guard lock(mutex_);
    // A missing id and an unloaded map both give null.
    if (!conversationId || !conversationDic_) return nullptr;
    auto it = conversationDic_->find(*conversationId);
    return it == conversationDic_->end() ? nullptr : it->second;
}

bool ZVMessageManager::isConversationExist(Number conversationId) const {
    return getConversationByConversationId(conversationId) != nullptr;
}

ZVMessageManager::EventPtr ZVMessageManager::getEventByEventId(Number eventId) const {
    std::lock_guard lock(mutex_);
    if (!eventId || !eventDic_) return nullptr;
    auto it = eventDic_->find(EventKey(*eventId));
    return it == eventDic_->end() ? nullptr : it->second;
}

ZVMessageManager::ConversationPtr ZVMessageManager::getConversationByUserInfo(
    const std::shared_ptr<UserInfo>& userInfo) const {
    // Returns the held conversation with the same uid; otherwise it builds a new one from the user
    // info without adding it to the map.
    if (!userInfo || !userInfo->uid) return nullptr;
    {
        std::lock_guard lock(mutex_);
        if (conversationDic_)
            for (const auto& [id, c] : *conversationDic_)
                if (c->connectUserInfo && c->connectUserInfo->uid == userInfo->uid) return c;
    }
    return ZVMessageContainerConversation::initWithUserInfo(userInfo);
}

ZVMessageManager::ConversationPtr ZVMessageManager::getConversationByMessage(
    const MessagePtr& message) const {
    if (!message) return nullptr;
    // Otherwise falls back to an unsaved conversation built from the sender's fields, carrying the
    // message's conversation id.
    if (auto held = getConversationByConversationId(message->conversationId)) return held;
    auto user = std::make_shared<UserInfo>();
    user->uid = message->senderUid;
    user->avatarUrl = message->senderAvatarUrl;
    user->nickName = message->senderNickname;
    auto conversation = ZVMessageContainerConversation::initWithUserInfo(user);
    conversation->conversationId = message->conversationId;
    return conversation;
}

void ZVMessageManager::updateContainerConversation(const MessagePtr& message) {
    if (!message || !message->conversationId) return;
    ConversationPtr conversation;
    {
        std::lock_guard lock(mutex_);
        if (!conversationDic_) return;
        auto it = conversationDic_->find(*message->conversationId);
        if (it != conversationDic_->end()) {
            conversation = it->second;
        } else {
            // A message sent by me never creates a conversation; it only updates one that is
            // already held.
            if (message->isSendFromMe) return;
            auto user = std::make_shared<UserInfo>();
            user->uid = message->senderUid;
            user->nickName = message->senderNickname;
            user->avatarUrl = message->senderAvatarUrl;
            conversation = ZVMessageContainerConversation::initWithUserInfo(user);
            conversation->conversationId = message->conversationId;
        }
        // The new-message count rises by one only for incoming messages; saveContainerConversation
        // then adds a newly built conversation to the map and the database.
        conversation->lastMessage = message;
        conversation->lastUpdateTime = message->createTime;
        if (!message->isSendFromMe)
            conversation->setMessageCountNew(conversation->messageCountNew() + 1);
    }
    saveContainerConversation(conversation);
}

void ZVMessageManager::updateContainerConversationForLastMessage(const MessagePtr& message) {
    if (!message) return;
    ConversationPtr conversation;
    {
        std::lock_guard lock(mutex_);
        if (!conversationDic_ || !message->conversationId) return;
        auto it = conversationDic_->find(*message->conversationId);
        if (it == conversationDic_->end()) return;
        conversation = it->second;
        // Acts only when the message is the conversation's current last message by id; the new
        // object is swapped in and observers are told, with no database write.
        if (!conversation->lastMessage ||
            conversation->lastMessage->messageId != message->messageId)
            return;
        conversation->lastMessage = message;
    }
    forContainerConversationUpdate(conversation);
}

void ZVMessageManager::updateContainerEvent(const MessagePtr& message) {
    if (!message || !message->relatiedId) return;
    EventPtr event;
    {
        std::lock_guard lock(mutex_);
        if (!eventDic_) return;
        // The message's relatiedId is looked up as an event id; messages for events not held here
        // are ignored.
        auto it = eventDic_->find(EventKey(*message->relatiedId));
        if (it == eventDic_->end()) return;
        event = it->second;
        event->setMessageCountNew(event->messageCountNew() + 1);
        event->lastUpdateTime = message->createTime;
        event->replysCount = message->replysCount;
        updateContainerEventEntry(event);
    }
    saveContainerEvent(event, false, false);
}

void ZVMessageManager::updateContainerEventForStatusMessage(const MessagePtr& message) {
    if (!message) return;
    EventPtr event;
    {
        std::lock_guard lock(mutex_);
        if (eventDic_ && message->relatiedId) {
            auto it = eventDic_->find(EventKey(*message->relatiedId));
            if (it != eventDic_->end()) event = it->second;
        }
        if (event) {
            // The new-like count is the rise since the last stored count: 12 likes against 9
            // stored gives 3, and the stored count then becomes 12.
            event->likeCountNew = foundation::saturatingSub(message->likedCount, event->likeCount);
            event->likeCount = message->likedCount;
        }
    }
    // This is called even when no event matched; then the entry's new-like flag is still raised
    // and observers are told with a null event.
    updateContainerEventForNewLike(event);
    if (event) saveContainerEvent(event, false, false);
}

void ZVMessageManager::updateContainerEventForNewLike(const EventPtr& event) {
    {
        std::lock_guard lock(mutex_);
        // Without an entry row nothing is flagged or announced.
        if (!containerEventEntry_) return;
        containerEventEntry_->hasNewLike = true;
    }
    forContainerEventUpdate(event);
    forContainerEventEntryUpdate();
}

void ZVMessageManager::updateContainerEventEntry(const EventPtr& event) {
    if (!event) return;
    std::lock_guard lock(mutex_);
    // The entry is created on first use, so it exists once any event has been set.
    if (!containerEventEntry_)
        containerEventEntry_ = std::make_shared<ZVMessageContainerEventEntry>();
    containerEventEntry_->lastUpdateEvent = event;
    containerEventEntry_->lastUpdateTime = event->lastUpdateTime;
}

ZVMessageManager::EntryPtr ZVMessageManager::containerEventEntry() const {
    std::lock_guard lock(mutex_);
    return containerEventEntry_;
}

void ZVMessageManager::saveContainerConversation(const ConversationPtr& conversation) {
    if (!conversation || !conversation->conversationId) return;
    bool isNew = true;
    {
        std::lock_guard lock(mutex_);
        // try_emplace leaves an existing entry in place and reports false, which turns the write
        // into an update; if the map is unloaded, the conversation is written as new.
        if (conversationDic_)
            isNew =
                conversationDic_->try_emplace(*conversation->conversationId, conversation).second;
    }
    saveContainerConversationToDatabase(conversation, isNew);
    forContainerConversationUpdate(conversation);
}

void ZVMessageManager::saveContainerConversationToDatabase(const ConversationPtr& conversation,
                                                           bool isNew) {
    auto db = database();
    if (!db || !conversation) return;
    std::shared_ptr<ZVMessageContainerConversationModel> model;
    {
        std::lock_guard lock(mutex_);
        // The model is built under the lock, so other threads cannot change the conversation while
        // it is read.
        model = conversation->getModel();
    }
    if (isNew)
        db->addConversation(model);
    else
        db->updateConversation(model);
}

void ZVMessageManager::saveContainerEvent(const EventPtr& event, bool isNew, bool updateByLocalId) {
    saveContainerEventIn(database(), event, isNew, updateByLocalId);
}

void ZVMessageManager::saveContainerEventIn(const std::shared_ptr<ZVMessageDatabase>& db,
                                            const EventPtr& event, bool isNew,
                                            bool updateByLocalId) {
    if (!db || !event) return;
    std::shared_ptr<ZVMessageContainerEventModel> model;
    Text localId;
    Number eventId;
    {
        std::lock_guard lock(mutex_);
        model = event->getModel();
        localId = event->localEventId;
        eventId = event->eventId;
    }
    // New events are inserted; other events are updated by local id or by server id, as the caller
    // chooses.
    if (isNew)
        db->addEvent(model);
    else if (updateByLocalId)
        db->updateEventByLocalId(localId, model);
    else
        db->updateEventByEventId(eventId, model);
}

void ZVMessageManager::forContainerConversationUpdate(const ConversationPtr& conversation) {
    tellObservers(
        [conversation](ZVMessageManagerDelegate& o) { o.onUpdateConversation(conversation); });
}

void ZVMessageManager::forContainerEventUpdate(const EventPtr& event) {
    tellObservers([event](ZVMessageManagerDelegate& o) { o.onUpdateEvent(event); });
}

void ZVMessageManager::forContainerEventEntryUpdate() {
    // The entry is read when each observer runs, not when the notice is sent.
    tellObservers(
        [this](ZVMessageManagerDelegate& o) { o.onUpdateEventEntry(containerEventEntry()); });
}

void ZVMessageManager::clearContainerEventEntryNewLike() {
    bool had = false;
    {
        std::lock_guard lock(mutex_);
        if (!containerEventEntry_) return;
        had = containerEventEntry_->hasNewLike;
        containerEventEntry_->hasNewLike = false;
    }
    // Observers are told only when the flag was true before.
    if (had) forContainerEventEntryUpdate();
}

void ZVMessageManager::deleteLocalEvent() {
    {
        std::lock_guard lock(mutex_);
        // The map stays loaded but empty, so the sort below removes the entry row and still
        // publishes the list.
        if (eventDic_) eventDic_->clear();
    }
    if (auto db = database()) db->deleteAllEvent();
    sortContainerList();
}
