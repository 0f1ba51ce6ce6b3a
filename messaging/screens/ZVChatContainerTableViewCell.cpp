/*
 * Renders one row of the chat list, which holds either a conversation or the group-event entry,
 * inside a swipe row whose button deletes a conversation or pins the entry. create registers the
 * cell on the message and user-info buses; their callbacks redraw only when the update matches
 * what the row shows, judged by conversation id or peer uid. setContainer stores the item and
 * updateContainer picks the matching renderer. prepareForReuse clears the labels, closes the swipe
 * and builds a fresh avatar view, so a reused row shows nothing of its old item.
 */
#include "messaging/screens/ZVChatContainerTableViewCell.h"

#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageKinds.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "ui/MHPrettyDate.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVSuperscriptView.h"

namespace {

// The swipe card and button share the top 9 and the height 67; the button is 55 wide, or 100 when
// it carries the longer unpin title.
constexpr double kCardTop = 9;
constexpr double kCardHeight = 67;
constexpr double kShortButton = 55;
constexpr double kLongButton = 100;
constexpr const char* kGrey = "7e7e7e";
constexpr const char* kRed = "e75d59";

double screenWidth() {
    return ui::Screen::main().bounds().width();
}

gfx::Rect closedCard() {
    // A 9-point margin on each side: on a 375-wide screen the card spans x 9 to 366.
    return {9, kCardTop, screenWidth() - 18, kCardHeight};
}

gfx::Rect shortButton() {
    // On a 375-wide screen x is 311, so the 55-wide button ends at 366, the card's right edge.
    return {screenWidth() - 64, kCardTop, kShortButton, kCardHeight};
}

struct Preview {
    std::string text;
    // Preview text defaults to grey; only missed calls and gifts change the colour.
    const char* colour = kGrey;
};

// A call preview: sent by me, received and answered, received and missed.
Preview callPreview(const ZVMessage& m, const char* mine, const char* read, const char* missed) {
    if (m.isSendFromMe) return {mine};
    if (m.hasRead) return {read};
    // A call neither sent by me nor read counts as missed and is drawn red.
    return {missed, kRed};
}

Preview voicePreview(const ZVMessage& m) {
    return callPreview(m, "[电话]", "[已接来电]", "[未接来电]");
}

Preview videoPreview(const ZVMessage& m) {
    return callPreview(m, "[视频]", "[已接视频来电]", "[未接视频来电]");
}

std::string text(const ZVMessage::Text& t) {
    return t.value_or("");
}

// The first matching kind wins; subclasses are tested before their bases.
Preview previewOf(const std::shared_ptr<ZVMessage>& message) {
    const ZVMessage* m = message.get();
    // A conversation without a last message shows this error mark.
    if (!m) return {"[出错]"};
    if (dynamic_cast<const ZVEventStoryMessage*>(m)) return {"[Zor]" + text(m->title)};
    if (dynamic_cast<const ZVEventPictureMessage*>(m)) return {"[照片]" + text(m->content)};
    if (dynamic_cast<const ZVEventVoiceMessage*>(m)) return voicePreview(*m);
    if (dynamic_cast<const ZVEventVideoMessage*>(m)) return videoPreview(*m);
    if (dynamic_cast<const ZVTicketMessage*>(m)) return {"正在发聊天券"};
    if (dynamic_cast<const ZVRespondEventMessage*>(m) || dynamic_cast<const ZVNormalMessage*>(m)) {
        // For plain and reply messages the resource type chooses: 3 previews as a video call, 2 as
        // a voice call, 1 as a photo, and anything else or a missing type as the text.
        switch (m->resourceType.value_or(0)) {
            case 3:
                return videoPreview(*m);
            case 2:
                return voicePreview(*m);
            case 1:
                return {"[照片]"};
            default:
                return {text(m->content)};
        }
    }
    if (dynamic_cast<const ZVUseTicketMessage*>(m))
        return {isNull(m->content) ? "[聊天券]" : "[聊天券]" + *m->content};
    if (dynamic_cast<const ZVPersonalCardMessage*>(m)) return {"[推荐]"};
    if (dynamic_cast<const ZVReceiveGiftMessage*>(m)) return {"[礼物]", "ff8c47"};
    // Kinds not listed give an empty grey line.
    return {};
}

bool sameNumber(const std::optional<long long>& a, const std::optional<long long>& b) {
    // Two missing values do not match, so a row with no id never takes updates.
    return a && b && *a == *b;
}

}  // namespace

std::shared_ptr<ZVChatContainerTableViewCell> ZVChatContainerTableViewCell::create(
    std::string reuseIdentifier) {
    auto cell = std::make_shared<ZVChatContainerTableViewCell>(std::move(reuseIdentifier));
    // Registration needs the shared pointer, so it happens after construction; registered_ tells
    // the destructor there is something to undo.
    std::shared_ptr<ZVObserver> observer = cell;
    zvbus::registerObserver<ZVMessageManagerDelegate>(observer);
    zvbus::registerObserver<ZVUserInfoManagerDelegate>(observer);
    cell->registered_ = true;
    return cell;
}

ZVChatContainerTableViewCell::ZVChatContainerTableViewCell(std::string reuseIdentifier)
    : ZVChatSwipeRow(std::move(reuseIdentifier), kHeight, closedCard(), shortButton()) {
    initViews();
}

ZVChatContainerTableViewCell::~ZVChatContainerTableViewCell() {
    // A cell built without create was never registered and is skipped.
    if (!registered_) return;
    zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
    zvbus::unregisterObserver<ZVUserInfoManagerDelegate>(this);
}

void ZVChatContainerTableViewCell::initViews() {
    const double w = screenWidth();
    makeAvatarView();

    title_ = std::make_shared<ui::Label>(gfx::Rect{70, 14, w - 190, 22});
    title_->setFont(gfx::Font::boldSystemFont(18));
    title_->setTextColor(colorWithHexColorString("4D4D4E", 1));
    cellContentView()->addSubview(title_);

    messageText_ = std::make_shared<ui::Label>(gfx::Rect{70, 42, w - 110, 14});
    messageText_->setFont(gfx::Font::systemFont(11));
    messageText_->setTextColor(colorWithHexColorString(kGrey, 1));
    cellContentView()->addSubview(messageText_);

    superscriptView_ = std::make_shared<ZVSuperscriptView>(gfx::Rect{50, 1, 20, 20});
    superscriptView_->setHidden(true);
    cellContentView()->addSubview(superscriptView_);

    labelTime_ = std::make_shared<ui::Label>(gfx::Rect{0, 14, 0, 0});
    labelTime_->setFont(gfx::Font::systemFont(10));
    labelTime_->setTextColor(colorWithHexColorString(kGrey, 1));
    labelTime_->setTextAlignment(gfx::TextAlignment::Right);
    cellContentView()->addSubview(labelTime_);

    iconLikeNewView_ = std::make_shared<ui::ImageView>(gfx::Image::named("icon_like_new"));
    // Centred on the avatar, at (35, 33) for its 10, 8, 50, 50 frame.
    iconLikeNewView_->setCenter(userAvatar_->center());
    iconLikeNewView_->setHidden(true);
    cellContentView()->addSubview(iconLikeNewView_);
}

void ZVChatContainerTableViewCell::makeAvatarView() {
    auto avatar = std::make_shared<ui::ImageView>(gfx::Rect{10, 8, 50, 50});
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    avatar->setClipsToBounds(true);
    avatar->layer()->setCornerRadius(25);
    // Put where the old avatar sat in the subview order, so views stacked above it stay above.
    if (userAvatar_) {
        cellContentView()->insertSubviewAbove(avatar, userAvatar_.get());
        userAvatar_->removeFromSuperview();
    } else {
        cellContentView()->addSubview(avatar);
    }
    userAvatar_ = avatar;
    // The load target reaches only this view, through a weak reference, so an image begun for a
    // replaced avatar never lands on the new one, and the target does not keep the view alive.
    std::weak_ptr<ui::ImageView> weak = avatar;
    avatarLoad_ = std::make_unique<kits::ImageLoadTarget>([weak](gfx::ImagePtr image) {
        if (auto view = weak.lock()) view->setImage(std::move(image));
    });
}

std::shared_ptr<ZVMessageContainerConversation> ZVChatContainerTableViewCell::shownConversation()
    const {
    auto* c = std::get_if<std::shared_ptr<ZVMessageContainerConversation>>(&container_);
    return c ? *c : nullptr;
}

bool ZVChatContainerTableViewCell::showsEventEntry() const {
    auto* e = std::get_if<std::shared_ptr<ZVMessageContainerEventEntry>>(&container_);
    return e && *e;
}

void ZVChatContainerTableViewCell::setContainer(const ZVConversationListItem& container) {
    // An item whose pointer is null is ignored, and the row keeps what it showed.
    const bool empty = std::visit([](const auto& p) { return !p; }, container);
    if (empty) return;
    container_ = container;
    updateContainer();
}

void ZVChatContainerTableViewCell::updateContainer() {
    if (auto conversation = shownConversation()) {
        updateViewByContainerConversation(conversation);
    } else if (showsEventEntry()) {
        updateViewByContainerEventEntry(
            std::get<std::shared_ptr<ZVMessageContainerEventEntry>>(container_));
    }
}

void ZVChatContainerTableViewCell::updateViewByContainerConversation(
    const std::shared_ptr<ZVMessageContainerConversation>& conversation) {
    const auto& peer = conversation->connectUserInfo;
    const std::optional<long long> uid = peer ? peer->uid : std::nullopt;
    // The callback holds the cell weakly, so a row freed before the lookup answers is skipped.
    std::weak_ptr<ZVChatContainerTableViewCell> weak =
        std::static_pointer_cast<ZVChatContainerTableViewCell>(shared_from_this());
    ZVUserInfoManager::sharedInstance().getMemCachedUserInfo(
        uid,
        [weak, uid](std::shared_ptr<UserInfo> user) {
            auto cell = weak.lock();
            if (!cell || !user) return;
            // A late record for the peer the reused row showed before.
            const auto shown = cell->shownConversation();
            if (!shown || !shown->connectUserInfo || !sameNumber(shown->connectUserInfo->uid, uid))
                return;
            // An avatar image cached on the user record is used at once. Otherwise the 80×80 URL
            // is loaded with the default head picture, and a loaded image is kept on the record
            // for later rows.
            if (user->cacheAvatarImage) {
                cell->avatarLoad_->cancelCurrentLoad();
                cell->userAvatar_->setImage(user->cacheAvatarImage);
            } else {
                cell->avatarLoad_->setImage(
                    ZVHelp::imageUrl80_80(user->avatarUrl).value_or(""),
                    gfx::Image::named("headpic_defult"), kits::kImageRetryFailed, {},
                    [user](gfx::ImagePtr image, const auto&, auto, const auto&) {
                        if (image) user->cacheAvatarImage = image;
                    });
            }
            cell->title_->setText(user->nickName.value_or(""));
        },
        [](const foundation::Error&) {});

    // The peer with uid 10000 gets the red title; the title text itself comes from the user
    // lookup.
    title_->setTextColor(colorWithHexColorString(uid && *uid == 10000 ? "E75D59" : "4D4D4E", 1));
    const Preview preview = previewOf(conversation->lastMessage);
    messageText_->setText(preview.text);
    messageText_->setTextColor(colorWithHexColorString(preview.colour, 1));

    // The badge shows only from one unread message up and is raised above the other views.
    if (conversation->messageCountNew() >= 1) {
        superscriptView_->setShowNum(static_cast<long>(conversation->messageCountNew()));
        superscriptView_->setHidden(false);
        cellContentView()->bringSubviewToFront(superscriptView_.get());
    } else {
        superscriptView_->setHidden(true);
    }
    showTime(conversation->lastUpdateTime);
    btnDelete()->setTitle("删除");
}

void ZVChatContainerTableViewCell::showTime(std::optional<long long> milliseconds) {
    // Whole seconds, as the list has always shown them.
    const foundation::Date date(static_cast<double>(milliseconds.value_or(0) / 1000));
    labelTime_->setText(MHPrettyDate::prettyDateFromDate(date, 2));
    labelTime_->sizeToFit();
    gfx::Rect frame = labelTime_->frame();
    // Right-aligned 10 points from the content edge: a 40-wide label in a 355-wide content view
    // sits at x 305.
    frame.origin.x = cellContentView()->bounds().width() - 10 - frame.width();
    frame.origin.y = 14;
    labelTime_->setFrame(frame);
}

std::string ZVChatContainerTableViewCell::updateContentByContainerEvent(
    const std::shared_ptr<ZVMessageContainerEvent>& event) {
    // A null event or message gives an empty line, as do kinds other than the four event kinds.
    const ZVMessage* m = event ? event->eventMessage.get() : nullptr;
    if (!m) return "";
    if (dynamic_cast<const ZVEventStoryMessage*>(m)) return "[Zor]" + text(m->title);
    if (dynamic_cast<const ZVEventPictureMessage*>(m)) return "[图片]" + text(m->content);
    if (dynamic_cast<const ZVEventVoiceMessage*>(m)) return "[电话]";
    if (dynamic_cast<const ZVEventVideoMessage*>(m)) return "[视频]";
    return "";
}

void ZVChatContainerTableViewCell::updateViewByContainerEventEntry(
    const std::shared_ptr<ZVMessageContainerEventEntry>& entry) {
    // Cancels any avatar load left from a conversation this row showed, so it cannot overwrite the
    // fixed event icon.
    avatarLoad_->cancelCurrentLoad();
    userAvatar_->setImage(gfx::Image::named("list_event"));
    title_->setText("群发消息");
    title_->setTextColor(colorWithHexColorString("4D4D4E", 1));
    messageText_->setText(updateContentByContainerEvent(entry->lastUpdateEvent));
    messageText_->setTextColor(colorWithHexColorString(kGrey, 1));
    updateSuperscriptForEventEntry();
    showTime(entry->lastUpdateTime);
    updateNewLikeForEventEntry(entry->hasNewLike);
    updateBtnDeleteForEventEntry();
}

void ZVChatContainerTableViewCell::updateBtnDeleteForEventEntry() {
    // Pinned entries get the 100-wide unpin button: on a 375-wide screen x is 266, keeping the
    // right edge at 366 like the short button.
    const bool top = ZVConfig::sharedConfig().isEventEntrySetTop();
    const double width = top ? kLongButton : kShortButton;
    btnDelete()->setTitle(top ? "取消置顶" : "置顶");
    isLongBtnDelete_ = top;
    btnDelete()->setFrame({screenWidth() - width - 9, kCardTop, width, kCardHeight});
}

void ZVChatContainerTableViewCell::updateSuperscriptForEventEntry() {
    // The event entry never shows an unread badge, so updates only hide it.
    superscriptView_->setHidden(true);
}

void ZVChatContainerTableViewCell::updateNewLikeForEventEntry(bool hasNewLike) {
    iconLikeNewView_->setHidden(!hasNewLike);
}

void ZVChatContainerTableViewCell::onDelete() {
    if (showsEventEntry()) {
        // For the event entry the button toggles pinning instead of deleting: the row closes, the
        // stored setting flips, the button is resized to match and the list is re-sorted.
        closeAtOnce();
        auto& config = ZVConfig::sharedConfig();
        config.setIsEventEntrySetTop(!config.isEventEntrySetTop());
        updateBtnDeleteForEventEntry();
        ZVMessageManager::sharedInstance().sortMessageContainerList();
        return;
    }
    if (!shownConversation()) return;
    // Deletion is left to the delegate, which gets the whole stored item.
    if (auto d = delegate()) d->onDeleteContainerCell(*this, container_);
}

void ZVChatContainerTableViewCell::onUpdateConversation(
    const std::shared_ptr<ZVMessageContainerConversation>& conversation) {
    auto shown = shownConversation();
    // Updates for other conversations, or while the row shows the event entry, are dropped.
    if (!shown || !conversation || !sameNumber(shown->conversationId, conversation->conversationId))
        return;
    updateViewByContainerConversation(conversation);
}

void ZVChatContainerTableViewCell::onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>&) {
    // Any event change only re-hides the badge on the entry row.
    if (showsEventEntry()) updateSuperscriptForEventEntry();
}

void ZVChatContainerTableViewCell::onUpdateEventEntry(
    const std::shared_ptr<ZVMessageContainerEventEntry>& entry) {
    if (showsEventEntry() && entry) updateNewLikeForEventEntry(entry->hasNewLike);
}

void ZVChatContainerTableViewCell::onUserInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) {
    auto shown = shownConversation();
    if (!shown || !userInfo || !shown->connectUserInfo ||
        !sameNumber(shown->connectUserInfo->uid, userInfo->uid))
        return;
    auto& peer = *shown->connectUserInfo;
    // Only the names and avatar URLs the update carries are copied into the peer record the
    // conversation holds, and the row is then redrawn from that record.
    if (!isNull(userInfo->nickName)) peer.nickName = userInfo->nickName;
    if (!isNull(userInfo->avatarUrl)) peer.avatarUrl = userInfo->avatarUrl;
    updateViewByContainerConversation(shown);
}

void ZVChatContainerTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    isLongBtnDelete_ = false;
    title_->setText("");
    messageText_->setText("");
    labelTime_->setText("");
    iconLikeNewView_->setHidden(true);
    superscriptView_->setHidden(true);
    // An open swipe is shut at once, and the button goes back to the short frame, since the next
    // item may be a conversation.
    if (isDeleting()) closeAtOnce();
    btnDelete()->setFrame(shortButton());
    // A fresh avatar view drops any image or load left from the previous item.
    makeAvatarView();
}
