/*
 * Plays gift banners that slide in from the right: a history list, each banner crossing in and out
 * over two seconds, and records of sends just made, which interrupt the history. index_ walks the
 * history and indexAdd_ the sent records; showNext takes the sent queue while isShowAdd_ is set
 * and falls back to history after it. A sent banner stays on screen, merges its count with the one
 * before for the same gift, and after the last one lingers faded for four seconds before history
 * goes on.
 */
#include "wallet/ZVGiftSendView.h"

#include <string>

#include "media/UIImageView+ZorCache.h"
#include "platform/foundation/Saturating.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewKeyframeAnimation.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVGiftSendModel.h"

namespace {

constexpr double kBannerHeight = 32;
constexpr double kHistoryDuration = 2.0;
constexpr double kLingerDuration = 4.0;
constexpr double kLingerAlpha = 0.1;

double screenWidth() {
    return ui::Screen::main().size().width;
}

gfx::Size fitted(const ui::Label& label) {
    return label.sizeThatFits({1000, 100});
}

std::string numberText(const std::optional<long long>& n) {
    return n ? std::to_string(*n) : std::string();
}

}  // namespace

ZVGiftSendView::ZVGiftSendView() : ui::View(gfx::Rect{0, 0, 0, kBannerHeight}) {}

std::shared_ptr<ZVGiftSendView> ZVGiftSendView::create(const Models& giftSendModels,
                                                       gfx::Point point) {
    auto view = std::make_shared<ZVGiftSendView>();
    view->giftSendModels_ = giftSendModels;
    view->point_ = point;
    view->setHidden(true);
    view->setClipsToBounds(true);
    view->setupSubviews();
    view->resetFrame();
    return view;
}

void ZVGiftSendView::setupSubviews() {
    bubble_ = std::make_shared<ui::View>(gfx::Rect{0, 0, 0, kBannerHeight});
    bubble_->setBackgroundColor(gfx::Color{0, 0, 0, 0.45});
    bubble_->layer()->setCornerRadius(16);
    bubble_->setClipsToBounds(true);
    addSubview(bubble_);

    imageViewHead_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 32, 32});
    imageViewHead_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageViewHead_->layer()->setCornerRadius(16);
    imageViewHead_->setClipsToBounds(true);
    bubble_->addSubview(imageViewHead_);

    labelNickName_ = std::make_shared<ui::Label>();
    labelNickName_->setFont(gfx::Font::systemFont(14));
    labelNickName_->setTextColor(colorWithHexColorString("ffd66b", 1));
    bubble_->addSubview(labelNickName_);

    labelSendInfo_ = std::make_shared<ui::Label>();
    labelSendInfo_->setFont(gfx::Font::systemFont(14));
    labelSendInfo_->setTextColor(gfx::Color::whiteColor());
    bubble_->addSubview(labelSendInfo_);

    imageViewGift_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 32, 32});
    imageViewGift_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(imageViewGift_);

    labelMultiply_ = std::make_shared<ui::Label>();
    labelMultiply_->setFont(gfx::Font::systemFont(13));
    labelMultiply_->setTextColor(colorWithHexColorString("ffd66b", 1));
    labelMultiply_->setText("X");
    addSubview(labelMultiply_);

    labelNum_ = std::make_shared<ui::Label>();
    labelNum_->setFont(gfx::Font::withName("HelveticaNeue-Light", 22)
                           .value_or(gfx::Font::systemFont(22, gfx::FontWeight::Light)));
    labelNum_->setTextColor(gfx::Color::whiteColor());
    addSubview(labelNum_);
}

// Lays the banner out left to right along its 16-point midline: the nick name at x 40, past the
// 32-point head, the send text 3 points after, the bubble closing 16 points past that, then the
// gift icon and "X" each 8 points further and the number 3 points on, raised 2 points.
void ZVGiftSendView::layoutBanner() {
    const double mid = kBannerHeight / 2;
    auto place = [&](ui::View& v, double x, gfx::Size size, double centreY) {
        v.setFrame({x, centreY - size.height / 2, size.width, size.height});
    };
    const gfx::Size nick = fitted(*labelNickName_);
    const gfx::Size info = fitted(*labelSendInfo_);
    place(*labelNickName_, 40, nick, mid);
    place(*labelSendInfo_, labelNickName_->frame().maxX() + 3, info, mid);
    bubble_->setFrame({0, 0, labelSendInfo_->frame().maxX() + 16, kBannerHeight});
    place(*imageViewGift_, bubble_->frame().maxX() + 8, {32, 32}, mid);
    place(*labelMultiply_, imageViewGift_->frame().maxX() + 8, fitted(*labelMultiply_), mid);
    place(*labelNum_, labelMultiply_->frame().maxX() + 3, fitted(*labelNum_), mid - 2);
}

void ZVGiftSendView::resetFrame() {
    // Width is the four labels' fitted widths plus 120 for the head, icon and gaps; the frame is
    // centred on point_ and pushed one screen width right, off screen. With a 375-point screen,
    // point_.x 187.5 and width 300, x is 412.5, and 37.5 after sliding by -375.
    const double width = fitted(*labelNickName_).width + fitted(*labelSendInfo_).width +
                         fitted(*labelMultiply_).width + fitted(*labelNum_).width + 120;
    setFrame({point_.x - width / 2 + screenWidth(), point_.y, width, kBannerHeight});
    layoutBanner();
}

void ZVGiftSendView::show() {
    index_ = 0;
    showNext();
}

void ZVGiftSendView::updateGiftSendModels(const Models& models) {
    // New history is taken only while the list is empty; once it holds records, later lists are
    // ignored.
    if (!giftSendModels_.empty()) return;
    giftSendModels_.insert(giftSendModels_.end(), models.begin(), models.end());
    // show restarts history at index 0; while the sent queue plays, history waits for that queue
    // to finish.
    if (!isShowAdd_) show();
}

void ZVGiftSendView::addGiftSendModel(const std::shared_ptr<ZVGiftSendModel>& model) {
    if (!model) return;
    giftSendAddModels_.push_back(model);
    if (isWaitingAdd_) {
        // The linger's end step shows the new record.
        layer()->removeAllAnimations();
        return;
    }
    if (isShowAdd_) return;
    // A history banner ends unfinished, so it plays again later from its start.
    layer()->removeAllAnimations();
    isShowAdd_ = true;
    showNext();
}

void ZVGiftSendView::showNext() {
    if (isShowAdd_) {
        // indexAdd_ is never reset, so it also counts records already shown; once it reaches the
        // end the sent queue is done and the banner hides before history goes on.
        if (indexAdd_ < static_cast<long long>(giftSendAddModels_.size())) {
            showGiftSendModel(giftSendAddModels_[indexAdd_]);
            return;
        }
        isShowAdd_ = false;
        setHidden(true);
    }
    if (index_ < static_cast<long long>(giftSendModels_.size()))
        showGiftSendModel(giftSendModels_[index_]);
    else
        setHidden(true);
}

void ZVGiftSendView::showGiftSendModel(const std::shared_ptr<ZVGiftSendModel>& model) {
    zor_setImageWithURLKeepingPlaceholder(imageViewHead_, model->avatarUrl.value_or(""),
                                          gfx::Image::named("userhead_default"));
    labelSendInfo_->setText("送 " + model->giftName.value_or(""));
    zor_setImageWithURL(imageViewGift_, model->imgUrl.value_or(""), nullptr, 0, {});
    labelNickName_->setText(model->nickName.value_or(""));

    std::weak_ptr<ZVGiftSendView> weak =
        std::static_pointer_cast<ZVGiftSendView>(shared_from_this());
    const double width = screenWidth();
    if (isShowAdd_) {
        // Merges only with the sent record just before and only while a count is showing: 2 roses
        // then 3 roses show 5 on the same banner without sliding.
        const bool merges = indexAdd_ > 0 && countAdd_ > 0 &&
                            giftSendAddModels_[indexAdd_ - 1]->giftId == model->giftId;
        if (merges) {
            // Saturating, so a huge running count stops at the top of long long instead of
            // wrapping.
            countAdd_ = foundation::saturatingAdd(countAdd_, model->num.value_or(0));
            labelNum_->setText(std::to_string(countAdd_));
            resetFrame();
            // Already on screen: the frame is recomputed for the wider number and put straight in
            // place, with no slide.
            setFrame(frame().offsetBy(-width, 0));
            setHidden(false);
            ui::View::animate(
                0, [this] { labelNum_->setAlpha(0.9); },
                [weak](bool) {
                    if (auto self = weak.lock()) {
                        self->labelNum_->setAlpha(1.0);
                        self->finishSent();
                    }
                });
        } else {
            countAdd_ = model->num.value_or(0);
            labelNum_->setText(std::to_string(countAdd_));
            resetFrame();
            setHidden(false);
            ui::View::animate(
                0, [this, width] { setFrame(frame().offsetBy(-width, 0)); },
                [weak](bool) {
                    if (auto self = weak.lock()) self->finishSent();
                });
        }
        return;
    }
    // A history banner clears the merge count, so the next sent record never merges across it.
    countAdd_ = 0;
    labelNum_->setText(numberText(model->num));
    resetFrame();
    setHidden(false);
    ui::animateKeyframes(
        kHistoryDuration, 0, 0,
        [this, width] {
            // The first tenth slides the banner in to centre on point_, it stands for the middle
            // 1.6 seconds, and the last tenth slides it one more screen width left, off screen.
            ui::addKeyframe(0, 0.1, [&] { setFrame(frame().offsetBy(-width, 0)); });
            ui::addKeyframe(0.9, 0.1, [&] { setFrame(frame().offsetBy(-width, 0)); });
        },
        [weak](bool finished) {
            auto self = weak.lock();
            // Only a pass that ran to its end advances index_.
            if (!self || !finished) return;
            ++self->index_;
            self->showNext();
        });
}

// After a sent banner stands: the next sent record at once, or the linger.
void ZVGiftSendView::finishSent() {
    // Counts the banner just shown; further sent records replace it at once.
    ++indexAdd_;
    if (indexAdd_ < static_cast<long long>(giftSendAddModels_.size())) {
        showNext();
        return;
    }
    std::weak_ptr<ZVGiftSendView> weak =
        std::static_pointer_cast<ZVGiftSendView>(shared_from_this());
    ui::View::animate(
        kLingerDuration,
        [this] {
            // Set when the linger starts, so a send arriving during those four seconds cuts it
            // short instead of starting a second run.
            isWaitingAdd_ = true;
            setAlpha(kLingerAlpha);
        },
        // Run out or cut short by a new send, the queue goes on.
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->isWaitingAdd_ = false;
                self->setAlpha(1.0);
                // With indexAdd_ at the end this hides the banner, clears isShowAdd_ and resumes
                // history at index_; with a new record it shows that record.
                self->showNext();
            }
        });
}

// Shows the current labels at point, repeating the two-second slide in and out with no completion,
// so nothing advances index_ or the sent queue.
void ZVGiftSendView::showInPosition(gfx::Point point) {
    resetFrame();
    const double width = screenWidth();
    setFrame(
        {point.x - frame().size.width / 2 + width, point.y, frame().size.width, kBannerHeight});
    ui::animateKeyframes(kHistoryDuration, 0, ui::AnimationOptions::Repeat, [this, width] {
        ui::addKeyframe(0, 0.1, [&] { setFrame(frame().offsetBy(-width, 0)); });
        ui::addKeyframe(0.9, 0.1, [&] { setFrame(frame().offsetBy(-width, 0)); });
    });
}
