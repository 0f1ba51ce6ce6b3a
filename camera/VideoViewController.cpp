#include "camera/VideoViewController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"

namespace {

constexpr const char* kFileScheme = "file://";

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

VideoViewController::VideoViewController(const std::string& videoUrl)
    : videoUrl_(schemedUrl(videoUrl)) {}

VideoViewController::VideoViewController(
    const std::string& videoUrl,
    std::optional<std::vector<ZVVoiceSpeechResult>> speechDetectResultList)
    : videoUrl_(schemedUrl(videoUrl)), speechDetectResultList_(std::move(speechDetectResultList)) {}

VideoViewController::VideoViewController(const std::string& videoUrl, const std::string& audioUrl)
    : videoUrl_(schemedUrl(videoUrl)), audioUrl_(schemedUrl(audioUrl)) {}

VideoViewController::~VideoViewController() {
    if (textTimer_) textTimer_->invalidate();
}

std::string VideoViewController::schemedUrl(const std::string& url) {
    if (startsWith(url, "http://") || startsWith(url, kFileScheme)) return url;
    return kFileScheme + url;
}

std::string VideoViewController::playablePath(const std::string& url) {
    return startsWith(url, kFileScheme) ? url.substr(std::string(kFileScheme).size()) : url;
}

void VideoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::black());
    auto weak = std::weak_ptr<VideoViewController>(
        std::static_pointer_cast<VideoViewController>(shared_from_this()));

    if (audioUrl_) {
        // When creation fails the video still plays, just without the extra audio.
        audioPlayer_ = av::AudioPlayer::create(playablePath(*audioUrl_));
        if (audioPlayer_) {
            audioPlayer_->setDelegate(weak);
            audioPlayer_->prepareToPlay();
            audioPlayer_->play();
        }
    }

    avPlayer_ = av::Player::create(playablePath(videoUrl_));
    // With no action at the end, the player stays on its last frame, and the end notification
    // registered below closes the screen.
    avPlayer_->setActionAtItemEnd(av::Player::ActionAtItemEnd::None);
    avPlayerLayer_ = ui::PlayerLayer::playerLayer(avPlayer_);
    avPlayerLayer_->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
    endObservation_ = foundation::NotificationCenter::defaultCenter().addObserver(
        av::kPlayerItemDidPlayToEndTimeNotification, avPlayer_->currentItem().get(),
        [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->playerItemDidReachEnd();
        });

    const gfx::Size screen = ui::Screen::main().size();
    // The width is used for both sides, so the video fills a square at the top; aspect fill crops
    // whatever does not fit.
    avPlayerLayer_->setFrame({0, 0, screen.width, screen.width});
    view()->layer()->addSublayer(avPlayerLayer_);

    view()->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->viewTapped();
        }));

    labelText_ = std::make_shared<ui::Label>(gfx::Rect{0, screen.height - 60, screen.width, 60});
    labelText_->setTextAlignment(gfx::TextAlignment::Center);
    labelText_->setBackgroundColor(colorWithHexColorString("000000", 0.3f));
    labelText_->setTextColor(gfx::Color::whiteColor());
    labelText_->setFont(gfx::Font::systemFont(20));
    // The strip is added for any speech list, even an empty one, but the timer below starts only
    // when the list has entries.
    if (speechDetectResultList_) view()->addSubview(labelText_);

    avPlayer_->play();

    if (speechDetectResultList_ && !speechDetectResultList_->empty()) {
        textTimer_ = foundation::Timer::scheduled(0.01, true, [weak](foundation::Timer&) {
            if (auto self = weak.lock()) self->updateText();
        });
        // Runs updateText once at once instead of waiting for the first 10 ms tick.
        textTimer_->fire();
    }
}

void VideoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (avPlayer_) avPlayer_->play();
}

void VideoViewController::playerItemDidReachEnd() {
    stopTimer();
    dismissViewController(false);
}

void VideoViewController::viewTapped() {
    if (avPlayer_) avPlayer_->pause();
    // The player is paused before dismissing, because a tap can come while the video is still
    // running.
    stopTimer();
    dismissViewController(false);
}

void VideoViewController::stopTimer() {
    if (textTimer_) textTimer_->invalidate();
    textTimer_.reset();
}
