/*
 * Shows one reward as a collection header: a white card with the prize, title, full description, a
 * rule and the publisher block, above a join button that is enabled only while the reward is open.
 * updateViewWithRewardModel fills every label, with empty texts for a null model, and lays out at
 * once. layoutSubviews stacks the parts top to bottom and ends the card 10 below the avatar.
 * getHeight predicts the header height by measuring the model's title and description with fresh
 * labels built like the drawn ones, plus a fixed 200.
 */
#include "paid/ZVRewardDetailHeaderView.h"

#include <algorithm>

#include "account/ZVUserInfoSimpleModel.h"
#include "paid/ZVRewardCardParts.h"
#include "paid/ZVRewardModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {

constexpr double kAvatar = 35;
constexpr double kJoinHeight = 40;
// Header height beyond the title and description texts.
constexpr double kFixedHeight = 200;

std::shared_ptr<ui::Label> makeLabel(const gfx::Font& font, const char* colour) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(colorWithHexColorString(colour, 1));
    return label;
}

// The title stops 100 short of the card's right edge, leaving that column to the prize.
constexpr double kTitleRightInset = 100;

// The title and the description as drawn; the header's height is measured
// with the same labels, so what is measured is what is drawn.
std::shared_ptr<ui::Label> makeTitleLabel() {
    auto label = makeLabel(gfx::Font::boldSystemFont(13), "535353");
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    return label;
}

std::shared_ptr<ui::Label> makeDescLabel() {
    auto label = makeLabel(gfx::Font::systemFont(12), "8e8e8e");
    label->setNumberOfLines(0);
    return label;
}

double descWidth(double cardWidth) {
    // The description spans the card less 10 on each side, never below 0.
    return std::max(0.0, cardWidth - 20);
}

double fittedHeight(ui::Label& label, const std::string& text, double width) {
    // Empty text counts as 0 height without measuring, as layoutSubviews also does.
    if (text.empty()) return 0;
    label.setText(text);
    return label.sizeThatFits({width, 0}).height;
}

}  // namespace

ZVRewardDetailHeaderView::ZVRewardDetailHeaderView(const gfx::Rect& frame)
    : ui::CollectionReusableView(frame) {
    setBackgroundColor(colorWithHexColorString("c6c6c6", 1));
    viewReward_ = std::make_shared<ui::View>();
    viewReward_->setBackgroundColor(gfx::Color::whiteColor());
    viewReward_->layer()->setCornerRadius(3);
    viewReward_->layer()->setBorderWidth(0.1);
    viewReward_->layer()->setBorderColor(colorWithHexColorString("d2d2d2", 1));
    viewReward_->setClipsToBounds(true);
    addSubview(viewReward_);

    imageViewRewardIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_corner"));
    labelMoney_ = makeLabel(gfx::Font::systemFont(30), "ff800f");
    labelUnit_ = makeLabel(gfx::Font::systemFont(12.5), "b8b8b8");
    labelUnit_->setText("元");
    labelTitle_ = makeTitleLabel();
    labelDesc_ = makeDescLabel();
    rule_ = std::make_shared<ui::View>();
    rule_->setBackgroundColor(colorWithHexColorString("d2d2d2", 1));
    imageViewAvatar_ = std::make_shared<ZVAvatarView>(kAvatar);
    labelNickName_ = makeLabel(gfx::Font::systemFont(11), "434343");
    imageViewTime_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_time"));
    labelEndTime_ = makeLabel(gfx::Font::systemFont(10), "888888");
    imageViewPeople_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_people"));
    labelPostCount_ = makeLabel(gfx::Font::systemFont(10), "888888");
    labelPostCount_->setTextAlignment(gfx::TextAlignment::Left);
    for (const std::shared_ptr<ui::View>& part : std::initializer_list<std::shared_ptr<ui::View>>{
             imageViewRewardIcon_, labelMoney_, labelUnit_, labelTitle_, labelDesc_, rule_,
             imageViewAvatar_, labelNickName_, imageViewTime_, labelEndTime_, imageViewPeople_,
             labelPostCount_})
        viewReward_->addSubview(part);

    buttonJoin_ = std::make_shared<ui::Button>();
    buttonJoin_->layer()->setCornerRadius(5);
    buttonJoin_->setClipsToBounds(true);
    buttonJoin_->setTitle("参加");
    // The disabled state shows the ended text, so setEnabled switches the label together with the
    // state.
    buttonJoin_->setTitle("已结束", ui::ControlState::Disabled);
    buttonJoin_->setTitleColor(colorWithHexColorString("474414", 1));
    buttonJoin_->setTitleColor(colorWithHexColorString("474414", 1), ui::ControlState::Disabled);
    buttonJoin_->titleLabel()->setFont(gfx::Font::systemFont(15));
    addSubview(buttonJoin_);
    // Running the update with null gives a fresh header its empty texts, the button state for an
    // empty model, and a first layout.
    updateViewWithRewardModel(nullptr);
}

void ZVRewardDetailHeaderView::prepareForReuse() {
    // Clears only the title and the description; the other parts keep their texts until the next
    // update.
    labelTitle_->setText("");
    labelDesc_->setText("");
}

void ZVRewardDetailHeaderView::updateViewWithRewardModel(
    const std::shared_ptr<ZVRewardModel>& model) {
    const ZVRewardModel none;
    const auto& reward = model ? *model : none;
    const ZVUserInfoSimpleModel nobody;
    const auto& publisher = reward.userInfoSimple ? *reward.userInfoSimple : nobody;
    imageViewAvatar_->updateWithUserInfoSimpleModel(publisher);
    // A null model shows no entry text at all, while a model without a count shows the bare
    // prefix.
    labelPostCount_->setText(model ? rewardJoinedText(reward) : "");
    labelDesc_->setText(reward.desc.value_or(""));
    labelTitle_->setText(reward.title.value_or(""));
    labelMoney_->setText(rewardMoneyText(reward));
    labelNickName_->setText(publisher.nickName.value_or(""));
    labelEndTime_->setText(rewardEndTimeText(reward));
    imageViewRewardIcon_->setImage(gfx::Image::named(rewardCornerImageName(reward)));
    const bool open = reward.isOpen();
    buttonJoin_->setBackgroundColor(colorWithHexColorString(open ? "fff000" : "8A8A8A", 1));
    buttonJoin_->setEnabled(open);
    // Besides marking for layout, the direct layoutSubviews call sets the frames right away for
    // the new texts.
    setNeedsLayout();
    layoutSubviews();
}

double ZVRewardDetailHeaderView::getHeight(const std::shared_ptr<ZVRewardModel>& model) {
    // Without a model only the fixed part is counted.
    if (!model) return kFixedHeight;
    // The card is 10 in from both sides of the screen-wide header.
    const double card = ui::Screen::main().size().width - 20;
    return fittedHeight(*makeTitleLabel(), model->title.value_or(""),
                        rewardTitleWidth(card, kTitleRightInset)) +
           fittedHeight(*makeDescLabel(), model->desc.value_or(""), descWidth(card)) + kFixedHeight;
}

void ZVRewardDetailHeaderView::layoutSubviews() {
    // The card's width is the header's width less 10 on each side.
    const double W = bounds().width() - 20;
    layoutRewardPrize({*imageViewRewardIcon_, *labelMoney_, *labelUnit_, *labelTitle_}, W,
                      kTitleRightInset);
    const double width = descWidth(W);
    const double descHeight =
        labelDesc_->text().empty() ? 0 : labelDesc_->sizeThatFits({width, 0}).height;
    // The description starts 20 below the title's bottom.
    labelDesc_->setFrame({10, labelTitle_->frame().maxY() + 20, width, descHeight});
    // The rule lies 30 below the description.
    rule_->setFrame({0, labelDesc_->frame().maxY() + 30, W, 0.5});
    layoutRewardPublisher({*imageViewAvatar_, *labelNickName_, *imageViewTime_, *labelEndTime_,
                           *imageViewPeople_, *labelPostCount_},
                          W, rule_->frame().maxY() + 10, 60);
    // The card's height ends 10 below the avatar's bottom.
    viewReward_->setFrame({10, 10, W, imageViewAvatar_->frame().maxY() + 10});
    // The join button is as wide as the card, 40 high and 10 below it.
    buttonJoin_->setFrame({10, viewReward_->frame().maxY() + 10, W, kJoinHeight});
}
