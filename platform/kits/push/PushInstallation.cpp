/*
 * Holds the installation's badge and hex device token under mutex_ and writes them as a small JSON
 * file on its own serial queue. save() takes a snapshot of the values and then queues an
 * owner-only atomic write. flush() waits for the queued writes, and reset() flushes before zeroing
 * so that a pending write cannot raise saves_ afterward.
 */
#include "platform/kits/push/PushInstallation.h"

#include <cstdio>

#include "platform/foundation/FileManager.h"

namespace kits {

PushInstallation& PushInstallation::current() {
    static PushInstallation installation;
    return installation;
}

PushInstallation::PushInstallation() : queue_("com.zorvel.pushInstallation") {}

long PushInstallation::badge() const {
    std::lock_guard lock(mutex_);
    return badge_;
}

void PushInstallation::setBadge(long badge) {
    std::lock_guard lock(mutex_);
    badge_ = badge;
}

std::string PushInstallation::deviceToken() const {
    std::lock_guard lock(mutex_);
    return token_;
}

void PushInstallation::setDeviceTokenFromData(const std::vector<std::uint8_t>& token) {
    std::string hex;
    // Two hex digits plus the terminating NUL; bytes 0x0a 0xff become "0aff".
    char byte[3];
    for (std::uint8_t b : token) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        hex += byte;
    }
    std::lock_guard lock(mutex_);
    token_ = std::move(hex);
}

void PushInstallation::saveEventually() {
    save();
}

void PushInstallation::saveInBackground() {
    save();
}

void PushInstallation::save() {
    std::string text;
    {
        // With badge 3 and token "0aff", the text is {"badge":3,"deviceToken":"0aff"} followed by
        // a newline.
        std::lock_guard lock(mutex_);
        // Hex digits and a number need no JSON escaping.
        text = "{\"badge\":" + std::to_string(badge_) + ",\"deviceToken\":\"" + token_ + "\"}\n";
    }
    // The path is computed now, on the caller's thread; saves_ counts writes that have run, not
    // calls to save().
    queue_.async([this, text = std::move(text), path = filePath()] {
        foundation::FileManager::createDirectory(path.parent_path());
        foundation::FileManager::writeAtomically(path, text, foundation::FileAccess::OwnerOnly);
        std::lock_guard lock(mutex_);
        ++saves_;
    });
}

void PushInstallation::flush() {
    queue_.drain();
}

std::size_t PushInstallation::saveCount() const {
    std::lock_guard lock(mutex_);
    return saves_;
}

std::filesystem::path PushInstallation::filePath() {
    return foundation::FileManager::preferencesDirectory() / "PushInstallation.json";
}

void PushInstallation::reset() {
    flush();
    std::lock_guard lock(mutex_);
    badge_ = 0;
    token_.clear();
    saves_ = 0;
}

}  // namespace kits
