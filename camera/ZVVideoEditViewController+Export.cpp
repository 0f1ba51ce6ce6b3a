/*
 * Covers leaving the editor, exporting the remix to a file, what follows an export (the publish
 * screen, saving to the photo album) and the guide overlays for new users. exportToFile is the
 * shared path. It builds an export session from the remix and keeps it in session_, so that
 * progress, cancelling and stale callbacks can be told apart. On finishing it calls completion or
 * failure, each after reloadComposition restores the preview. nextAction, exportAction and
 * publishAction each rewind the player and show the progress overlay before calling it. Callbacks
 * capture the editor weakly and do nothing once it is gone.
 */
#include "app/ZVDirectoryManager.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVBaseComposition.h"
#include "camera/ZVBaseCompositionBuilder.h"
#include "camera/ZVCallHoldHandover.h"
#include "camera/ZVRemix.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoPublishOpener.h"
#include "camera/ZVVideoTools.h"
#include "platform/av/ExportSession.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/LoginViewController.h"
#include "ui/UIColor+Hex.h"

namespace {

// The editor must already be owned by a shared_ptr, or shared_from_this throws bad_weak_ptr.
std::weak_ptr<ZVVideoEditViewController> weakOf(ZVVideoEditViewController& editor) {
    return std::static_pointer_cast<ZVVideoEditViewController>(editor.shared_from_this());
}

}  // namespace

void ZVVideoEditViewController::exit() {
    // The record screen under the editor holds calls too.
    if (auto nav = navigationController()) handOverCallHold([&] { nav->popViewController(true); });
}

const std::string& ZVVideoEditViewController::exportPath() {
    // Made once per editor and reused, so every export writes the same file.
    if (!outputPath_)
        outputPath_ = ZVDirectoryManager::sharedDirectoryManager().videoCacheNewFile(false, "mp4");
    return *outputPath_;
}

void ZVVideoEditViewController::updateExportDisplay() {
    // Updates only while both the overlay and a session exist; the text comes from the session's
    // progress.
    if (videoProcessHud_ && session_)
        videoProcessHud_->setLabelText(ZVVideoTools::exportProgressText(session_->progress()));
}

void ZVVideoEditViewController::exportToFile(std::function<void()> completion,
                                             std::function<void()> failure) {
    const std::string& path = exportPath();
    // Cleared first, since the path is reused from the last export.
    foundation::FileManager::removeItem(path);

    const auto weak = weakOf(*this);
    auto session = ZVBaseCompositionBuilder(remix_).buildComposition(true)->prepareForExport();
    // Stored before any callback can run, so callbacks can compare against it. A null result also
    // drops the previous session.
    session_ = session;
    if (!session) {
        // Nothing to export (no picture): fail as an export does, after the
        // overlay that the caller has just asked for is up.
        foundation::DispatchQueue::main().async([weak, failure] {
            auto self = weak.lock();
            if (!self) return;
            self->reloadComposition();
            if (failure) failure();
        });
        return;
    }
    session->setOutputPath(path);
    // The progress callback reports whether the editor still exists, as well as updating the text.
    exportProgressBarTimer_ = ZVVideoTools::exportWithProgress(
        session,
        [weak] {
            auto self = weak.lock();
            if (self) self->updateExportDisplay();
            return self != nullptr;
        },
        [weak, session, completion, failure](bool completed) {
            auto self = weak.lock();
            // An export that a newer one replaced reports nothing: its
            // outcome would end the newer one's display.
            if (!self || self->session_ != session) return;
            // Building the export gave the remix's items new views; the
            // preview needs its own again, whatever the outcome.
            self->reloadComposition();
            // completed picks between the two callbacks, and either may be empty.
            const auto& done = completed ? completion : failure;
            if (done) done();
        });
}

void ZVVideoEditViewController::flashVideoProcessHud(const std::string& text) {
    // The text goes up at once; the hide is queued for the next turn of the main queue.
    showVideoProcessHud(text, 0);
    // After the text step, so there is an overlay to hide.
    const auto weak = weakOf(*this);
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->hideVideoProcessHud(1);
    });
}

void ZVVideoEditViewController::nextAction() {
    // An export during a voice change would read audio files half rewritten.
    if (isExporting_ || voiceChanges_ > 0) return;
    pausePlay();
    // The export starts from a rewound player, with the overlays set for time zero.
    player_->seek(av::MediaTime::zero(), av::MediaTime::zero(), av::MediaTime::zero());
    remix_->updateViewForCMTime(av::MediaTime::zero(), false);
    showVideoProcessHud("正在生成视频", 0);
    // Set only here, so only this export can be cancelled from backAction; both outcomes clear it.
    isExporting_ = true;

    const auto weak = weakOf(*this);
    exportToFile(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->hideVideoProcessHud(0);
            // The exported path and the remix go to the publish screen; isExporting_ is cleared
            // before the push.
            auto publish = makeVideoPublishViewController(self->exportPath(), self->remix_);
            self->isExporting_ = false;
            auto nav = self->navigationController();
            if (publish && nav) nav->pushViewController(publish, true);
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->isExporting_ = false;
            // The session's status tells a cancel from backAction apart from a real failure, and
            // picks the text shown.
            const bool cancelled =
                self->session_ && self->session_->status() == av::ExportSession::Status::Cancelled;
            self->flashVideoProcessHud(cancelled ? "生成视频取消" : "生成视频失败");
        });
}

void ZVVideoEditViewController::backAction() {
    // In guide mode the login button, which targets this method too, leaves for the login screen
    // without animation and records the guide as hidden.
    if (isNewUserGuide_) {
        ZVLocalStorage::hiddenNewUserGuide();
        if (auto nav = navigationController())
            handOverCallHold(
                [&] { nav->pushViewController(std::make_shared<LoginViewController>(), false); });
        return;
    }
    // A second back during nextAction's export cancels it instead of leaving; the failure path
    // then shows the cancel text.
    if (isExporting_) {
        if (session_) session_->cancelExport();
        isExporting_ = false;
        return;
    }
    // Outside the guide and with no export from nextAction running, back leaves the editor.
    exit();
}

void ZVVideoEditViewController::exportThen(std::function<void()> completion,
                                           const std::string& failureText) {
    // Only a voice change in progress blocks these exports. isExporting_ is neither checked nor
    // set, so back leaves the editor during them.
    if (voiceChanges_ > 0) return;
    pausePlay();
    player_->seek(av::MediaTime::zero(), av::MediaTime::zero(), av::MediaTime::zero());
    remix_->updateViewForCMTime(av::MediaTime::zero(), false);
    showVideoProcessHud("正在生成视频", 0);
    const auto weak = weakOf(*this);
    exportToFile(
        [weak, completion] {
            // completion runs only while the editor exists; the lambdas that exportAction and
            // publishAction pass use this directly.
            if (auto self = weak.lock()) completion();
        },
        [weak, failureText] {
            if (auto self = weak.lock()) self->flashVideoProcessHud(failureText);
        });
}

void ZVVideoEditViewController::exportAction() {
    exportThen(
        [this] {
            // Saves the file first, then flashes the done text; the album's result is not shown.
            writeExportedVideoToAssetsLibrary();
            flashVideoProcessHud("导出完成");
        },
        "导出失败");
}

void ZVVideoEditViewController::publishAction() {
    const auto weak = weakOf(*this);
    exportThen(
        [this, weak] {
            publishVideo([weak] {
                auto self = weak.lock();
                if (!self) return;
                self->hideVideoProcessHud(0);
                self->exit();
            });
        },
        "生成视频失败");
}

// Keeps the exported file where it is and leaves the editor and its overlay
// as they are: done is not called, since nothing has been handed on.
void ZVVideoEditViewController::publishVideo(const std::function<void()>&) {}

void ZVVideoEditViewController::writeExportedVideoToAssetsLibrary() {
    // Uses the last session's own output path; with no session, nothing is saved.
    if (!session_) return;
    const std::string path = session_->outputPath();
    // The outcome of the copy is not shown to the user. The album checks the
    // file is a video it can hold, off the main thread.
    ui::SavedPhotosAlbum::writeVideo(path, [](std::optional<foundation::Error>) {});
}

void ZVVideoEditViewController::showGuideSkip(ui::Button& back) {
    // Restyles the back button as the guide's skip control; backAction then handles guide mode.
    back.setTitle("跳过使用向导", ui::ControlState::Normal);
    back.setTitleColor(colorWithHexColorString("4a4a4a", 1), ui::ControlState::Normal);
    back.titleLabel()->setFont(gfx::Font::systemFont(14));
}

void ZVVideoEditViewController::setupNewUserGuideView() {
    const auto self = std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    const gfx::Rect content = viewContent_->bounds();

    auto login = ui::Button::buttonWithType(ui::ButtonType::Custom);
    login->setTitle("登录", ui::ControlState::Normal);
    login->setTitleColor(gfx::Color::black(), ui::ControlState::Normal);
    login->titleLabel()->setFont(gfx::Font::systemFont(18));
    login->setBackgroundColor(colorWithHexColorString("fff000", 1));
    login->layer()->setCornerRadius(8);
    // Example: content 600 high puts the login button at y 480, 50 high, with 25-point side
    // margins; it stays pinned to the bottom.
    login->setFrame({25, content.height() - 70 - 50, content.width() - 50, 50});
    login->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                               ui::Autoresizing::FlexibleTopMargin);
    login->addTarget(self, &ZVVideoEditViewController::backAction,
                     ui::ControlEvents::TouchUpInside);
    viewContent_->addSubview(login);

    auto retry = std::make_shared<ui::Label>();
    gfx::TextAttributes look;
    look.font = gfx::Font::systemFont(15);
    look.foregroundColor = gfx::Color::black();
    look.underlineStyle = gfx::UnderlineStyle::Single;
    // An underlined label that works as a link.
    retry->setAttributedText(gfx::AttributedString("再试一次", look));
    retry->sizeToFit();
    const gfx::Size size = retry->frame().size;
    // Centred over the login button, 33 points above it.
    retry->setFrame({login->frame().midX() - size.width / 2,
                     login->frame().minY() - 33 - size.height, size.width, size.height});
    retry->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                               ui::Autoresizing::FlexibleRightMargin |
                               ui::Autoresizing::FlexibleTopMargin);
    // Enabled so the tap recognizer receives touches.
    retry->setUserInteractionEnabled(true);
    const auto weak = weakOf(*this);
    retry->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            // Retrying leaves the editor without recording the guide as hidden.
            if (auto editor = weak.lock()) editor->exit();
        }));
    viewContent_->addSubview(retry);

    // The tip overlay is built now but stays hidden until guidePlaybackDidEnd shows it.
    initNewUserGuideTip();
    kits::Analytics::shared().event("newuserguide_done");
}

void ZVVideoEditViewController::initNewUserGuideTip() {
    // Covers the whole view with a dark backdrop and follows its size.
    auto overlay = std::make_shared<ui::View>(view()->bounds());
    overlay->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                 ui::Autoresizing::FlexibleHeight);
    overlay->setBackgroundColor(colorWithHexColorString("000000", 0.8f));
    overlay->setHidden(true);

    auto picture = std::make_shared<ui::ImageView>(gfx::Image::named("guide_tips"));
    const gfx::Rect bounds = overlay->bounds();
    const double height = picture->frame().height();
    // The picture spans the width less 12 on each side, keeps its image's height and is centred
    // vertically.
    picture->setFrame({12, bounds.midY() - height / 2, bounds.width() - 24, height});
    picture->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                 ui::Autoresizing::FlexibleTopMargin |
                                 ui::Autoresizing::FlexibleBottomMargin);
    overlay->addSubview(picture);

    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setImage(gfx::Image::named("guide_close"), ui::ControlState::Normal);
    close->sizeToFit();
    const gfx::Size closeSize = close->frame().size;
    // The close button sits 15 points in from the top-right corner.
    close->setFrame({bounds.width() - 15 - closeSize.width, 15, closeSize.width, closeSize.height});
    const auto self = std::static_pointer_cast<ZVVideoEditViewController>(shared_from_this());
    close->addTarget(self, &ZVVideoEditViewController::closeTipAction,
                     ui::ControlEvents::TouchUpInside);
    overlay->addSubview(close);

    view()->addSubview(overlay);
    // Kept weakly: once the overlay is removed and released, the lock in guidePlaybackDidEnd finds
    // nothing.
    viewNewUserGuideTip_ = overlay;
}

void ZVVideoEditViewController::closeTipAction() {
    if (auto overlay = viewNewUserGuideTip_.lock()) overlay->removeFromSuperview();
}

void ZVVideoEditViewController::guidePlaybackDidEnd() {
    // A post-increment, so the test sees the old count. The first two ends replay, the third
    // (count 2) shows the tip instead, and later ends replay again.
    if (playCount_++ == 2) {
        if (auto overlay = viewNewUserGuideTip_.lock()) overlay->setHidden(false);
        return;
    }
    playAction();
}
