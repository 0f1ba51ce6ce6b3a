/*
 * Registers two observers on the default notification center when built and removes them when
 * destroyed. Both feed forward, which turns a keyboard notification into one Change call with a
 * height, a duration and option bits. Each observer keeps its own copy of change.
 */
#include "ui/ZVKeyboardFollower.h"

#include "platform/graphics/Geometry.h"
#include "platform/ui/Application.h"

namespace {

void forward(const ZVKeyboardFollower::Change& change, const foundation::Notification& note,
             bool showing) {
    double height = 0;
    // Only a will-show reads the end frame. A hide, or a show without that frame, reports height
    // 0.
    if (showing)
        if (const auto* end = note.userInfo.get<gfx::Rect>(ui::kKeyboardFrameEndUserInfoKey))
            height = end->height();
    const double duration = note.userInfo.doubleValue(ui::kKeyboardAnimationDurationUserInfoKey);
    const auto curve =
        static_cast<unsigned>(note.userInfo.integerValue(ui::kKeyboardAnimationCurveUserInfoKey));
    // The curve's low four bits are shifted up to bit 16, e.g. curve 7 becomes 0x70000.
    change(height, duration, (curve & 0xF) << 16);
}

}  // namespace

ZVKeyboardFollower::ZVKeyboardFollower(Change change) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    showToken_ = center.addObserver(
        ui::kKeyboardWillShowNotification, {},
        [change](const foundation::Notification& n) { forward(change, n, true); });
    hideToken_ = center.addObserver(
        ui::kKeyboardWillHideNotification, {},
        [change](const foundation::Notification& n) { forward(change, n, false); });
}

ZVKeyboardFollower::~ZVKeyboardFollower() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    if (showToken_) center.removeObserver(showToken_);
    if (hideToken_) center.removeObserver(hideToken_);
}
