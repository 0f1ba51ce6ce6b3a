/*
 * Handles the camera screen's ways in and out. These are creating or reopening a draft remix,
 * rebuilding the recorded pieces from a reopened remix, closing with a save prompt, running the
 * first-run guide, and importing a movie from the photo library to go straight to publishing. Each
 * new draft is written to storage as soon as it is made. Closing either marks the draft kept,
 * leaves a kept draft alone, or deletes it through clearAll. The guide panel is built once in
 * initNewUserGuideTip and re-measured by layoutGuidePanel whenever its sentence changes. Import
 * reuses one lazily chosen output path, and its progress and completion callbacks hold the
 * controller weakly.
 */
#include <algorithm>
#include <cmath>

#include "app/ZVDirectoryManager.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVCallHoldHandover.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVMultipleProgressView.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVVideoItem.h"
#include "camera/ZVVideoPublishOpener.h"
#include "camera/ZVVideoTools.h"
#include "platform/av/ExportSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "settings/LoginViewController.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPermissionTool.h"

namespace {

// The tag of the save-to-drafts alert; the alert callback checks it so other alerts are ignored.
constexpr int kSaveAlertTag = 1;
// The remix status that means the user chose to keep the draft.
constexpr long long kStatusKept = 1;

// Cycled by changeTipAction; tipIndex_ must stay below kGuideSentenceCount to index this array.
const char* const kGuideSentences[ZVCameraViewController::kGuideSentenceCount] = {
    "世界上没有什么事是发卖萌视频不能解决的，如果有，那就发两次。",
    "我妈挖了一勺西瓜 没拿稳掉地上了 她捡起来就要塞我嘴里 见我很诧异地看着她，她突然笑着说 "
    "“不好意思啊，我以为你还是小时候呢”",
    "同桌上课去拉屎，一起身纸巾掉地上了，他没注意，我也没说。我默默地把纸巾放进口袋里，深藏功与"
    "名。",
    "今天路过小学门口看见很多小朋友在吃糖葫芦，这不禁使我想起了童年时代的我，也是这样，在学校门口"
    "看小朋友吃糖葫芦。",
    "就要和梦寐以求的男神约会了，而我却胖了好多，我的内心几乎是崩溃的。",
    "“你知道星巴克吗？” “知道啊，就是一家咖啡店啊。” “错！那是一家以咖啡店为主题的照相馆！",
    "刚才在医院挂号，有个人插队，我质问他：”你为什么不排队？”他说：”因为没有素质。”我竟无言以对",
};

// Guide panel geometry, in points.
constexpr double kPanelInset = 5;
constexpr double kPanelBelowTopBar = 7;
constexpr double kTopBarHeight = 40;
constexpr double kTipSideInset = 40;
constexpr double kTipBottomGap = 28;
// The size of the animated arrow above the record button.
constexpr gfx::Size kStartTipSize{214, 117};

// Centered bold white text with 8-point line spacing for the guide sentence at index, which must
// be in range.
gfx::AttributedString sentenceText(long long index) {
    gfx::ParagraphStyle paragraph;
    paragraph.alignment = gfx::TextAlignment::Center;
    paragraph.lineSpacing = 8;
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::boldSystemFont(14);
    attributes.foregroundColor = gfx::Color::whiteColor();
    attributes.paragraphStyle = paragraph;
    return gfx::AttributedString(kGuideSentences[index], attributes);
}

// Returns a label already shrunk to fit its text, so callers only need to set its position.
std::shared_ptr<ui::Label> fittedLabel(const std::string& text, gfx::Font font, gfx::Color color) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->sizeToFit();
    return label;
}

}  // namespace

// ---- Opening.

std::shared_ptr<ZVRemix> ZVCameraViewController::newDraft(std::optional<long long> rewardId) {
    auto remix = std::make_shared<ZVRemix>();
    // The reward is set before saving, so the stored draft carries it from the start.
    remix->setRewardId(rewardId);
    // The draft row exists from the first moment, so a reward survives a killed app.
    ZVRemixManager::sharedInstance().replaceRemixDraft(remix);
    return remix;
}

ZVCameraViewController::ZVCameraViewController()
    : ZVCameraViewController(FromDraft(), newDraft(std::nullopt), false) {}

ZVCameraViewController::ZVCameraViewController(FromDraft, std::shared_ptr<ZVRemix> remix,
                                               bool isInitWithRemix)
    : remix_(std::move(remix)), isInitWithRemix_(isInitWithRemix) {
    setTitle("录视频");
}

std::shared_ptr<ZVCameraViewController> ZVCameraViewController::initWithRemix(
    std::shared_ptr<ZVRemix> remix) {
    // Without a remix this falls back to a fresh stored draft, the same as the default
    // constructor.
    if (!remix) return std::make_shared<ZVCameraViewController>();
    return std::make_shared<ZVCameraViewController>(FromDraft(), std::move(remix), true);
}

std::shared_ptr<ZVCameraViewController> ZVCameraViewController::initWithRewardId(
    std::optional<long long> rewardId) {
    auto camera = std::make_shared<ZVCameraViewController>(FromDraft(), newDraft(rewardId), false);
    // The reward id is kept on both the draft and the controller.
    camera->rewardId_ = rewardId;
    return camera;
}

void ZVCameraViewController::initDataWithRemix() {
    if (!remix_) return;
    // Videos and voices are paired by index up to the shorter list; 3 videos and 2 voices, for
    // example, give 2 pieces and leave the third video out.
    const std::size_t n = std::min(remix_->videos().size(), remix_->audios().size());
    // An empty remix shows the upload button instead of restoring any progress.
    if (n == 0) {
        if (btnUpload_) btnUpload_->setHidden(false);
        return;
    }
    if (btnUpload_) btnUpload_->setHidden(true);
    for (std::size_t i = 0; i < n; ++i) {
        auto piece = std::make_shared<ZVCameraPieceInfo>();
        piece->videoItem = remix_->videos()[i];
        piece->videoItemStatus = ZVCameraPieceInfo::kReady;
        piece->audioItem = remix_->audios()[i];
        piece->audioItemStatus = ZVCameraPieceInfo::kReady;
        // Restored pieces are marked ready and committed, so clearAll never discards them as
        // unfinished.
        piece->status = ZVCameraPieceInfo::kCommitted;
        cameraPieceInfoArray_.push_back(piece);
        const double end =
            static_cast<double>(remix_->videos()[i]->absoluteTimeEndInMilliSecond()) / 1000;
        timeArray_.push_back(end);
        if (progressView_) {
            progressView_->addProgress();
            progressView_->stopProgress(static_cast<float>(end / kMaxRecordSeconds));
        }
    }
    // The time label and currentTime_ resume from the end of the last piece.
    const float last = getLastPartTime();
    updateTimeLabel(last);
    // Shown, but enabled only once a recording stops.
    if (deleteButton_) deleteButton_->setHidden(false);
    currentTime_ = last;
    // Finishing is allowed only once the restored length reaches the minimum recording time.
    if (last >= kMinRecordSeconds) {
        if (finishButton_) {
            finishButton_->setImage(gfx::Image::named("camera3_finish"));
            finishButton_->setHidden(false);
        }
        finishBtnEnable_ = true;
    }
}

// ---- Closing.

void ZVCameraViewController::closeButtonPressed() {
    if (isNewUserGuide_) {
        skipNewUserGuide();
        return;
    }
    // An unsaved draft with footage asks first: button 1 saves and button 0 discards.
    if (remix_ && !remix_->videos().empty() && remix_->status() != kStatusKept) {
        auto alert = std::make_shared<ui::AlertView>(
            "是否保存到草稿箱？", "", std::weak_ptr<ui::AlertViewDelegate>(self()), "取消",
            std::vector<std::string>{"保存"});
        alert->setTag(kSaveAlertTag);
        alert->show();
        return;
    }
    // Only a draft the user never kept goes: a saved one stays in the box, whatever it holds.
    if (remix_ && remix_->videos().empty() && remix_->status() != kStatusKept) clearAll();
    // A kept draft is left as it is, and the screen is dismissed without a prompt.
    exit(false);
}

void ZVCameraViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                           long buttonIndex) {
    if (alertView.tag() != kSaveAlertTag) return;
    // Saving marks the draft kept before writing it, so a later close leaves it in the drafts box.
    if (buttonIndex == 1) {
        if (remix_) {
            remix_->setStatus(kStatusKept);
            remix_->updateRemixDraft();
        }
        exit(false);
    } else if (buttonIndex == 0) {
        kits::Analytics::shared().event("remix_cancel");
        clearAll();
        exit(false);
    }
}

void ZVCameraViewController::exit(bool done) {
    // When manualExitForDone_ is set, a done exit returns without dismissing; a plain close still
    // dismisses.
    if (done && manualExitForDone_) return;
    // Without a presenting controller, nothing is dismissed.
    if (auto presenter = presentingViewController()) presenter->dismissViewController(true);
}

void ZVCameraViewController::clearAll() {
    // A running segment ends first, so nothing goes on writing for the draft;
    // its movie and every piece not yet in the remix are then no one's.
    if (isRecording_) {
        stopRecord();
        changeViewStatusForRecording(isRecording_);
    }
    // Committed pieces belong to the remix and go with deleteAll below; the other pieces are
    // discarded one by one.
    for (const auto& piece : cameraPieceInfoArray_)
        if (piece->status != ZVCameraPieceInfo::kCommitted) discardPiece(piece);
    if (remix_) remix_->deleteAll();
    // From here on the controller holds no remix.
    remix_.reset();
}

// ---- New-user guide.

void ZVCameraViewController::skipNewUserGuide() {
    // The guide's recording is never kept: the draft is deleted before moving on.
    clearAll();
    ZVLocalStorage::hiddenNewUserGuide();
    auto login = std::make_shared<LoginViewController>();
    login->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController())
        handOverCallHold([&] { nav->pushViewController(login, false); });
}

void ZVCameraViewController::setUpNewUserGuide() {
    // Off the screen; the recording steps may still show or hide it.
    if (btnUpload_) btnUpload_->removeFromSuperview();
    if (closeButton_) {
        closeButton_->setImage(nullptr);
        closeButton_->setTitle("跳过使用向导");
        closeButton_->setTitleColor(colorWithHexColorString("4a4a4a", 1));
        closeButton_->titleLabel()->setFont(gfx::Font::systemFont(14));
        const gfx::Rect old = closeButton_->frame();
        closeButton_->sizeToFit();
        const gfx::Size size = closeButton_->frame().size;
        // Keeps the old left edge and vertical centre while taking the size of the fitted text.
        closeButton_->setFrame({old.minX(), old.midY() - size.height / 2, size.width, size.height});
    }
    initNewUserGuideTip();

    // The arrow over the record button until the first press.
    auto startTip = std::make_shared<ui::View>(gfx::Rect{{0, 0}, kStartTipSize});
    const double width = view()->bounds().width();
    const double recordTop =
        snapButton_ ? snapButton_->convertRectToView(snapButton_->bounds(), view().get()).minY()
                    : view()->bounds().maxY();
    // Centered horizontally, with its bottom 4 points above the record button's top.
    startTip->setFrame({(width - kStartTipSize.width) / 2, recordTop - 4 - kStartTipSize.height,
                        kStartTipSize.width, kStartTipSize.height});
    startTip->setUserInteractionEnabled(false);
    auto frames = ui::KeyframeAnimation::animationWithKeyPath("contents");
    std::vector<ui::AnimationValue> images;
    for (int i = 1; i <= 4; ++i)
        images.emplace_back(gfx::Image::named("guide_arrow" + std::to_string(i)));
    startTip->layer()->setContents(gfx::Image::named("guide_arrow1"));
    frames->setValues(std::move(images));
    // One key time for each of the four frames, in a cycle of one second.
    frames->setKeyTimes({0, 0.15, 0.15, 1});
    frames->setBeginTime(0);
    frames->setDuration(1);
    // 2^63 repeats keep the arrow moving for as long as the view exists.
    frames->setRepeatCount(std::pow(2.0, 63));
    startTip->layer()->addAnimation(frames, "guide_arrow");
    view()->addSubview(startTip);
    viewStartTip_ = startTip;

    kits::Analytics::shared().event("newuserguide_show");
}

void ZVCameraViewController::initNewUserGuideTip() {
    const double width = view()->bounds().width();
    auto panel = std::make_shared<ui::View>(
        gfx::Rect{kPanelInset, kTopBarHeight + kPanelBelowTopBar, width - 2 * kPanelInset, 0});
    panel->setBackgroundColor(colorWithHexColorString("000000", 0.7f));
    const double panelWidth = panel->frame().width();

    auto title = fittedLabel("尝试念下面句子，录一个视频", gfx::Font::boldSystemFont(16),
                             gfx::Color::whiteColor());
    title->setFrame({(panelWidth - title->frame().width()) / 2, 15, title->frame().width(),
                     title->frame().height()});
    panel->addSubview(title);

    auto dot = std::make_shared<ui::ImageView>(gfx::Image::named("guide_dot"));
    const gfx::Size dotSize = dot->frame().size;
    // The dot sits 5 points left of the title and is centred on it vertically.
    dot->setFrame({title->frame().minX() - 5 - dotSize.width,
                   title->frame().midY() - dotSize.height / 2, dotSize.width, dotSize.height});
    panel->addSubview(dot);

    auto hint = fittedLabel("(没有洗头？没有关系，这个视频不会被发布唷~)",
                            gfx::Font::boldSystemFont(11), colorWithHexColorString("b5b5b5", 1));
    hint->setFrame({(panelWidth - hint->frame().width()) / 2, title->frame().maxY() + 10,
                    hint->frame().width(), hint->frame().height()});
    panel->addSubview(hint);

    auto sentence = std::make_shared<ui::Label>(
        gfx::Rect{kTipSideInset, hint->frame().maxY() + 25, panelWidth - 2 * kTipSideInset, 0});
    sentence->setNumberOfLines(0);
    sentence->setTextAlignment(gfx::TextAlignment::Center);
    sentence->setAttributedText(sentenceText(tipIndex_));
    panel->addSubview(sentence);
    labelTip_ = sentence;

    auto line =
        std::make_shared<ui::View>(gfx::Rect{sentence->frame().minX() - 7, hint->frame().maxY() + 8,
                                             sentence->frame().width() + 14, 0.5});
    line->setBackgroundColor(colorWithHexColorString("b5b5b5", 1));
    panel->addSubview(line);

    auto change = std::make_shared<ui::Button>();
    gfx::TextAttributes underlined;
    underlined.font = gfx::Font::boldSystemFont(14);
    underlined.foregroundColor = gfx::Color::whiteColor();
    underlined.underlineStyle = gfx::UnderlineStyle::Single;
    change->setAttributedTitle(gfx::AttributedString("换一个", underlined));
    change->sizeToFit();
    // The button's action holds the controller weakly, so the panel does not keep it alive.
    std::weak_ptr<ZVCameraViewController> weak = self();
    change->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->changeTipAction();
        },
        ui::ControlEvents::TouchUpInside);
    panel->addSubview(change);
    changeTipButton_ = change;

    view()->addSubview(panel);
    guidePanel_ = panel;
    // Sizes the sentence, the panel and the change button for the first sentence.
    layoutGuidePanel();
}

void ZVCameraViewController::layoutGuidePanel() {
    auto panel = guidePanel_.lock();
    auto sentence = labelTip_.lock();
    // Either view may already be gone, because the controller keeps only weak references to them.
    if (!panel || !sentence) return;
    gfx::Rect frame = sentence->frame();
    // The height is measured for the label's fixed width.
    frame.size.height = sentence->sizeThatFits({frame.width(), 0}).height;
    sentence->setFrame(frame);
    gfx::Rect panelFrame = panel->frame();
    // The panel ends 28 points below the sentence: a sentence ending at y 120, for example, gives
    // a 148-point panel.
    panelFrame.size.height = frame.maxY() + kTipBottomGap;
    panel->setFrame(panelFrame);
    if (auto change = changeTipButton_.lock()) {
        const gfx::Size size = change->frame().size;
        // The button is pinned 15 points from the right and 10 from the bottom of the resized
        // panel.
        change->setFrame({panelFrame.width() - 15 - size.width,
                          panelFrame.height() - 10 - size.height, size.width, size.height});
    }
}

void ZVCameraViewController::changeTipAction() {
    // Wraps back to the first sentence after the last one.
    tipIndex_ = (tipIndex_ + 1) % kGuideSentenceCount;
    if (auto sentence = labelTip_.lock()) sentence->setAttributedText(sentenceText(tipIndex_));
    layoutGuidePanel();
}

// ---- Import.

void ZVCameraViewController::uploadVideo() {
    // When the photo library is unavailable no picker opens, but the attempt is still logged.
    if (ZVPermissionTool::isPhotoLibraryAvailable()) {
        auto picker = std::make_shared<ui::ImagePickerController>();
        picker->setSourceType(ui::ImagePickerController::SourceType::PhotoLibrary);
        picker->setMediaTypes({ui::kMediaTypeMovie});
        picker->setDelegate(std::weak_ptr<ui::ImagePickerControllerDelegate>(self()));
        presentViewController(picker, true);
    }
    kits::Analytics::shared().event("try_upload_video");
}

void ZVCameraViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) {
    picker.dismissViewController(true);
    // An empty media URL is ignored once the picker has closed.
    if (!info.mediaURL.empty()) exportAction(info.mediaURL);
}

void ZVCameraViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewController(true);
}

void ZVCameraViewController::exportAction(const std::string& fileUrl) {
    // A size that cannot be read counts as 0.
    if (foundation::FileManager::fileSize(fileUrl).value_or(0) > kMaxImportBytes) {
        auto alert = std::make_shared<ui::AlertView>(
            "", "你选择的视频太大，无法上传", std::weak_ptr<ui::AlertViewDelegate>(), "知道了");
        alert->show();
        return;
    }
    showVideoProcessHud("正在生成视频");
    std::weak_ptr<ZVCameraViewController> weak = self();
    exportToFile(
        fileUrl,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->hideVideoProcessHud(0);
            // The publish screen receives the exported file and the current remix; nothing is
            // pushed when either the navigation controller or the screen is missing.
            auto publish = makeVideoPublishViewController(self->exportPath(), self->remix_);
            if (auto nav = self->navigationController(); nav && publish)
                nav->pushViewController(publish, true);
        },
        [weak] {
            if (auto self = weak.lock()) self->hideVideoProcessHud(0);
        });
}

std::string ZVCameraViewController::exportPath() {
    // The path is chosen once and reused, so every export writes to the same file.
    if (!outputPath_)
        outputPath_ = ZVDirectoryManager::sharedDirectoryManager().videoCacheNewFile(false, "mp4");
    return *outputPath_;
}

std::string ZVCameraViewController::exportURL() {
    return exportPath();
}

void ZVCameraViewController::exportToFile(const std::string& fileUrl, std::function<void()> success,
                                          std::function<void()> error) {
    const std::string output = exportPath();
    // Deletes the result of any earlier export at the shared path before a new export writes
    // there.
    foundation::FileManager::removeItem(output);
    session_ = ZVVideoTools::prepareForExport(fileUrl);
    // A file without a video track cannot be exported.
    if (!session_) {
        if (error) error();
        return;
    }
    session_->setOutputPath(exportURL());

    std::weak_ptr<ZVCameraViewController> weak = self();
    // A timer left from an earlier export is stopped, so only this session updates the HUD.
    if (exportProgressBarTimer_) exportProgressBarTimer_->invalidate();
    exportProgressBarTimer_ = ZVVideoTools::exportWithProgress(
        session_,
        [weak] {
            auto self = weak.lock();
            if (self) self->updateExportDisplay();
            // Returns whether the controller still exists.
            return self != nullptr;
        },
        [weak, success = std::move(success), error = std::move(error)](bool completed) {
            auto self = weak.lock();
            if (!self) return;
            // This export's ticks have stopped; a newer export's go on.
            auto& timer = self->exportProgressBarTimer_;
            if (timer && !timer->isValid()) timer.reset();
            // Completion picks either the success or the error callback, and either one may be
            // empty.
            const auto& done = completed ? success : error;
            if (done) done();
        });
}

void ZVCameraViewController::updateExportDisplay() {
    // Without a session there is no progress to report.
    if (!session_) return;
    // The HUD text is rebuilt from the session's progress on every tick.
    showVideoProcessHud(ZVVideoTools::exportProgressText(session_->progress()));
}
