#pragma once

#include <memory>

#include "platform/ui/View.h"

class ZVAvatarView;
class ZVChannelCommentModel;
class ZVNickNameView;

namespace ui {
class Label;
}

// The comment being answered, shown by the channel page just above its reply
// input: a grey rounded box with the author's avatar, nickname and the text.
// A tap on it does nothing, and reaches nothing beneath it.
class ZVCommentView : public ui::View {
  public:
    using CommentPtr = std::shared_ptr<ZVChannelCommentModel>;

    // Built for the frame: the box keeps 7 points to every edge.
    explicit ZVCommentView(const gfx::Rect& frame);

    // 80 without text, else the text's measured height + 60.
    static double getHeight(const ZVChannelCommentModel& comment);

    const CommentPtr& commentModel() const { return commentModel_; }
    void setCommentModel(const CommentPtr& comment);

    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ZVAvatarView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ZVNickNameView>& nickNameView() const { return nickNameView_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }

  private:
    void updateViews();

    CommentPtr commentModel_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ZVAvatarView> avatarView_;
    std::shared_ptr<ZVNickNameView> nickNameView_;
    std::shared_ptr<ui::Label> labelContent_;
};
