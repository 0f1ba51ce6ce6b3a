/*
 * Shows the publishing state of one post in a bar of fixed height. create builds the bar, hooks
 * the retry button weakly and registers the bar on the bus. This is done there, since the
 * constructor cannot use shared_from_this. setPostModel refreshes the cover, status text and
 * failure controls. onPublishPost rewrites the status with the progress, but only for reports on
 * the same local id. The retry button hands the current post to the delegate while one is alive.
 */
#include "feed/screens/ZVChannelTipView.h"

#include <cstdio>
#include <filesystem>

#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kCover = 42;
constexpr double kGap = 15;

void centreVertically(ui::View& view, double x) {
    const auto size = view.frame().size;
    // The view is centred against kHeight, not the bar's real bounds. An 18-point-high label gets
    // y = 23.
    view.setFrame({x, (ZVChannelTipView::kHeight - size.height) / 2, size.width, size.height});
}

}  // namespace

std::shared_ptr<ZVChannelTipView> ZVChannelTipView::create(const gfx::Rect& frame) {
    auto bar = std::make_shared<ZVChannelTipView>(
        frame.isEmpty() ? gfx::Rect{0, 0, ui::Screen::main().size().width, kHeight} : frame);
    std::weak_ptr<ZVChannelTipView> weak = bar;
    bar->btnRetry_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->onRetry();
        },
        ui::ControlEvents::TouchUpInside);
    // registered_ records success so the destructor unregisters only a bar that was registered.
    bar->registered_ = zvbus::registerObserver<ZVPostChannelManagerDelegate>(
        std::dynamic_pointer_cast<ZVObserver>(bar->shared_from_this()));
    return bar;
}

ZVChannelTipView::ZVChannelTipView(const gfx::Rect& frame) : ui::View(frame) {
    initViews();
}

ZVChannelTipView::~ZVChannelTipView() {
    if (registered_) zvbus::unregisterObserver<ZVPostChannelManagerDelegate>(this);
}

void ZVChannelTipView::initViews() {
    const double W = ui::Screen::main().size().width;
    setBackgroundColor(gfx::Color::whiteColor());

    imageViewPic_ = std::make_shared<ui::ImageView>(gfx::Rect{10, 10, kCover, kCover});
    imageViewPic_->layer()->setCornerRadius(5);
    imageViewPic_->setClipsToBounds(true);
    addSubview(imageViewPic_);

    // The video icon and the failure icon share x = 10 + 42 + 15 = 67, so one can replace the
    // other in place.
    const double iconX = imageViewPic_->frame().maxX() + kGap;
    imageViewIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_video"));
    imageViewIcon_->sizeToFit();
    centreVertically(*imageViewIcon_, iconX);
    imageViewIcon_->setHidden(true);
    addSubview(imageViewIcon_);

    imageViewFailed_ = std::make_shared<ui::ImageView>(gfx::Image::named("message_Failure"));
    imageViewFailed_->sizeToFit();
    centreVertically(*imageViewFailed_, iconX);
    imageViewFailed_->setHidden(true);
    addSubview(imageViewFailed_);

    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setFont(gfx::Font::systemFont(15));
    labelTitle_->setTextColor(gfx::Color::black());
    labelTitle_->setText("视频上传中...");
    addSubview(labelTitle_);
    layoutTitle();

    // The button sits 22 points from the screen's right edge: x = W − 94, y = (64 − 36) / 2 = 14.
    btnRetry_ = std::make_shared<ui::Button>(gfx::Rect{W - 22 - 72, (kHeight - 36) / 2, 72, 36});
    btnRetry_->setBackgroundColor(colorWithHexColorString("fcf101", 1));
    btnRetry_->layer()->setCornerRadius(18);
    btnRetry_->setClipsToBounds(true);
    btnRetry_->setTitle("重试");
    btnRetry_->setTitleColor(gfx::Color::black());
    btnRetry_->titleLabel()->setFont(gfx::Font::systemFont(15));
    btnRetry_->setHidden(true);
    addSubview(btnRetry_);

    auto line = std::make_shared<ui::View>(gfx::Rect{0, 63.5, W, 0.5});
    line->setBackgroundColor(colorWithHexColorString("cbcbcb", 1));
    addSubview(line);
}

void ZVChannelTipView::layoutTitle() {
    labelTitle_->sizeToFit();
    // The title always follows the video icon's frame, 5 points to its right, even while that icon
    // is hidden for a failure.
    centreVertically(*labelTitle_, imageViewIcon_->frame().maxX() + 5);
}

void ZVChannelTipView::setPostModel(const std::shared_ptr<ZVPostModel>& post) {
    postModel_ = post;
    updateViews();
}

void ZVChannelTipView::updateViews() {
    if (!postModel_) return;
    std::error_code ec;
    // The error_code overload does not throw. An error counts as "not there", and the URL cover is
    // used instead.
    if (!isNull(postModel_->localCoverPath) &&
        std::filesystem::exists(*postModel_->localCoverPath, ec))
        imageViewPic_->setImage(gfx::Image::fromFile(*postModel_->localCoverPath));
    else
        zor_setImageWithURLKeepingPlaceholder(imageViewPic_, postModel_->coverUrl.value_or(""),
                                              gfx::Image::named("headpic_defult"));
    // Only the Failed status counts as failure; every other status shows the publishing text.
    const bool failed = postModel_->localStatus == ZVPostModel::Failed;
    labelTitle_->setText(failed ? "上传失败" : "发布中...");
    layoutTitle();
    imageViewFailed_->setHidden(!failed);
    imageViewIcon_->setHidden(failed);
    // Retry appears only on failure, when the failure icon replaces the video icon.
    btnRetry_->setHidden(!failed);
}

void ZVChannelTipView::updateProgress(const std::string& text) {
    labelTitle_->setText(text);
    layoutTitle();
}

void ZVChannelTipView::onRetry() {
    if (auto d = delegate()) d->onRetry(postModel_);
}

void ZVChannelTipView::onPublishPost(const std::shared_ptr<ZVPostModel>& post,
                                     const std::optional<std::string>& description,
                                     float progress) {
    // Reports for another post, or where either local id is missing, are ignored.
    if (!post || !postModel_ || isNull(post->localId) || isNull(postModel_->localId) ||
        *post->localId != *postModel_->localId)
        return;
    // snprintf cuts longer text to fit the 256-byte buffer. Progress 0.4567 prints as 45.67%,
    // after the description, which is empty when missing.
    char text[256];
    std::snprintf(text, sizeof text, "发布中...(%s:%.2f%%)", description.value_or("").c_str(),
                  static_cast<double>(progress * 100.0f));
    updateProgress(text);
}
