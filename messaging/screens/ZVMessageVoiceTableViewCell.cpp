#include "messaging/screens/ZVMessageVoiceTableViewCell.h"

#include "messaging/screens/ZVConversationMessageDelegate.h"

std::string ZVMessageVoiceTableViewCell::titleForState(int state) const {
    switch (state) {
        case Answered:
            return "已接来电";
        case Preparing:
            return "准备来电";
        default:
            return "未接来电";
    }
}

std::string ZVMessageVoiceTableViewCell::iconForState(int state) const {
    switch (state) {
        case Answered:
            return message() && message()->canRepeatRead() ? "list_repeat" : "";
        case Preparing:
            return "";
        default:
            return "chat_icon_callback";
    }
}

void ZVMessageVoiceTableViewCell::placeContent(bool ownSide) {
    // The icon's right edge 20 points inside the bubble's.
    moveToX(*callImageView(), 199 - callImageView()->frame().size.width);
    moveToX(*labelTitle(), ownSide ? 15 : 29);
    const gfx::Rect title = labelTitle()->frame();
    moveToX(*labelTime(), title.origin.x + title.size.width + 20);
}

void ZVMessageVoiceTableViewCell::open() {
    auto shown = message();
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessageOpenVoice(shown); });
}
