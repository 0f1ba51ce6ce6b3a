/*
 * Lays out a reply post's card: the answered comment in a grey inner card, then the answer as text
 * or as a playable recording. commentHeight, answerBlock and getCellHeight repeat the sums of
 * layoutComment, layoutVoice and layoutText, so the row height agrees with the laid-out frames.
 * Voice playback creates a streaming player on the first tap, then pauses and resumes it. On reuse
 * or destruction the player is let go with its delegate cleared. Notification centre observers
 * pause this cell when another post's video or voice starts, or when all playing is stopped. A
 * player that reports it finished is released on a later main-queue turn.
 */
#include "feed/screens/ZVPostCellRespondComment.h"

#include <cfloat>
#include <cstdio>

#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "calls/ZVVoiceStreamingPlayer.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVNickNameView.h"

namespace {

// The inner card's height for a deleted comment or one without content.
constexpr double kDeletedComment = 66;
// Shown centred in the inner card in place of a deleted comment.
constexpr const char* kDeletedText = "留言已经被删除";

gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

// Font 13 with line spacing 4, the same font makeCommentLabel sets, so measuring and drawing lay
// the text out alike.
gfx::AttributedString commentText(const std::string& text) {
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(13);
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = 4;
    attributes.paragraphStyle = paragraph;
    return gfx::AttributedString(text, attributes);
}

// The quoted comment's label; its height is measured with one made alike, so
// the label draws the very layout measured.
std::shared_ptr<ui::Label> makeCommentLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(hex("848484"));
    label->setFont(gfx::Font::systemFont(13));
    label->setNumberOfLines(0);
    return label;
}

double measureComment(const std::string& text) {
    const auto label = makeCommentLabel();
    label->setAttributedText(commentText(text));
    // The inner card is cardWidth - 14 wide and the label sits 17 in from each side, so the text
    // width is cardWidth - 48. FLT_MAX leaves the height unbounded.
    return label->layoutInRect({0, 0, ZVPostCellFrame::cardWidth() - 48, FLT_MAX}).size().height;
}

bool isVoiceAnswer(const ZVPostModel& post) {
    // Only a set resource type equal to Audio counts as a voice answer. Anything else takes the
    // text path.
    return post.resourceType && *post.resourceType == ZVPostModel::Audio;
}

gfx::Size imageSize(const char* name) {
    auto image = gfx::Image::named(name);
    // A missing image gives a zero size, so sums that use it shrink instead of failing.
    return image ? image->size() : gfx::Size{};
}

// The answer block's height below the comment card's top margin.
double answerBlock(const ZVPostModel& post) {
    // The inner card starts 7 into the card, so B is its bottom. For example, a deleted comment
    // with no answer text gives B = 73, a block of 80 and a row of 170.
    const double B = ZVPostCellRespondComment::commentHeight(post) + 7;
    if (isVoiceAnswer(post)) return B + 15 + imageSize("voicereply_wave01").height + 12;
    if (isNull(post.content)) return B + 7;
    return B + 15 + ZVPostCellFrame::measureContent(post, ZVPostCellFrame::cardWidth() - 30) + 12;
}

bool isHttpUrl(const std::string& url) {
    // rfind at position 0 matches only a prefix, and the match is case-sensitive.
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

ZVPostCellRespondComment::~ZVPostCellRespondComment() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    if (audioPlayer_) {
        // The delegate is cleared before dispose, so no report reaches the cell as it is
        // destroyed.
        audioPlayer_->setDelegate({});
        audioPlayer_->dispose();
    }
}

std::shared_ptr<ZVPostCellRespondComment> ZVPostCellRespondComment::selfCell() {
    // The cast holds because self() returns this very cell.
    return std::static_pointer_cast<ZVPostCellRespondComment>(self());
}

std::vector<gfx::ImagePtr> ZVPostCellRespondComment::waveImages() {
    std::vector<gfx::ImagePtr> frames;
    for (int i = 1; i <= 11; ++i) {
        char name[32];
        // %02d pads the index, so the names run from voicereply_wave01 to voicereply_wave11.
        std::snprintf(name, sizeof name, "voicereply_wave%02d", i);
        frames.push_back(gfx::Image::named(name));
    }
    return frames;
}

// ---- Heights

double ZVPostCellRespondComment::commentHeight(const ZVPostModel& post) {
    const auto& comment = post.respondCommentModel;
    if (!comment) return 0;
    if (comment->status.value_or(0) == -1 || isNull(comment->content)) return kDeletedComment;
    // The comment label's top is at 63 (avatar at 15, 36 tall, plus 12), so 78 leaves 15 below the
    // text.
    return measureComment(*comment->content) + 78;
}

double ZVPostCellRespondComment::getCellHeight(const ZVPostModel& post) {
    // 90 covers the card's top at 36 and its 32 of extra height, plus the space below the card.
    return answerBlock(post) + 90;
}

// ---- Views

void ZVPostCellRespondComment::initContentViews() {
    auto weak = std::weak_ptr<ZVPostCellRespondComment>(selfCell());
    auto card = postContentView();
    const double W = cardWidth();

    // The inner card's height stays 0 until layoutComment gives it the comment's height.
    commentSpaceView_ = std::make_shared<ui::View>(gfx::Rect{7, 7, W - 14, 0});
    commentSpaceView_->setBackgroundColor(hex("f7f7f7"));
    commentSpaceView_->layer()->setCornerRadius(5);
    commentSpaceView_->setClipsToBounds(true);
    card->addSubview(commentSpaceView_);

    // Each call builds a separate recogniser, one for the avatar and one for the nickname. Both
    // lead to the same handler.
    auto commenterTap = [weak] {
        return std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->onCommentUserAvatarClick();
        });
    };
    avatarViewComment_ = std::make_shared<ZVAvatarView>(36);
    avatarViewComment_->setFrame({15, 15, 36, 36});
    avatarViewComment_->setUserInteractionEnabled(true);
    avatarViewComment_->addGestureRecognizer(commenterTap());
    commentSpaceView_->addSubview(avatarViewComment_);

    nickNameViewComment_ =
        std::make_shared<ZVNickNameView>(hex("848484"), gfx::Font::systemFont(11));
    nickNameViewComment_->setNickNameTapGestureRecognizer(commenterTap());
    nickNameViewComment_->membershipIconAddTarget(
        [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->onCommentMembershipClick();
        },
        ui::ControlEvents::TouchUpInside);
    commentSpaceView_->addSubview(nickNameViewComment_);

    labelCommentContent_ = makeCommentLabel();
    commentSpaceView_->addSubview(labelCommentContent_);

    labelContent_ = makeContentLabel();
    labelContent_->setFont(gfx::Font::systemFont(15));
    card->addSubview(labelContent_);

    auto& centre = foundation::NotificationCenter::defaultCenter();
    auto self = selfCell();
    // Video and voice starts share one handler. These observers are removed in the destructor.
    centre.addObserver(self, ZVPostCellVideo::kPlayingVideoNotification,
                       &ZVPostCellRespondComment::onVideoPlayNotification);
    centre.addObserver(self, ZVPostCellVideo::kPlayingVoiceNotification,
                       &ZVPostCellRespondComment::onVideoPlayNotification);
    centre.addObserver(self, ZVPostCellVideo::kStopAllPlayingNotification,
                       &ZVPostCellRespondComment::onStopAllPlayingNotification);
}

void ZVPostCellRespondComment::layoutContent() {
    const auto& post = *postModel();
    const double C = commentHeight(post);
    postContentView()->setFrame({55, 36, cardWidth(), answerBlock(post) + 32});
    // The comment is laid out first, because the voice and text rows take their tops from its
    // frame.
    layoutComment(C);
    if (isVoiceAnswer(post))
        layoutVoice();
    else
        layoutText();
}

void ZVPostCellRespondComment::layoutComment(double C) {
    // The frame is set before the deleted branch, so the note centres in the final bounds.
    commentSpaceView_->setFrame({7, 7, cardWidth() - 14, C});
    const auto& comment = postModel()->respondCommentModel;
    // Without a comment the card has height 0 and its subviews are left as they were.
    if (!comment) return;
    if (comment->status.value_or(0) == -1) {
        avatarViewComment_->setHidden(true);
        nickNameViewComment_->setHidden(true);
        // Any earlier attributed text is cleared so that the plain note shows.
        labelCommentContent_->setAttributedText(std::nullopt);
        labelCommentContent_->setText(kDeletedText);
        labelCommentContent_->sizeToFit();
        const auto size = labelCommentContent_->frame().size;
        const auto box = commentSpaceView_->bounds().size;
        labelCommentContent_->setFrame({(box.width - size.width) / 2,
                                        (box.height - size.height) / 2, size.width, size.height});
        return;
    }
    avatarViewComment_->setHidden(false);
    nickNameViewComment_->setHidden(false);
    const auto author =
        comment->userInfoSimple ? *comment->userInfoSimple : ZVUserInfoSimpleModel{};
    avatarViewComment_->updateWithUserInfoSimpleModel(author);
    nickNameViewComment_->updateWithUserInfoSimpleModel(author);
    const auto nick = nickNameViewComment_->frame().size;
    nickNameViewComment_->setFrame(
        {avatarViewComment_->frame().maxX() + 10, 27, nick.width, nick.height});
    const std::string text = comment->content.value_or("");
    const double y = avatarViewComment_->frame().maxY() + 12;
    labelCommentContent_->setFrame(
        {17, y, cardWidth() - 48, isNull(comment->content) ? 0 : measureComment(text)});
    labelCommentContent_->setAttributedText(commentText(text));
    labelCommentContent_->sizeToFit();
    const auto size = labelCommentContent_->frame().size;
    labelCommentContent_->setFrame({17, y, size.width, size.height});
}

void ZVPostCellRespondComment::makeVoiceSpace() {
    // The voice row is built once, on the first voice answer, and reused after that.
    if (voiceSpace_) return;
    auto weak = std::weak_ptr<ZVPostCellRespondComment>(selfCell());
    const auto play = imageSize("voicereply_play");
    voiceSpace_ = std::make_shared<ui::View>(gfx::Rect{0, 0, cardWidth() - 30, play.height + 2});
    voiceSpace_->setUserInteractionEnabled(true);
    voiceSpace_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->onClickVoiceRespond();
        }));
    postContentView()->addSubview(voiceSpace_);

    voicePlayIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("voicereply_play"));
    voicePlayIcon_->setFrame({0, 0, play.width, play.height});
    voiceSpace_->addSubview(voicePlayIcon_);

    voiceWave_ = std::make_shared<ui::ImageView>();
    voiceWave_->setAnimationImages(waveImages());
    // The eleven frames run once per second.
    voiceWave_->setAnimationDuration(1);
    voiceSpace_->addSubview(voiceWave_);

    labelVoiceTime_ = std::make_shared<ui::Label>();
    labelVoiceTime_->setTextColor(hex("191919"));
    labelVoiceTime_->setFont(gfx::Font::systemFont(14));
    labelVoiceTime_->setNumberOfLines(1);
    voiceSpace_->addSubview(labelVoiceTime_);
}

void ZVPostCellRespondComment::layoutVoice() {
    const auto& post = *postModel();
    labelContent_->setHidden(true);
    makeVoiceSpace();
    voiceSpace_->setHidden(false);
    // The first wave frame serves as the still image while nothing plays.
    voiceWave_->setImage(gfx::Image::named("voicereply_wave01"));
    labelVoiceTime_->setText(
        ZVHelp::secondFormat(static_cast<long>(post.resourceDuration.value_or(0) / 1000)));
    labelVoiceTime_->sizeToFit();

    const double card = postContentView()->bounds().width();
    const auto play = imageSize("voicereply_play");
    const auto wave = imageSize("voicereply_wave01");
    const auto time = labelVoiceTime_->frame().size;
    // The width left over is shared by four equal gaps: before the icon, after it, after the wave
    // and after the time. For example, a 310 card with a 30 icon, a 100 wave and a 40 time gives g
    // = 35.
    const double g = (card - play.width - wave.width - time.width) / 4;
    auto row = voiceSpace_->frame();
    // Only the row's origin moves. Its size stays as makeVoiceSpace set it.
    row.origin = {g, commentSpaceView_->frame().maxY() + 12};
    voiceSpace_->setFrame(row);
    voiceWave_->setFrame({g + voicePlayIcon_->frame().maxX(), 0, wave.width, wave.height});
    labelVoiceTime_->setFrame({g + voiceWave_->frame().maxX(), (row.height() - time.height) / 2,
                               time.width, time.height});
    // The icon and wave are brought in line with isPlaying_ for the post now shown.
    updateVoicePlayUI();
}

void ZVPostCellRespondComment::layoutText() {
    const auto& post = *postModel();
    // A reused cell may still have a visible voice row from an earlier post.
    if (voiceSpace_) voiceSpace_->setHidden(true);
    const double y = commentSpaceView_->frame().maxY() + 15;
    if (isNull(post.content)) {
        labelContent_->setHidden(true);
        return;
    }
    labelContent_->setFrame({15, y, cardWidth() - 30, measureContent(post, cardWidth() - 30)});
    labelContent_->setAttributedText(contentText(*post.content));
    labelContent_->sizeToFit();
    const auto size = labelContent_->frame().size;
    labelContent_->setFrame({15, y, size.width, size.height});
}

void ZVPostCellRespondComment::prepareForReuse() {
    ZVPostCellFrame::prepareForReuse();
    // layoutVoice hides the text label, so it is shown again for the next post.
    labelContent_->setHidden(false);
    // The player is released, so a recording never carries over to another post.
    disposePlayer();
    isPlaying_ = false;
    updateVoicePlayUI();
}

void ZVPostCellRespondComment::onPublishPostError(const foundation::Error&, const PostPtr& post) {
    // Only this cell's own post, matched by local id, changes the look. Null posts are ignored.
    if (post && postModel() && sameLocalId(*post, *postModel()))
        updatePostPublishStatus(ZVPostModel::Failed);
}

// ---- Voice

std::optional<std::string> ZVPostCellRespondComment::playableUrl() const {
    const auto& post = postModel();
    if (!post || isNull(post->resourceUrl) || !isHttpUrl(*post->resourceUrl)) return std::nullopt;
    return post->resourceUrl;
}

void ZVPostCellRespondComment::onClickVoiceRespond() {
    // A second tap while playing pauses playback.
    if (isPlaying_) {
        stopPlayVoice();
        return;
    }
    if (audioPlayer_) {
        // An existing player is resumed where it paused rather than started again.
        audioPlayer_->resume();
    } else {
        // Only a server address is opened: post data never names a local
        // file or another scheme for the player.
        const auto url = playableUrl();
        // Without a playable address nothing starts, and no other cell is told to pause.
        if (!url) return;
        audioPlayer_ = makeVoiceStreamingPlayer(
            std::static_pointer_cast<av::StreamingAudioPlayerDelegate>(selfCell()));
        audioPlayer_->play(*url);
    }
    // This cell also receives its own announcement. Its handler matches the same post and returns
    // without stopping.
    announcePlaying();
    isPlaying_ = true;
    updateVoicePlayUI();
}

void ZVPostCellRespondComment::announcePlaying() {
    foundation::NotificationCenter::defaultCenter().post(ZVPostCellVideo::kPlayingVoiceNotification,
                                                         {}, {{"postModel", postModel()}});
}

void ZVPostCellRespondComment::stopPlayVoice() {
    isPlaying_ = false;
    // The player is paused rather than stopped, so a later tap resumes it.
    if (audioPlayer_) audioPlayer_->pause();
    updateVoicePlayUI();
}

void ZVPostCellRespondComment::updateVoicePlayUI() {
    // Nothing is drawn before the voice row exists.
    if (!voicePlayIcon_) return;
    voicePlayIcon_->setImage(gfx::Image::named(isPlaying_ ? "voicereply_stop" : "voicereply_play"));
    if (isPlaying_)
        voiceWave_->startAnimating();
    else
        voiceWave_->stopAnimating();
}

void ZVPostCellRespondComment::disposePlayer() {
    if (!audioPlayer_) return;
    // The member is emptied before stop and dispose run. The delegate is cleared, so any report
    // those calls raise does not reach this cell.
    auto player = std::move(audioPlayer_);
    audioPlayer_.reset();
    player->setDelegate({});
    player->stop();
    player->dispose();
}

void ZVPostCellRespondComment::didStartPlaying(av::StreamingAudioPlayer&, const std::string&) {
    isPlaying_ = true;
    updateVoicePlayUI();
}

void ZVPostCellRespondComment::didFinishPlaying(av::StreamingAudioPlayer& player,
                                                const std::string&, av::StreamingStopReason, double,
                                                double) {
    isPlaying_ = false;
    updateVoicePlayUI();
    // Dropped on a later turn: the player is still delivering this report.
    std::weak_ptr<ZVPostCellRespondComment> weak = selfCell();
    const auto* finished = &player;
    foundation::DispatchQueue::main().async([weak, finished] {
        auto cell = weak.lock();
        // The address check ensures that only the player that finished is dropped, and not a newer
        // one created in the meantime.
        if (cell && cell->audioPlayer_.get() == finished) cell->audioPlayer_.reset();
    });
}

void ZVPostCellRespondComment::unexpectedError(av::StreamingAudioPlayer&, av::StreamingErrorCode) {
    // The player is kept after an error, so the next tap calls resume on it.
    isPlaying_ = false;
    updateVoicePlayUI();
}

// ---- Notifications

void ZVPostCellRespondComment::onVideoPlayNotification(
    const foundation::Notification& notification) {
    // A notification without user info does nothing here.
    if (notification.userInfo.empty()) return;
    auto other = notification.userInfo.object<ZVPostModel>("postModel");
    const auto& mine = postModel();
    // A start of the same post, matched by local id or post id, is this cell's own announcement.
    // Any other post's start, or one without a post, pauses this cell.
    if (other && mine && (sameLocalId(*other, *mine) || samePostId(*other, *mine))) return;
    stopPlayVoice();
}

void ZVPostCellRespondComment::onStopAllPlayingNotification(const foundation::Notification&) {
    stopPlayVoice();
}

// ---- Commenter

void ZVPostCellRespondComment::onCommentUserAvatarClick() {
    const auto& post = postModel();
    if (!post || !post->respondCommentModel) return;
    const auto& author = post->respondCommentModel->userInfoSimple;
    // A comment without an author broadcasts no uid.
    std::optional<long long> uid = author ? author->uid : std::nullopt;
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onAvatarClick(uid); });
}

void ZVPostCellRespondComment::onCommentMembershipClick() {
    zvbus::broadcast<ZVChannelViewDelegate>(
        [](ZVChannelViewDelegate& d) { d.onMembershipClick(); });
}
