#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/screens/ZVPostCellFrame.h"
#include "platform/av/MediaTime.h"
#include "platform/foundation/NotificationCenter.h"

class ZVPriceView;

namespace av {
class Player;
class PlayerItem;
}  // namespace av
namespace foundation {
class Timer;
}
namespace ui {
class PlayerLayer;
}

// A video post's row: the cover at the video's aspect ratio with the video
// playing inline over it, the featured mark, an outside-link row, the text,
// a reward row with its vote pill, the price tag and a full-screen button.
//
// The cell holds its own player, made on first play (or on a full-screen
// request, or to show a paused post's frame) and torn down at reuse. Which
// video may start is the channel page's choice: the cell asks before a tap
// plays and reports readiness, teardown and full-screen requests on the bus.
// Every start posts kPlayingVideoNotification; a cell hearing another post's
// start, a voice start, or kStopAllPlayingNotification stops. What the user
// did (paused, where) is kept on the post, so a redisplayed post shows the
// frame where it stopped and never starts by itself again.
//
// Main thread only: player announcements, timers and notifications all
// arrive there.
class ZVPostCellVideo : public ZVPostCellFrame {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellVideo";
    static constexpr const char* kPlayingVideoNotification =
        "kZVNotificationChannelCell_PlayingVideo";
    static constexpr const char* kPlayingVoiceNotification =
        "kZVNotificationChannelCell_PlayingVoice";
    static constexpr const char* kStopAllPlayingNotification =
        "kZVNotificationChannelCell_StopAllPlaying";
    // Stall watchdog period, and how long playback may stand at the end of
    // the buffer before the spinner shows and before it gives up.
    static constexpr double kWatchdogInterval = 0.1;
    static constexpr double kStallSpinnerAfter = 0.5;
    static constexpr double kStallErrorAfter = 3.0;

    explicit ZVPostCellVideo(const std::string& reuseIdentifier);
    ~ZVPostCellVideo() override;

    static double getCellHeight(const ZVPostModel& post);
    // The cover's height in a card-wide view: square unless the post gives a
    // positive width and height.
    static double coverHeight(const ZVPostModel& post);
    // What the post's video is read from: its file made on this device, else
    // its http(s) address; none for any other address.
    static std::optional<std::string> mediaUrl(const ZVPostModel& post);

    // ---- The page's side
    // An automatic start: never resumes a post that was paused or stopped.
    void playVideo();
    void stopPlayVideo();
    bool isPlaying() const;
    // After full-screen play: the play icon follows the player, and a paused
    // player marks the post paused where it stands.
    void updatePlayerStatus();

    // ---- Controls
    void actionPlay();
    void onClickFullScreen();
    void onLinkClick();
    void onRewardClick();
    void onRewardVotedClick();
    void onClickPrice();
    // Pauses and shows the play icon; no gesture is bound to it.
    void viewTapped();

    // The like pill, then the price tag and the vote pill.
    void updateBottom();
    void updateLike() override { updateBottom(); }
    void updatePostPublishStatus(long long state) override;
    void prepareForReuse() override;

    // ---- Notifications shared with the other media cells
    void onVideoPlayNotification(const foundation::Notification& notification);
    void onVoicePlayNotification(const foundation::Notification& notification);
    void onStopAllPlayingNotification(const foundation::Notification& notification);

    const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
    const std::shared_ptr<ui::ImageView>& imageViewChoiceCorner() const {
        return imageViewChoiceCorner_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewPlay() const { return imageViewPlay_; }
    const std::shared_ptr<ui::ImageView>& imageViewVideoLoading() const {
        return imageViewVideoLoading_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewVideoError() const {
        return imageViewVideoError_;
    }
    const std::shared_ptr<ui::Button>& btnFullScreen() const { return btnFullScreen_; }
    const std::shared_ptr<ui::Button>& btnLinkSpace() const { return btnLinkSpace_; }
    const std::shared_ptr<ui::Label>& labelLinkDesc() const { return labelLinkDesc_; }
    const std::shared_ptr<ui::Button>& btnRewardSpace() const { return btnRewardSpace_; }
    const std::shared_ptr<ui::Label>& labelRewardTitle() const { return labelRewardTitle_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ZVPriceView>& priceView() const { return priceView_; }
    const std::shared_ptr<ui::Button>& btnRewardVoteSpace() const { return btnRewardVoteSpace_; }
    const std::shared_ptr<ui::ImageView>& imageViewRewardVote() const {
        return imageViewRewardVote_;
    }
    const std::shared_ptr<ui::Label>& labelRewardVoteCount() const { return labelRewardVoteCount_; }
    const std::shared_ptr<av::Player>& avPlayer() const { return avPlayer_; }
    const std::shared_ptr<ui::PlayerLayer>& avPlayerLayer() const { return avPlayerLayer_; }
    const std::shared_ptr<ui::PlayerLayer>& avPlayerLayerFullScreen() const {
        return avPlayerLayerFullScreen_;
    }
    bool isVideoTimerRunning() const;
    bool hasVideoLoadedComplete() const { return hasVideoLoadedComplete_; }
    // What the cover was last asked to show: a URL, or none for the
    // placeholder alone.
    const std::optional<std::string>& requestedCoverUrl() const { return requestedCoverUrl_; }

  protected:
    void initContentViews() override;
    void layoutContent() override;
    void didUpdateViews() override;
    FailedLayout failedLayout() const override { return FailedLayout::Stacked; }
    double mediaBottom() const override;

  private:
    std::shared_ptr<ZVPostCellVideo> selfVideo();
    void observeNotifications();
    void layoutCover(double cover);
    void layoutLinkRow(double cover);
    void layoutText(double top);
    void layoutRewardRow(double top);
    void layoutVotePill();

    void onPlay(bool automatic);
    void stopPlayVideoWithError(bool error);
    void initPlayer(av::MediaTime time);
    void clearPlayer(bool noEvent);
    void setCurrentPlayerTime();
    void showPlayIcon();
    void showVideoLoading();
    void hideVideoLoading();
    void startVideoTimer();
    void stopVideoTimer();
    void updateVideoTimer();
    void onItemStatus();
    void onLoadedTimeRanges();
    void playerItemDidReachEnd();
    void onVideoPlayerError();

    std::shared_ptr<ui::ImageView> coverImageView_;
    std::shared_ptr<ui::ImageView> imageViewChoiceCorner_;
    std::shared_ptr<ui::ImageView> imageViewPlay_;
    std::shared_ptr<ui::ImageView> imageViewVideoLoading_;
    std::shared_ptr<ui::ImageView> imageViewVideoError_;
    std::shared_ptr<ui::Button> btnFullScreen_;
    std::shared_ptr<ui::Button> btnLinkSpace_;
    std::shared_ptr<ui::ImageView> linkIcon_;
    std::shared_ptr<ui::Label> labelLinkDesc_;
    std::shared_ptr<ui::Button> btnRewardSpace_;
    std::shared_ptr<ui::ImageView> rewardIcon_;
    std::shared_ptr<ui::Label> labelRewardTitle_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ZVPriceView> priceView_;
    std::shared_ptr<ui::Button> btnRewardVoteSpace_;
    std::shared_ptr<ui::ImageView> imageViewRewardVote_;
    std::shared_ptr<ui::Label> labelRewardVoteCount_;
    std::optional<std::string> requestedCoverUrl_;

    std::shared_ptr<av::Player> avPlayer_;
    std::shared_ptr<av::PlayerItem> currentPlayItem_;
    std::shared_ptr<ui::PlayerLayer> avPlayerLayer_;
    std::shared_ptr<ui::PlayerLayer> avPlayerLayerFullScreen_;
    // The item's and player's announcements, held while the player lives.
    std::vector<foundation::NotificationCenter::Token> playerObservations_;
    std::shared_ptr<foundation::Timer> videoTimer_;
    double playStopTimeForError_ = 0;
    bool hasVideoLoadedComplete_ = false;
};
