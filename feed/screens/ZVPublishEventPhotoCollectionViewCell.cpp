/*
 * Shows one published event as a square thumbnail with a title and a time beneath it. setupViews
 * builds the three views once at construction. updateCellByEvent fills them and asks for layout.
 * layoutSubviews derives every frame from the content view's current width.
 */
#include "feed/screens/ZVPublishEventPhotoCollectionViewCell.h"

#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "story/StoryCoverInfoServerModle.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

ZVPublishEventPhotoCollectionViewCell::ZVPublishEventPhotoCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    setupViews();
    setBackgroundColor(gfx::Color::whiteColor());
}

void ZVPublishEventPhotoCollectionViewCell::setupViews() {
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    contentView()->addSubview(imageView_);

    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setTextColor(colorWithHexColorString("191919", 1));
    labelTitle_->setFont(gfx::Font::systemFont(14));
    contentView()->addSubview(labelTitle_);

    labelPublishTime_ = std::make_shared<ui::Label>();
    labelPublishTime_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelPublishTime_->setFont(gfx::Font::systemFont(12));
    contentView()->addSubview(labelPublishTime_);
}

void ZVPublishEventPhotoCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const auto content = contentView()->bounds();
    // Example: a 160-wide content view gives side 146. The image sits at (7, 10), the title at y
    // 165 and the time at y 193, ending at x 153.
    const double side = content.size.width - 14;
    imageView_->setFrame({7, 10, side, side});
    labelTitle_->setFrame({7, 10 + side + 9, side, 16});
    // Measured with an effectively unbounded width, so the time is never cut short. It is
    // right-aligned to the image's right edge.
    const double timeWidth = labelPublishTime_->sizeThatFits({1e6, 12}).width;
    labelPublishTime_->setFrame({7 + side - timeWidth, 10 + side + 9 + 16 + 12, timeWidth, 12});
}

void ZVPublishEventPhotoCollectionViewCell::updateCellByEvent(
    const StoryCoverInfoServerModle& event) {
    // Asks for the 300×300 variant of the event's image.
    zor_setImageWithURL(imageView_, ZVHelp::imageUrl300_300(event.resourceUrl).value_or(""),
                        nullptr, 0, {});
    if (isNull(event.sdescription)) {
        labelTitle_->setHidden(true);
    } else {
        labelTitle_->setHidden(false);
        labelTitle_->setText(*event.sdescription);
    }
    // The time is in milliseconds, and a missing one is formatted as 0. The relayout that follows
    // re-measures the new text so it stays right-aligned.
    labelPublishTime_->setText(ZVHelp::dateFormatMillSeconds(event.createTime.value_or(0)));
    setNeedsLayout();
}
