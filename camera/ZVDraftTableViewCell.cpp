/*
 * Builds and lays out one draft row. setupView creates the cover with its video mark, the edit
 * badge and two text labels once, from the constructor. layoutSubviews places them against the
 * content view's current bounds on every layout pass. updateCellWithRemix fills them from a draft
 * and asks for a new pass, because the fitted text sizes feed the layout.
 */
#include "camera/ZVDraftTableViewCell.h"

#include <algorithm>

#include "app/ZVHelp.h"
#include "camera/ZVRemix.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kCoverSide = 50;
constexpr double kInset = 12.5;
constexpr double kBadgeWidth = 64;
constexpr double kBadgeHeight = 29;
constexpr double kTextGap = 17;
constexpr double kBadgeGap = 8;

}  // namespace

ZVDraftTableViewCell::ZVDraftTableViewCell(ui::TableViewCellStyle style,
                                           std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setupView();
}

void ZVDraftTableViewCell::setupView() {
    const auto& content = contentView();
    // The cover's size never changes after this; layoutSubviews only moves it.
    imageViewCover_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kCoverSide, kCoverSide});
    imageViewCover_->layer()->setCornerRadius(5);
    imageViewCover_->setClipsToBounds(true);
    imageViewCover_->setContentMode(ui::ContentMode::ScaleAspectFill);
    content->addSubview(imageViewCover_);

    imageViewVideoTag_ = std::make_shared<ui::ImageView>(gfx::Image::named("draft_video_tag"));
    const gfx::Size tag = imageViewVideoTag_->frame().size;
    // Pinned 3 points in from the cover's top-right corner, at the tag's own frame size. As a
    // subview of the cover it moves with it and is clipped by the cover's rounded corners.
    imageViewVideoTag_->setFrame({kCoverSide - 3 - tag.width, 3, tag.width, tag.height});
    imageViewCover_->addSubview(imageViewVideoTag_);

    // Before the texts, so they are drawn over it.
    labelEdit_ = std::make_shared<ui::Label>(gfx::Rect{0, 0, kBadgeWidth, kBadgeHeight});
    labelEdit_->setText("编辑");
    labelEdit_->setTextColor(gfx::Color::black());
    labelEdit_->setFont(gfx::Font::systemFont(14));
    labelEdit_->setTextAlignment(gfx::TextAlignment::Center);
    labelEdit_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    // A radius of half the 29-point height turns the badge into a pill.
    labelEdit_->layer()->setCornerRadius(14.5);
    labelEdit_->setClipsToBounds(true);
    content->addSubview(labelEdit_);

    labelUpdateTime_ = std::make_shared<ui::Label>();
    labelUpdateTime_->setTextColor(gfx::Color::black());
    labelUpdateTime_->setFont(gfx::Font::systemFont(14));
    content->addSubview(labelUpdateTime_);

    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setTextColor(colorWithHexColorString("676767", 1));
    labelTitle_->setFont(gfx::Font::systemFont(12));
    content->addSubview(labelTitle_);
}

void ZVDraftTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // Centred vertically with a 12.5-point left inset, so in a 75-point row the cover's top is at
    // 12.5.
    imageViewCover_->setFrame({kInset, (b.height() - kCoverSide) / 2, kCoverSide, kCoverSide});
    labelEdit_->setFrame({b.width() - kInset - kBadgeWidth, (b.height() - kBadgeHeight) / 2,
                          kBadgeWidth, kBadgeHeight});
    // Text starts one inset right of the cover: 12.5 + 50 + 12.5 = 75. With a 375-wide content
    // view the badge spans 298.5 to 362.5, so textMaxX is min(337.5, 290.5) = 290.5 and each label
    // gets at most 215.5 points.
    const double textX = imageViewCover_->frame().maxX() + kInset;
    // At most 25 short of the badge's right edge, and never into the badge.
    const double textMaxX =
        std::min(labelEdit_->frame().maxX() - 25, labelEdit_->frame().minX() - kBadgeGap);
    auto place = [&](ui::Label& label, bool top) {
        // Both the fitting width and the cap are clamped at zero, so a row too narrow for any text
        // gets zero-width labels rather than negative ones.
        const gfx::Size fit = label.sizeThatFits({std::max(0.0, textMaxX - textX), b.height()});
        const double width = std::min(fit.width, std::max(0.0, textMaxX - textX));
        // The time's top sits 17 points below the row's top, and the title's bottom sits 17 points
        // above the row's bottom, whatever its fitted height.
        const double y = top ? kTextGap : b.height() - kTextGap - fit.height;
        label.setFrame({textX, y, width, fit.height});
    };
    place(*labelUpdateTime_, true);
    place(*labelTitle_, false);
}

void ZVDraftTableViewCell::updateCellWithRemix(const ZVRemix& remix) {
    // A missing cover path clears the image, so a reused cell does not keep the previous draft's
    // cover.
    imageViewCover_->setImage(isNull(remix.coverPath()) ? nullptr
                                                        : gfx::Image::fromFile(*remix.coverPath()));
    labelTitle_->setText(isNull(remix.title()) ? "编辑中..." : *remix.title());
    // updateTime is in seconds and is passed on in milliseconds; a missing time is formatted as 0.
    labelUpdateTime_->setText(ZVHelp::dateFormatMillSeconds(remix.updateTime().value_or(0) * 1000));
    // The new texts change the labels' fitted sizes, so layoutSubviews must run again.
    setNeedsLayout();
}
