/*
 * Turns the keyboard's will-show and will-hide notifications into calls of the handler, each run
 * inside a view animation. The constructor registers two observers on the default notification
 * center, and both capture this. The destructor removes whichever tokens were set, so no
 * notification reaches a destroyed watcher.
 */
#include "platform/ui/KeyboardWatcher.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace ui {

KeyboardWatcher::KeyboardWatcher(Handler handler) : handler_(std::move(handler)) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    showToken_ =
        center.addObserver(kKeyboardWillShowNotification, {},
                           [this](const foundation::Notification& n) { changed(n, true); });
    hideToken_ =
        center.addObserver(kKeyboardWillHideNotification, {},
                           [this](const foundation::Notification& n) { changed(n, false); });
}

KeyboardWatcher::~KeyboardWatcher() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (showToken_) center.removeObserver(showToken_);
    if (hideToken_) center.removeObserver(hideToken_);
}

void KeyboardWatcher::changed(const foundation::Notification& note, bool showing) {
    double height = 0;
    // Only a show reads the end frame. A hide, or a show without that key, reports a height of 0.
    if (showing)
        if (const auto* end = note.userInfo.get<gfx::Rect>(kKeyboardFrameEndUserInfoKey))
            height = end->height();
    const double duration = note.userInfo.doubleValue(kKeyboardAnimationDurationUserInfoKey);
    const auto curve =
        static_cast<unsigned>(note.userInfo.integerValue(kKeyboardAnimationCurveUserInfoKey));
    // The animation block holds its own copy of the handler rather than this.
    Handler handler = handler_;
    View::animate(duration, 0, (curve & 0xF) << 16, [handler, height] { handler(height); });
}

}  // namespace ui
