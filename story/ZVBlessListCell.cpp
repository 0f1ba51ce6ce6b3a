/*
 * Lays out and fills one row of the greeting-call history. rowLookFor turns the event's type into
 * an icon name and a label text. The constructor builds the three subviews once, and
 * layoutSubviews places them from the content bounds on each pass.
 * updateCellByUserRecommendServerModel writes one model's values into the subviews, overwriting
 * whatever a reused cell showed before.
 */
#include "story/ZVBlessListCell.h"

#include "app/ZVHelp.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "story/StoryCoverInfoServerModle.h"

namespace {

constexpr double kIconSide = 25;
constexpr double kMargin = 12;
constexpr double kTimeWidth = 60;
constexpr double kTimeHeight = 10;
// 16 points of text need a little more than 16 points of line to show whole.
constexpr double kTextHeight = 20;

struct RowLook {
    const char* icon;  // empty: no icon
    std::string text;
};

RowLook rowLookFor(const StoryCoverInfoServerModle& model) {
    // An absent type counts as 0 and falls to the default row. Type 5 shows its title when it has
    // a non-empty one, and the fixed group text otherwise.
    switch (model.type.value_or(0)) {
        case 5:
            return {"publish_newyear_list_bless_group",
                    model.title && !model.title->empty() ? *model.title : "组团拜年电话"};
        case 6:
            return {"publish_newyear_list_bless", "拜年电话"};
        case 7:
            return {"publish_newyear_list_bless_video", "视频电话"};
        default:
            return {"", "其它"};
    }
}

}  // namespace

ZVBlessListCell::ZVBlessListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      imageViewHead_(std::make_shared<ui::ImageView>()),
      labelNickname_(std::make_shared<ui::Label>()),
      labelCreateTime_(std::make_shared<ui::Label>()) {
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    contentView()->setBackgroundColor(gfx::Color::whiteColor());

    imageViewHead_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageViewHead_->setClipsToBounds(true);
    // A radius of half the side turns the square icon into a circle.
    imageViewHead_->layer()->setCornerRadius(kIconSide / 2);
    contentView()->addSubview(imageViewHead_);

    labelCreateTime_->setTextAlignment(gfx::TextAlignment::Right);
    labelCreateTime_->setTextColor(gfx::Color::black());
    labelCreateTime_->setFont(gfx::Font::systemFont(10));
    // A date of another year carries the year and needs more than 60 points.
    labelCreateTime_->setAdjustsFontSizeToFitWidth(true);
    labelCreateTime_->setMinimumScaleFactor(0.5);
    contentView()->addSubview(labelCreateTime_);

    labelNickname_->setTextColor(gfx::Color::black());
    labelNickname_->setFont(gfx::Font::systemFont(16));
    contentView()->addSubview(labelNickname_);
}

void ZVBlessListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    imageViewHead_->setFrame({kMargin, (b.height() - kIconSide) / 2, kIconSide, kIconSide});
    labelCreateTime_->setFrame(
        {b.width() - kTimeWidth, (b.height() - kTimeHeight) / 2, kTimeWidth, kTimeHeight});
    // The name label fills the space between the icon and the time label, so both must be framed
    // first. With bounds of 320×50, the icon lands at (12, 12.5, 25×25), the time at (260, 20,
    // 60×10), and the name at x 49, y 15, with width 260 − 12 − 49 = 199.
    const double textX = imageViewHead_->frame().maxX() + kMargin;
    labelNickname_->setFrame({textX, (b.height() - kTextHeight) / 2,
                              labelCreateTime_->frame().x() - kMargin - textX, kTextHeight});
}

void ZVBlessListCell::updateCellByUserRecommendServerModel(const StoryCoverInfoServerModle& model) {
    const RowLook look = rowLookFor(model);
    // Setting no image and an empty time text clears what a reused cell last showed. The stored
    // sid is read back through sid().
    imageViewHead_->setImage(*look.icon ? gfx::Image::named(look.icon) : nullptr);
    labelNickname_->setText(look.text);
    sid_ = model.sid;
    labelCreateTime_->setText(model.createTime ? ZVHelp::dateFormatMillSeconds(*model.createTime)
                                               : std::string());
}
