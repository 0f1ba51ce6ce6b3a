/*
 * Sends event messages (picture, voice, video and story) and records their outcome. Each send
 * first files the event under its local id with send status 1, in the event dictionary, the
 * database and the container list, and then uploads or delivers it. finishEventSend or
 * failEventSend settles the send, and success moves the dictionary entry to the server id. Every
 * callback carries the sign-in ticket of the user who started the send, so an outcome arriving
 * after a sign-out is written only to that user's store.
 */
#include <filesystem>

#include "account/AccountManager.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVMessageModel.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "story/Story.h"
#include "story/StoryManager.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryRequestParams.h"

namespace {

// A missing string and an empty string both count as empty.
bool isEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

void reportUploadError(const foundation::Error& error) {
    // Logs one code value that joins the error code and text with a dash; code 500 with text
    // timeout gives 500-timeout.
    kits::Analytics::shared().event("err_upload",
                                    {{"code", std::to_string(error.code) + "-" + error.text}});
}

}  // namespace

void ZVMessageManager::sendEventPicture(const MessagePtr& message, Success success,
                                        Failure failure) {
    kits::Analytics::shared().event("Pic_create_all");
    // Send status, containers and their order are written on the main queue only.
    foundation::DispatchQueue::main().async(
        [=, this] { sendSyncEventPicture(message, success, failure); });
}

void ZVMessageManager::sendSyncEventPicture(const MessagePtr& message, Success success,
                                            Failure failure) {
    publishResourceEvent(message, success, failure, false);
}

void ZVMessageManager::sendEventVoice(const MessagePtr& message, Success success, Failure failure) {
    kits::Analytics::shared().event("Call_create_all");
    // Send status, containers and their order are written on the main queue only.
    foundation::DispatchQueue::main().async(
        [=, this] { sendSyncEventVoice(message, success, failure); });
}

void ZVMessageManager::sendSyncEventVoice(const MessagePtr& message, Success success,
                                          Failure failure) {
    publishResourceEvent(message, success, failure, false);
}

void ZVMessageManager::sendEventVideo(const MessagePtr& message, Success success, Failure failure) {
    kits::Analytics::shared().event("Call_create_all");
    // Send status, containers and their order are written on the main queue only.
    foundation::DispatchQueue::main().async(
        [=, this] { sendSyncEventVideo(message, success, failure); });
}

void ZVMessageManager::sendSyncEventVideo(const MessagePtr& message, Success success,
                                          Failure failure) {
    // Only video passes true, so among first sends only video reports upload errors to analytics.
    publishResourceEvent(message, success, failure, true);
}

ZVMessageManager::EventPtr ZVMessageManager::fileNewEvent(const MessagePtr& message,
                                                          const std::shared_ptr<Story>& story) {
    // Relies on initWithEventMessage setting localEventId, which is dereferenced as the key until
    // the server assigns an id.
    auto event = ZVMessageContainerEvent::initWithEventMessage(message, story);
    {
        std::lock_guard lock(mutex_);
        if (eventDic_) (*eventDic_)[EventKey(*event->localEventId)] = event;
    }
    // The message row is added with no event id; finishEventSend fills that in by local message
    // id.
    if (auto db = database()) db->addMessage(message->getModel(), std::nullopt, std::nullopt);
    saveContainerEvent(event, true, true);
    sortContainerList();
    return event;
}

void ZVMessageManager::publishResourceEvent(const MessagePtr& message, Success success,
                                            Failure failure, bool reportUpload) {
    if (!message) return;
    // The message is marked and filed before any upload starts, so the event is listed even if the
    // upload later fails.
    addCurrentUserInfoToMessage(message);
    message->setSendStatus(1);
    auto event = fileNewEvent(message, nullptr);
    // The last argument is checked between upload stages, so deleting the event stops the stages
    // still to come. Both callbacks take the sign-in ticket now, while the starting user is signed
    // in.
    delieverResourceEvent(
        message,
        [this, signIn = signInTicket(), event, success](Number eventId, Text messageId) {
            finishEventSend(signIn, event, eventId, messageId, success);
        },
        [this, signIn = signInTicket(), event, failure,
         reportUpload](const foundation::Error& error) {
            failEventSend(signIn, event, error, reportUpload, failure);
        },
        [this, event] { return isEventDeleted(event); });
}

bool ZVMessageManager::isEventDeleted(const EventPtr& event) const {
    // deleted is written under this same mutex during deleteSyncEvent's cleanup.
    std::lock_guard lock(mutex_);
    return event && event->deleted;
}

void ZVMessageManager::delieverResourceEvent(
    const MessagePtr& message, std::function<void(Number eventId, Text messageId)> success,
    Failure failure, std::function<bool()> abandoned) {
    // A null abandoned predicate means the send is never treated as stopped.
    auto stopped = [abandoned] { return abandoned && abandoned(); };
    // A null message, or a resource type that is missing or outside 1 to 3, fails with code -2; a
    // missing type reads as 0.
    const long long type = message ? message->resourceType.value_or(0) : 0;
    if (type < 1 || type > 3) {
        // No event kind carries another type; the caller must not wait for ever.
        if (failure) failure(foundation::Error("资源类型错误", -2));
        return;
    }
    // The request goes out only for the user who started the send.
    auto request = [message, success, failure, stopped,
                    owner = AccountManager::sharedAccountManager().signInTicket()] {
        if (stopped()) return;
        // Credentials belong to the ticket taken when the send started, even when this runs after
        // a sign-out; if none are found, the request fails without going out.
        const auto me = AccountManager::sharedAccountManager().credentialsFor(owner);
        if (!me) {
            if (failure) failure(ZVReplyEnvelope::localError("未登录"));
            return;
        }
        ResourceEventUploadRequestParams params(
            me->uid, me->token, message->resourceUrl, message->messageSubType(),
            message->resourceDuration, message->content, message->coverUrl);
        StoryRequestOperator::resourceEventUpload(params, success, failure);
    };
    // The main resource is uploaded with the message's own type, and its URL is stored on the
    // message before the request reads it.
    auto uploadMain = [this, message, type, request, failure, stopped] {
        if (stopped()) return;
        delieverResource(
            message->resourcePath.value_or(""), type,
            [message, request](std::string url) {
                message->resourceUrl = std::move(url);
                request();
            },
            failure);
    };
    // exists reports errors into ec and returns false, so an unreadable cover path skips the cover
    // upload instead of throwing.
    std::error_code ec;
    if (stopped()) return;
    // The cover goes first, always as type 1, and only when it has a local path, no URL yet and an
    // existing file. On a retry after an earlier cover success, coverUrl is already set and the
    // cover is not uploaded again.
    if (!isEmpty(message->coverPath) && isEmpty(message->coverUrl) &&
        std::filesystem::exists(*message->coverPath, ec)) {
        delieverResource(
            *message->coverPath, 1,
            [message, uploadMain](std::string url) {
                message->coverUrl = std::move(url);
                uploadMain();
            },
            failure);
        return;
    }
    uploadMain();
}

void ZVMessageManager::finishEventSend(const SignInTicket& signIn, const EventPtr& event,
                                       Number eventId, Text messageId, Success success) {
    // The server copy is removed only for a nonzero server id and only while the same user is
    // signed in, since deleteServerEvent uses the current credentials.
    if (isEventDeleted(event)) {
        // Deleted while its request was out: the server has it now, so it is
        // deleted there too; it is neither filed again nor reported sent.
        if (eventId.value_or(0) != 0 && isCurrentSignIn(signIn))
            deleteServerEvent(eventId, nullptr, nullptr);
        return;
    }
    auto message = event->eventMessage;
    // The message takes its server ids before either store is written, so both branches store the
    // same values.
    message->setSendStatus(0);
    message->messageId = messageId;
    message->relatiedId = eventId;
    if (!isCurrentSignIn(signIn)) {
        // Its sender has signed out: their own store keeps the outcome, the
        // lists of whoever is signed in now stay as they are.
        if (auto store = storeOf(signIn)) {
            store->updateMessageByLocalMessageId(message->localMessageId, message->getModel(),
                                                 eventId);
            // The dictionary keeps its local-id key here, since it belongs to whoever is signed in
            // now.
            event->eventId = eventId;
            saveContainerEventIn(store, event, false, true);
        }
        foundation::DispatchQueue::main().async([success] {
            if (success) success();
        });
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Once eventId is set, a delete goes to the server instead of staying local.
        event->eventId = eventId;
    }
    if (auto db = database())
        db->updateMessageByLocalMessageId(message->localMessageId, message->getModel(), eventId);
    saveContainerEvent(event, false, true);
    // On the main queue the entry moves from the local-id key to the server-id key, then success
    // runs; with no server id the entry is only removed.
    foundation::DispatchQueue::main().async([this, event, eventId, success] {
        {
            std::lock_guard lock(mutex_);
            if (eventDic_) {
                if (event->localEventId) eventDic_->erase(EventKey(*event->localEventId));
                if (eventId) (*eventDic_)[EventKey(*eventId)] = event;
            }
        }
        if (success) success();
    });
    // Observers hear of the upload only for sends by the current user.
    notifyEventMessageUpload(message, true);
}

void ZVMessageManager::failEventSend(const SignInTicket& signIn, const EventPtr& event,
                                     const foundation::Error& error, bool reportUpload,
                                     Failure failure) {
    // A deleted event gets no failed state, and its failure callback is never called.
    if (isEventDeleted(event)) return;
    auto message = event->eventMessage;
    if (reportUpload) reportUploadError(error);
    message->setSendStatus(2);
    const bool current = isCurrentSignIn(signIn);
    // The failed state goes to the current database or, after a sign-out, to the sender's own
    // store; with neither, only the callbacks run.
    if (auto db = current ? database() : storeOf(signIn)) {
        db->updateMessageByLocalMessageId(message->localMessageId, message->getModel(),
                                          std::nullopt);
        saveContainerEventIn(db, event, false, true);
    }
    foundation::DispatchQueue::main().async([failure, error] {
        if (failure) failure(error);
    });
    if (current) notifyEventMessageUpload(message, false);
}

void ZVMessageManager::sendEventStory(const std::shared_ptr<Story>& story, Success success,
                                      Failure failure) {
    foundation::DispatchQueue::main().async(
        [=, this] { sendSyncEventStory(story, success, failure); });
}

void ZVMessageManager::sendSyncEventStory(const std::shared_ptr<Story>& story, Success success,
                                          Failure failure) {
    if (!story) return;
    // The story's title, cover URL and scene count make up the event message.
    auto message = ZVEventStoryMessage::initWithTitle(
        story->title, story->coverUrl, static_cast<long long>(story->storySceneCount()));
    message->setSendStatus(1);
    addCurrentUserInfoToMessage(message);
    auto event = fileNewEvent(message, story);
    deliverStoryOfEvent(event, success, failure);
}

void ZVMessageManager::deliverStoryOfEvent(const EventPtr& event, Success success,
                                           Failure failure) {
    auto story = event->story;
    // The ticket is taken on the calling thread, before the hop to the main queue.
    const auto signIn = signInTicket();
    if (!story) {
        failEventSend(signIn, event, foundation::Error("消息不存在", -2), false, failure);
        return;
    }
    // The story manager keeps its deliveries on the main thread.
    foundation::DispatchQueue::main().async([this, signIn, event, story, success, failure] {
        const bool started = StoryManager::sharedStoryManager().delieverStory(
            story,
            [this, signIn, event, story, success](Text messageId) {
                // The server id is read from the story when delivery succeeds, not when it starts.
                finishEventSend(signIn, event, story->storyServerId, messageId, success);
            },
            [this, signIn, event, failure](const foundation::Error& error) {
                failEventSend(signIn, event, error, false, failure);
            });
        // A story already on its way is not sent twice; this event must not
        // stay "sending" for ever waiting for an answer that never comes to it.
        if (!started)
            failEventSend(signIn, event, foundation::Error("故事正在发送", -1), false, failure);
    });
}

void ZVMessageManager::retrySendEvent(const EventPtr& event, Success success, Failure failure) {
    if (!event || !event->eventMessage) {
        if (failure) failure(foundation::Error("消息不存在", -2));
        return;
    }
    // The kind is told by dynamic type; any other kind gets neither callback.
    const auto* message = event->eventMessage.get();
    if (dynamic_cast<const ZVEventStoryMessage*>(message)) {
        foundation::DispatchQueue::main().async(
            [=, this] { retrySendEventStory(event, success, failure); });
    } else if (dynamic_cast<const ZVEventPictureMessage*>(message) ||
               dynamic_cast<const ZVEventVoiceMessage*>(message) ||
               dynamic_cast<const ZVEventVideoMessage*>(message)) {
        foundation::DispatchQueue::main().async(
            [=, this] { retrySendResourceEvent(event, success, failure); });
    }
}

void ZVMessageManager::retrySendResourceEvent(const EventPtr& event, Success success,
                                              Failure failure) {
    if (!event || !event->eventMessage) return;
    // Retries reset the status to 1 but file nothing new: the event keeps its dictionary entry and
    // rows from the first attempt.
    event->eventMessage->setSendStatus(1);
    delieverResourceEvent(
        event->eventMessage,
        [this, signIn = signInTicket(), event, success](Number eventId, Text messageId) {
            finishEventSend(signIn, event, eventId, messageId, success);
        },
        [this, signIn = signInTicket(), event, failure](const foundation::Error& error) {
            // Retries report upload errors to analytics for every resource kind.
            failEventSend(signIn, event, error, true, failure);
        },
        [this, event] { return isEventDeleted(event); });
}

void ZVMessageManager::retrySendEventStory(const EventPtr& event, Success success,
                                           Failure failure) {
    if (!event || !event->eventMessage) return;
    event->eventMessage->setSendStatus(1);
    deliverStoryOfEvent(event, success, failure);
}

void ZVMessageManager::notifyEventMessageUpload(const MessagePtr& message, bool success) {
    tellObservers([message, success](ZVMessageManagerDelegate& o) {
        o.onEventMessageUploadFinish(message, success);
    });
}

void ZVMessageManager::sendRespondEventMessage(
    const MessagePtr& message, std::function<void(Number eventId, Text messageId)> success,
    Failure failure) {
    // Sends as whoever is signed in now.
    sendRespondEventMessage(message, AccountManager::sharedAccountManager().credentials(),
                            std::move(success), std::move(failure));
}

void ZVMessageManager::sendRespondEventMessage(
    const MessagePtr& message, const AccountManager::Credentials& sender,
    std::function<void(Number eventId, Text messageId)> success, Failure failure) {
    // message is dereferenced without a check, so it must not be null.
    const auto& me = sender;
    EventReplyRequestParams params(me.uid, me.token, message->relatiedId, message->resourceUrl,
                                   message->resourceType, message->content,
                                   message->resourceDuration);
    StoryRequestOperator::eventReply(
        params,
        [message, success](Number eventId, Text messageId) {
            // The caller hears first and then every observer, on whatever thread the request
            // operator answers.
            if (success) success(eventId, messageId);
            tellObservers([message](ZVMessageManagerDelegate& o) {
                o.onRespondEventMessageFinish(message, true, std::nullopt);
            });
        },
        [message, failure](const foundation::Error& error) {
            if (failure) failure(error);
            tellObservers([message, error](ZVMessageManagerDelegate& o) {
                o.onRespondEventMessageFinish(message, false, error);
            });
        });
}
