/*
 * Builds the cover-frame chooser: an aspect-fill preview of the video, a translucent top bar with
 * back and finish buttons, and a strip of stills along the bottom with a yellow box over it. The
 * large preview layer and the small one inside the box both show the same player, so a single seek
 * updates both. Stills are requested one at a time. Each completion hops to the main queue,
 * inserts its still below the box and requests the next. After the last still, the box appears at
 * the left end. Dragging or tapping moves the box through synPicPreviewAtX, which turns its
 * position into a time and seeks there. Finishing grabs the frame at that time, writes it as a
 * JPEG and tells the delegate.
 */
#include "publish/ZVSelectVideoPicViewController.h"

#include <algorithm>
#include <cmath>

#include "app/ZVDirectoryManager.h"
#include "camera/ZVVideoTools.h"
#include "platform/av/Asset.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr double kTopBarHeight = 49;
// The gap between the tip label's bottom and the top of the strip.
constexpr double kTipAboveStrip = 21;

}  // namespace

ZVSelectVideoPicViewController::ZVSelectVideoPicViewController(std::string videoPath)
    : videoPath_(std::move(videoPath)) {}

// initViews must come first, because initPicList reads picItemWidth_ and the strip views.
void ZVSelectVideoPicViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::black());
    initViews();
    initPicList();
}

void ZVSelectVideoPicViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // Both bar states are remembered before being hidden, so viewWillDisappear restores them as
    // they were rather than forcing them visible.
    statusBarWasHidden_ = ui::Application::shared().isStatusBarHidden();
    ui::Application::shared().setStatusBarHidden(true);
    if (auto nav = navigationController()) {
        barWasHidden_ = nav->isNavigationBarHidden();
        nav->setNavigationBarHidden(true);
    }
}

void ZVSelectVideoPicViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(statusBarWasHidden_);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(barWasHidden_);
}

void ZVSelectVideoPicViewController::initViews() {
    auto self = std::static_pointer_cast<ZVSelectVideoPicViewController>(shared_from_this());
    std::weak_ptr<ZVSelectVideoPicViewController> weak = self;
    const double W = view()->bounds().width();
    const double H = view()->bounds().height();
    const gfx::Size video = ZVVideoTools::getVideoSize(videoPath_);
    // False when either side is 0. The preview then gets zero height and the stills become square.
    const bool hasSize = video.width > 0 && video.height > 0;

    avPlayer_ = av::Player::create(videoPath_);
    avPlayer_->setActionAtItemEnd(av::Player::ActionAtItemEnd::None);
    avPlayerLayer_ = ui::PlayerLayer::playerLayer(avPlayer_);
    avPlayerLayer_->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
    // The preview fills the width at the video's aspect and is centred vertically. With W 375, H
    // 667 and a 1280×720 video, it is 210.94 tall at y 228.03.
    const double previewHeight = hasSize ? W * video.height / video.width : 0;
    avPlayerLayer_->setFrame({0, (H - previewHeight) / 2, W, previewHeight});
    view()->layer()->addSublayer(avPlayerLayer_);

    auto topBar = std::make_shared<ui::View>(gfx::Rect{0, 0, W, kTopBarHeight});
    topBar->setBackgroundColor(colorWithHexColorString("000000", 0.8F));
    view()->addSubview(topBar);
    // The [&] capture only lives while initViews runs. The target lambda copies weak and action,
    // so it outlives this call.
    auto makeButton = [&](const char* image, void (ZVSelectVideoPicViewController::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setImage(gfx::Image::named(image));
        button->sizeToFit();
        setEnlargeEdgeWithTop(*button, 10, 10, 10, 10);
        button->addTarget(
            [weak, action](ui::Control&) {
                if (auto s = weak.lock()) ((*s).*action)();
            },
            ui::ControlEvents::TouchUpInside);
        topBar->addSubview(button);
        return button;
    };
    backButton_ = makeButton("arrowback", &ZVSelectVideoPicViewController::onClickLeftBtn);
    // The back button keeps its fitted size at 9,12; the finish button is placed 9 points from the
    // right edge.
    backButton_->setFrame({9, 12, backButton_->frame().width(), backButton_->frame().height()});
    finishButton_ =
        makeButton("coversetting_finish", &ZVSelectVideoPicViewController::onClickFinishBtn);
    const gfx::Size finish = finishButton_->frame().size;
    finishButton_->setFrame({W - 9 - finish.width, 12, finish.width, finish.height});
    auto title = std::make_shared<ui::Label>();
    title->setText("设置封面");
    title->setTextColor(gfx::Color::whiteColor());
    title->setFont(gfx::Font::systemFont(17));
    title->sizeToFit();
    title->setFrame(
        {(W - title->frame().width()) / 2, 14, title->frame().width(), title->frame().height()});
    topBar->addSubview(title);

    // One still high, flush with the bottom edge of the view.
    viewPicList_ = std::make_shared<ui::View>(gfx::Rect{0, H - kPicItemHeight, W, kPicItemHeight});
    view()->addSubview(viewPicList_);

    // One still is as wide as the video's aspect allows at 45 points high; a 720×1280 video gives
    // 720/1280×45 = 25.3125. The box is exactly one still wide.
    picItemWidth_ = hasSize ? video.width / video.height * kPicItemHeight : kPicItemHeight;
    viewSelectSpace_ = std::make_shared<ui::View>(gfx::Rect{0, 0, picItemWidth_, kPicItemHeight});
    viewSelectSpace_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    viewSelectSpace_->setHidden(true);
    auto pan = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto s = weak.lock()) s->panHandle(static_cast<ui::PanGestureRecognizer&>(g));
    });
    viewSelectSpace_->addGestureRecognizer(pan);
    // Inset by 1 point, so the yellow box behind it shows as a 1-point border. It takes no
    // touches, so the pan on the box still receives them.
    auto inner = std::make_shared<ui::View>(gfx::Rect{1, 1, picItemWidth_ - 2, kPicItemHeight - 2});
    inner->setBackgroundColor(gfx::Color::black());
    inner->setUserInteractionEnabled(false);
    // A second layer on the same player, so the box shows the frame under it without a seek of its
    // own.
    avPlayerLayerMin_ = ui::PlayerLayer::playerLayer(avPlayer_);
    avPlayerLayerMin_->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
    avPlayerLayerMin_->setFrame(inner->bounds());
    inner->layer()->addSublayer(avPlayerLayerMin_);
    viewSelectSpace_->addSubview(inner);
    viewPicList_->addSubview(viewSelectSpace_);

    // Above the strip: below it, at the screen's bottom edge, nobody would see it.
    tipLabel_ = std::make_shared<ui::Label>();
    tipLabel_->setText("拖动并选择画面设为封面");
    tipLabel_->setTextColor(colorWithHexColorString("787878", 1));
    tipLabel_->setFont(gfx::Font::systemFont(12));
    tipLabel_->sizeToFit();
    const gfx::Size tip = tipLabel_->frame().size;
    tipLabel_->setFrame({(W - tip.width) / 2,
                         viewPicList_->frame().minY() - kTipAboveStrip - tip.height, tip.width,
                         tip.height});
    view()->addSubview(tipLabel_);
}

void ZVSelectVideoPicViewController::initPicList() {
    const auto asset = av::Asset::open(videoPath_);
    if (!asset) return;  // no stills, no box: finishing asks for the frame at 0
    const av::MediaTime duration = asset->duration();
    // An invalid duration leaves 0, which places every still at time 0 and makes synPicPreviewAtX
    // skip seeking. The timescale keeps 600 unless the asset reports a positive one.
    duration_ = duration.isValid() ? duration.seconds() : 0;
    if (duration.isValid() && duration.timescale > 0) timescale_ = duration.timescale;
    // Enough stills to cover the width, with the last one possibly cut off. For W 375 and a still
    // width of 25.3125, the ratio 14.81 rounds up to 15.
    picCount_ = static_cast<int>(std::ceil(view()->bounds().width() / picItemWidth_));
    currentLoadPicIndex_ = 0;
    doLoadPicList();
}

void ZVSelectVideoPicViewController::doLoadPicList() {
    const int index = currentLoadPicIndex_;
    // Evenly spaced from 0. A 30 s video with 15 stills asks for 0, 2, 4 … 28 s.
    const double at = duration_ / picCount_ * index;
    std::weak_ptr<ZVSelectVideoPicViewController> weak =
        std::static_pointer_cast<ZVSelectVideoPicViewController>(shared_from_this());
    ZVVideoTools::thumbnailImageForVideo(
        videoPath_, at, [weak, index](gfx::ImagePtr image, std::optional<foundation::Error>) {
            // The completion may arrive off the main thread; views are touched only after the hop.
            // The index travels by value, so each still lands in its own slot.
            foundation::DispatchQueue::main().async([weak, index, image] {
                auto s = weak.lock();
                // If the screen is gone, the chain of requests stops here.
                if (!s) return;
                // A still that failed leaves its place empty; the strip goes on.
                if (image) {
                    const double w = s->picItemWidth_;
                    auto item =
                        std::make_shared<ui::ImageView>(gfx::Rect{index * w, 0, w, kPicItemHeight});
                    item->setImage(image);
                    item->setContentMode(ui::ContentMode::ScaleAspectFill);
                    item->setClipsToBounds(true);
                    item->setTag(index);
                    item->setUserInteractionEnabled(true);
                    std::weak_ptr<ZVSelectVideoPicViewController> again = s;
                    item->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
                        [again, index](ui::GestureRecognizer&) {
                            if (auto t = again.lock()) t->onItemPicClick(index);
                        }));
                    // Inserted below the box, so the box stays on top even after it has been
                    // shown.
                    s->viewPicList_->insertSubviewBelow(item, s->viewSelectSpace_.get());
                }
                // The index advances even for a failed still, so one bad frame does not stall the
                // strip.
                s->currentLoadPicIndex_ = index + 1;
                if (s->currentLoadPicIndex_ < s->picCount_) {
                    s->doLoadPicList();
                } else {
                    // Shows the box for the first time at the left end, which is time 0.
                    s->synPicPreviewAtX(0);
                }
            });
        });
}

void ZVSelectVideoPicViewController::synPicPreviewAtX(double x) {
    const double W = view()->bounds().width();
    const double w = picItemWidth_;
    // The centre is kept half a still from either edge. The max stops the upper bound from falling
    // below the lower when the view is narrower than one still.
    x = std::clamp(x, w / 2, std::max(w / 2, W - w / 2));
    gfx::Point center = viewSelectSpace_->center();
    center.x = x;
    viewSelectSpace_->setCenter(center);
    viewSelectSpace_->setHidden(false);
    viewPicList_->bringSubviewToFront(viewSelectSpace_.get());
    // This maps the box's left edge onto 0…1 across the free width. With W 375, w 25.3125 and x
    // 200, the ratio is 187.34/349.69 = 0.5357, which is 16.07 s of a 30 s video.
    double ratio = W > w ? (x - w / 2) / (W - w) : 0;
    // At the right end, the ratio is pulled back to 0.99 so the seek lands short of the video's
    // end.
    if (ratio == 1) ratio = 0.99;
    // The box still moves and shows without a duration, but selectedTime_ keeps its old value.
    if (duration_ <= 0) return;
    selectedTime_ = ratio * duration_;
    avPlayer_->seek(av::MediaTime::fromSeconds(selectedTime_, timescale_));
}

void ZVSelectVideoPicViewController::onItemPicClick(int index) {
    // Centres the box on the tapped still; index 3 with w 25.3125 gives x 88.59.
    synPicPreviewAtX(index * picItemWidth_ + picItemWidth_ / 2);
}

void ZVSelectVideoPicViewController::panHandle(ui::PanGestureRecognizer& pan) {
    // The translation is cumulative from the start of the gesture. draggingX_ holds the last value
    // seen, so each step applies only the change since then.
    const double x = pan.translationInView(pan.view().get()).x;
    switch (pan.state()) {
        case ui::GestureState::Began:
            draggingX_ = x;
            break;
        case ui::GestureState::Changed:
        case ui::GestureState::Ended:
            // Ended also applies its final change. The truncation drops each step's fraction of a
            // point, and draggingX_ takes the full value, so those fractions are lost rather than
            // carried.
            synPicPreviewAtX(viewSelectSpace_->center().x + std::trunc(x - draggingX_));
            draggingX_ = x;
            break;
        default:
            break;
    }
}

void ZVSelectVideoPicViewController::onClickLeftBtn() {
    // Leaves without telling the delegate, so the publish screen keeps its cover.
    dismissViewController(true);
}

void ZVSelectVideoPicViewController::onClickFinishBtn() {
    // Blocks further taps while the frame is being made. It is not cleared again, because every
    // outcome dismisses the screen.
    if (finishing_) return;
    finishing_ = true;
    std::weak_ptr<ZVSelectVideoPicViewController> weak =
        std::static_pointer_cast<ZVSelectVideoPicViewController>(shared_from_this());
    ZVVideoTools::thumbnailImageForVideo(
        videoPath_, selectedTime_, [weak](gfx::ImagePtr image, std::optional<foundation::Error>) {
            std::string path;
            // This runs on the completion's thread. path stays empty if there is no image, no JPEG
            // data or a failed write; each of those ends with no delegate call.
            if (image)
                if (const auto data = image->jpegData(1.0)) {
                    const std::string file =
                        ZVDirectoryManager::sharedDirectoryManager().imageCacheNewFile(false,
                                                                                       "jpg");
                    if (foundation::FileManager::writeAtomically(
                            file, std::string_view(reinterpret_cast<const char*>(data->data()),
                                                   data->size())))
                        path = file;
                }
            foundation::DispatchQueue::main().async([weak, path, image] {
                auto s = weak.lock();
                if (!s) return;
                // Without a written frame the publish screen keeps its cover: nothing is told.
                if (!path.empty())
                    if (auto d = s->delegate()) d->onFinish(*s, path, image);
                // Dismissed whenever the screen is still alive, whether or not a frame was
                // written.
                s->dismissViewController(true);
            });
        });
}
