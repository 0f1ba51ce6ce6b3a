/*
 * Shows an event story as a 90 by 91 cover inside the picture bubble, with a half-transparent
 * strip across its bottom fifth holding a play mark and a page count. setMessage starts bus
 * listening, stores the message and reruns updateByMessage. That method places avatar and bubble
 * on the sender's side, starts the cover download and lays out the strip. prepareForReuse cancels
 * the download so a reused row does not receive the old cover.
 */
#include "messaging/screens/ZVMessageEventStoryTableViewCell.h"

#include "app/ZVHelp.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr gfx::Size kCoverSize{90, 91};
// The strip is the bottom fifth of the cover.
constexpr double kStripHeight = 91.0 / 5;

}  // namespace

ZVMessageEventStoryTableViewCell::ZVMessageEventStoryTableViewCell(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier)
    : ZVMessageCell(style, std::move(reuseIdentifier), ZVMessageBubbleView::Picture, 63),
      pictureView_(std::make_shared<ui::ImageView>(gfx::Rect{{0, 0}, kCoverSize})),
      contentBackgroundView_(std::make_shared<ui::View>(
          gfx::Rect{0, kCoverSize.height - kStripHeight, kCoverSize.width, kStripHeight})),
      labelPageCount_(std::make_shared<ui::Label>()),
      storyPlayIcon_(std::make_shared<ui::ImageView>(gfx::Image::named("zor_play_icon_in_msg"))),
      coverLoad_(imageViewSetter(pictureView_)) {
    bubbleView()->setIsHollowBubble(true);
    pictureView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Cover and strip go below the bubble, so the bubble artwork draws over them.
    messageView()->insertSubviewBelow(pictureView_, bubbleView().get());
    contentBackgroundView_->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    messageView()->insertSubviewBelow(contentBackgroundView_, bubbleView().get());
    contentBackgroundView_->addSubview(storyPlayIcon_);
    labelPageCount_->setFont(gfx::Font::systemFont(10));
    labelPageCount_->setTextColor(gfx::Color::whiteColor());
    labelPageCount_->setTextAlignment(gfx::TextAlignment::Right);
    contentBackgroundView_->addSubview(labelPageCount_);
    messageView()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { onClickMessage(); }));
}

std::optional<long long> ZVMessageEventStoryTableViewCell::senderUid() const {
    return message_ ? message_->senderUid : std::nullopt;
}

void ZVMessageEventStoryTableViewCell::setMessage(
    const std::shared_ptr<ZVEventStoryMessage>& message) {
    ensureObserving();
    message_ = message;
    updateByMessage();
}

void ZVMessageEventStoryTableViewCell::updateByMessage() {
    const bool own = message_ && message_->isSendFromMe;
    placeAvatar(own, 63);
    loadAvatar();
    // Own bubbles start 153 points from the right: on a 375-point screen x is 222, and the
    // 90-point cover ends at 312.
    placeBubble({{own ? screenWidth() - 153 : 63, 10}, kCoverSize}, own);
    pictureView_->setFrame({{0, 0}, kCoverSize});
    // Requests the 300 by 300 form of the resource address, showing the placeholder until it
    // arrives.
    coverLoad_.setImage(
        ZVHelp::imageUrl300_300(message_ ? message_->resourceUrl : std::nullopt).value_or(""),
        gfx::Image::named("pic_placeholder"), kits::kImageRetryFailed, {}, {});

    const gfx::Size mark = storyPlayIcon_->frame().size;
    const double markX = own ? 5 : 14;
    // Centres the mark in the strip, which is about 18.2 points tall; own rows put it 5 points in,
    // other rows 14.
    storyPlayIcon_->setFrame({markX, (kStripHeight - mark.height) / 2, mark.width, mark.height});
    labelPageCount_->setFrame(
        {markX + mark.width, (kStripHeight - 12) / 2, kCoverSize.width - 34, 12});
    const long long pages = message_ ? message_->pageCount : 0;
    // A zero or negative count leaves the label empty; 12 pages show as 12P.
    labelPageCount_->setText(pages > 0 ? std::to_string(pages) + "P" : std::string());
}

void ZVMessageEventStoryTableViewCell::onClickMessage() {
    // relatiedId is sent as the event id; with no message the id is empty.
    const auto eventId = message_ ? message_->relatiedId : std::nullopt;
    broadcast([&](ZVConversationMessageDelegate& d) { d.OnMessageOpenStory(eventId); });
}

void ZVMessageEventStoryTableViewCell::prepareForReuse() {
    ZVMessageCell::prepareForReuse();
    coverLoad_.cancelCurrentLoad();
    // Clears the cover so the previous story does not show while the next one loads.
    pictureView_->setImage(nullptr);
}
