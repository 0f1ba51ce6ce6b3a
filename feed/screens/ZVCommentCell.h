#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/TableViewCell.h"

class ZVAvatarView;
class ZVChannelCommentModel;
class ZVNickNameView;

namespace ui {
class Button;
class Label;
}  // namespace ui

// What a comment row asks of the board that shows it. Not retained by the row.
class ZVCommentCellDelegate {
  public:
    using CommentPtr = std::shared_ptr<ZVChannelCommentModel>;
    virtual ~ZVCommentCellDelegate() = default;
    // The row then spans the whole screen width.
    virtual bool isParentFullScreen() = 0;
    // The page strip beside the board; rows outside full screen are this much
    // narrower than the screen.
    virtual double screenOffset() = 0;
    // Decides the reply button.
    virtual bool isMyCommentBoard() = 0;
    virtual void onReplyComment(const CommentPtr& comment) = 0;
    virtual void onClickAvatar(std::optional<long long> uid) = 0;
    virtual void onClickMembership() = 0;
    // The row was tapped anywhere but on its avatar, nickname or buttons.
    virtual void onClickComment(const CommentPtr& comment) = 0;
};

// One comment of the board: the author's avatar, nickname with membership
// icon, the time, the text, and on the owner's board a reply button. The
// board sets the delegate before the comment, so the layout can ask it.
class ZVCommentCell : public ui::TableViewCell {
  public:
    using CommentPtr = std::shared_ptr<ZVChannelCommentModel>;
    static constexpr const char* kReuseIdentifier = "CommentCell";

    // A built row (the table's factory).
    static std::shared_ptr<ZVCommentCell> create(const std::string& reuseIdentifier);
    explicit ZVCommentCell(const std::string& reuseIdentifier);

    // The row height for a margin (the page strip beside the board, 0 in full
    // screen): 72 without text, else the text's height + 52.
    static double getHeight(const ZVChannelCommentModel& comment, double tableXMargin);
    // A comment's text as it is drawn and measured, and its measured height
    // in a box of the width.
    static gfx::AttributedString contentText(const std::string& text, double lineSpacing);
    // Measured with a label like the cell's own: the very layout it then draws.
    static double measureContent(const std::string& text, double width);

    std::shared_ptr<ZVCommentCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVCommentCellDelegate> d) { delegate_ = std::move(d); }
    const CommentPtr& commentModel() const { return commentModel_; }
    void setCommentModel(const CommentPtr& comment);
    void prepareForReuse() override;

    void onClickReply();
    void onUserAvatarClick();
    void onMembershipClick();
    void onClickComment();

    const std::shared_ptr<ZVAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ZVNickNameView>& nickNameView() const { return nickNameView_; }
    const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
    const std::shared_ptr<ui::Button>& btnReply() const { return btnReply_; }

  private:
    static std::shared_ptr<ui::Label> makeContentLabel();
    void initViews();
    void updateViews();

    std::weak_ptr<ZVCommentCellDelegate> delegate_;
    CommentPtr commentModel_;
    std::shared_ptr<ZVAvatarView> avatarView_;
    std::shared_ptr<ZVNickNameView> nickNameView_;
    std::shared_ptr<ui::Label> labelTime_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::View> lineView_;
    std::shared_ptr<ui::Button> btnReply_;
};
