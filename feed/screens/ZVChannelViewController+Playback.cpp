// The page's playback rules: which video cell plays inline, when it starts
// by itself (on Wi-Fi, at rest, in the middle band) and when it stops, and
// the hand-off to the full-screen player and back.

#include "app/ZVNetworkTool.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

void ZVChannelViewController::initRespondVideoRect() {
    const auto screen = ui::Screen::main().size();
    const double W = screen.width, H = screen.height;
    centerRespondVideoRect_ = {0, (H - 60 - W / 2) / 2, W, W / 2};
}

bool ZVChannelViewController::canAutoPlay() const {
    return ZVNetworkTool::sharedNetworkTool().networkStatus() == ZVNetworkTool::ReachableViaWiFi;
}

gfx::Rect ZVChannelViewController::getCellVideoRect() {
    const double W = ui::Screen::main().size().width;
    return {55, 47, W - 65, W - 65};
}

bool ZVChannelViewController::checkIsPriceLimit(const ZVPostModel& post) const {
    return post.price && *post.price != -1 && !isMy_;
}

gfx::Rect ZVChannelViewController::videoRectInView(ZVPostCellVideo& cell) const {
    auto view = viewIfLoaded();
    // A cell the table has taken off for reuse is nowhere on the page.
    if (!view || !cell.isDescendantOfView(view.get())) return {};
    return cell.convertRectToView(getCellVideoRect(), view.get());
}

void ZVChannelViewController::checkAndAutoPlayVideoCell() {
    if (postList_.empty() || !tableView_) return;
    checkAutoStopVideoCell();
    if (!canAutoPlay() || !isVisable()) return;
    for (const auto& cell : tableView_->visibleCells()) {
        auto video = std::dynamic_pointer_cast<ZVPostCellVideo>(cell);
        if (video && videoRectInView(*video).intersects(centerRespondVideoRect_)) {
            playVideoCell(video);
            return;
        }
    }
}

void ZVChannelViewController::checkAutoStopVideoCell() {
    if (!playingCell_ || !viewIfLoaded()) return;
    // A cell partly on screen plays on.
    if (!videoRectInView(*playingCell_).intersects(view()->bounds())) stopPlayingVideoCell();
}

void ZVChannelViewController::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) {
    if (decelerate)
        checkAutoStopVideoCell();
    else
        checkAndAutoPlayVideoCell();
}

void ZVChannelViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    checkAndAutoPlayVideoCell();
}

void ZVChannelViewController::playVideoCell(const VideoCellPtr& cell) {
    if (!cell) return;
    if (cell == playingCell_ && cell->isPlaying()) return;
    stopPlayingVideoCell();
    const auto& post = cell->postModel();
    if (!post || checkIsPriceLimit(*post) || !isVisable()) return;
    playingCell_ = cell;
    cell->playVideo();
}

void ZVChannelViewController::stopPlayingVideoCell() {
    foundation::NotificationCenter::defaultCenter().post(
        ZVPostCellVideo::kStopAllPlayingNotification);
    if (auto cell = std::move(playingCell_)) {
        playingCell_.reset();
        cell->stopPlayVideo();
    }
}

void ZVChannelViewController::autoPlayPlaceholderVideo() {
    if (!canAutoPlay() || !isVisable() || !placeholderPost_ || checkIsPriceLimit(*placeholderPost_))
        return;
    if (!tableView_) return;
    for (const auto& cell : tableView_->visibleCells()) {
        auto video = std::dynamic_pointer_cast<ZVPostCellVideo>(cell);
        if (video && video->postModel() && video->postModel()->postId &&
            video->postModel()->postId == placeholderPostId_) {
            playingCell_ = video;
            video->playVideo();
            return;
        }
    }
}

void ZVChannelViewController::firstAutoPlay() {
    // The first page usually arrives after the first appearance: the start
    // then waits for it, so opening at a video can start it.
    if (postList_.empty()) {
        autoPlayPending_ = true;
        return;
    }
    autoPlayPending_ = false;
    if (placeholderPost_ && placeholderPost_->type.value_or(0) == ZVPostModel::Video)
        autoPlayPlaceholderVideo();
    else
        checkAndAutoPlayVideoCell();
}

void ZVChannelViewController::firstPageShown() {
    if (!autoPlayPending_) return;
    autoPlayPending_ = false;
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    foundation::DispatchQueue::main().async([weak] {
        if (auto page = weak.lock()) page->firstAutoPlay();
    });
}

// ---- Cell reports

void ZVChannelViewController::onVideoWillPlay(const VideoCellPtr& cell, bool& limitPlay) {
    if (!isVisable() || !cell || !cell->postModel()) return;
    const auto& post = *cell->postModel();
    const bool unlocked = post.unlocked && *post.unlocked != 0;
    if (unlocked || !post.price || *post.price == -1 || isMy_) return;
    stopPlayingVideoCell();
    limitPlay = true;
    showUnlockForPost(cell->postModel(), cell);
}

void ZVChannelViewController::onVideoPlaying(const VideoCellPtr& cell) {
    if (!isVisable() && !isVideoFullScreenPlay()) return;
    // The cell's own playing announcement has stopped every other medium;
    // stopping here too would pause a tapped video the moment it is ready.
    // A cell stopped before its player turned ready reports ready late: it
    // is not the one playing.
    if (cell && cell != playingCell_ && cell->isPlaying()) playingCell_ = cell;
}

void ZVChannelViewController::onVideoStopPlay(const VideoCellPtr& cell) {
    if (!isVisable()) return;
    if (cell && cell == playingCell_) playingCell_.reset();
}

void ZVChannelViewController::onVideoPlayError(const VideoCellPtr&,
                                               const foundation::Error& error) {
    if (!isVisable()) return;
    showError(error);
}

void ZVChannelViewController::onVideoFullScreen(const VideoCellPtr& cell,
                                                const std::shared_ptr<ui::View>&,
                                                const std::shared_ptr<av::Player>& player,
                                                const std::shared_ptr<ui::Layer>& layer) {
    if (!isVisable()) return;
    fullScreenVideoCell_ = cell;
    if (playingCell_ && playingCell_ != cell) stopPlayingVideoCell();
    auto screen = std::make_shared<ZVFullScreenPlayViewController>(player, layer);
    screen->setDelegate(std::static_pointer_cast<ZVChannelViewController>(shared_from_this()));
    presentViewController(screen, false);
}

void ZVChannelViewController::onFullScreenPlayExit() {
    if (auto cell = std::move(fullScreenVideoCell_)) {
        fullScreenVideoCell_.reset();
        cell->updatePlayerStatus();
    }
}
