/*
 * Builds the row frame shared by message rows and keeps its avatar tied to the current sender. The
 * constructor creates the avatar button, a transparent tap area over it, and a container holding
 * the bubble, all inside the content view; placeAvatar and placeBubble then move them for each
 * message. loadAvatar resets the image when the sender changes and asks the user-information
 * cache, accepting the answer only for the uid still shown. onUserInfoUpdate makes the same check
 * for pushed updates. Bus registration happens once through ensureObserving and is undone in the
 * destructor.
 */
#include "messaging/screens/ZVMessageCell.h"

#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// Captures the button weakly, so an image load that finishes after the row is gone sets nothing.
std::function<void(gfx::ImagePtr)> buttonImageSetter(const std::shared_ptr<ui::Button>& button) {
    std::weak_ptr<ui::Button> weak = button;
    return [weak](gfx::ImagePtr image) {
        if (auto b = weak.lock()) b->setImage(std::move(image), ui::ControlState::Normal);
    };
}

}  // namespace

ZVMessageCell::ZVMessageCell(ui::TableViewCellStyle style, std::string reuseIdentifier,
                             long bubbleType, double avatarY)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      userAvatar_(std::make_shared<ui::Button>(gfx::Rect{13, avatarY, kAvatarSide, kAvatarSide})),
      avatarSpace_(std::make_shared<ui::View>()),
      messageView_(std::make_shared<ui::View>()),
      bubbleView_(std::make_shared<ZVMessageBubbleView>(gfx::Rect{}, bubbleType)),
      avatarLoad_(buttonImageSetter(userAvatar_)) {
    setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& content = contentView();
    // Half the 38-point side, 19, together with clipping, turns the square button into a circle.
    userAvatar_->layer()->setCornerRadius(kAvatarSide / 2);
    userAvatar_->setClipsToBounds(true);
    userAvatar_->setImage(gfx::Image::named("headpic_defult"));
    content->addSubview(userAvatar_);
    avatarSpace_->setBackgroundColor(gfx::Color::clear());
    // Taps on the enlarged area, not on the button, report the avatar click.
    avatarSpace_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { onUserAvatarClick(); }));
    // Added after the avatar, so it lies above it and receives the touches.
    content->addSubview(avatarSpace_);
    bubbleView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                     ui::Autoresizing::FlexibleHeight);
    messageView_->addSubview(bubbleView_);
    content->addSubview(messageView_);
    // Starts on the other party's side until a subclass configures a message.
    placeAvatar(false, avatarY);
}

ZVMessageCell::~ZVMessageCell() {
    // The bus holds rows weakly; this only keeps its lists short.
    if (observing_) stopObserving();
}

double ZVMessageCell::screenWidth() {
    return ui::Screen::main().size().width;
}

std::function<void(gfx::ImagePtr)> ZVMessageCell::imageViewSetter(
    const std::shared_ptr<ui::ImageView>& view) {
    std::weak_ptr<ui::ImageView> weak = view;
    return [weak](gfx::ImagePtr image) {
        if (auto v = weak.lock()) v->setImage(std::move(image));
    };
}

void ZVMessageCell::broadcast(const std::function<void(ZVConversationMessageDelegate&)>& call) {
    zvbus::broadcast<ZVConversationMessageDelegate>(call);
}

void ZVMessageCell::ensureObserving() {
    if (observing_) return;
    observing_ = true;
    startObserving();
}

void ZVMessageCell::startObserving() {
    // Registers the row through its shared pointer; subclasses that override this call it first
    // and then add their own registration.
    auto self = std::dynamic_pointer_cast<ZVUserInfoManagerDelegate>(shared_from_this());
    zvbus::registerObserver<ZVUserInfoManagerDelegate>(self);
}

void ZVMessageCell::stopObserving() {
    zvbus::unregisterObserver<ZVUserInfoManagerDelegate>(this);
}

void ZVMessageCell::placeAvatar(bool ownSide, double y) {
    // Own avatars sit 51 points from the right edge: on a 375-point screen x is 324, leaving 13
    // points after the 38-point avatar.
    const double x = ownSide ? screenWidth() - 51 : 13;
    userAvatar_->setFrame({x, y, kAvatarSide, kAvatarSide});
    const double m = kAvatarSpaceMargin;
    // The tap area reaches 15 points past each side: a 68-point square at x - 15, y - 15.
    avatarSpace_->setFrame({x - m, y - m, kAvatarSide + 2 * m, kAvatarSide + 2 * m});
}

void ZVMessageCell::placeBubble(const gfx::Rect& frame, bool ownSide) {
    messageView_->setFrame(frame);
    bubbleView_->setFrame({{0, 0}, frame.size});
    // Direction 1 puts the tail on the right for own messages, and 0 on the left for the other
    // party.
    bubbleView_->setDirection(ownSide ? 1 : 0);
}

void ZVMessageCell::showAvatar(const std::optional<std::string>& url) {
    // A missing address is passed as an empty string, with the default head picture as
    // placeholder.
    avatarLoad_.setImage(url.value_or(""), gfx::Image::named("headpic_defult"),
                         kits::kImageRetryFailed, {}, {});
}

void ZVMessageCell::loadAvatar() {
    const auto uid = senderUid();
    // A first load or a changed uid cancels the running download and restores the default; the
    // same sender keeps its current image.
    if (!avatarRequested_ || avatarUid_ != uid) {
        // Another sender: nothing of the previous one may stay.
        avatarLoad_.cancelCurrentLoad();
        userAvatar_->setImage(gfx::Image::named("headpic_defult"));
    }
    avatarRequested_ = true;
    avatarUid_ = uid;
    // The callback holds the row weakly and checks the uid again, because a reused row may show
    // someone else by the time the cache answers.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ZVUserInfoManager::sharedInstance().getMemCachedUserInfo(
        uid,
        [weak, uid](std::shared_ptr<UserInfo> info) {
            auto view = weak.lock();
            auto self = std::dynamic_pointer_cast<ZVMessageCell>(view);
            if (!self || !info || self->senderUid() != uid) return;
            self->showAvatar(ZVHelp::imageUrl80_80(info->avatarUrl));
            self->userInfoArrived(*info);
        },
        [](const foundation::Error&) {});
}

void ZVMessageCell::onUserInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) {
    const auto uid = senderUid();
    // Both uids must be present and equal; a null record or one for another user changes nothing.
    if (!userInfo || !userInfo->uid || !uid || *userInfo->uid != *uid) return;
    // Uses the address as given, unlike loadAvatar, which asks for the 80 by 80 thumbnail.
    showAvatar(userInfo->avatarUrl);
    userInfoArrived(*userInfo);
}

void ZVMessageCell::onUserAvatarClick() {
    const auto uid = senderUid();
    // Passes the sender as an optional, which is empty when the row has no message.
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessageAvatarClick(uid); });
}
