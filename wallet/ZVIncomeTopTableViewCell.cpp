/*
 * Fills the income header: a round avatar of the signed-in user, the current Sprock count in large
 * type and, in a strip along the bottom, a history line whose caption is grey and whose figures
 * are dark. Each setter stores its number and rewrites its label at once, so the controller can
 * call them again whenever new figures come. layoutSubviews centres the avatar, stacks the caption
 * and count beneath it and pins the strip to the bottom edge. The avatar is requested once, in the
 * constructor, for whoever the account manager reports as the current user.
 */
#include "wallet/ZVIncomeTopTableViewCell.h"

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVHelp.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/UIColor+Hex.h"

namespace {

// Points. kCaptionTop 74 sits 13 below the avatar's bottom edge at 61.
constexpr double kAvatarSide = 48, kAvatarTop = 13, kCaptionTop = 74, kStripHeight = 35;
// "历史收入:  ", the grey part of the history line.
constexpr std::size_t kHistoryCaptionUnits = 7;

}  // namespace

ZVIncomeTopTableViewCell::ZVIncomeTopTableViewCell(ui::TableViewCellStyle style,
                                                   const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(gfx::Color::whiteColor());
    contentView()->setBackgroundColor(gfx::Color::whiteColor());
    avatarView_ = std::make_shared<ui::ImageView>();
    // Half the side turns the 48-point square into a circle; clipping keeps the image inside it.
    avatarView_->layer()->setCornerRadius(kAvatarSide / 2);
    avatarView_->setClipsToBounds(true);
    contentView()->addSubview(avatarView_);

    labelSprock_ = std::make_shared<ui::Label>();
    labelSprock_->setText("我的Sprock");
    labelSprock_->setFont(gfx::Font::systemFont(14));
    labelSprock_->setTextColor(colorWithHexColorString("a0a0a0", 1));
    labelSprock_->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(labelSprock_);

    labelSprockCount_ = std::make_shared<ui::Label>();
    labelSprockCount_->setFont(gfx::Font::boldSystemFont(45));
    labelSprockCount_->setTextColor(colorWithHexColorString("191919", 1));
    labelSprockCount_->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(labelSprockCount_);

    histroySprockViewSpace_ = std::make_shared<ui::View>();
    // White at 10% alpha over the cell's white background.
    histroySprockViewSpace_->setBackgroundColor(gfx::Color::whiteColor().withAlpha(0.1));
    contentView()->addSubview(histroySprockViewSpace_);
    labelHistroySprock_ = std::make_shared<ui::Label>();
    labelHistroySprock_->setTextAlignment(gfx::TextAlignment::Center);
    histroySprockViewSpace_->addSubview(labelHistroySprock_);

    // Zero is shown until the controller passes in the figures from the server.
    setCurrentSprock(0);
    setHistroySprock(0);
    loadAvatar();
}

// Plain decimal with no grouping, so 1234567 shows as "1234567".
void ZVIncomeTopTableViewCell::setCurrentSprock(std::int64_t sprock) {
    currentSprock_ = sprock;
    labelSprockCount_->setText(std::to_string(sprock));
}

void ZVIncomeTopTableViewCell::setHistroySprock(std::int64_t sprock) {
    histroySprock_ = sprock;
    const std::string line = "历史收入:  " + std::to_string(sprock) + "Sprock";
    // The grey caption is the leading part of line covering kHistoryCaptionUnits UTF-16 units.
    // substr then uses its std::string size, so the dark part starts exactly where the caption
    // ends. For 120 the dark part is "120Sprock".
    const std::string caption = foundation::utf16Prefix(line, kHistoryCaptionUnits);
    gfx::TextAttributes grey;
    grey.font = gfx::Font::systemFont(15);
    grey.foregroundColor = colorWithHexColorString("a0a0a0", 1);
    // Same font; only the colour differs.
    gfx::TextAttributes dark = grey;
    dark.foregroundColor = colorWithHexColorString("282828", 1);
    gfx::AttributedString text(caption, grey);
    text.append(line.substr(caption.size()), dark);
    labelHistroySprock_->setAttributedText(text);
}

void ZVIncomeTopTableViewCell::loadAvatar() {
    auto me = AccountManager::sharedAccountManager().myInfo();
    // With no signed-in user or no avatar URL, nullopt is passed. If no URL comes back, an empty
    // one is used and the placeholder stays.
    const auto url = ZVHelp::imageUrl80_80(me ? me->avatarUrl : std::nullopt);
    zor_setImageWithURLKeepingPlaceholder(avatarView_, url.value_or(""),
                                          gfx::Image::named("headpic_defult"));
}

void ZVIncomeTopTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    avatarView_->setFrame({(b.width() - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide});
    // An empty size asks for the natural one-line size; the count label below starts right under
    // it.
    const double captionHeight = labelSprock_->sizeThatFits({}).height;
    labelSprock_->setFrame({0, kCaptionTop, b.width(), captionHeight});
    const double countHeight = labelSprockCount_->sizeThatFits({}).height;
    labelSprockCount_->setFrame({0, kCaptionTop + captionHeight, b.width(), countHeight});
    // Pinned to the bottom: in a 220-point row the strip spans 185 to 220, with its label filling
    // it.
    histroySprockViewSpace_->setFrame({0, b.height() - kStripHeight, b.width(), kStripHeight});
    labelHistroySprock_->setFrame({0, 0, b.width(), kStripHeight});
}
