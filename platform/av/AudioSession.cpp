/*
 * Keeps one process-wide audio session: its category, output port override, active flag and record
 * permission, each read and written under one mutex. A category change drops the override, and
 * outputRoute derives the route from category and override together. Record permission starts
 * undetermined. requestRecordPermission settles it on the main queue from a stored answer, which
 * is seeded from the "record_permission" setting and replaced by setRecordPermissionAnswer. reset
 * puts every field back to its launch value and reads the setting again.
 */
#include "platform/av/AudioSession.h"

#include <string>

#include "platform/av/MediaError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"

namespace av {

namespace {
// A missing or empty setting counts as granted; only the exact text "denied" refuses.
bool defaultAnswer() {
    return foundation::Settings::shared().string("record_permission", "") != "denied";
}
}  // namespace

AudioSession& AudioSession::shared() {
    static AudioSession* session = new AudioSession();  // outlives late audio threads
    return *session;
}

AudioSession::AudioSession() : answer_(defaultAnswer()) {}

bool AudioSession::setCategory(Category category, foundation::Error*) {
    std::lock_guard lock(mutex_);
    // Only a real change drops the override. Setting PlayAndRecord again while it is already
    // PlayAndRecord keeps a Speaker override.
    if (category != category_) override_ = PortOverride::None;
    category_ = category;
    return true;
}

AudioSession::Category AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::allowsRecording() const {
    std::lock_guard lock(mutex_);
    return category_ == Category::Record || category_ == Category::PlayAndRecord;
}

bool AudioSession::setActive(bool active, foundation::Error*) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return true;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::overrideOutputAudioPort(PortOverride port, foundation::Error* error) {
    std::lock_guard lock(mutex_);
    // PortOverride::None is accepted in every category, so clearing the override never fails.
    if (port == PortOverride::Speaker && category_ != Category::PlayAndRecord) {
        if (error)
            *error = mediaError(kMediaErrorInvalidState,
                                "The speaker override needs the play-and-record category");
        return false;
    }
    override_ = port;
    return true;
}

AudioSession::PortOverride AudioSession::outputOverride() const {
    std::lock_guard lock(mutex_);
    return override_;
}

AudioSession::Route AudioSession::outputRoute() const {
    std::lock_guard lock(mutex_);
    // For example, PlayAndRecord with no override gives Receiver, and PlayAndRecord with Speaker
    // gives Speaker. Playback gives Speaker whatever the override.
    if (category_ == Category::PlayAndRecord && override_ == PortOverride::None)
        return Route::Receiver;
    return Route::Speaker;
}

AudioSession::RecordPermission AudioSession::recordPermission() const {
    std::lock_guard lock(mutex_);
    return permission_;
}

void AudioSession::requestRecordPermission(std::function<void(bool)> response) {
    foundation::DispatchQueue::main().async([this, response = std::move(response)] {
        bool granted;
        {
            std::lock_guard lock(mutex_);
            // Only the first request turns the stored answer into a permission; later requests
            // report it unchanged.
            if (permission_ == RecordPermission::Undetermined)
                permission_ = answer_ ? RecordPermission::Granted : RecordPermission::Denied;
            granted = permission_ == RecordPermission::Granted;
        }
        // The response runs after the lock is released, so it may call back into the session
        // without blocking on the non-recursive mutex.
        if (response) response(granted);
    });
}

void AudioSession::setRecordPermissionAnswer(bool granted) {
    std::lock_guard lock(mutex_);
    answer_ = granted;
    // Before any request, only the stored answer changes and the permission stays Undetermined
    // until someone asks.
    if (permission_ != RecordPermission::Undetermined)
        permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
}

void AudioSession::reset() {
    std::lock_guard lock(mutex_);
    category_ = Category::SoloAmbient;
    override_ = PortOverride::None;
    active_ = false;
    permission_ = RecordPermission::Undetermined;
    // Reads the setting again, so a setting changed since launch takes effect here.
    answer_ = defaultAnswer();
}

}  // namespace av
