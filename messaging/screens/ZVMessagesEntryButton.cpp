#include "messaging/screens/ZVMessagesEntryButton.h"

#include "app/ZVExtensionCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ButtonBadge.h"
#include "ui/UIColor+Hex.h"

namespace {

template <class Each>
void forEachProtocol(Each&& each) {
    each.template operator()<ZVMessageManagerDelegate>();
    each.template operator()<ZVMessageContainerConversationDelegate>();
    each.template operator()<ZVMessageContainerEventDelegate>();
    each.template operator()<AccountManagerDelegate>();
}

}  // namespace

ZVMessagesEntryButton::ZVMessagesEntryButton() {
    auto image = gfx::Image::named("top_messages");
    setImage(image);
    setFrame({{0, 0}, image ? image->size() : gfx::Size{24, 24}});
    setAccessibilityLabel("消息");
    // The tab buttons' badge, here with its count readable: a red pill over
    // the bubble's top right.
    auto badge = ui::ButtonBadge::attach(*this);
    badge->setFont(gfx::Font::systemFont(10));
    badge->setFillColor(colorWithHexColorString("ff5a5f", 1));
    badge->setTextColor(gfx::Color::whiteColor());
    badge->setPadding(3);
    badge->setShouldHideAtZero(true);
    badge->setOrigin({14, -5});
}

std::shared_ptr<ZVMessagesEntryButton> ZVMessagesEntryButton::create() {
    auto button = std::make_shared<ZVMessagesEntryButton>();
    std::shared_ptr<ZVObserver> observer = button;
    forEachProtocol([&]<class P>() { zvbus::registerObserver<P>(observer); });
    button->registered_ = true;
    button->updateNewCount();
    return button;
}

ZVMessagesEntryButton::~ZVMessagesEntryButton() {
    if (!registered_) return;
    forEachProtocol([this]<class P>() { zvbus::unregisterObserver<P>(this); });
}

std::optional<std::string> ZVMessagesEntryButton::badgeText(std::int64_t n) {
    if (n <= 0) return std::nullopt;
    if (n >= 100) return "99+";
    return std::to_string(n);
}

void ZVMessagesEntryButton::updateNewCount() {
    const auto n = ZVMessageManager::sharedInstance().getMessageContainerTotalNewCount();
    if (auto badge = ui::ButtonBadge::of(*this)) badge->setValue(badgeText(n).value_or("0"));
}

void ZVMessagesEntryButton::onContainerConversationListUpdate(
    const std::vector<ZVConversationListItem>&) {
    updateNewCount();
}

void ZVMessagesEntryButton::onLogin(const std::shared_ptr<UserInfo>&) {
    // The core takes the new user over right after this broadcast: read once
    // it has, so the former user's count never shows for the next one.
    std::weak_ptr<ui::View> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = std::static_pointer_cast<ZVMessagesEntryButton>(weak.lock()))
            self->updateNewCount();
    });
}

void ZVMessagesEntryButton::onLogout() {
    updateNewCount();
}
