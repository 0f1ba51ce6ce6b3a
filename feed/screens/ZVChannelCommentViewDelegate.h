#pragma once

#include <memory>
#include <optional>

class ZVChannelCommentModel;

// What the comment board asks of its host, the channel page. Every message
// is sent only while a host is set.
class ZVChannelCommentViewDelegate {
  public:
    using CommentPtr = std::shared_ptr<ZVChannelCommentModel>;
    virtual ~ZVChannelCommentViewDelegate() = default;

    // After the board switched its controls, before its layout animation:
    // the host slides its view off the screen over the same 0.3 s.
    virtual void onEnterFullScreen() = 0;
    // Before the board's animation back: the host returns to the open-menu
    // position.
    virtual void onExitFullScreen() = 0;
    // The owner chose to answer a comment.
    virtual void onReplyComment(const CommentPtr& comment) = 0;
    // Sent after full screen was left.
    virtual void onCommentClickAvatar(std::optional<long long> uid) = 0;
    // Never sent by the board; the host uses it for itself.
    virtual void onClearCommentNew() = 0;
    // A membership icon on another user's board.
    virtual void onClickCommentMembership() = 0;
    // The viewer's membership status for the channel's owner, asked once per
    // published comment; it becomes the new comment author's mark.
    virtual std::optional<long long> getMembershipStatusForChannelOwner() = 0;
};
