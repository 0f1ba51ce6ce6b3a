/*
 * Builds the tag row: a right-aligned edit button in the title band, a centred no-tag label, and a
 * TagListView below the title. updateCellWithTags shows either the label or the tag view, rebuilds
 * the chips and sets the tag view's height from its content. contentFittingHeight then reads that
 * frame, so it is only meaningful after a fill. The controller fills a throwaway cell this way to
 * size the row. The edit button only posts kOpenEditTag; the page that observes it does the
 * navigation.
 */
#include "people/ZVUserHomeTagTableViewCell.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TagListView.h"
#include "settings/ZVTagModel.h"
#include "ui/UIColor+Hex.h"

ZVUserHomeTagTableViewCell::ZVUserHomeTagTableViewCell(ui::TableViewCellStyle,
                                                       std::string reuseIdentifier)
    : ZVUserHomeRowCell(std::move(reuseIdentifier), "标签") {
    const double width = rowWidth();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto editImage = gfx::Image::named("up_label_edit");
    // A missing image falls back to a 24×24 frame. The button is right-aligned at the margin and
    // centred in the 25-point title band.
    const gfx::Size size = editImage ? editImage->size() : gfx::Size{24, 24};
    buttonEdit_ = std::make_shared<ui::Button>(
        gfx::Rect{width - kMargin - size.width, kBandHeight + (kTitleHeight - size.height) / 2,
                  size.width, size.height});
    buttonEdit_->setImage(editImage);
    // The tappable area reaches 10 points past each edge of the small icon.
    buttonEdit_->setTouchAreaOutsets(gfx::EdgeInsets{10, 10, 10, 10});
    buttonEdit_->addTarget([this](ui::Control&) { editTagAction(); },
                           ui::ControlEvents::TouchUpInside, this);
    contentView()->addSubview(buttonEdit_);

    labelNoTag_ = std::make_shared<ui::Label>();
    labelNoTag_->setFont(gfx::Font::systemFont(14));
    labelNoTag_->setTextColor(colorWithHexColorString("7e7e7e", 1));
    labelNoTag_->setTextAlignment(gfx::TextAlignment::Center);
    labelNoTag_->setText("还没有添加任何标签～");
    contentView()->addSubview(labelNoTag_);

    // Starts with zero height; each fill sets the real height.
    tagView_ = std::make_shared<ui::TagListView>(gfx::Rect{0, titleBottom(), width, 0});
    tagView_->setBackgroundColor(gfx::Color::clear());
    tagView_->setPadding({kMargin, kMargin, kMargin, kMargin});
    tagView_->setInteritemSpacing(kMargin);
    tagView_->setLineSpacing(kMargin);
    tagView_->setPreferredMaxLayoutWidth(width);
    contentView()->addSubview(tagView_);
}

void ZVUserHomeTagTableViewCell::updateCellWithTags(
    const std::vector<std::shared_ptr<ZVTagModel>>& tags, bool isMyPersonalCenter) {
    // True for an empty list and also for a list of nothing but nulls. {null, null} shows the
    // no-tag label.
    const bool none = std::none_of(tags.begin(), tags.end(), [](const auto& t) { return !!t; });
    labelNoTag_->setHidden(!none);
    tagView_->setHidden(none);
    // Clearing first makes each fill replace the chips instead of adding to them.
    tagView_->removeAllTags();
    for (const auto& tag : tags) {
        if (!tag) continue;
        ui::TagStyle chip;
        chip.text = tag->tag.value_or("");
        chip.textColor = gfx::Color::whiteColor();
        // Not six hex digits: black, by the colour helper's rule.
        chip.backgroundColor = colorWithHexColorString(tag->color.value_or(""), 1);
        chip.cornerRadius = 13.5;
        chip.fontSize = 14;
        chip.padding = {6, 12, 6, 12};
        tagView_->addTag(chip);
    }
    const double width = rowWidth();
    // The height is taken after all chips are added, so contentHeight covers every line of chips.
    // With no tags it is 0.
    tagView_->setFrame({0, titleBottom(), width, none ? 0 : tagView_->contentHeight()});
    // The edit button is shown only on the own personal centre.
    buttonEdit_->setHidden(!isMyPersonalCenter);
    setNeedsLayout();
}

void ZVUserHomeTagTableViewCell::editTagAction() {
    foundation::NotificationCenter::defaultCenter().post(kOpenEditTag);
}

double ZVUserHomeTagTableViewCell::contentFittingHeight() const {
    // A hidden tag view counts as 0, which leaves the 80-point minimum. A tag view at y = 37 with
    // a height of 100 gives 137.
    const double tagBottom = tagView_->isHidden() ? 0 : tagView_->frame().maxY();
    return std::max(kMinContentHeight, tagBottom);
}

void ZVUserHomeTagTableViewCell::layoutSubviews() {
    ZVUserHomeRowCell::layoutSubviews();
    const auto b = contentView()->bounds();
    // The label runs from the title down to a band's height above the bottom, and is never shorter
    // than 20 points.
    labelNoTag_->setFrame(
        {0, titleBottom(), b.width(), std::max(20.0, b.height() - titleBottom() - kBandHeight)});
}
