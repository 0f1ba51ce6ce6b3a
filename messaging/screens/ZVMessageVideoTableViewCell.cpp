#include "messaging/screens/ZVMessageVideoTableViewCell.h"

#include "messaging/screens/ZVConversationMessageDelegate.h"

std::string ZVMessageVideoTableViewCell::titleForState(int state) const {
    switch (state) {
        case Answered:
            return "已接视频来电";
        case Preparing:
            return "准备视频来电";
        default:
            return "未接视频来电";
    }
}

std::string ZVMessageVideoTableViewCell::iconForState(int state) const {
    return state == Answered ? "chat_video_received" : "chat_video_unreceived";
}

void ZVMessageVideoTableViewCell::placeContent(bool ownSide) {
    moveToX(*callImageView(), ownSide ? 10 : 24);
    const gfx::Rect icon = callImageView()->frame();
    moveToX(*labelTitle(), icon.origin.x + icon.size.width + 5);
    const gfx::Rect title = labelTitle()->frame();
    moveToX(*labelTime(), title.origin.x + title.size.width + 15);
}

void ZVMessageVideoTableViewCell::open() {
    auto shown = message();
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessageOpenVideo(shown); });
}
