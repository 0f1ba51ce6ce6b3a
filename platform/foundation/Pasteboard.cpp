/*
 * Holds one process-wide pasteboard item, either a text or encoded image bytes, behind a mutex;
 * each setter clears the other kind, and every mutation raises changeCount_.
 */
#include "platform/foundation/Pasteboard.h"

namespace foundation {

Pasteboard& Pasteboard::general() {
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setString(std::string text) {
    std::lock_guard lock(mutex_);
    string_ = std::move(text);
    image_.reset();
    ++changeCount_;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    return string_;
}

void Pasteboard::setImage(std::vector<std::uint8_t> encodedImage) {
    std::lock_guard lock(mutex_);
    image_ = std::move(encodedImage);
    string_.reset();
    ++changeCount_;
}

std::optional<std::vector<std::uint8_t>> Pasteboard::image() const {
    std::lock_guard lock(mutex_);
    return image_;
}

// The count rises even when the board was already empty, so a reader polling changeCount sees
// every clear.
void Pasteboard::clear() {
    std::lock_guard lock(mutex_);
    string_.reset();
    image_.reset();
    ++changeCount_;
}

long Pasteboard::changeCount() const {
    std::lock_guard lock(mutex_);
    return changeCount_;
}

}  // namespace foundation
