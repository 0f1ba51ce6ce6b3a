/*
 * Draws and plays a video post row. getCellHeight and layoutContent add up the same parts (cover,
 * optional link row, text block, optional reward row), so the row height and the card stay in
 * step. Playback runs through one player built on demand: onPlay or setCurrentPlayerTime creates
 * it from mediaUrl, initPlayer subscribes to its announcements, a repeating watchdog detects
 * stalls, and clearPlayer tears everything down. The post's hasPaused and lastPausedTime carry the
 * play position across reuse and redisplay. Events reach listeners through zvbus broadcasts to
 * ZVChannelViewDelegate.
 */
#include "feed/screens/ZVPostCellVideo.h"

#include <cctype>
#include <string_view>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "media/UIImageView+ZorCache.h"
#include "paid/ZVPriceView.h"
#include "paid/ZVRewardRequestOperator.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Saturating.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlayerLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/UIImageView+Rotate.h"

namespace {

constexpr double kPill = 25;
constexpr double kLinkRow = 45;
constexpr double kRewardRow = 32;

// An empty optional and a zero both read as false, so a post missing the field behaves as unset.
bool isTrue(const ZVPostModel::Number& flag) {
    return flag && *flag != 0;
}

bool hasLink(const ZVPostModel& post) {
    return !isNull(post.outsideLink);
}

// Needs a reward id of at least 1 and a title. The reward row and the vote pill both test this, so
// they appear and disappear together.
bool hasReward(const ZVPostModel& post) {
    return post.rewardId && *post.rewardId >= 1 && !isNull(post.rewardTitle);
}

// Height of the text area: 7 without content; otherwise the content measured at card width minus
// 30, plus 27.
double textBlock(const ZVPostModel& post) {
    if (isNull(post.content)) return 7;
    return ZVPostCellFrame::measureContent(post, ZVPostCellFrame::cardWidth() - 30) + 27;
}

bool isWebAddress(std::string_view url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// Keeps the view's size and moves its middle to at: a 40×40 view centred at (150, 100) gets origin
// (130, 80).
void centre(ui::View& view, gfx::Point at) {
    const auto size = view.frame().size;
    view.setFrame({at.x - size.width / 2, at.y - size.height / 2, size.width, size.height});
}

// A row of the card: an icon at x 14 and a one-line label 15 after it, both
// centred on the row's height.
void layoutIconRow(ui::View& icon, ui::Label& label, double rowHeight) {
    const auto i = icon.frame().size;
    icon.setFrame({14, (rowHeight - i.height) / 2, i.width, i.height});
    label.sizeToFit();
    const double w = label.frame().width();
    // The label is always 18 tall, so in a 45-tall row its top is at 13.5.
    label.setFrame({icon.frame().maxX() + 15, (rowHeight - 18) / 2, w, 18});
}

void showAlert(const std::string& message) {
    // One button and no delegate, so dismissing the alert triggers nothing further.
    auto alert =
        std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>{},
                                        "好的", std::vector<std::string>{});
    alert->show();
}

}  // namespace

ZVPostCellVideo::ZVPostCellVideo(const std::string& reuseIdentifier)
    : ZVPostCellFrame(reuseIdentifier) {}

ZVPostCellVideo::~ZVPostCellVideo() {
    // Passing true skips the deferred stop broadcast, which needs selfVideo(); shared_from_this
    // cannot succeed once destruction has begun. The observers registered with the shared self are
    // removed here by address.
    clearPlayer(true);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ZVPostCellVideo> ZVPostCellVideo::selfVideo() {
    // A std::shared_ptr must already own the cell; before that, shared_from_this throws
    // std::bad_weak_ptr. Every weak handler in this file starts from here.
    return std::static_pointer_cast<ZVPostCellVideo>(shared_from_this());
}

// ---- Geometry

double ZVPostCellVideo::coverHeight(const ZVPostModel& post) {
    return aspectHeight(post);
}

double ZVPostCellVideo::getCellHeight(const ZVPostModel& post) {
    const double L = hasLink(post) ? kLinkRow : 0;
    const double R = hasReward(post) ? kRewardRow : 0;
    // Example: a 300-tall cover, content measuring 40, no link and a reward give 300 + 67 + 0 + 32
    // + 72 = 471. For the same post, the card set in layoutContent is 40 shorter.
    return coverHeight(post) + textBlock(post) + L + R + 72;
}

std::optional<std::string> ZVPostCellVideo::mediaUrl(const ZVPostModel& post) {
    // A local resource file wins over the server copy, but only while it still exists on disk.
    if (!isNull(post.localResourcePath) &&
        foundation::FileManager::fileExists(*post.localResourcePath))
        return post.localResourcePath;
    // The server's address is opened only over the web: any other scheme (or
    // a bare path) would have the decoder read local files.
    if (!isNull(post.resourceUrl) && isWebAddress(*post.resourceUrl)) return post.resourceUrl;
    return std::nullopt;
}

// ---- Views

void ZVPostCellVideo::initContentViews() {
    const double C = cardWidth();
    auto card = postContentView();
    card->setFrame({55, 36, C, C + 39});
    // Handlers hold only a weak pointer, so views owned by the cell do not keep it alive, and a
    // tap after the cell is gone does nothing.
    std::weak_ptr<ZVPostCellVideo> weak = selfVideo();
    // Turns a member function into a control handler that calls it on the cell if the cell still
    // exists.
    auto onTap = [weak](void (ZVPostCellVideo::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto cell = weak.lock()) ((*cell).*action)();
        };
    };

    coverImageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, C, C});
    coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView_->setClipsToBounds(true);
    coverImageView_->setUserInteractionEnabled(true);
    // Tapping the cover goes through actionPlay, which lets listeners veto playback.
    coverImageView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->actionPlay();
        }));
    card->addSubview(coverImageView_);

    imageViewChoiceCorner_ = std::make_shared<ui::ImageView>(gfx::Image::named("choice_mark"));
    const auto mark = imageViewChoiceCorner_->frame().size;
    imageViewChoiceCorner_->setFrame({6, 6, mark.width, mark.height});
    imageViewChoiceCorner_->setHidden(true);
    coverImageView_->addSubview(imageViewChoiceCorner_);
    imageViewPlay_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_play"));
    coverImageView_->addSubview(imageViewPlay_);

    // Starts under a square cover; layoutLinkRow moves it to the real cover height.
    btnLinkSpace_ = std::make_shared<ui::Button>(gfx::Rect{0, C, C, kLinkRow});
    btnLinkSpace_->setBackgroundColor(colorWithHexColorString("fef2e6", 1));
    btnLinkSpace_->addTarget(onTap(&ZVPostCellVideo::onLinkClick),
                             ui::ControlEvents::TouchUpInside);
    linkIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("link_orange"));
    linkIcon_->setUserInteractionEnabled(false);
    btnLinkSpace_->addSubview(linkIcon_);
    labelLinkDesc_ = std::make_shared<ui::Label>();
    labelLinkDesc_->setTextColor(colorWithHexColorString("ff800f", 1));
    labelLinkDesc_->setFont(gfx::Font::systemFont(13));
    btnLinkSpace_->addSubview(labelLinkDesc_);
    btnLinkSpace_->setHidden(true);
    card->addSubview(btnLinkSpace_);

    labelContent_ = makeContentLabel();
    card->addSubview(labelContent_);

    btnRewardSpace_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, C, kRewardRow});
    btnRewardSpace_->setBackgroundColor(gfx::Color::clear());
    btnRewardSpace_->addTarget(onTap(&ZVPostCellVideo::onRewardClick),
                               ui::ControlEvents::TouchUpInside);
    rewardIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_reward_icon"));
    rewardIcon_->setUserInteractionEnabled(false);
    btnRewardSpace_->addSubview(rewardIcon_);
    labelRewardTitle_ = std::make_shared<ui::Label>();
    labelRewardTitle_->setTextColor(colorWithHexColorString("a0a0a0", 1));
    labelRewardTitle_->setFont(gfx::Font::systemFont(13));
    btnRewardSpace_->addSubview(labelRewardTitle_);
    btnRewardSpace_->setHidden(true);
    card->addSubview(btnRewardSpace_);

    // The loading and error images are added after the cover, so they draw above it and above the
    // player layer inside it.
    imageViewVideoLoading_ = std::make_shared<ui::ImageView>(gfx::Image::named("video_loading"));
    imageViewVideoLoading_->setHidden(true);
    card->addSubview(imageViewVideoLoading_);
    imageViewVideoError_ = std::make_shared<ui::ImageView>(gfx::Image::named("video_loading_fail"));
    imageViewVideoError_->setHidden(true);
    card->addSubview(imageViewVideoError_);

    btnFullScreen_ = std::make_shared<ui::Button>();
    btnFullScreen_->setImage(gfx::Image::named("full_screen"));
    btnFullScreen_->sizeToFit();
    setEnlargeEdgeWithTop(*btnFullScreen_, 20, 20, 10, 20);
    btnFullScreen_->addTarget(onTap(&ZVPostCellVideo::onClickFullScreen),
                              ui::ControlEvents::TouchUpInside);
    card->addSubview(btnFullScreen_);

    priceView_ = makePriceView();
    card->addSubview(priceView_);

    // Starts as a kPill square; layoutVotePill widens it when a count is shown.
    btnRewardVoteSpace_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, kPill, kPill});
    btnRewardVoteSpace_->layer()->setCornerRadius(12);
    btnRewardVoteSpace_->setClipsToBounds(true);
    btnRewardVoteSpace_->layer()->setBorderWidth(0.5);
    btnRewardVoteSpace_->layer()->setBorderColor(colorWithHexColorString("dcdcdc", 1));
    setEnlargeEdge(*btnRewardVoteSpace_, 10);
    btnRewardVoteSpace_->addTarget(onTap(&ZVPostCellVideo::onRewardVotedClick),
                                   ui::ControlEvents::TouchUpInside);
    imageViewRewardVote_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_vote"));
    imageViewRewardVote_->setUserInteractionEnabled(false);
    btnRewardVoteSpace_->addSubview(imageViewRewardVote_);
    labelRewardVoteCount_ = std::make_shared<ui::Label>();
    labelRewardVoteCount_->setTextColor(colorWithHexColorString("707070", 1));
    labelRewardVoteCount_->setFont(gfx::Font::systemFont(12));
    btnRewardVoteSpace_->addSubview(labelRewardVoteCount_);
    btnRewardVoteSpace_->setHidden(true);
    card->addSubview(btnRewardVoteSpace_);

    // Subscribes last, once every view the handlers touch exists.
    observeNotifications();
}

void ZVPostCellVideo::observeNotifications() {
    auto& centre = foundation::NotificationCenter::defaultCenter();
    auto self = selfVideo();
    centre.addObserver(self, kPlayingVideoNotification, &ZVPostCellVideo::onVideoPlayNotification);
    // Voice playback uses the same handler, so a voice clip starting also stops this video.
    centre.addObserver(self, kPlayingVoiceNotification, &ZVPostCellVideo::onVideoPlayNotification);
    centre.addObserver(self, kStopAllPlayingNotification,
                       &ZVPostCellVideo::onStopAllPlayingNotification);
}

double ZVPostCellVideo::mediaBottom() const {
    return coverImageView_->frame().maxY();
}

void ZVPostCellVideo::layoutContent() {
    const auto& post = *postModel();
    const double C = cardWidth();
    const double c = coverHeight(post);
    const double L = hasLink(post) ? kLinkRow : 0;
    const double t = textBlock(post);
    const double R = hasReward(post) ? kRewardRow : 0;

    // Order matters: the reward row is placed from labelContent_'s fitted frame, so layoutText
    // must run before layoutRewardRow.
    layoutCover(c);
    layoutLinkRow(c);
    postContentView()->setFrame({55, 36, C, c + L + t + R + 32});
    layoutText(c + L);
    // Without content, the reward row sits 7 below the link row; otherwise it sits 7 below the
    // fitted label.
    layoutRewardRow(isNull(post.content) ? c + L + 7 : labelContent_->frame().maxY() + 7);
}

void ZVPostCellVideo::layoutCover(double c) {
    const auto& post = *postModel();
    const double C = cardWidth();
    coverImageView_->setFrame({0, 0, C, c});
    // A post paused earlier gets its cover cleared in setCurrentPlayerTime, which didUpdateViews
    // runs, so no cover is requested for it here.
    if (!post.hasPaused) {
        std::optional<std::string> url;
        if (!isNull(post.localCoverPath) &&
            foundation::FileManager::fileExists(*post.localCoverPath))
            url = "file://" + *post.localCoverPath;
        else if (post.resourceUrl)
            url = post.coverUrl.value_or("");
        requestedCoverUrl_ = url;
        // Without an address the placeholder shows: never the last post's cover.
        zor_setImageWithURLKeepingPlaceholder(coverImageView_, url.value_or(""),
                                              gfx::Image::named("headpic_defult"));
    }

    const auto full = btnFullScreen_->frame().size;
    // Bottom right with a 10 margin: with C and c both 300 and a 30×30 button, the origin is (260,
    // 260).
    btnFullScreen_->setFrame({C - full.width - 10, c - full.height - 10, full.width, full.height});
    // Full screen is offered only for a price of -1 or an unlocked post.
    btnFullScreen_->setHidden(!(post.price == -1 || isTrue(post.unlocked)));

    imageViewChoiceCorner_->setHidden(!isTrue(post.choice));
    const gfx::Point middle{C / 2, c / 2};
    centre(*imageViewPlay_, middle);
    centre(*imageViewVideoLoading_, middle);
    centre(*imageViewVideoError_, middle);
}

void ZVPostCellVideo::layoutLinkRow(double c) {
    const auto& post = *postModel();
    if (!hasLink(post)) {
        labelLinkDesc_->setText("");
        btnLinkSpace_->setHidden(true);
        return;
    }
    btnLinkSpace_->setFrame({0, c, cardWidth(), kLinkRow});
    labelLinkDesc_->setText(post.outsideLinkDesc.value_or(""));
    layoutIconRow(*linkIcon_, *labelLinkDesc_, kLinkRow);
    btnLinkSpace_->setHidden(false);
}

void ZVPostCellVideo::layoutText(double top) {
    const auto& post = *postModel();
    if (isNull(post.content)) {
        labelContent_->setHidden(true);
        return;
    }
    // A zero height before sizeToFit lets the label grow to its content at width cardWidth() - 30;
    // the fitted size is then reapplied at the fixed origin.
    labelContent_->setFrame({15, top + 15, cardWidth() - 30, 0});
    labelContent_->setAttributedText(contentText(*post.content));
    labelContent_->sizeToFit();
    const auto size = labelContent_->frame().size;
    labelContent_->setFrame({15, top + 15, size.width, size.height});
    labelContent_->setHidden(false);
}

void ZVPostCellVideo::layoutRewardRow(double y) {
    const auto& post = *postModel();
    if (!hasReward(post)) {
        labelRewardTitle_->setText("");
        btnRewardSpace_->setHidden(true);
        return;
    }
    btnRewardSpace_->setFrame({0, y, cardWidth(), kRewardRow});
    labelRewardTitle_->setText(*post.rewardTitle);
    layoutIconRow(*rewardIcon_, *labelRewardTitle_, kRewardRow);
    btnRewardSpace_->setHidden(false);
}

void ZVPostCellVideo::updateBottom() {
    // The like bar updates even without a post; the price view and the vote pill need one.
    ZVPostCellFrame::updateLike();
    if (!postModel()) return;
    layoutPriceView(*priceView_);
    layoutVotePill();
}

void ZVPostCellVideo::layoutVotePill() {
    const auto& post = *postModel();
    if (!hasReward(post)) {
        btnRewardVoteSpace_->setHidden(true);
        return;
    }
    btnRewardVoteSpace_->setHidden(false);
    imageViewRewardVote_->setImage(
        gfx::Image::named(isTrue(post.isVoted) ? "reward_vote_yellow" : "reward_vote"));
    imageViewRewardVote_->sizeToFit();
    const auto icon = imageViewRewardVote_->frame().size;
    // The pill shares the like control's top and ends 12 points left of the operate control.
    const double top = likeSpace()->frame().y();
    const double right = operateSpace()->frame().x() - 12;
    const long long count = post.votedCount.value_or(0);
    if (count == 0) {
        labelRewardVoteCount_->setHidden(true);
        btnRewardVoteSpace_->setFrame({right - kPill, top, kPill, kPill});
        imageViewRewardVote_->setFrame(
            {(kPill - icon.width) / 2, (kPill - icon.height) / 2, icon.width, icon.height});
        return;
    }
    labelRewardVoteCount_->setText(std::to_string(count));
    labelRewardVoteCount_->sizeToFit();
    labelRewardVoteCount_->setHidden(false);
    const auto label = labelRewardVoteCount_->frame().size;
    // Example: a 16-wide icon and a 10-wide count give a width of 62, with the icon at x 12 and
    // the count at 40, ending at 50 and leaving 12 spare.
    const double width = icon.width + label.width + 36;
    btnRewardVoteSpace_->setFrame({right - width, top, width, kPill});
    imageViewRewardVote_->setFrame({12, (kPill - icon.height) / 2, icon.width, icon.height});
    labelRewardVoteCount_->setFrame({imageViewRewardVote_->frame().maxX() + 12,
                                     (kPill - label.height) / 2, label.width, label.height});
}

void ZVPostCellVideo::updatePostPublishStatus(long long state) {
    ZVPostCellFrame::updatePostPublishStatus(state);
    // Only these three states change the play icon; any other state leaves it as it was.
    if (state == ZVPostModel::Published)
        imageViewPlay_->setHidden(false);
    else if (state == ZVPostModel::Failed || state == ZVPostModel::Publishing)
        imageViewPlay_->setHidden(true);
}

void ZVPostCellVideo::didUpdateViews() {
    // A redisplay restores the position of a post paused earlier.
    setCurrentPlayerTime();
}

// ---- Playback

bool ZVPostCellVideo::isPlaying() const {
    // A missing or paused player counts as not playing.
    return avPlayer_ && avPlayer_->rate() > 0;
}

void ZVPostCellVideo::playVideo() {
    // An automatic start never resumes a post the user paused (see onPlay).
    onPlay(true);
}

void ZVPostCellVideo::stopPlayVideo() {
    stopPlayVideoWithError(false);
}

void ZVPostCellVideo::actionPlay() {
    bool limitPlay = false;
    auto self = selfVideo();
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onVideoWillPlay(self, limitPlay); });
    if (!limitPlay) onPlay(false);
}

void ZVPostCellVideo::showPlayIcon() {
    imageViewPlay_->setHidden(false);
    coverImageView_->bringSubviewToFront(imageViewPlay_.get());
}

// Works as a toggle. A playing video pauses and saves its position into the post. Otherwise a
// published post with media starts or resumes. automatic is true from playVideo and false from a
// tap.
void ZVPostCellVideo::onPlay(bool automatic) {
    auto post = postModel();
    if (!post || post->localStatus != ZVPostModel::Published) return;
    if (isNull(post->resourceUrl) && isNull(post->localResourcePath)) return;
    if (isPlaying()) {
        post->hasPaused = true;
        post->lastPausedTime = avPlayer_->currentTime();
        stopVideoTimer();
        avPlayer_->pause();
        showPlayIcon();
        return;
    }
    // An automatic start leaves a user-paused post alone; a tap resumes it.
    if (automatic && post->hasPaused) return;
    // An existing player keeps its item, so the URL is checked only when a player must be built;
    // with none, the error image shows.
    if (!avPlayer_ && !mediaUrl(*post)) {
        onVideoPlayerError();
        return;
    }
    imageViewPlay_->setHidden(true);
    // Clears the stall stamp so this play starts a fresh stall measurement.
    playStopTimeForError_ = 0;
    if (!avPlayer_) {
        // A player built here starts at zero; for a post paused earlier, setCurrentPlayerTime has
        // usually already built it at the saved position.
        initPlayer(av::MediaTime::zero());
        showVideoLoading();
    }
    // Once the item has played to its end, its media is fully loaded and no watchdog is needed.
    if (!hasVideoLoadedComplete_) startVideoTimer();
    ZVPostChannelRequestOperator::addPlayCount(
        post->postId, [] {}, [](const foundation::Error&) {});
    avPlayer_->play();
    postContentView()->bringSubviewToFront(btnFullScreen_.get());
    // Announces the play with this post attached. Other video cells stop on it, and this cell
    // ignores it as its own in onVideoPlayNotification.
    foundation::NotificationCenter::defaultCenter().post(kPlayingVideoNotification, {},
                                                         {{"postModel", post}});
}

void ZVPostCellVideo::stopPlayVideoWithError(bool error) {
    // Saves the position so setCurrentPlayerTime can resume it. With error set, the failure image
    // replaces the play icon.
    if (postModel() && avPlayer_) {
        postModel()->hasPaused = true;
        postModel()->lastPausedTime = avPlayer_->currentTime();
        avPlayer_->pause();
    }
    hideVideoLoading();
    if (error) {
        imageViewPlay_->setHidden(true);
        imageViewVideoError_->setHidden(false);
    } else {
        showPlayIcon();
        imageViewVideoError_->setHidden(true);
    }
}

void ZVPostCellVideo::viewTapped() {
    if (avPlayer_) avPlayer_->pause();
    showPlayIcon();
}

void ZVPostCellVideo::initPlayer(av::MediaTime time) {
    const auto url = postModel() ? mediaUrl(*postModel()) : std::nullopt;
    // Without a playable address no player is built; callers check avPlayer_ afterwards.
    if (!url) return;
    auto& centre = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<ZVPostCellVideo> weak = selfVideo();
    auto on = [&](const char* name, foundation::NotificationObject sender,
                  void (ZVPostCellVideo::*handler)()) {
        // Each observation token is kept in playerObservations_ and released together with the
        // player in clearPlayer.
        playerObservations_.push_back(
            centre.addObserver(name, std::move(sender), [weak, handler](const auto&) {
                if (auto cell = weak.lock()) ((*cell).*handler)();
            }));
    };

    currentPlayItem_ = av::PlayerItem::create(*url);
    on(av::kPlayerItemFailedToPlayToEndTimeNotification, currentPlayItem_,
       &ZVPostCellVideo::onVideoPlayerError);
    avPlayer_ = av::Player::create(currentPlayItem_);
    // The player takes no action at the item's end; playerItemDidReachEnd rewinds it to zero.
    avPlayer_->setActionAtItemEnd(av::Player::ActionAtItemEnd::None);
    avPlayerLayer_ = ui::PlayerLayer::playerLayer(avPlayer_);
    avPlayerLayer_->setVideoGravity(ui::VideoGravity::ResizeAspectFill);
    on(av::kPlayerItemStatusDidChangeNotification, currentPlayItem_,
       &ZVPostCellVideo::onItemStatus);
    // The player turns ready after its item: either announcement may be the
    // one that finds it ready.
    on(av::kPlayerStatusDidChangeNotification, avPlayer_, &ZVPostCellVideo::onItemStatus);
    on(av::kPlayerItemLoadedTimeRangesDidChangeNotification, currentPlayItem_,
       &ZVPostCellVideo::onLoadedTimeRanges);
    on(av::kPlayerItemDidPlayToEndTimeNotification, currentPlayItem_,
       &ZVPostCellVideo::playerItemDidReachEnd);
    // Seeks before the layer is attached, so the first frame shown is at time.
    avPlayer_->seek(time);

    avPlayerLayer_->setFrame(coverImageView_->bounds());
    coverImageView_->layer()->addSublayer(avPlayerLayer_);
    // A second, aspect-fit layer on the same player. It is not attached here; onClickFullScreen
    // hands it to listeners.
    avPlayerLayerFullScreen_ = ui::PlayerLayer::playerLayer(avPlayer_);
    avPlayerLayerFullScreen_->setVideoGravity(ui::VideoGravity::ResizeAspect);
}

void ZVPostCellVideo::clearPlayer(bool noEvent) {
    // Without a player there is nothing to clear, so a call after an earlier clear does nothing,
    // including the destructor's.
    if (!avPlayer_) return;
    playerObservations_.clear();
    currentPlayItem_.reset();
    avPlayerLayer_->removeFromSuperlayer();
    avPlayerLayerFullScreen_->removeFromSuperlayer();
    avPlayerLayer_.reset();
    avPlayerLayerFullScreen_.reset();
    if (!noEvent) {
        // After the reuse has finished; a cell gone by then reports nothing.
        std::weak_ptr<ZVPostCellVideo> weak = selfVideo();
        foundation::DispatchQueue::main().async([weak] {
            auto cell = weak.lock();
            if (!cell) return;
            zvbus::broadcast<ZVChannelViewDelegate>(
                [&](ZVChannelViewDelegate& d) { d.onVideoStopPlay(cell); });
        });
    }
    // The watchdog and stall stamp belong to this player, so they go with it.
    stopVideoTimer();
    playStopTimeForError_ = 0;
    avPlayer_->pause();
    avPlayer_.reset();
}

void ZVPostCellVideo::setCurrentPlayerTime() {
    auto post = postModel();
    // Only a post paused earlier is restored here.
    if (!post || !post->hasPaused) return;
    // Forgets the requested cover and drops the cover image to the placeholder.
    requestedCoverUrl_.reset();
    zor_setImageWithURLKeepingPlaceholder(coverImageView_, "", gfx::Image::named("headpic_defult"));
    if (!avPlayer_)
        initPlayer(post->lastPausedTime);
    else if (!isPlaying())
        // A video resumed by a tap plays on through a redisplay.
        avPlayer_->seek(post->lastPausedTime);
    coverImageView_->bringSubviewToFront(imageViewPlay_.get());
}

void ZVPostCellVideo::updatePlayerStatus() {
    // Matches the play icon to the player's rate. A stopped player's position is saved as paused,
    // so a redisplay restores it.
    if (isPlaying()) {
        imageViewPlay_->setHidden(true);
        return;
    }
    showPlayIcon();
    if (postModel() && avPlayer_) {
        postModel()->hasPaused = true;
        postModel()->lastPausedTime = avPlayer_->currentTime();
    }
}

// ---- Loading indicators and the stall watchdog

void ZVPostCellVideo::showVideoLoading() {
    // The rotation starts only when the spinner becomes visible, so repeated calls start it once.
    if (imageViewVideoLoading_->isHidden()) {
        rotate360WithDuration(*imageViewVideoLoading_, 1, 0);
        imageViewVideoLoading_->setHidden(false);
        postContentView()->bringSubviewToFront(imageViewVideoLoading_.get());
    }
    imageViewPlay_->setHidden(true);
    imageViewVideoError_->setHidden(true);
}

void ZVPostCellVideo::hideVideoLoading() {
    if (imageViewVideoLoading_->isHidden()) return;
    stopAllAnimations(*imageViewVideoLoading_);
    imageViewVideoLoading_->setHidden(true);
}

bool ZVPostCellVideo::isVideoTimerRunning() const {
    return videoTimer_ && videoTimer_->isValid();
}

void ZVPostCellVideo::startVideoTimer() {
    // Any earlier timer is invalidated first, so at most one watchdog runs.
    stopVideoTimer();
    std::weak_ptr<ZVPostCellVideo> weak = selfVideo();
    videoTimer_ = foundation::Timer::scheduled(kWatchdogInterval, true, [weak](foundation::Timer&) {
        if (auto cell = weak.lock()) cell->updateVideoTimer();
    });
    // fire() runs the first check immediately rather than after the first interval.
    videoTimer_->fire();
}

void ZVPostCellVideo::stopVideoTimer() {
    if (videoTimer_) videoTimer_->invalidate();
    videoTimer_.reset();
}

// Playback counts as stalled when the position is above zero and equals the duration of the first
// loaded range, meaning it has used up what is buffered. The first stalled tick stamps the time.
// Later ticks show the spinner after kStallSpinnerAfter seconds and the error after
// kStallErrorAfter. onLoadedTimeRanges resets the stamp.
void ZVPostCellVideo::updateVideoTimer() {
    if (hasVideoLoadedComplete_) return;
    float loaded = 0;
    if (currentPlayItem_) {
        const auto ranges = currentPlayItem_->loadedTimeRanges();
        if (!ranges.empty()) loaded = static_cast<float>(ranges.front().duration.seconds());
    }
    const float position = avPlayer_ ? static_cast<float>(avPlayer_->currentTime().seconds()) : 0;
    // A position of 0 never counts as a stall; both values are compared as float.
    if (!(position > 0 && position == loaded)) return;
    const double now = foundation::Date::now().timeIntervalSince1970();
    if (playStopTimeForError_ == 0) {
        playStopTimeForError_ = now;
        return;
    }
    // A tick due at a threshold reaches it: wall-clock seconds since 1970
    // keep only about a microsecond, and tick times drift by as much.
    const double elapsed = now - playStopTimeForError_ + 1e-3;
    // A tick landing exactly at stamp + kStallErrorAfter gives an elapsed time 0.001 over the
    // threshold, so the error is reached on that tick.
    if (elapsed >= kStallErrorAfter) {
        stopPlayVideoWithError(true);
    } else if (elapsed >= kStallSpinnerAfter) {
        imageViewVideoError_->setHidden(true);
        showVideoLoading();
    }
}

// ---- Player announcements

void ZVPostCellVideo::onItemStatus() {
    // Runs for both the item's and the player's status announcements, so ReadyToPlay can broadcast
    // once for each announcement that finds the player ready.
    if (!avPlayer_) return;
    switch (avPlayer_->status()) {
        case av::Player::Status::Failed:
            onVideoPlayerError();
            break;
        case av::Player::Status::ReadyToPlay: {
            auto self = selfVideo();
            zvbus::broadcast<ZVChannelViewDelegate>(
                [&](ZVChannelViewDelegate& d) { d.onVideoPlaying(self); });
            break;
        }
        default:
            break;
    }
}

void ZVPostCellVideo::onLoadedTimeRanges() {
    // Durations here are always known, so every change clears the stall.
    hideVideoLoading();
    playStopTimeForError_ = 0;
}

void ZVPostCellVideo::playerItemDidReachEnd() {
    // Marks the media fully loaded, so the watchdog returns early and onPlay skips it until
    // prepareForReuse clears the flag.
    hasVideoLoadedComplete_ = true;
    // Rewinds to zero.
    if (avPlayer_) avPlayer_->seek(av::MediaTime::zero());
    stopVideoTimer();
}

void ZVPostCellVideo::onVideoPlayerError() {
    // The player is left untouched; only the indicators change.
    hideVideoLoading();
    imageViewVideoError_->setHidden(false);
}

// ---- Notifications

void ZVPostCellVideo::onVideoPlayNotification(const foundation::Notification& notification) {
    // An empty userInfo is ignored; a userInfo without a post still stops this cell.
    if (notification.userInfo.empty()) return;
    auto other = notification.userInfo.object<ZVPostModel>("postModel");
    const auto& mine = postModel();
    // The same post, by local id or post id, means this is the cell's own announcement.
    if (other && mine && (sameLocalId(*other, *mine) || samePostId(*other, *mine))) return;
    stopPlayVideo();
}

void ZVPostCellVideo::onVoicePlayNotification(const foundation::Notification& notification) {
    onVideoPlayNotification(notification);
}

void ZVPostCellVideo::onStopAllPlayingNotification(const foundation::Notification&) {
    stopPlayVideo();
}

// ---- Reuse

void ZVPostCellVideo::prepareForReuse() {
    ZVPostCellFrame::prepareForReuse();
    // Saves the outgoing post's position before the player is destroyed, so the post can resume
    // there if it is shown again.
    if (postModel() && avPlayer_) {
        postModel()->hasPaused = true;
        postModel()->lastPausedTime = avPlayer_->currentTime();
    }
    // false: listeners get onVideoStopPlay on the main queue once reuse finishes.
    clearPlayer(false);
    showPlayIcon();
    hideVideoLoading();
    imageViewVideoError_->setHidden(true);
    labelContent_->setHidden(false);
    // Lets the watchdog run again for the next post.
    hasVideoLoadedComplete_ = false;
    labelLinkDesc_->setText("");
    btnLinkSpace_->setHidden(true);
}

// ---- Other controls

void ZVPostCellVideo::onClickFullScreen() {
    // A missing player is built at zero.
    if (!avPlayer_) initPlayer(av::MediaTime::zero());
    if (!avPlayer_) return;  // nothing that may be opened
    auto self = selfVideo();
    // Hands the cover, the player and the full-screen layer to listeners as shared pointers.
    auto cover = std::static_pointer_cast<ui::View>(coverImageView_);
    auto player = avPlayer_;
    auto layer = std::static_pointer_cast<ui::Layer>(avPlayerLayerFullScreen_);
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onVideoFullScreen(self, cover, player, layer); });
}

void ZVPostCellVideo::onLinkClick() {
    auto post = postModel();
    zvbus::broadcast<ZVChannelViewDelegate>([&](ZVChannelViewDelegate& d) { d.onLinkClick(post); });
}

void ZVPostCellVideo::onRewardClick() {
    auto post = postModel();
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickReward(post); });
}

void ZVPostCellVideo::onClickPrice() {
    clickPrice();
}

void ZVPostCellVideo::onRewardVotedClick() {
    auto post = postModel();
    if (!post) return;
    // An already-voted post gets an alert and no request.
    if (isTrue(post->isVoted)) {
        showAlert("每个视频只能投票一次哦");
        return;
    }
    const auto me = AccountManager::sharedAccountManager().credentials();
    std::weak_ptr<ZVPostCellVideo> weak = selfVideo();
    // Votes with the current account's uid and token for this post's reward.
    ZVRewardRequestOperator::voteRewardByUid(
        me.uid, me.token, post->rewardId, post->postId,
        [weak, post] {
            // The vote belongs to the post; the bar follows only while this
            // cell still shows it.
            post->isVoted = 1;
            post->votedCount = foundation::saturatingAdd(post->votedCount.value_or(0), 1);
            // The bottom bar refreshes only if the cell is alive and still shows the same post
            // object.
            if (auto cell = weak.lock(); cell && cell->postModel() == post) cell->updateBottom();
        },
        [](const foundation::Error& error) { showAlert(error.text); });
}
