#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVBaseViewController.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/screens/ZVChannelCommentViewDelegate.h"
#include "feed/screens/ZVChannelFollowView.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "feed/screens/ZVFullScreenPlayViewController.h"
#include "feed/screens/ZVGridPaging.h"
#include "messaging/screens/ZVMessageInputView.h"
#include "paid/ZVMembershipManager.h"
#include "platform/av/AudioPlayer.h"
#include "platform/av/AudioRecorder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "ui/ZVEmptyState.h"
#include "ui/ZVShareActivity.h"

class ZVChannelCommentModel;
class ZVChannelCommentViewController;
class ZVCommentView;
class ZVImageDetailAnimation;
class ZVLikeUnit;
class ZVPostModel;
class ZVRefreshFooter;
class ZVRefreshHeader;

namespace foundation {
class Timer;
}

namespace ui {
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace ui

// One user's channel page: the channel's posts oldest first, one cell per
// post kind, opened at the newest posts or around one post and paged both
// ways. It follows the manager's post reports and hears every post cell on
// the bus, acting on a cell's report only while its own view is in a window.
//
// Main thread only: the manager's pages are moved to the main queue before
// they touch the page, and a page released meanwhile hears nothing more.
class ZVChannelViewController : public ZVBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ZVPostChannelManagerDelegate,
                                public ZVChannelViewDelegate,
                                public ZVMembershipManagerDelegate,
                                public ZVFullScreenPlayDelegate,
                                public ZVShareActivityDelegate,
                                public ZVChannelFollowViewDelegate,
                                public ZVChannelCommentViewDelegate,
                                public ZVSlideMenuScreen,
                                public ui::TransitioningDelegate,
                                public ZVMessageInputViewDelegate,
                                public av::AudioRecorderDelegate,
                                public av::AudioPlayerDelegate,
                                public ui::AlertViewDelegate {
  public:
    using PostPtr = std::shared_ptr<ZVPostModel>;
    using PostList = std::vector<PostPtr>;
    using ChannelPtr = std::shared_ptr<ZVChannelModel>;

    // Posts asked for per page.
    static constexpr long long kPageSize = 10;
    // Request modes: newest page, older than, newer than, around a post.
    enum Mode : long long { FirstPage = 0, Older = 1, Newer = 2, Around = 3 };

    static std::shared_ptr<ZVChannelViewController> initWithChannel(const ChannelPtr& channel);
    static std::shared_ptr<ZVChannelViewController> initWithChannelId(long long channelId);

    ZVChannelViewController();
    ~ZVChannelViewController() override;

    // Set before the push. A null post is ignored; a post also sets the id.
    void setPlaceholderPost(const PostPtr& post);
    void setPlaceholderPostId(std::optional<long long> postId) { placeholderPostId_ = postId; }
    void setOpenCommentBoard(bool open) { openCommentBoard_ = open; }

    std::optional<long long> channelId() const { return channelId_; }
    const ChannelPtr& channelModel() const { return channelModel_; }
    const PostPtr& placeholderPost() const { return placeholderPost_; }
    std::optional<long long> placeholderPostId() const { return placeholderPostId_; }
    bool openCommentBoard() const { return openCommentBoard_; }
    const PostList& postList() const { return postList_.items(); }
    const ZVPagedPosts& pages() const { return postList_; }
    bool isMy() const { return isMy_; }
    std::optional<long long> membershipStatus() const { return membershipStatus_; }
    bool isMembership() const { return isMembership_; }
    // The view is loaded and in a window.
    bool isVisable() const;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }
    const std::shared_ptr<ui::View>& placeholderView() const { return placeholderView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    // None unless the page was opened at a post.
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }
    const std::shared_ptr<ui::View>& membershipViewSpace() const { return membershipViewSpace_; }
    const std::shared_ptr<ui::Label>& labelMembershipTitle() const { return labelMembershipTitle_; }
    const std::shared_ptr<ui::ImageView>& membershipImageView() const { return membershipImage_; }
    const std::shared_ptr<ui::Button>& btnMembershipClose() const { return btnMembershipClose_; }
    const std::shared_ptr<ui::Button>& btnBecomeMembership() const { return btnBecomeMembership_; }
    const std::shared_ptr<ZVChannelCommentViewController>& commentViewController() const {
        return commentViewController_;
    }
    const std::shared_ptr<ZVChannelFollowView>& channelFollowView() const {
        return channelFollowView_;
    }
    const PostPtr& currentUnlockPost() const { return currentUnlockPost_; }
    const PostPtr& sharePostModel() const { return sharePostModel_; }
    const std::shared_ptr<ZVShareActivity>& shareActivity() const { return shareActivity_; }
    const PostPtr& operatePost() const { return operatePost_; }

    // The row height of a post, by its kind.
    static double calculateCellHeightWithPostModel(const ZVPostModel& post);

    // ---- Paging (pulls of the header and footer run these)
    void loadPostDataForHeaderRefresh();
    void loadPostDataForFooterRefresh();

    // ---- Lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Table
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // ---- ZVPostChannelManagerDelegate
    void onChannel(std::optional<long long> channelId, const PostPtr& post) override;
    void onPublishPostFinish(const PostPtr& post) override;
    void onPublishPostError(const foundation::Error& error, const PostPtr& post) override;
    void onPostUpdated(const PostPtr& post) override;

    // ---- ZVMembershipManagerDelegate
    void becomeMembershipForUid(long long uid) override;

    // ---- ZVChannelViewDelegate. Each acts only while the page is visible;
    // the actions, navigation and playback pieces answer them.
    void onAvatarClick(std::optional<long long> uid) override;
    void onLikeClick(gfx::Point point, const CellPtr& cell) override;
    void onPostOperate(const PostPtr& post) override;
    void onMembershipClick() override;
    void onVideoWillPlay(const VideoCellPtr& cell, bool& limitPlay) override;
    void onVideoPlaying(const VideoCellPtr& cell) override;
    void onVideoPlayError(const VideoCellPtr& cell, const foundation::Error& error) override;
    void onVideoStopPlay(const VideoCellPtr& cell) override;
    void onVideoFullScreen(const VideoCellPtr& cell, const std::shared_ptr<ui::View>& videoView,
                           const std::shared_ptr<av::Player>& player,
                           const std::shared_ptr<ui::Layer>& playerLayerFullScreen) override;
    void onLinkClick(const PostPtr& post) override;
    void onClickPicture(const PostPtr& post,
                        const std::shared_ptr<ui::ImageView>& imageView) override;
    void onClickVoice(const PostPtr& post) override;
    void onClickReward(const PostPtr& post) override;
    void onRewardVoteClick(const PostPtr& post) override;
    void onClickAlbumPhoto(const PostPtr& post) override;
    void onClickPriceForUnlock(const PostPtr& post, const CellPtr& cell) override;
    void onClickDelete(const PostPtr& post, const CellPtr& cell) override;

    // ---- Playback: at most one video cell plays inline, chosen by the page.
    // Auto-play is on Wi-Fi only.
    bool canAutoPlay() const;
    // A video cell's picture in the cell's own coordinates.
    static gfx::Rect getCellVideoRect();
    // A price on another user's channel; unlocked or not.
    bool checkIsPriceLimit(const ZVPostModel& post) const;
    // The first visible video cell crossing the middle band starts.
    void checkAndAutoPlayVideoCell();
    // The playing cell stops once its picture has left the view's bounds.
    void checkAutoStopVideoCell();
    void autoPlayPlaceholderVideo();
    void playVideoCell(const VideoCellPtr& cell);
    // Stops every medium of every cell, and forgets the playing cell.
    void stopPlayingVideoCell();
    bool isVideoFullScreenPlay() const { return fullScreenVideoCell_ != nullptr; }
    const VideoCellPtr& playingCell() const { return playingCell_; }
    const VideoCellPtr& fullScreenVideoCell() const { return fullScreenVideoCell_; }
    gfx::Rect centerRespondVideoRect() const { return centerRespondVideoRect_; }

    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // ---- ZVFullScreenPlayDelegate
    void onFullScreenPlayExit() override;

    // ---- Navigation: the board as the right slide menu, and the screens
    // the page's cells and bar lead to.
    // The navigation bar's buttons: the comment board and the featured list.
    void onClickComment();
    void onClickChoice();
    bool slideNavigationControllerShouldDisplayRightMenu() override { return true; }
    std::shared_ptr<ui::ViewController> getRightMenu() override;
    void onMenuWillOpen() override;
    void onMenuWillClose() override {}
    void onMenuDidOpened(int menu) override;
    void onMenuDidClosed() override;
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForPresentedController(
        ui::ViewController& presented, ui::ViewController& presenting,
        ui::ViewController& source) override;
    std::shared_ptr<ui::AnimatedTransitioning> animationControllerForDismissedController(
        ui::ViewController& dismissed) override;
    const std::shared_ptr<ZVImageDetailAnimation>& cubeAnimation() const { return cubeAnimation_; }
    const std::shared_ptr<ui::ImageView>& transitionStartImageView() const {
        return transitionStartImageView_;
    }
    ZVLikeUnit* likeUnit() const { return likeUnit_.get(); }

    // ---- Actions: unlocking with Mibble, the share sheet and its
    // operations, membership, following.
    // The alert tag of the low-balance answer to an unlock.
    static constexpr int kRechargeAlertTag = 2;
    static constexpr long long kBalanceTooLow = -5000;
    void showUnlockForPost(const PostPtr& post, const CellPtr& cell);
    void unlockPost();
    void doRecharge();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    // The sheet for the post; `from` names the source for analytics, and
    // showTitleSpace heads it with "发布成功" and offers only share targets.
    void shareAction(const PostPtr& post, const std::string& from, bool showTitleSpace);
    void didClickOnShareButton(long shareType) override;
    // The link a share target carries for the post.
    std::string shareUrlForPost(const ZVPostModel& post) const;
    void onActionDeleteOrReportPost(const PostPtr& post);
    void onSetOrRemoveChoice(const PostPtr& post);
    void showMembershipViewSpace();
    void closeMembershipSpace();
    void becomeMembership();
    void showFollowView();
    void onFollow() override;

    // ---- ZVChannelCommentViewDelegate. The board's opening and its other
    // callbacks belong to the page's navigation.
    void onEnterFullScreen() override;
    void onExitFullScreen() override;
    void onReplyComment(const std::shared_ptr<ZVChannelCommentModel>& comment) override;
    void onCommentClickAvatar(std::optional<long long> uid) override;
    void onClearCommentNew() override;
    void onClickCommentMembership() override;
    // 0 on one's own channel, else the viewer's status for the owner.
    std::optional<long long> getMembershipStatusForChannelOwner() override;

    // ---- Reply input: the owner answers a board comment with text or a
    // held-to-talk recording, shown above a bottom bar.
    // Input modes, the switch button's tag.
    enum InputMode { TextInput = 0, VoiceInput = 1 };
    // Recordings of this length or less are not kept, in seconds.
    static constexpr double kMinRecording = 1.0;
    void initMessageInputView();
    void uninitMessageInputView();
    void showMessageInputView();
    void hideMessageInputView(bool clear);
    void messageInputViewHideForClick();
    void keyboardShow(const foundation::Notification& notification);
    void keyboardHide(const foundation::Notification& notification);
    void onInputSwitchVoiceAndText();
    void onVoiceRecordStart();
    void onVoiceRecordEnd();
    void showRecordUI();
    void startVoiceRecordTimer();
    void updateVoiceRecordTimer();
    void stopVoiceRecordTimer();
    void publishVoiceRespond();
    void onClickVoiceRecordCancel();
    void onClickPlayRecordVoice();
    void didSendTextAction(ZVMessageInputView& inputView, ui::TextView& textView) override;
    void audioPlayerDidFinishPlaying(av::AudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(av::AudioPlayer& player,
                                        const foundation::Error& error) override;

    const std::shared_ptr<ZVChannelCommentModel>& replyCommentModel() const {
        return replyCommentModel_;
    }
    const std::shared_ptr<ZVCommentView>& commentView() const { return commentView_; }
    const std::shared_ptr<ui::View>& viewInputSpace() const { return viewInputSpace_; }
    const std::shared_ptr<ui::Button>& btnSwitchVoiceAndText() const {
        return btnSwitchVoiceAndText_;
    }
    const std::shared_ptr<ZVMessageInputView>& messageInputView() const {
        return messageInputView_;
    }
    const std::shared_ptr<ui::Button>& btnRecordVoice() const { return btnRecordVoice_; }
    const std::shared_ptr<av::AudioRecorder>& voiceRecorder() const { return voiceRecorder_; }
    const std::shared_ptr<av::AudioPlayer>& voicePlayer() const { return voicePlayer_; }
    bool isVoiceRecording() const { return isVoiceRecording_; }
    const std::string& voiceRecordFilePath() const { return voiceRecordFilePath_; }
    const std::shared_ptr<ui::View>& voiceRecordProgressBackground() const {
        return voiceRecordProgressBackground_;
    }
    const std::shared_ptr<ui::View>& voiceRecordProgressSpace() const {
        return voiceRecordProgressSpace_;
    }
    const std::shared_ptr<ui::Label>& labelVoiceRecordTime() const { return labelVoiceRecordTime_; }
    const std::shared_ptr<ui::Button>& btnVoiceRecordPlay() const { return btnVoiceRecordPlay_; }
    const std::shared_ptr<ui::Button>& btnVoiceRecordCancel() const {
        return btnVoiceRecordCancel_;
    }
    const std::shared_ptr<ui::ImageView>& imageViewVoiceRecordWave() const {
        return imageViewVoiceRecordWave_;
    }
    const std::shared_ptr<ui::Button>& btnPublishVoice() const { return btnPublishVoice_; }
    const std::shared_ptr<ui::Label>& labelPublishVoice() const { return labelPublishVoice_; }

  private:
    using Page = ZVPostChannelManager::PostPage;
    using Failure = ZVPostChannelManager::Failure;

    void registerOnBus();
    void computeIsMy();
    void initViews();
    void initPlaceholderView();
    void initMembershipView();
    void initRespondVideoRect();
    // The start after the first appearance, once the first posts are in.
    void firstAutoPlay();
    void firstPageShown();
    // The cell's picture in the page view's coordinates.
    gfx::Rect videoRectInView(ZVPostCellVideo& cell) const;
    void initData();
    void loadData();
    void queryUnreadCommentCount();
    // The board button's picture ("channel_board" or the marked
    // "channel_board_2"), the button sized to it; the featured button stays.
    void setBoardImage(const char* name);
    // Closes an open menu at once, before leaving for another screen.
    void closeMenuAtOnce();

    // The manager's answers, moved to the main queue for a page still alive.
    Page onMain(std::function<void(ZVChannelViewController&, ChannelPtr, PostList, bool,
                                   std::optional<long long>)>
                    handle);
    Failure onMainFailure(
        std::function<void(ZVChannelViewController&, const foundation::Error&)> handle);
    void applyPage(const ChannelPtr& channel, std::optional<long long> mStatus);
    void onFirstPage(const ZVPagedPosts::Request& request, PostList posts,
                     bool isFollowChannelOwner);
    void onAroundPost(const ZVPagedPosts::Request& request, PostList posts,
                      bool isFollowChannelOwner);
    void updateByChannelModel(const ChannelPtr& channel);
    void setMembershipStatus(std::optional<long long> status);
    void updateMembershipTitle();
    void layoutMembershipImage();
    // The membership purchase for the channel's owner, over the page.
    void presentBuyMembership(std::optional<long long> uid, std::optional<std::string> nickName,
                              long long mStatus);
    // Deletes the post on the own channel; its row goes once the server agrees.
    void deletePost(const PostPtr& post);
    void reportPost(const PostPtr& post);
    void sharePostToTarget(long shareType);
    // The row of the post now, by the same-post test.
    std::optional<std::size_t> indexOfPost(const ZVPostModel& post) const;
    void showProgress();
    void hideProgress();
    // The key of the page next to a post, for the paged list.
    static std::string pageCursor(std::optional<long long> postId);
    void insertOldPost(const ZVPagedPosts::Request& request, const PostList& posts);
    void insertNewPost(const ZVPagedPosts::Request& request, const PostList& posts,
                       std::function<void(ZVChannelViewController&)> applied);
    // On a later turn of the main queue, for a page still alive: the posts
    // go above (older) or below (newer) the rows shown at that moment, unless
    // the list was replaced since they were asked for; then applied runs.
    void insertRows(ZVPagedPosts::Request request, PostList posts, bool above,
                    std::function<void(ZVChannelViewController&)> applied);
    void scrollToLastRow();
    void showError(const foundation::Error& error);
    void updateLocalPostModel(const PostPtr& post);
    void updatePostModel(const PostPtr& post);
    std::optional<long long> channelRecordId() const;

    std::optional<long long> channelId_;
    ChannelPtr channelModel_;
    ZVPagedPosts postList_ = makePagedPosts();
    bool isMy_ = false;
    std::optional<long long> membershipStatus_;
    bool isMembership_ = false;
    PostPtr placeholderPost_;
    std::optional<long long> placeholderPostId_;
    bool openCommentBoard_ = false;
    bool hasDidAppear_ = false;
    bool registered_ = false;

    std::shared_ptr<ui::TableView> tableView_;
    std::weak_ptr<ZVBaseNavigationController> baseNavigation_;
    std::shared_ptr<ui::Button> rightButton_;
    std::shared_ptr<ui::View> placeholderView_;
    ZVEmptyState emptyState_;
    std::shared_ptr<ui::Label> placeholderLabel_;
    std::unique_ptr<ZVLikeUnit> likeUnit_;
    std::shared_ptr<ZVImageDetailAnimation> cubeAnimation_;
    std::shared_ptr<ui::TapGestureRecognizer> hideInputRecognizer_;
    // Reply input
    void makeRecordPanel();
    // The panel's status label, sized and centred under the time.
    void setRecordStatus(const std::string& text, const char* colour);
    void layoutRecordTime();
    // Stops a running recording and drops the recorder (the page goes).
    void stopRecorder();
    std::shared_ptr<ZVChannelCommentModel> replyCommentModel_;
    std::shared_ptr<ZVCommentView> commentView_;
    std::shared_ptr<ui::View> viewInputSpace_;
    std::shared_ptr<ui::Button> btnSwitchVoiceAndText_;
    std::shared_ptr<ZVMessageInputView> messageInputView_;
    std::shared_ptr<ui::Button> btnRecordVoice_;
    std::shared_ptr<av::AudioRecorder> voiceRecorder_;
    std::shared_ptr<av::AudioPlayer> voicePlayer_;
    bool isVoiceRecording_ = false;
    std::shared_ptr<foundation::Timer> voiceRecordTimer_;
    double voiceRecordStartTime_ = 0;
    double voiceRecordStopTime_ = 0;
    std::string voiceRecordFilePath_;
    std::shared_ptr<ui::View> voiceRecordProgressBackground_;
    std::shared_ptr<ui::View> voiceRecordProgressSpace_;
    std::shared_ptr<ui::Label> labelVoiceRecordTime_;
    std::shared_ptr<ui::Button> btnVoiceRecordPlay_;
    std::shared_ptr<ui::Button> btnVoiceRecordCancel_;
    std::shared_ptr<ui::ImageView> imageViewVoiceRecordWave_;
    std::shared_ptr<ui::Button> btnPublishVoice_;
    std::shared_ptr<ui::Label> labelPublishVoice_;
    foundation::NotificationCenter::Token keyboardShowToken_;
    foundation::NotificationCenter::Token keyboardHideToken_;
    std::shared_ptr<ui::ImageView> transitionStartImageView_;
    std::shared_ptr<ui::View> membershipViewSpace_;
    std::shared_ptr<ui::ImageView> membershipImage_;
    std::shared_ptr<ui::Label> labelMembershipTitle_;
    std::shared_ptr<ui::Button> btnMembershipClose_;
    std::shared_ptr<ui::Button> btnBecomeMembership_;
    std::shared_ptr<ZVChannelCommentViewController> commentViewController_;
    std::shared_ptr<ZVChannelFollowView> channelFollowView_;
    PostPtr currentUnlockPost_;
    PostPtr sharePostModel_;
    std::shared_ptr<ZVShareActivity> shareActivity_;
    PostPtr operatePost_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    VideoCellPtr playingCell_;
    VideoCellPtr fullScreenVideoCell_;
    gfx::Rect centerRespondVideoRect_;
    bool autoPlayPending_ = false;
};
