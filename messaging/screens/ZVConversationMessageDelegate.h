#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVExtension.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {
class TableViewCell;
class View;
}  // namespace ui
class UserInfo;
class ZVMessage;
class ZVPersonalCardMessage;
class ZVSystemMessageRespond;
class ZVTicketMessage;

// What the message rows report to the screens that show them. Rows hold no
// reference to a screen: they broadcast on the observer bus, and every live
// screen registered for this protocol hears every call (all optional).
class ZVConversationMessageDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVConversationMessageDelegate";

    // A tap on a row's avatar, or on the nickname of a reply row.
    virtual void OnMessageAvatarClick(std::optional<long long> uid) {}
    virtual void OnMessageRespond(const std::shared_ptr<ZVSystemMessageRespond>& respond) {}
    virtual void OnMessageOpenStory(std::optional<long long> eventId) {}
    // eventId only for picture events; view is the picture view to zoom from.
    virtual void OnMessageOpenPicture(const std::shared_ptr<ZVMessage>& message,
                                      const std::optional<std::string>& picturePath,
                                      gfx::ImagePtr imageThumb,
                                      const std::shared_ptr<ui::View>& view,
                                      std::optional<long long> eventId) {}
    // Declared for the screens; no row sends it.
    virtual void OnMessageLikeEvent(std::optional<long long> eventId,
                                    const std::shared_ptr<ui::TableViewCell>& cell,
                                    gfx::Point touchPoint) {}
    virtual void OnMessageObtainTicket(const std::shared_ptr<ZVTicketMessage>& message) {}
    // The replier of a reply row, as a user record to answer.
    virtual void OnMessageReply(const std::shared_ptr<UserInfo>& userInfo) {}
    virtual void OnMessageOpenVoice(const std::shared_ptr<ZVMessage>& message) {}
    virtual void OnMessagePersonalCard(const std::shared_ptr<ZVPersonalCardMessage>& message) {}
    virtual void OnMessageOpenVideo(const std::shared_ptr<ZVMessage>& message) {}
};
