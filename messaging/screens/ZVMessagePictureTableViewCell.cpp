/*
 * Builds the picture chat cell and its reply-row variant on the replyable base. setMessage or
 * updateCellWithReplyModel records the sender and picture sources, then updateByMessage places the
 * avatar, bubble and reply parts, picks the picture source, tracks send status and shows the
 * caption strip and private mark. The picture view and caption strip sit below the hollow bubble,
 * so its outline draws over them. Taps hand the picture, its current image and a local path or
 * remote URL to conversation delegates, and prepareForReuse cancels any running load.
 */
#include "messaging/screens/ZVMessagePictureTableViewCell.h"

#include "app/ZVHelp.h"
#include "feed/ZVReplyModel.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/screens/ZVConversationMessageDelegate.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"

namespace {

constexpr gfx::Size kPictureSize{133, 160};
// The caption strip sits at the picture's bottom and spans y 128 to 160.
constexpr double kStripHeight = 32;

}  // namespace

ZVMessagePictureTableViewCell::ZVMessagePictureTableViewCell(ui::TableViewCellStyle style,
                                                             std::string reuseIdentifier)
    : ZVMessageReplyableCell(style, std::move(reuseIdentifier), ZVMessageBubbleView::Picture, 132),
      pictureView_(std::make_shared<ui::ImageView>(gfx::Rect{{0, 0}, kPictureSize})),
      contentBackgroundView_(std::make_shared<ui::View>(
          gfx::Rect{0, kPictureSize.height - kStripHeight, kPictureSize.width, kStripHeight})),
      labelContent_(std::make_shared<ui::Label>()),
      imagePrivateIcon_(std::make_shared<ui::ImageView>(gfx::Image::named("chat_zs_mark"))),
      pictureLoad_(imageViewSetter(pictureView_)) {
    bubbleView()->setIsHollowBubble(true);
    pictureView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    pictureView_->setClipsToBounds(true);
    messageView()->insertSubviewBelow(pictureView_, bubbleView().get());
    contentBackgroundView_->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
    labelContent_->setFont(gfx::Font::systemFont(10));
    labelContent_->setTextColor(gfx::Color::whiteColor());
    labelContent_->setTextAlignment(gfx::TextAlignment::Left);
    contentBackgroundView_->addSubview(labelContent_);
    messageView()->insertSubviewBelow(contentBackgroundView_, bubbleView().get());
    messageView()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer&) { onClickMessage(); }));

    // Right of the other party's bubble.
    const gfx::Size mark = imagePrivateIcon_->frame().size;
    // x 201 is the other party's bubble start 63, plus the picture width 133, plus a 5-point gap.
    imagePrivateIcon_->setFrame({63 + kPictureSize.width + 5, 10, mark.width, mark.height});
    imagePrivateIcon_->setHidden(true);
    contentView()->addSubview(imagePrivateIcon_);
}

void ZVMessagePictureTableViewCell::setMessage(const std::shared_ptr<ZVMessage>& message,
                                               const std::optional<std::string>& resourceUrl) {
    ensureObserving();
    takeMessage(message);
    resourceUrl_ = resourceUrl;
    resourcePath_ = message ? message->resourcePath : std::nullopt;
    content_ = message ? message->content : std::nullopt;
    updateByMessage();
}

void ZVMessagePictureTableViewCell::updateCellWithReplyModel(const ZVReplyModel& reply) {
    ensureObserving();
    takeReply(reply);
    // resourcePath_ keeps its old value; reply rows are always on the left, and neither
    // updateByMessage nor onClickMessage reads it for left rows.
    resourceUrl_ = reply.resourceUrl;
    content_ = reply.content;
    updateByMessage();
}

bool ZVMessagePictureTableViewCell::hasLocalFile() const {
    return !isNull(resourcePath_) && foundation::FileManager::fileExists(*resourcePath_);
}

void ZVMessagePictureTableViewCell::updateByMessage() {
    const double w = screenWidth();
    const bool own = !fromLeft();
    placeAvatar(own, 132);
    loadAvatar();
    // An own picture ends 63 points from the right edge (196 is 133 plus 63), e.g. x 179 on a
    // 375-point screen; the other party's starts at 63 and is pushed down by the reply offset.
    placeBubble(own ? gfx::Rect{{w - 196, 10}, kPictureSize}
                    : gfx::Rect{{63, replyOffset() + 10}, kPictureSize},
                own);
    // Runs after placeBubble because the reply button and nickname are placed from the bubble's
    // frame.
    placeReplyParts(9);

    const auto placeholder = gfx::Image::named("pic_placeholder");
    // The other party's picture always comes from the 300 × 300 remote URL; an own picture prefers
    // its local file, then the remote URL, and is cleared otherwise.
    if (!own) {
        pictureLoad_.setImage(ZVHelp::imageUrl300_300(resourceUrl_).value_or(""), placeholder,
                              kits::kImageRetryFailed, {}, {});
    } else if (hasLocalFile()) {
        pictureLoad_.setImage("file://" + *resourcePath_, nullptr, 0, {}, {});
    } else if (!isNull(resourceUrl_)) {
        pictureLoad_.setImage(ZVHelp::imageUrl300_300(resourceUrl_).value_or(""), placeholder,
                              kits::kImageRetryFailed, {}, {});
    } else {
        // Cancels first, so a load still running cannot set a picture after the view is cleared.
        pictureLoad_.cancelCurrentLoad();
        pictureView_->setImage(nullptr);
    }
    pictureView_->setFrame({{0, 0}, kPictureSize});

    trackSendStatus();

    const auto& shown = message();
    // Reads the caption from the message, not from content_, so the strip depends only on the
    // message taken by setMessage.
    if (shown && !isNull(shown->content)) {
        contentBackgroundView_->setHidden(false);
        // Text sits 5 points in for own pictures and 14 for the other party's; y is (32 − 12) / 2
        // = 10, which centres the 12-point line in the strip.
        labelContent_->setFrame(
            {own ? 5.0 : 14.0, (kStripHeight - 12) / 2, kPictureSize.width - 19, 12});
        labelContent_->setText(*shown->content);
    } else {
        contentBackgroundView_->setHidden(true);
    }
    // Reply rows have no message and show the mark; only reuse hides it.
    if (!(shown && shown->isSendFromMe) &&
        !ZVMessageManager::sharedInstance().isEventMessage(shown))
        imagePrivateIcon_->setHidden(false);
}

void ZVMessagePictureTableViewCell::onClickMessage() {
    const auto& shown = message();
    std::optional<long long> eventId;
    // Only event pictures pass an event id.
    if (std::dynamic_pointer_cast<ZVEventPictureMessage>(shown)) eventId = shown->relatiedId;
    const std::optional<std::string> path =
        !fromLeft() && hasLocalFile() ? resourcePath_ : resourceUrl_;
    auto image = pictureView_->image();
    auto view = pictureView_;
    broadcast([&](ZVConversationMessageDelegate& d) {
        d.OnMessageOpenPicture(shown, path, image, view, eventId);
    });
}

void ZVMessagePictureTableViewCell::prepareForReuse() {
    ZVMessageReplyableCell::prepareForReuse();
    pictureLoad_.cancelCurrentLoad();
    pictureView_->setImage(nullptr);
    imagePrivateIcon_->setHidden(true);
}
