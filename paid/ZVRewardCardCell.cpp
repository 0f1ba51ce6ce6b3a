/*
 * Builds the reward card shared by the reward cells: a grey row holding a white rounded card with
 * the corner image, prize and unit, two-line title, hairline, clock and end time, and people mark
 * and entry count. updateCellWithRewardModel fills the texts and corner image, using an empty
 * model when given null, then lays out again. layoutSubviews lays out as well. layoutCard sizes
 * the card to the row, places the prize block, sizes the marks and their labels, then calls the
 * subclass's layoutRow to position them.
 */
#include "paid/ZVRewardCardCell.h"

#include "paid/ZVRewardCardParts.h"
#include "paid/ZVRewardModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "ui/UIColor+Hex.h"

namespace {

// Builds a label in the given font and hex colour at full alpha.
std::shared_ptr<ui::Label> makeLabel(const gfx::Font& font, const char* colour) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(colorWithHexColorString(colour, 1));
    return label;
}

void fitLabel(ui::Label& label) {
    // Takes the size the label reports for a zero-sized box and keeps the label's origin, so the
    // row can place it afterwards.
    const auto size = label.sizeThatFits({0, 0});
    label.setFrame({label.frame().origin, size});
}

}  // namespace

ZVRewardCardCell::ZVRewardCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const auto grey = colorWithHexColorString("f2f2f2", 1);
    setBackgroundColor(grey);
    contentView()->setBackgroundColor(grey);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(gfx::Color::whiteColor());
    card_->layer()->setCornerRadius(3);
    card_->layer()->setBorderWidth(0.5);
    card_->layer()->setBorderColor(colorWithHexColorString("d2d2d2", 1));
    card_->setClipsToBounds(true);
    contentView()->addSubview(card_);

    imageViewRewardIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_corner"));
    labelMoney_ = makeLabel(gfx::Font::systemFont(30), "ff800f");
    labelUnit_ = makeLabel(gfx::Font::systemFont(12.5), "b8b8b8");
    labelUnit_->setText("元");
    labelTitle_ = makeLabel(gfx::Font::boldSystemFont(13), "535353");
    labelTitle_->setNumberOfLines(2);
    hairline_ = std::make_shared<ui::View>();
    hairline_->setBackgroundColor(colorWithHexColorString("d2d2d2", 1));
    imageViewTime_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_time"));
    labelEndTime_ = makeLabel(gfx::Font::systemFont(10), "888888");
    imageViewPeople_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_people"));
    labelPostCount_ = makeLabel(gfx::Font::systemFont(10), "888888");
    labelPostCount_->setTextAlignment(gfx::TextAlignment::Left);
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(imageViewRewardIcon_),
          std::static_pointer_cast<ui::View>(labelMoney_),
          std::static_pointer_cast<ui::View>(labelUnit_),
          std::static_pointer_cast<ui::View>(labelTitle_), hairline_,
          std::static_pointer_cast<ui::View>(imageViewTime_),
          std::static_pointer_cast<ui::View>(labelEndTime_),
          std::static_pointer_cast<ui::View>(imageViewPeople_),
          std::static_pointer_cast<ui::View>(labelPostCount_)})
        card_->addSubview(part);
}

void ZVRewardCardCell::updateCellWithRewardModel(const std::shared_ptr<ZVRewardModel>& model) {
    // A null model fills the card from a default-constructed model, so a reused cell's previous
    // texts are still replaced.
    const ZVRewardModel empty;
    const auto& reward = model ? *model : empty;
    labelTitle_->setText(reward.title.value_or(""));
    labelMoney_->setText(rewardMoneyText(reward));
    labelEndTime_->setText(rewardEndTimeText(reward));
    imageViewRewardIcon_->setImage(gfx::Image::named(rewardCornerImageName(reward)));
    labelPostCount_->setText(rewardJoinedText(reward));
    // Lays out at once so the prize and labels are measured again for the new texts.
    layoutCard();
}

void ZVRewardCardCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    layoutCard();
}

void ZVRewardCardCell::layoutCard() {
    // The row's own size: the content view may not be laid out yet.
    const auto row = bounds();
    // E.g. a 320 by 147 row gives a card at (10, 10) sized 300 by 137; the bottom has no margin,
    // and the next row's top margin separates the cards.
    card_->setFrame({10, 10, row.width() - 20, row.height() - 10});
    const double W = card_->bounds().width();

    // The title stops 120 short of the card's right edge, leaving that column to the prize.
    layoutRewardPrize({*imageViewRewardIcon_, *labelMoney_, *labelUnit_, *labelTitle_}, W, 120);
    hairline_->setFrame({0, kHairlineY, W, 0.5});
    for (auto* mark : {imageViewTime_.get(), imageViewPeople_.get()}) {
        // An image view without an image gets a zero size.
        const auto size = mark->image() ? mark->image()->size() : gfx::Size{};
        mark->setFrame({mark->frame().origin, size});
    }
    fitLabel(*labelEndTime_);
    fitLabel(*labelPostCount_);
    // layoutRow runs last because it places the marks and labels sized just above.
    layoutRow();
}
