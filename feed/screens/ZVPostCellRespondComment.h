#pragma once

#include <memory>
#include <string>
#include <vector>

#include "feed/screens/ZVPostCellFrame.h"
#include "platform/av/StreamingAudioPlayer.h"
#include "platform/foundation/NotificationCenter.h"

class ZVAvatarView;
class ZVChannelCommentModel;
class ZVNickNameView;

// The row of a reply post: the channel owner's answer to a comment of the
// board. The card holds the answered comment in a grey inner card (or a note
// that it was deleted) and below it the answer: text, or a recording that
// plays in the cell from its server address, with a play/stop icon, a wave
// and its length. Playback takes part in the one-medium-at-a-time rule: the
// cell announces its start and pauses on any other post's start.
class ZVPostCellRespondComment : public ZVPostCellFrame, public av::StreamingAudioPlayerDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellRespondComment";

    explicit ZVPostCellRespondComment(const std::string& reuseIdentifier)
        : ZVPostCellFrame(reuseIdentifier) {}
    ~ZVPostCellRespondComment() override;

    static double getCellHeight(const ZVPostModel& post);
    // The inner card's height: 0 without a comment, 66 for a deleted or empty
    // one, else the measured comment text + 78.
    static double commentHeight(const ZVPostModel& post);
    // The eleven frames of the voice wave, "voicereply_wave01" first.
    static std::vector<gfx::ImagePtr> waveImages();

    void prepareForReuse() override;
    // The failed look only: the manager marks the post itself.
    void onPublishPostError(const foundation::Error& error, const PostPtr& post) override;

    // ---- Voice
    void onClickVoiceRespond();
    void stopPlayVoice();
    void updateVoicePlayUI();
    bool isPlaying() const { return isPlaying_; }
    const std::shared_ptr<av::StreamingAudioPlayer>& audioPlayer() const { return audioPlayer_; }

    // ---- Commenter
    void onCommentUserAvatarClick();
    void onCommentMembershipClick();

    // ---- Notifications of the other media
    void onVideoPlayNotification(const foundation::Notification& notification);
    void onStopAllPlayingNotification(const foundation::Notification& notification);

    // ---- Player reports
    void didStartPlaying(av::StreamingAudioPlayer& player, const std::string& itemId) override;
    void didFinishPlaying(av::StreamingAudioPlayer& player, const std::string& itemId,
                          av::StreamingStopReason reason, double progress,
                          double duration) override;
    void unexpectedError(av::StreamingAudioPlayer& player, av::StreamingErrorCode code) override;

    const std::shared_ptr<ui::View>& commentSpaceView() const { return commentSpaceView_; }
    const std::shared_ptr<ZVAvatarView>& avatarViewComment() const { return avatarViewComment_; }
    const std::shared_ptr<ZVNickNameView>& nickNameViewComment() const {
        return nickNameViewComment_;
    }
    const std::shared_ptr<ui::Label>& labelCommentContent() const { return labelCommentContent_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    // None until the first voice answer.
    const std::shared_ptr<ui::View>& voiceSpace() const { return voiceSpace_; }
    const std::shared_ptr<ui::ImageView>& voicePlayIcon() const { return voicePlayIcon_; }
    const std::shared_ptr<ui::ImageView>& voiceWave() const { return voiceWave_; }
    const std::shared_ptr<ui::Label>& labelVoiceTime() const { return labelVoiceTime_; }

  protected:
    void initContentViews() override;
    void layoutContent() override;
    FailedLayout failedLayout() const override { return FailedLayout::Inline; }

  private:
    std::shared_ptr<ZVPostCellRespondComment> selfCell();
    void layoutComment(double commentCardHeight);
    void layoutVoice();
    void layoutText();
    void makeVoiceSpace();
    // The recording's address, when it is one the cell may open.
    std::optional<std::string> playableUrl() const;
    void announcePlaying();
    void disposePlayer();

    std::shared_ptr<ui::View> commentSpaceView_;
    std::shared_ptr<ZVAvatarView> avatarViewComment_;
    std::shared_ptr<ZVNickNameView> nickNameViewComment_;
    std::shared_ptr<ui::Label> labelCommentContent_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::View> voiceSpace_;
    std::shared_ptr<ui::ImageView> voicePlayIcon_;
    std::shared_ptr<ui::ImageView> voiceWave_;
    std::shared_ptr<ui::Label> labelVoiceTime_;
    std::shared_ptr<av::StreamingAudioPlayer> audioPlayer_;
    bool isPlaying_ = false;
};
