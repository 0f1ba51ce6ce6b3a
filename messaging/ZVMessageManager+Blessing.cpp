/*
 * Publishes a blessing event for an uploaded resource, and later sets the event's title and
 * password. The two public entry points differ only in the event type they pass to
 * publishBlessing. publishBlessing moves to a background queue, where
 * asynEvent4BlessingForResource uploads an optional cover, then the resource, then sends the
 * publish request. A returned event id reaches the caller as a share link plus the id on the main
 * queue; a missing id reaches it as a failure on the main queue. Credentials are looked up for the
 * sign-in ticket taken when the upload starts, and a missing result fails the request.
 */
#include "account/AccountManager.h"
#include "messaging/ZVMessageManager.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"
#include "story/StoryRequestOperator.h"
#include "story/StoryRequestParams.h"

namespace {

constexpr long long kGroupBlessing = 5;
constexpr long long kBlessing = 6;
constexpr long long kVideoBlessing = 7;

std::string shareUrl(long long eventId, long long eventType) {
    return "http://" + foundation::Settings::shared().string("static_page_host", "") +
           "/eventshare/index.html?eventId=" + std::to_string(eventId) +
           "&eventType=" + std::to_string(eventType);
}

}  // namespace

void ZVMessageManager::collectBlessForResource(const std::string& resource, long long resourceType,
                                               long long resourceDuration, const Text& title,
                                               const Text& description, const Text& coverPath,
                                               std::function<void(std::string, Number)> success,
                                               Failure failure) {
    // Always publishes with kGroupBlessing, whatever the resource type.
    publishBlessing(resource, resourceType, resourceDuration, title, description, coverPath,
                    kGroupBlessing, std::move(success), std::move(failure));
}

void ZVMessageManager::blessingForResource(const std::string& resource, long long resourceType,
                                           long long resourceDuration, const Text& title,
                                           const Text& description, const Text& coverPath,
                                           std::function<void(std::string, Number)> success,
                                           Failure failure) {
    // Resource type 3 is published as kVideoBlessing and every other type as kBlessing.
    publishBlessing(resource, resourceType, resourceDuration, title, description, coverPath,
                    resourceType == 3 ? kVideoBlessing : kBlessing, std::move(success),
                    std::move(failure));
}

void ZVMessageManager::publishBlessing(const std::string& resource, long long resourceType,
                                       long long resourceDuration, const Text& title,
                                       const Text& description, const Text& coverPath,
                                       long long eventType,
                                       std::function<void(std::string, Number)> success,
                                       Failure failure) {
    // The whole upload-and-publish chain runs off the calling thread, on copies of the arguments
    // captured here.
    foundation::DispatchQueue::global().async([=, this] {
        asynEvent4BlessingForResource(
            resource, resourceType, resourceDuration, title, description, coverPath, eventType,
            [success, failure, eventType](Number eventId) {
                // Without an event id there is nothing to share: no made-up link.
                if (!eventId) {
                    // Both outcomes are delivered on the main queue, so either callback may touch
                    // main-thread state.
                    foundation::DispatchQueue::main().async([failure] {
                        if (failure) failure(foundation::Error("返回数据错误", -1));
                    });
                    return;
                }
                const auto link = shareUrl(eventId.value_or(0), eventType);
                foundation::DispatchQueue::main().async([success, link, eventId] {
                    if (success) success(link, eventId);
                });
            },
            failure);
    });
}

// Each step starts only from the previous step's success callback, and any upload error goes
// straight to failure without publishing.
void ZVMessageManager::asynEvent4BlessingForResource(
    const std::string& resource, long long resourceType, long long resourceDuration,
    const Text& title, const Text& description, const Text& coverPath, long long eventType,
    std::function<void(Number)> success, Failure failure) {
    // The request goes out only for the user who started the upload.
    const auto owner = AccountManager::sharedAccountManager().signInTicket();
    // Holds the resource upload and publish step, so it can run directly with no cover URL or
    // after the cover upload supplies one.
    auto publish = [=, this](Text coverUrl) {
        delieverResource(
            resource, resourceType,
            [=](std::string url) {
                // The credentials come from the ticket taken at the start, not the current
                // sign-in, so the request carries the identity of the user who began it.
                const auto me = AccountManager::sharedAccountManager().credentialsFor(owner);
                if (!me) {
                    if (failure) failure(ZVReplyEnvelope::localError("未登录"));
                    return;
                }
                Event4BlessingRequestParams params(me->uid, me->token, url, resourceDuration, title,
                                                   description, coverUrl, eventType);
                StoryRequestOperator::publishEvent4Blessing(params, success, failure);
            },
            failure);
    };
    // A null or empty cover path skips the cover upload and publishes with no cover URL.
    if (!coverPath || coverPath->empty()) {
        publish(std::nullopt);
        return;
    }
    // The cover is uploaded as resource type 1 whatever the main resource's type.
    delieverResource(
        *coverPath, 1, [publish](std::string url) { publish(std::move(url)); }, failure);
}

void ZVMessageManager::setPropertyForBlessing(Number eventId, const Text& title,
                                              const Text& password, Success success,
                                              Failure failure) {
    // Moves to a background queue; the callbacks are passed on unchanged, not wrapped for the main
    // queue.
    foundation::DispatchQueue::global().async(
        [=, this] { asynSetPropertyForBlessing(eventId, title, password, success, failure); });
}

void ZVMessageManager::asynSetPropertyForBlessing(Number eventId, const Text& title,
                                                  const Text& password, Success success,
                                                  Failure failure) {
    // Reads whichever credentials are current when the task runs; no sign-in ticket is carried
    // over from the call.
    const auto me = AccountManager::sharedAccountManager().credentials();
    SetPropertyForEvent4BlessingRequestParams params(me.uid, me.token, title, password);
    StoryRequestOperator::setPropertyForEvent4Blessing(params, eventId, success, failure);
}
