#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/ZVUserInfoManager.h"
#include "messaging/screens/ZVMessageBubbleView.h"
#include "platform/kits/imagecache/ImageLoadTarget.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

class ZVConversationMessageDelegate;

// The frame every message row repeats: the sender's round avatar on the
// sender's side with a larger tap area over it, the message container whose
// frame is the bubble's, the bubble filling it, and the avatar kept current
// from the user-information cache. Rows report taps on the observer bus.
//
// A row listens on the bus from its first configuration (the table makes
// cells before anyone can hold them) until it is destroyed. Main thread only.
class ZVMessageCell : public ui::TableViewCell, public ZVUserInfoManagerDelegate {
  public:
    static constexpr double kAvatarSide = 38;
    static constexpr double kAvatarSpaceMargin = 15;

    ZVMessageCell(ui::TableViewCellStyle style, std::string reuseIdentifier, long bubbleType,
                  double avatarY);
    ~ZVMessageCell() override;

    // Has no action of its own: avatarSpace above it takes the taps.
    const std::shared_ptr<ui::Button>& userAvatar() const { return userAvatar_; }
    const std::shared_ptr<ui::View>& avatarSpace() const { return avatarSpace_; }
    const std::shared_ptr<ui::View>& messageView() const { return messageView_; }
    const std::shared_ptr<ZVMessageBubbleView>& bubbleView() const { return bubbleView_; }

    // The sender the row shows (the message's, or the replier's).
    virtual std::optional<long long> senderUid() const = 0;

    // A fresh record of the row's sender: the avatar from its full address.
    void onUserInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) override;
    // Broadcasts OnMessageAvatarClick with the sender.
    void onUserAvatarClick();

    static void broadcast(const std::function<void(ZVConversationMessageDelegate&)>& call);

  protected:
    // The width the rows lay out in.
    static double screenWidth();
    // How an image load shows its image in a view the row owns (held weakly).
    static std::function<void(gfx::ImagePtr)> imageViewSetter(
        const std::shared_ptr<ui::ImageView>& view);

    // Registers on the bus once; every setter calls it first.
    void ensureObserving();
    // What a row listens to; the default is the user-information cache.
    virtual void startObserving();
    virtual void stopObserving();

    // The avatar at x 13 (other party) or W - 51 (own side), its tap area
    // following it.
    void placeAvatar(bool ownSide, double y);
    // The container at the bubble's frame; the bubble fills it, tail on the
    // sender's side.
    void placeBubble(const gfx::Rect& frame, bool ownSide);
    // Asks the cache for the sender and shows the 80-point thumbnail. An
    // answer counts only while that uid is still the row's sender, so a
    // reused row never shows the previous sender.
    void loadAvatar();
    // A record of the sender arrived (from the cache or an update).
    virtual void userInfoArrived(const UserInfo& userInfo) {}

  private:
    void showAvatar(const std::optional<std::string>& url);

    std::shared_ptr<ui::Button> userAvatar_;
    std::shared_ptr<ui::View> avatarSpace_;
    std::shared_ptr<ui::View> messageView_;
    std::shared_ptr<ZVMessageBubbleView> bubbleView_;
    kits::ImageLoadTarget avatarLoad_;
    std::optional<long long> avatarUid_;
    bool avatarRequested_ = false;
    bool observing_ = false;
};
