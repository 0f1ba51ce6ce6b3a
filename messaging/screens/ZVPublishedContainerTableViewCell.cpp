/*
 * Shows one published event as a row: a thumbnail at the right edge, a bold title on the left, the
 * creation time under the title and left of the thumbnail, and a send-status view between them.
 * setContainer fills the row and, the first time, registers the cell on the message and manager
 * buses. Send-status notices are matched to the row by local message id, and event updates by
 * event id. Status 1 shows a spinner and status 2 a failure button whose tap asks the core to
 * retry; the retry's outcome comes back only through those notices. pictureLoad_ fetches remote
 * thumbnails and can be cancelled when a local image or icon replaces them.
 */
#include "messaging/screens/ZVPublishedContainerTableViewCell.h"

#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageKinds.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/imagecache/ImageManager.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/NSString+Helpers.h"
#include "ui/QJLabel.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

namespace {

// These side lengths place the status view; statusFrame puts it 44 points plus the thumbnail side
// in from the right edge.
constexpr double kPictureSide = 60;
constexpr double kStatusSide = 22;

// Stories fall back to a fixed title and pictures to a fixed caption when their text is null;
// voice and video always have fixed titles, and other kinds get an empty title.
std::string titleFor(const ZVMessage* m) {
    if (dynamic_cast<const ZVEventStoryMessage*>(m))
        return isNull(m->title) ? "发布了Zor" : *m->title;
    if (dynamic_cast<const ZVEventPictureMessage*>(m))
        return isNull(m->content) ? "发布了照片" : *m->content;
    if (dynamic_cast<const ZVEventVoiceMessage*>(m)) return "发布了Call";
    if (dynamic_cast<const ZVEventVideoMessage*>(m)) return "发布了视频";
    return "";
}

}  // namespace

ZVPublishedContainerTableViewCell::ZVPublishedContainerTableViewCell(ui::TableViewCellStyle style,
                                                                     std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      userAvatar_(std::make_shared<ui::ImageView>()),
      labelTime_(std::make_shared<ui::Label>()),
      bottomLine_(std::make_shared<ui::View>()),
      pictureLoad_([this](gfx::ImagePtr image) { userAvatar_->setImage(std::move(image)); }) {
    // Frames come from the main screen width, not the cell's own width. With w = 375, the
    // thumbnail covers x 305–365, the title is 225 wide, and the time label spans x 180–300 at y
    // 57, so it ends 5 points before the thumbnail.
    const double w = ui::Screen::main().bounds().width();
    setBackgroundColor(gfx::Color::whiteColor());
    userAvatar_->setFrame({w - 70, 10, kPictureSide, kPictureSide});
    userAvatar_->setContentMode(ui::ContentMode::ScaleAspectFill);
    userAvatar_->setClipsToBounds(true);
    contentView()->addSubview(userAvatar_);

    title_ = std::make_shared<QJLabel>(
        gfx::Rect{10, 20, w - 150, 40}, "", gfx::Font::boldSystemFont(16),
        colorWithHexColorString("4D4D4E", 1), gfx::TextAlignment::Left, 2);
    contentView()->addSubview(title_);

    const gfx::Rect picture = userAvatar_->frame();
    labelTime_->setFrame({picture.x() - 125, picture.maxY() - 13, 120, 13});
    labelTime_->setFont(gfx::Font::systemFont(13));
    labelTime_->setTextColor(colorWithHexColorString("a8a9aa", 1));
    labelTime_->setTextAlignment(gfx::TextAlignment::Right);
    contentView()->addSubview(labelTime_);

    bottomLine_->setBackgroundColor(colorWithHexColorString("dedede", 1));
    // The separator is added to the cell rather than its contentView, and its frame is set only in
    // layoutSubviews.
    addSubview(bottomLine_);
}

ZVPublishedContainerTableViewCell::~ZVPublishedContainerTableViewCell() {
    if (!observing_) return;
    zvbus::unregisterObserver<ZVMessageDelegate>(this);
    zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
}

// Registration waits for the first container, when the cell is already held by a shared pointer;
// the flag stops a reused cell from registering twice.
void ZVPublishedContainerTableViewCell::ensureObserving() {
    if (observing_) return;
    observing_ = true;
    auto me = std::dynamic_pointer_cast<ZVObserver>(shared_from_this());
    zvbus::registerObserver<ZVMessageDelegate>(me);
    zvbus::registerObserver<ZVMessageManagerDelegate>(me);
}

void ZVPublishedContainerTableViewCell::setContainer(
    const std::shared_ptr<ZVMessageContainerEvent>& container) {
    // A null container leaves the row showing whatever it had before.
    if (!container) return;
    ensureObserving();
    container_ = container;
    updateViewByContainerEvent(container_);
}

void ZVPublishedContainerTableViewCell::updateViewByContainerEvent(
    const std::shared_ptr<ZVMessageContainerEvent>& container) {
    const auto& m = container->eventMessage;
    const ZVMessage* message = m.get();
    if (dynamic_cast<const ZVEventStoryMessage*>(message) ||
        dynamic_cast<const ZVEventPictureMessage*>(message)) {
        // If the file exists locally, it wins: the pending remote load is cancelled so it cannot
        // overwrite the image later. With no URL, an empty string is passed and only the
        // placeholder is shown.
        if (!isNull(m->resourcePath) && foundation::FileManager::fileExists(*m->resourcePath)) {
            pictureLoad_.cancelCurrentLoad();
            userAvatar_->setImage(gfx::Image::fromFile(*m->resourcePath));
        } else {
            pictureLoad_.setImage(ZVHelp::imageUrl300_300(m->resourceUrl).value_or(""),
                                  gfx::Image::named("headpic_defult"), kits::kImageRetryFailed, {},
                                  {});
        }
    } else if (dynamic_cast<const ZVEventVoiceMessage*>(message)) {
        // On a reused cell, a load started for a previous picture row is cancelled so it cannot
        // replace the icon.
        pictureLoad_.cancelCurrentLoad();
        userAvatar_->setImage(gfx::Image::named("event_list_phone_icon"));
    } else if (dynamic_cast<const ZVEventVideoMessage*>(message)) {
        pictureLoad_.cancelCurrentLoad();
        userAvatar_->setImage(gfx::Image::named("event_list_video_icon"));
    }
    title_->setText(titleFor(message));
    // A missing creation time is formatted as 0 ms.
    labelTime_->setText(ZVHelp::dateFormatMillSeconds(container->createTime.value_or(0)));
    // A message without a status maps to 0, which removes both the spinner and the failure button.
    if (m) setMessageSendStatus(static_cast<unsigned long>(m->sendStatus().value_or(0)));
}

// Example: with contentView 375×80, the frame is x = 375 − 60 − 44 = 271, y = 40 − 11 = 29, 22×22.
// It ends at x 293, before the thumbnail at 305.
gfx::Rect ZVPublishedContainerTableViewCell::statusFrame() const {
    const gfx::Rect b = contentView()->bounds();
    return {b.width() - kPictureSide - 44, b.height() / 2 - kStatusSide / 2, kStatusSide,
            kStatusSide};
}

// The status is stored even for values other than 0, 1 and 2, which leave the views unchanged.
void ZVPublishedContainerTableViewCell::setMessageSendStatus(unsigned long status) {
    messageSendStatus_ = status;
    switch (status) {
        case 1:
            // The comma expression removes the button from its superview and then drops the cell's
            // reference, all under the one condition.
            if (buttonSendFail_) buttonSendFail_->removeFromSuperview(), buttonSendFail_.reset();
            if (!activityIndicatorView_) {
                activityIndicatorView_ = std::make_shared<ui::ActivityIndicatorView>(
                    ui::ActivityIndicatorView::Style::Gray);
                activityIndicatorView_->setFrame(statusFrame());
            }
            contentView()->addSubview(activityIndicatorView_);
            activityIndicatorView_->startAnimating();
            break;
        case 2:
            if (activityIndicatorView_) {
                activityIndicatorView_->stopAnimating();
                activityIndicatorView_->removeFromSuperview();
                activityIndicatorView_.reset();
            }
            if (!buttonSendFail_) {
                buttonSendFail_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
                buttonSendFail_->setImage(gfx::Image::named("message_Failure"));
                buttonSendFail_->setFrame(statusFrame());
                setEnlargeEdge(*buttonSendFail_, 20);
                // The handler captures the raw cell pointer; the button that holds it is owned by
                // the same cell.
                buttonSendFail_->addTarget([this](ui::Control&) { republishAction(); },
                                           ui::ControlEvents::TouchUpInside);
                contentView()->addSubview(buttonSendFail_);
            }
            break;
        case 0:
            if (activityIndicatorView_) {
                activityIndicatorView_->stopAnimating();
                activityIndicatorView_->removeFromSuperview();
                activityIndicatorView_.reset();
            }
            if (buttonSendFail_) buttonSendFail_->removeFromSuperview(), buttonSendFail_.reset();
            break;
        default:
            break;
    }
}

void ZVPublishedContainerTableViewCell::republishAction() {
    if (!container_) return;
    // Both callbacks are empty; the spinner and failure button change only when
    // onMessageSendStatus reports the new status.
    ZVMessageManager::sharedInstance().retrySendEvent(
        container_, [] {}, [](const foundation::Error&) {});
}

void ZVPublishedContainerTableViewCell::onMessageSendStatus(
    const std::shared_ptr<ZVMessage>& message, unsigned long status) {
    if (!container_ || !container_->eventMessage || !message) return;
    const auto& mine = container_->eventMessage->localMessageId;
    // If either local id is missing, the notice is ignored, even when the objects are the same.
    if (isNull(mine) || isNull(message->localMessageId) || *mine != *message->localMessageId)
        return;
    setMessageSendStatus(status);
}

void ZVPublishedContainerTableViewCell::onUpdateEvent(
    const std::shared_ptr<ZVMessageContainerEvent>& event) {
    // The optional ids are compared as a whole; a row whose container has no id never takes
    // updates.
    if (!container_ || !container_->eventId || !event || container_->eventId != event->eventId)
        return;
    updateViewByContainerEvent(event);
}

void ZVPublishedContainerTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (activityIndicatorView_) activityIndicatorView_->setFrame(statusFrame());
    if (buttonSendFail_) {
        buttonSendFail_->setFrame(statusFrame());
        // The enlarged edge is reapplied because the button's frame has just changed.
        setEnlargeEdge(*buttonSendFail_, 20);
    }
    // The separator is a 0.1-point line along the bottom, resized to the cell on every layout.
    bottomLine_->setFrame({0, bounds().height() - 0.1, bounds().width(), 0.1});
}

void ZVPublishedContainerTableViewCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // Only the status views and title are reset; the thumbnail and time stay until the next
    // setContainer replaces them.
    setMessageSendStatus(0);
    title_->setText("");
}
