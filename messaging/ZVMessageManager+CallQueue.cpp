/*
 * Queues incoming voice and video call messages and rings them one at a time. receiveCallMessage
 * admits a message into voiceMessageTaskList_, after downloading the audio for voice messages.
 * checkAndStartCallMessageFromTaskList then makes the first unread, unexpired entry
 * currentCallMessage_, gives skipped entries status 4 and tells observers to show the call. Ending
 * a call through setMessageVoiceProcessStatus with status 3 to 5 frees the current slot and starts
 * the next call. Starting waits while voiceForbitCount_ is above zero and during the
 * do-not-disturb window; mutex_ guards the queue, current message, counter and timer.
 */
#include <filesystem>

#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace {

// A call message may ring for five minutes after it was made.
constexpr long long kCallLifetimeMs = 300000;
// Do-not-disturb lasts ten minutes.
constexpr double kNotDisturbSeconds = 600;

// Treats a missing string the same as an empty one.
bool isEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

}  // namespace

// Until this runs, voiceMessageTaskList_ is unset: admitted messages are not queued and no call
// can start.
void ZVMessageManager::loadMediaTaskList() {
    std::lock_guard lock(mutex_);
    voiceMessageTaskList_.emplace();
}

void ZVMessageManager::receiveCallMessage(const MessagePtr& message) {
    // Messages without a resource URL are never queued; types other than voice and video match
    // neither branch below and are dropped.
    if (!message || isEmpty(message->resourceUrl)) return;
    auto admit = [this, message] {
        // Under do-not-disturb the message is ended with status 3 instead of being queued.
        if (isVoiceNotDisturb()) {
            setMessageVoiceProcessStatus(3, message);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            if (voiceMessageTaskList_) voiceMessageTaskList_->push_back(message);
        }
        saveMediaTaskList();
        checkAndStartCallMessageFromTaskList();
    };
    if (isVideoMessage(message)) {
        // Video plays from its remote URL; nothing is fetched first.
        admit();
    } else if (isVoiceMessage(message)) {
        // Voice audio must be on disk before it can ring, so the message is queued only from the
        // download's success callback.
        downloadVoiceMessage(message, admit, [this, message](const foundation::Error&) {
            // A call that cannot be fetched will never ring: it ends refused
            // instead of waiting for ever.
            message->setResourceCallStatus(3);
            storeMessageRecord(message);
        });
    }
}

bool ZVMessageManager::isCallMessageExpire(const MessagePtr& message) const {
    if (!message) return true;
    // A message expires once it is 300000 ms old or more: created at 1000000 and checked at
    // 1300000, its age of 300000 exceeds 299999. A missing create time counts as 0, so such a
    // message reads as expired.
    return nowMs() - message->createTime.value_or(0) > kCallLifetimeMs - 1;
}

void ZVMessageManager::checkAndStartCallMessageFromTaskList() {
    {
        std::lock_guard lock(mutex_);
        if (currentCallMessage_ || !voiceMessageTaskList_ || voiceMessageTaskList_->empty() ||
            voiceForbitCount_ > 0)
            return;
    }
    if (isVoiceNotDisturb()) return;
    MessageList passed;
    bool chosen = false;
    {
        std::lock_guard lock(mutex_);
        if (currentCallMessage_ || !voiceMessageTaskList_) return;
        auto& queue = *voiceMessageTaskList_;
        std::size_t index = 0;
        // For the queue [expired A, read B, fresh C, D] the loop stops at index 2: A and B are
        // erased and passed over, C becomes current and D stays queued.
        for (; index < queue.size(); ++index) {
            const auto& m = queue[index];
            // While isLoginedForMsg_ is false no entry qualifies, so the whole queue is scanned,
            // erased and passed over.
            if (m && !m->hasRead && !isCallMessageExpire(m) && isLoginedForMsg_) {
                currentCallMessage_ = m;
                chosen = true;
                break;
            }
            passed.push_back(m);
        }
        // Every scanned entry leaves the queue: the chosen one and those
        // passed over on the way (all of them when none was chosen).
        queue.erase(queue.begin(), queue.begin() + std::min(index + 1, queue.size()));
    }
    // The status changes run after the lock is released.
    for (const auto& m : passed)
        if (m) m->setResourceCallStatus(4);
    // The queue is saved whether or not a call was chosen, since entries were removed either way.
    saveMediaTaskList();
    if (!chosen) return;
    // The current message is read again when observers run, so a call ended in the meantime is not
    // shown.
    tellObservers([this](ZVMessageManagerDelegate& o) {
        if (auto current = currentCallMessage()) o.onCallMessageShow(current, true, true);
    });
}

bool ZVMessageManager::isMessageInTaskList(const MessagePtr& message) const {
    if (!message) return false;
    std::lock_guard lock(mutex_);
    if (!voiceMessageTaskList_) return false;
    for (const auto& m : *voiceMessageTaskList_)
        if (m && m->messageId == message->messageId) return true;
    return false;
}

// Works on a copy and leaves the queue itself as it is; each entry is set to status 3, stored and
// reported as finished.
void ZVMessageManager::refuseAllCallMessageFromTaskList() {
    MessageList queued;
    {
        std::lock_guard lock(mutex_);
        if (voiceMessageTaskList_) queued = *voiceMessageTaskList_;
    }
    for (const auto& m : queued) {
        if (!m) continue;
        m->setResourceCallStatus(3);
        storeMessageRecord(m);
        tellObservers([m](ZVMessageManagerDelegate& o) { o.onMessageCallFinish(m); });
    }
}

void ZVMessageManager::setMessageVoiceProcessStatus(long long status, const MessagePtr& message) {
    if (!message) return;
    const bool wasRead = message->hasRead;
    // Status 2 marks an incoming message read; messages sent by me keep their read flag.
    if (status == 2 && !message->isSendFromMe) message->hasRead = true;
    // Statuses 3, 4 and 5 end a call: the current slot is freed and the next queued call may start
    // before this message's own status is stored.
    const bool ended = status >= 3 && status <= 5;
    const bool stranger = message->isStrangerMessage;
    if (ended) {
        {
            std::lock_guard lock(mutex_);
            currentCallMessage_.reset();
        }
        checkAndStartCallMessageFromTaskList();
    }
    message->setResourceCallStatus(status);
    storeMessageRecord(message);
    // The conversation is refreshed only when this call turned the message from unread to read.
    if (!wasRead && message->hasRead) updateContainerConversationForLastMessage(message);
    if (ended && stranger)
        delayQueryNewStrangerMessage(ZVConfig::sharedConfig().recommendCallPeriod());
    if (ended)
        tellObservers([message](ZVMessageManagerDelegate& o) { o.onMessageCallFinish(message); });
}

bool ZVMessageManager::isCallMessagePreparingToCall(const MessagePtr& message) const {
    if (!message || message->hasRead || isCallMessageExpire(message)) return false;
    // A message is waiting when its status is 0 or 1 and it is still in the queue.
    const bool waiting = message->resourceCallStatus() <= 1 && message->resourceCallStatus() >= 0 &&
                         isMessageInTaskList(message);
    // A voice message also counts as preparing while its download status is 1.
    if (isVoiceMessage(message)) return message->resourceDownloadStatus == 1 || waiting;
    if (isVideoMessage(message)) return waiting;
    return false;
}

void ZVMessageManager::syncVoiceMessageStatus(const MessagePtr& message) {
    if (!message || !(isVoiceMessage(message) || isVideoMessage(message))) return;
    const auto status = message->resourceCallStatus();
    // Only unread, expired messages still at status 0 or 1 move to status 4; other statuses are
    // left as they are.
    if (!message->hasRead && isCallMessageExpire(message) && (status == 0 || status == 1))
        message->setResourceCallStatus(4);
}

void ZVMessageManager::setVoiceForbit(bool forbid) {
    std::int64_t count;
    {
        std::lock_guard lock(mutex_);
        // An unpaired "allow" must not leave calls allowed through the next
        // screen that forbids them.
        if (forbid)
            ++voiceForbitCount_;
        else if (voiceForbitCount_ > 0)
            --voiceForbitCount_;
        count = voiceForbitCount_;
    }
    // The queue is checked whenever the count ends at zero, including an allow call made while the
    // count was already zero.
    if (count == 0) checkAndStartCallMessageFromTaskList();
}

void ZVMessageManager::setVoiceNotDisturbForTimeInterval() {
    {
        std::lock_guard lock(mutex_);
        voiceNotDisturbTime_ = foundation::RunLoop::main().now();
    }
    // Queued calls are refused, and the current call is ended with status 3, which frees the slot;
    // the next-call check this triggers returns early because isVoiceNotDisturb is now true.
    refuseAllCallMessageFromTaskList();
    if (auto current = currentCallMessage()) setMessageVoiceProcessStatus(3, current);
}

bool ZVMessageManager::isVoiceNotDisturb() {
    std::lock_guard lock(mutex_);
    if (voiceNotDisturbTime_ == 0) return false;
    // With the window set at time T, calls are held until T + 600; the first check at or after
    // that clears the time, so later checks return false at once.
    if (foundation::RunLoop::main().now() < voiceNotDisturbTime_ + kNotDisturbSeconds) return true;
    voiceNotDisturbTime_ = 0;
    return false;
}

// Returns true when the message is shown at once. Returns false for a null message, or when a
// voice file must first be downloaded; then showing waits for download success, and a download
// error goes to onDownloadFinish.
bool ZVMessageManager::recallMessage(
    const MessagePtr& message, bool needPreCall,
    std::function<void(std::optional<foundation::Error>)> onDownloadFinish) {
    if (!message) return false;
    // Replaces the current call without consulting the queue; onDownloadFinish gets no error
    // before observers are told on the main queue.
    auto present = [this, message, needPreCall, onDownloadFinish] {
        {
            std::lock_guard lock(mutex_);
            currentCallMessage_ = message;
        }
        foundation::DispatchQueue::main().async([this, needPreCall, onDownloadFinish] {
            if (onDownloadFinish) onDownloadFinish(std::nullopt);
            auto current = currentCallMessage();
            if (!current) return;
            // Observers get needPreCall here and false for the second flag, while calls started
            // from the queue are shown with both flags true.
            zvbus::broadcast<ZVMessageManagerDelegate>([&](ZVMessageManagerDelegate& o) {
                o.onCallMessageShow(current, false, needPreCall);
            });
        });
    };
    std::error_code ec;
    // Voice audio is downloaded when its path is missing or empty or the file is absent; a
    // filesystem error from exists counts as absent.
    if (isVoiceMessage(message) &&
        (isEmpty(message->resourcePath) || !std::filesystem::exists(*message->resourcePath, ec))) {
        downloadVoiceMessage(message, present, [onDownloadFinish](const foundation::Error& error) {
            foundation::DispatchQueue::main().async([onDownloadFinish, error] {
                if (onDownloadFinish) onDownloadFinish(error);
            });
        });
        return false;
    }
    present();
    return true;
}

// Returns a copy taken under the lock; the result is nullopt until loadMediaTaskList has run.
std::optional<ZVMessageManager::MessageList> ZVMessageManager::voiceMessageTaskList() const {
    std::lock_guard lock(mutex_);
    return voiceMessageTaskList_;
}

ZVMessageManager::MessagePtr ZVMessageManager::currentCallMessage() const {
    std::lock_guard lock(mutex_);
    return currentCallMessage_;
}

std::int64_t ZVMessageManager::voiceForbitCount() const {
    std::lock_guard lock(mutex_);
    return voiceForbitCount_;
}

double ZVMessageManager::voiceNotDisturbTime() const {
    std::lock_guard lock(mutex_);
    return voiceNotDisturbTime_;
}
