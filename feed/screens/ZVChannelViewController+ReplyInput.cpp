// The channel page's reply input: the owner answers a board comment with
// text, sent by the keyboard's send key, or with a held-to-talk recording,
// reviewed in a small panel and sent with its "发送" button. The answered
// comment shows just above the bottom bar, and both follow the keyboard.
#include <filesystem>
#include <utility>

#include "app/ZVDirectoryManager.h"
#include "app/ZVHelp.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVCommentView.h"
#include "feed/screens/ZVPostCellRespondComment.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPermissionTool.h"

namespace {

// Height of the reply bar; the switch icon is centred in it, so a 30-point icon sits at y 7.
constexpr double kBarHeight = 44;
// Height of the recording card; the play button and the wave image are centred vertically in it.
constexpr double kPanelHeight = 78;
constexpr double kSendWidth = 75;
constexpr double kTimeY = 21;

gfx::Color hex(const char* text, float alpha = 1) {
    return colorWithHexColorString(text, alpha);
}

// Recording start and stop are stamped with this clock. Their difference is read as seconds when
// formatted and multiplied by 1000 for the upload.
double now() {
    return foundation::RunLoop::main().now();
}

// The recording's format: AAC in MPEG-4, 16 kHz, two channels, high quality.
av::AudioSettings recordSettings() {
    av::AudioSettings settings;
    settings.format = av::AudioFormatId::Aac;
    settings.sampleRate = 16000;
    settings.channels = 2;
    settings.encoderQuality = av::kAudioQualityHigh;
    return settings;
}

// An empty path, which publishVoiceRespond leaves behind, deletes nothing. The error_code overload
// turns a missing file or a failed delete into a silent no-op.
void removeFile(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

}  // namespace

// ---- Answering a comment

void ZVChannelViewController::onReplyComment(
    const std::shared_ptr<ZVChannelCommentModel>& comment) {
    if (!comment) return;
    // The board is the right menu, so it closes, animated, before the bar opens over the page.
    if (auto nav = baseNavigation_.lock(); nav && nav->isMenuOpen()) nav->closeMenuWithCompletion();
    // Both the text send and the voice send answer this stored comment.
    replyCommentModel_ = comment;
    const auto [W, H] = ui::Screen::main().size();
    const double h = ZVCommentView::getHeight(*comment);
    // Before the keyboard arrives, the comment sits 60 points above the screen bottom: with H 812
    // and h 50 it starts at y 702, and keyboardShow then moves it above the bar.
    const gfx::Rect frame{0, H - h - 60, W, h};
    if (!commentView_) {
        commentView_ = std::make_shared<ZVCommentView>(frame);
        view()->addSubview(commentView_);
    } else {
        commentView_->setFrame(frame);
    }
    commentView_->setCommentModel(comment);
    commentView_->setHidden(false);
    view()->bringSubviewToFront(commentView_.get());
    showMessageInputView();
}

// ---- The bar

void ZVChannelViewController::initMessageInputView() {
    // Everything is built once, guarded by the bar view; later calls only show the bar again and
    // hide the record button.
    if (!viewInputSpace_) {
        std::weak_ptr<ZVChannelViewController> weak =
            std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
        auto& centre = foundation::NotificationCenter::defaultCenter();
        // The observers hold the page only weakly, and their tokens are kept until
        // uninitMessageInputView drops them.
        keyboardShowToken_ = centre.addObserver(ui::kKeyboardWillShowNotification, {},
                                                [weak](const foundation::Notification& n) {
                                                    if (auto page = weak.lock())
                                                        page->keyboardShow(n);
                                                });
        keyboardHideToken_ = centre.addObserver(ui::kKeyboardWillHideNotification, {},
                                                [weak](const foundation::Notification& n) {
                                                    if (auto page = weak.lock())
                                                        page->keyboardHide(n);
                                                });
        const auto [W, H] = ui::Screen::main().size();
        // The bar starts at y H, just below the screen, and comes into view only when keyboardShow
        // moves it above the keyboard.
        viewInputSpace_ = std::make_shared<ui::View>(gfx::Rect{0, H, W, kBarHeight});
        viewInputSpace_->setBackgroundColor(gfx::Color::whiteColor());
        view()->addSubview(viewInputSpace_);

        // Turns a member function into a control action that captures only the weak page and locks
        // it before calling, so the buttons do not keep the page alive.
        auto on = [weak](void (ZVChannelViewController::*action)()) {
            return [weak, action](ui::Control&) {
                if (auto page = weak.lock()) ((*page).*action)();
            };
        };
        auto voiceIcon = gfx::Image::named("voicereply_voiceicon");
        const gfx::Size icon = voiceIcon ? voiceIcon->size() : gfx::Size{};
        btnSwitchVoiceAndText_ = std::make_shared<ui::Button>(
            gfx::Rect{6, (kBarHeight - icon.height) / 2, icon.width, icon.height});
        btnSwitchVoiceAndText_->setImage(voiceIcon);
        // The tag holds the bar's mode; onInputSwitchVoiceAndText reads it to decide which way to
        // switch.
        btnSwitchVoiceAndText_->setTag(TextInput);
        btnSwitchVoiceAndText_->addTarget(on(&ZVChannelViewController::onInputSwitchVoiceAndText),
                                          ui::ControlEvents::TouchUpInside);
        viewInputSpace_->addSubview(btnSwitchVoiceAndText_);

        // The text input fills the bar from the switch button's right edge to the screen edge.
        const double right = btnSwitchVoiceAndText_->frame().maxX();
        messageInputView_ =
            ZVMessageInputView::create({right, 0, W - right, kBarHeight}, false, false);
        messageInputView_->setDelegate(std::static_pointer_cast<ZVMessageInputViewDelegate>(
            std::static_pointer_cast<ZVChannelViewController>(shared_from_this())));
        messageInputView_->textView()->traits().returnKeyType = ui::ReturnKeyType::Send;
        viewInputSpace_->addSubview(messageInputView_);

        // The hold-to-talk button covers the text input's area, inset 6 on each side and 32 high,
        // so it is centred in the 44-point bar.
        btnRecordVoice_ =
            std::make_shared<ui::Button>(gfx::Rect{right + 6, 6, W - (right + 12), 32});
        btnRecordVoice_->setBackgroundColor(hex("f3f3f3"));
        btnRecordVoice_->setTitle("按住 说话");
        btnRecordVoice_->setTitleColor(gfx::Color::black());
        btnRecordVoice_->titleLabel()->setFont(gfx::Font::systemFont(12));
        btnRecordVoice_->layer()->setCornerRadius(3);
        btnRecordVoice_->setClipsToBounds(true);
        btnRecordVoice_->layer()->setBorderColor(hex("dedede"));
        btnRecordVoice_->layer()->setBorderWidth(0.5);
        setEnlargeEdgeWithTop(*btnRecordVoice_, 10, 0, 10, 0);
        btnRecordVoice_->addTarget(on(&ZVChannelViewController::onVoiceRecordStart),
                                   ui::ControlEvents::TouchDown);
        // A release inside or outside the button ends the recording, so sliding a finger off the
        // button still stops it.
        btnRecordVoice_->addTarget(
            on(&ZVChannelViewController::onVoiceRecordEnd),
            ui::ControlEvents::TouchUpInside | ui::ControlEvents::TouchUpOutside);
        viewInputSpace_->addSubview(btnRecordVoice_);
    }
    viewInputSpace_->setHidden(false);
    btnRecordVoice_->setHidden(true);
}

// Editing stops and the keyboard observers are dropped, so keyboard moves no longer reposition the
// bar; the views stay in place.
void ZVChannelViewController::uninitMessageInputView() {
    if (messageInputView_) messageInputView_->textView()->setEditable(false);
    keyboardShowToken_.reset();
    keyboardHideToken_.reset();
}

// Every call returns the bar to text mode and focuses the text view. The page swipe and the
// back-swipe are turned off so that sideways drags while typing are not taken as navigation.
void ZVChannelViewController::showMessageInputView() {
    initMessageInputView();
    messageInputView_->setHidden(false, true);
    messageInputView_->textView()->becomeFirstResponder();
    viewInputSpace_->setHidden(false);
    view()->bringSubviewToFront(viewInputSpace_.get());
    btnRecordVoice_->setHidden(true);
    btnSwitchVoiceAndText_->setTag(TextInput);
    btnSwitchVoiceAndText_->setImage(gfx::Image::named("voicereply_voiceicon"));
    if (auto nav = baseNavigation_.lock()) {
        nav->setEnableSwipeGesture(false);
        nav->interactivePopGestureRecognizer()->setEnabled(false);
    }
}

// The clear flag is passed to the input view's own hide. The answered comment and the record panel
// are destroyed outright, so the next reply or recording builds them again.
void ZVChannelViewController::hideMessageInputView(bool clear) {
    if (messageInputView_) {
        auto& text = *messageInputView_->textView();
        if (text.isFirstResponder()) text.resignFirstResponder();
        messageInputView_->setHidden(true, clear);
        messageInputView_->setCurrentInputType(0);
        viewInputSpace_->setHidden(true);
    }
    if (commentView_) {
        commentView_->removeFromSuperview();
        commentView_.reset();
    }
    if (voiceRecordProgressBackground_) {
        voiceRecordProgressBackground_->removeFromSuperview();
        voiceRecordProgressBackground_.reset();
        voiceRecordProgressSpace_.reset();
    }
    // The navigation controller's own back-swipe stays off.
    if (auto nav = baseNavigation_.lock(); nav && nav->righMenu()) nav->setEnableSwipeGesture(true);
}

void ZVChannelViewController::messageInputViewHideForClick() {
    hideMessageInputView(true);
}

// The bar's bottom is aligned to the keyboard's top, converted from window coordinates, with the
// comment stacked directly above the bar: a keyboard top at 500 puts the bar at 456 and a 50-high
// comment at 406.
void ZVChannelViewController::keyboardShow(const foundation::Notification& note) {
    if (!viewInputSpace_) return;
    const gfx::Rect* end = note.userInfo.get<gfx::Rect>(ui::kKeyboardFrameEndUserInfoKey);
    if (!end) return;
    const double duration = note.userInfo.doubleValue(ui::kKeyboardAnimationDurationUserInfoKey);
    const double top = view()->convertRectFromView(*end, nullptr).y();
    auto bar = viewInputSpace_;
    auto comment = commentView_;
    ui::View::animate(duration, [bar, comment, top] {
        auto frame = bar->frame();
        frame.origin.y = top - frame.height();
        bar->setFrame(frame);
        if (comment) {
            auto c = comment->frame();
            c.origin.y = frame.y() - c.height();
            comment->setFrame(c);
        }
    });
}

void ZVChannelViewController::keyboardHide(const foundation::Notification& note) {
    // The keyboard's top is then the view's bottom: the bar rests there.
    keyboardShow(note);
}

// ---- Text

void ZVChannelViewController::didSendTextAction(ZVMessageInputView&, ui::TextView& textView) {
    // The keyboard is dismissed first; a text that isNull rejects then sends nothing and leaves
    // the bar open.
    textView.resignFirstResponder();
    const std::string text = textView.text();
    if (isNull(text)) return;
    // A text answer carries no file, type 0 and length 0.
    ZVPostChannelManager::sharedInstance().publishRespondComment(replyCommentModel_, channelId_,
                                                                 text, std::nullopt, 0, 0);
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The rest runs on a later main-queue turn through a weak page and does nothing if the page is
    // gone by then.
    foundation::DispatchQueue::main().async([weak] {
        auto page = weak.lock();
        if (!page) return;
        // A page opened at a post does not show added posts by itself.
        if (page->placeholderPost_) page->loadData();
        page->hideMessageInputView(true);
    });
}

// ---- Voice or text

void ZVChannelViewController::onInputSwitchVoiceAndText() {
    if (!btnSwitchVoiceAndText_) return;
    auto& text = *messageInputView_->textView();
    // Going to voice keeps the typed text, because the hide does not clear it, and dismisses the
    // keyboard, so keyboardHide brings the bar back to the bottom.
    if (btnSwitchVoiceAndText_->tag() == TextInput) {
        btnSwitchVoiceAndText_->setTag(VoiceInput);
        btnSwitchVoiceAndText_->setImage(gfx::Image::named("voicereply_keyboardicon"));
        if (text.isFirstResponder()) text.resignFirstResponder();
        messageInputView_->setHidden(true, false);
        btnRecordVoice_->setHidden(false);
        return;
    }
    // Going back to text also cancels any recording under review, which stops its playback and
    // deletes its file.
    btnSwitchVoiceAndText_->setTag(TextInput);
    btnSwitchVoiceAndText_->setImage(gfx::Image::named("voicereply_voiceicon"));
    messageInputView_->setHidden(false, false);
    if (!text.isFirstResponder()) text.becomeFirstResponder();
    btnRecordVoice_->setHidden(true);
    onClickVoiceRecordCancel();
}

// ---- Recording

void ZVChannelViewController::onVoiceRecordStart() {
    // Without microphone permission only an alert is shown; isVoiceRecording_ stays false, so
    // onVoiceRecordEnd ignores the coming release.
    if (!ZVPermissionTool::canRecord()) {
        auto alert = std::make_shared<ui::AlertView>("", ZVPermissionTool::kMicrophoneAlertMessage,
                                                     std::weak_ptr<ui::AlertViewDelegate>(),
                                                     ZVPermissionTool::kMicrophoneAlertButton);
        alert->show();
        return;
    }
    // The recorder and its file path are made together and kept across takes; publishVoiceRespond
    // and stopRecorder drop the recorder, so the next take gets a new file.
    if (!voiceRecorder_) {
        voiceRecordFilePath_ =
            ZVDirectoryManager::sharedDirectoryManager().audioCacheNewFile(false, "m4a");
        voiceRecorder_ = av::AudioRecorder::create(voiceRecordFilePath_, recordSettings());
        if (voiceRecorder_) {
            voiceRecorder_->setDelegate(std::static_pointer_cast<av::AudioRecorderDelegate>(
                std::static_pointer_cast<ZVChannelViewController>(shared_from_this())));
            voiceRecorder_->setMeteringEnabled(true);
        }
    }
    // Any earlier take at this path is deleted before recording over it.
    removeFile(voiceRecordFilePath_);
    auto& session = av::AudioSession::shared();
    session.setCategory(av::AudioSession::Category::PlayAndRecord);
    session.setActive(true);
    // All three steps must succeed for the panel and the timer to appear; any failure, including a
    // recorder that could not be made, shows a short text notice instead.
    if (voiceRecorder_ && voiceRecorder_->prepareToRecord() && voiceRecorder_->record()) {
        showRecordUI();
        startVoiceRecordTimer();
        return;
    }
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ui::ProgressHUD::Mode::Text);
    hud->setLabelText("录制失败，请重试");
    hud->hide(true, 1);
}

// Builds a dimming layer over the whole screen and, on it, a white card with the play button,
// wave, send column and cancel button; showRecordUI calls it only while no panel exists.
void ZVChannelViewController::makeRecordPanel() {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    auto on = [weak](void (ZVChannelViewController::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    const auto [W, H] = ui::Screen::main().size();
    const double w = W - 20;
    voiceRecordProgressBackground_ = std::make_shared<ui::View>(gfx::Rect{0, 0, W, H});
    voiceRecordProgressBackground_->setBackgroundColor(hex("000000", 0.3f));
    view()->addSubview(voiceRecordProgressBackground_);

    // The card sits 12 points above the answered comment, or above the bar when there is none: a
    // comment at y 406 puts the card at 406 - 12 - 78 = 316.
    const double top = commentView_ ? commentView_->frame().y() : viewInputSpace_->frame().y();
    voiceRecordProgressSpace_ =
        std::make_shared<ui::View>(gfx::Rect{10, top - 12 - kPanelHeight, w, kPanelHeight});
    voiceRecordProgressSpace_->setBackgroundColor(gfx::Color::whiteColor());
    voiceRecordProgressSpace_->layer()->setCornerRadius(5);
    voiceRecordProgressBackground_->addSubview(voiceRecordProgressSpace_);

    auto play = gfx::Image::named("voicereply_play");
    auto wave = gfx::Image::named("voicereply_wave01");
    const gfx::Size P = play ? play->size() : gfx::Size{};
    const gfx::Size Q = wave ? wave->size() : gfx::Size{};
    // The value g is the equal gap before the play button, between it and the wave, and after the
    // wave. With w 355, a 30-wide play icon and a 60-wide wave, g is 63.3 and the wave ends at
    // 280, the send column's left edge.
    const double g = (w - P.width - Q.width - kSendWidth) / 3;
    btnVoiceRecordPlay_ = std::make_shared<ui::Button>(
        gfx::Rect{g, (kPanelHeight - P.height) / 2, P.width, P.height});
    btnVoiceRecordPlay_->setImage(play);
    btnVoiceRecordPlay_->addTarget(on(&ZVChannelViewController::onClickPlayRecordVoice),
                                   ui::ControlEvents::TouchUpInside);
    voiceRecordProgressSpace_->addSubview(btnVoiceRecordPlay_);

    imageViewVoiceRecordWave_ = std::make_shared<ui::ImageView>(gfx::Rect{
        btnVoiceRecordPlay_->frame().maxX() + g, (kPanelHeight - Q.height) / 2, Q.width, Q.height});
    imageViewVoiceRecordWave_->setImage(wave);
    // The wave cycles through the respond-comment cell's frames, one cycle per second.
    imageViewVoiceRecordWave_->setAnimationImages(ZVPostCellRespondComment::waveImages());
    imageViewVoiceRecordWave_->setAnimationDuration(1);
    voiceRecordProgressSpace_->addSubview(imageViewVoiceRecordWave_);

    auto divider = std::make_shared<ui::View>(gfx::Rect{w - 76, 0, 0.5, kPanelHeight});
    divider->setBackgroundColor(hex("dedede"));
    voiceRecordProgressSpace_->addSubview(divider);

    btnPublishVoice_ =
        std::make_shared<ui::Button>(gfx::Rect{w - kSendWidth, 0, kSendWidth, kPanelHeight});
    btnPublishVoice_->addTarget(on(&ZVChannelViewController::publishVoiceRespond),
                                ui::ControlEvents::TouchUpInside);
    voiceRecordProgressSpace_->addSubview(btnPublishVoice_);
    labelVoiceRecordTime_ = std::make_shared<ui::Label>();
    labelVoiceRecordTime_->setTextColor(hex("6c6c6c"));
    labelVoiceRecordTime_->setFont(
        gfx::Font::withName("HelveticaNeue-Light", 15).value_or(gfx::Font::systemFont(15)));
    btnPublishVoice_->addSubview(labelVoiceRecordTime_);
    labelPublishVoice_ = std::make_shared<ui::Label>();
    labelPublishVoice_->setFont(gfx::Font::systemFont(15));
    btnPublishVoice_->addSubview(labelPublishVoice_);

    auto close = gfx::Image::named("voicereply_close");
    btnVoiceRecordCancel_ = std::make_shared<ui::Button>();
    btnVoiceRecordCancel_->setImage(close);
    btnVoiceRecordCancel_->sizeToFit();
    const auto c = btnVoiceRecordCancel_->frame().size;
    // The cancel button lives in the full-screen layer, centred on the card's top edge at x 4, so
    // half of it sticks out above the card.
    btnVoiceRecordCancel_->setFrame(
        {4, voiceRecordProgressSpace_->frame().y() - c.height / 2, c.width, c.height});
    btnVoiceRecordCancel_->addTarget(on(&ZVChannelViewController::onClickVoiceRecordCancel),
                                     ui::ControlEvents::TouchUpInside);
    voiceRecordProgressBackground_->addSubview(btnVoiceRecordCancel_);
}

// Switches the hold button to its recording look and sets isVoiceRecording_, which
// onVoiceRecordEnd requires before it ends anything.
void ZVChannelViewController::showRecordUI() {
    btnRecordVoice_->setTitle("松开 结束");
    btnRecordVoice_->setBackgroundColor(hex("e2e2e2"));
    isVoiceRecording_ = true;
    if (!voiceRecordProgressBackground_) makeRecordPanel();
    voiceRecordProgressBackground_->setHidden(false);
    // The dimming comes to the front first and the bar and answered comment after it, so both stay
    // visible above the dimming.
    view()->bringSubviewToFront(voiceRecordProgressBackground_.get());
    view()->bringSubviewToFront(viewInputSpace_.get());
    if (commentView_) view()->bringSubviewToFront(commentView_.get());
    // While recording, cancel is hidden, play is disabled with its grey image for that state, and
    // send stays disabled until the release.
    btnVoiceRecordCancel_->setHidden(true);
    voiceRecordProgressSpace_->setHidden(false);
    btnVoiceRecordPlay_->setEnabled(false);
    btnVoiceRecordPlay_->setImage(gfx::Image::named("voicereply_play"));
    btnVoiceRecordPlay_->setImage(gfx::Image::named("voicereply_play_grey"),
                                  ui::ControlState::Disabled);
    imageViewVoiceRecordWave_->startAnimating();
    labelVoiceRecordTime_->setText("00:00");
    layoutRecordTime();
    setRecordStatus("录制中", "6c6c6c");
    btnPublishVoice_->setEnabled(false);
}

// Sizes the time label to its text and centres it in the send column, so a 45-wide label sits at x
// 15.
void ZVChannelViewController::layoutRecordTime() {
    labelVoiceRecordTime_->sizeToFit();
    const auto size = labelVoiceRecordTime_->frame().size;
    labelVoiceRecordTime_->setFrame(
        {(kSendWidth - size.width) / 2, kTimeY, size.width, size.height});
}

// The status label is centred 5 points below the time label, so layoutRecordTime must have placed
// that label first.
void ZVChannelViewController::setRecordStatus(const std::string& text, const char* colour) {
    labelPublishVoice_->setText(text);
    labelPublishVoice_->setTextColor(hex(colour));
    labelPublishVoice_->sizeToFit();
    const auto size = labelPublishVoice_->frame().size;
    labelPublishVoice_->setFrame({(kSendWidth - size.width) / 2,
                                  labelVoiceRecordTime_->frame().maxY() + 5, size.width,
                                  size.height});
}

void ZVChannelViewController::startVoiceRecordTimer() {
    if (voiceRecordTimer_) voiceRecordTimer_->invalidate();
    voiceRecordStartTime_ = now();
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // Ticks every 0.3 seconds while the hold lasts; firing it immediately shows the start time
    // without waiting for the first tick.
    voiceRecordTimer_ = foundation::Timer::scheduled(0.3, true, [weak](foundation::Timer&) {
        if (auto page = weak.lock()) page->updateVoiceRecordTimer();
    });
    voiceRecordTimer_->fire();
}

void ZVChannelViewController::updateVoiceRecordTimer() {
    if (!labelVoiceRecordTime_) return;
    labelVoiceRecordTime_->setText(
        ZVHelp::secondFormat(static_cast<long>(now() - voiceRecordStartTime_)));
    layoutRecordTime();
}

void ZVChannelViewController::stopVoiceRecordTimer() {
    // The stop time is stamped even without a timer, since the length check and the upload length
    // both read it.
    voiceRecordStopTime_ = now();
    if (!voiceRecordTimer_) return;
    voiceRecordTimer_->invalidate();
    voiceRecordTimer_.reset();
}

void ZVChannelViewController::onVoiceRecordEnd() {
    // The hold button's look resets on every release, even one that ends nothing.
    btnRecordVoice_->setTitle("按住 说话");
    btnRecordVoice_->setBackgroundColor(hex("f3f3f3"));
    // A release after a refused start ends nothing.
    if (!isVoiceRecording_) return;
    isVoiceRecording_ = false;
    if (voiceRecorder_) voiceRecorder_->stop();
    stopVoiceRecordTimer();
    const double d = voiceRecordStopTime_ - voiceRecordStartTime_;
    // Only a take longer than kMinRecording goes to review, with cancel, playback and send
    // enabled; a shorter one only hides the panel, and its file stays until the next start deletes
    // it.
    if (d > kMinRecording) {
        btnVoiceRecordCancel_->setHidden(false);
        btnVoiceRecordPlay_->setEnabled(true);
        imageViewVoiceRecordWave_->stopAnimating();
        setRecordStatus("发送", "000000");
        btnPublishVoice_->setEnabled(true);
    } else if (voiceRecordProgressBackground_) {
        voiceRecordProgressBackground_->setHidden(true);
    }
    // Output is routed to the speaker so the review playback is heard aloud.
    av::AudioSession::shared().overrideOutputAudioPort(av::AudioSession::PortOverride::Speaker);
}

void ZVChannelViewController::publishVoiceRespond() {
    // The next recording gets a new file; this one stays for the upload.
    voiceRecorder_.reset();
    if (voicePlayer_) voicePlayer_->stop();
    voicePlayer_.reset();
    if (voiceRecordProgressBackground_) voiceRecordProgressBackground_->setHidden(true);
    hideMessageInputView(true);
    // Length in milliseconds: 3.25 seconds become 3250.
    const auto ms = static_cast<long long>((voiceRecordStopTime_ - voiceRecordStartTime_) * 1000);
    // The reply owns the file from here (a failed one is sent again from it):
    // a later cancel or mode switch must not delete it.
    const std::string path = std::exchange(voiceRecordFilePath_, std::string());
    // A voice answer carries no text, the file path and type 2.
    ZVPostChannelManager::sharedInstance().publishRespondComment(replyCommentModel_, channelId_,
                                                                 std::nullopt, path, 2, ms);
}

// Discards the take: playback stops, the panel hides and the file is deleted, while the path
// string stays for the next take; after a send the path is empty and nothing is deleted.
void ZVChannelViewController::onClickVoiceRecordCancel() {
    if (voicePlayer_) voicePlayer_->stop();
    voicePlayer_.reset();
    if (voiceRecordProgressBackground_) voiceRecordProgressBackground_->setHidden(true);
    removeFile(voiceRecordFilePath_);
}

// The timer always stops; the rest runs only while the recorder is actually recording, and
// dropping the recorder makes the next start create a new file.
void ZVChannelViewController::stopRecorder() {
    stopVoiceRecordTimer();
    if (!voiceRecorder_ || !voiceRecorder_->isRecording()) return;
    voiceRecorder_->stop();
    voiceRecorder_.reset();
    // The hold is over: its panel must not wait for a release that never comes.
    isVoiceRecording_ = false;
    if (voiceRecordProgressBackground_) voiceRecordProgressBackground_->setHidden(true);
    btnRecordVoice_->setTitle("按住 说话");
    btnRecordVoice_->setBackgroundColor(hex("f3f3f3"));
}

// ---- Playing the recording back

void ZVChannelViewController::onClickPlayRecordVoice() {
    // A tap during playback pauses it, restores the play icon and stills the wave.
    if (voicePlayer_ && voicePlayer_->isPlaying()) {
        voicePlayer_->pause();
        btnVoiceRecordPlay_->setImage(gfx::Image::named("voicereply_play"));
        imageViewVoiceRecordWave_->stopAnimating();
        return;
    }
    // A new player each time: after a pause it starts from the beginning.
    auto player = av::AudioPlayer::create(voiceRecordFilePath_);
    // A player that cannot be made or started leaves the panel as it was.
    if (!player) return;
    player->setDelegate(std::static_pointer_cast<av::AudioPlayerDelegate>(
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this())));
    player->setVolume(1.0f);
    if (!player->prepareToPlay() || !player->play()) return;
    if (voicePlayer_) voicePlayer_->stop();
    voicePlayer_ = player;
    btnVoiceRecordPlay_->setImage(gfx::Image::named("voicereply_stop"));
    imageViewVoiceRecordWave_->startAnimating();
}

void ZVChannelViewController::audioPlayerDidFinishPlaying(av::AudioPlayer& player, bool) {
    // Reports from a player that is no longer the current one are ignored, so a replaced player
    // does not reset the icon.
    if (&player != voicePlayer_.get() || !btnVoiceRecordPlay_) return;
    btnVoiceRecordPlay_->setImage(gfx::Image::named("voicereply_play"));
    imageViewVoiceRecordWave_->stopAnimating();
}

void ZVChannelViewController::audioPlayerDecodeErrorDidOccur(av::AudioPlayer& player,
                                                             const foundation::Error&) {
    audioPlayerDidFinishPlaying(player, false);
}
