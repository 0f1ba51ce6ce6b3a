/*
 * Builds a voice post's fixed-height content once in initContentViews: the icon, a clear tap area
 * over the icon row, the duration label and the members-only corner. layoutContent then fills in
 * each post's duration and re-centres it beside the icon. A tap reaches onVoiceClick through a
 * weak reference to the cell and broadcasts the post on the bus, so playing it is left to whoever
 * listens.
 */
#include "feed/screens/ZVPostCellVoice.h"

#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {

// A missing asset gives a zero size, so the row heights fall back to the fixed spacing alone.
gfx::Size voiceIconSize() {
    auto image = gfx::Image::named("channel_voice");
    return image ? image->size() : gfx::Size{};
}

}  // namespace

double ZVPostCellVoice::getCellHeight(const ZVPostModel&) {
    // The first three addends match the content view's height set in initContentViews, so changing
    // one needs the other. Example: a 40-point icon gives 40 + 15 + 12 + 32 + 29 + 11 = 139.
    return voiceIconSize().height + 15 + 12 + 32 + 29 + 11;
}

void ZVPostCellVoice::initContentViews() {
    const double C = cardWidth();
    const gfx::Size V = voiceIconSize();
    // The card keeps this height: every voice post has the same content.
    postContentView()->setFrame({55, 36, C, V.height + 15 + 12 + 32});

    imageViewVoice_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_voice"));
    imageViewVoice_->setFrame({15, 15, V.width, V.height});
    postContentView()->addSubview(imageViewVoice_);

    // The recognizer is held by a subview the cell owns, so a strong capture would keep the cell
    // alive through its own view tree. shared_from_this requires that the cell is already owned by
    // a shared_ptr when this runs.
    std::weak_ptr<ZVPostCellVoice> weak =
        std::static_pointer_cast<ZVPostCellVoice>(shared_from_this());
    // Starts at the icon's origin and runs card-wide at the icon's height, so a tap on the
    // duration label also counts.
    tapArea_ = std::make_shared<ui::View>(gfx::Rect{15, 15, C, V.height});
    tapArea_->setBackgroundColor(gfx::Color::clear());
    tapArea_->setUserInteractionEnabled(true);
    tapArea_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->onVoiceClick();
        }));
    postContentView()->addSubview(tapArea_);

    labelVoiceTime_ = std::make_shared<ui::Label>();
    labelVoiceTime_->setTextColor(colorWithHexColorString("191919", 1));
    labelVoiceTime_->setFont(gfx::Font::systemFont(14));
    labelVoiceTime_->setNumberOfLines(0);
    postContentView()->addSubview(labelVoiceTime_);

    imageViewLimitCorner_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("membership_limity_corner"));
    // Whatever size the corner view has after construction is kept; only its origin moves, to the
    // content view's top-right corner.
    const auto corner = imageViewLimitCorner_->frame().size;
    imageViewLimitCorner_->setFrame({C - corner.width, 0, corner.width, corner.height});
    postContentView()->addSubview(imageViewLimitCorner_);
}

void ZVPostCellVoice::layoutContent() {
    const auto icon = imageViewVoice_->frame();
    const double centerY = icon.y() + icon.height() / 2;
    const double h = labelVoiceTime_->frame().height();
    // This first frame gives the label a 200-point width before sizeToFit measures the text, which
    // may wrap because numberOfLines is 0.
    labelVoiceTime_->setFrame({icon.maxX() + 23, centerY - h / 2, 200, h});
    // The duration is in milliseconds, and a missing one shows as zero. Example: 65400 ms becomes
    // 65.4, truncated by the cast to 65 seconds.
    const long seconds = static_cast<long>(postModel()->resourceDuration.value_or(0) / 1000);
    labelVoiceTime_->setText(ZVHelp::secondFormat(seconds));
    labelVoiceTime_->sizeToFit();
    const auto size = labelVoiceTime_->frame().size;
    // Set again so that the fitted height, not the old one, is centred on the icon's middle.
    labelVoiceTime_->setFrame(
        {icon.maxX() + 23, centerY - size.height / 2, size.width, size.height});
}

void ZVPostCellVoice::onVoiceClick() {
    auto post = postModel();
    // The post is passed as postModel() returned it, with no null check here.
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickVoice(post); });
}
