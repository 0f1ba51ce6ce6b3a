/*
 * Shows a read-only copy of a comment. The constructor builds the box and its subviews once,
 * setCommentModel refills them through updateViews, and getHeight gives the host the height to
 * give the view.
 */
#include "feed/screens/ZVCommentView.h"

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/screens/ZVCommentCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVNickNameView.h"

ZVCommentView::ZVCommentView(const gfx::Rect& frame) : ui::View(frame) {
    const double w = frame.width(), h = frame.height();
    setBackgroundColor(gfx::Color::whiteColor());

    // Example: a 375 by 100 frame gives a box of 361 by 86 at (7, 7).
    contentView_ = std::make_shared<ui::View>(gfx::Rect{7, 7, w - 14, h - 14});
    contentView_->setBackgroundColor(colorWithHexColorString("f0f0f0", 1));
    contentView_->layer()->setCornerRadius(5);
    contentView_->setClipsToBounds(true);
    // Only a preview: the avatar and name inside answer nothing, and the view
    // itself takes the touch so that the row beneath does not get it.
    contentView_->setUserInteractionEnabled(false);
    addSubview(contentView_);

    avatarView_ = std::make_shared<ZVAvatarView>(36);
    avatarView_->setFrame({8, 8, 36, 36});
    contentView_->addSubview(avatarView_);
    nickNameView_ = std::make_shared<ZVNickNameView>(colorWithHexColorString("cbcbcb", 1),
                                                     gfx::Font::systemFont(12));
    contentView_->addSubview(nickNameView_);
    labelContent_ = std::make_shared<ui::Label>();
    labelContent_->setTextColor(gfx::Color::black());
    labelContent_->setFont(gfx::Font::systemFont(13));
    labelContent_->setNumberOfLines(0);
    contentView_->addSubview(labelContent_);

    auto line = std::make_shared<ui::View>(gfx::Rect{0, 0, w, 0.5});
    line->setBackgroundColor(colorWithHexColorString("cbcbcb", 1));
    // A half-point line runs across the top of the whole view, outside the inset box.
    addSubview(line);
}

double ZVCommentView::getHeight(const ZVChannelCommentModel& comment) {
    if (isNull(comment.content)) return 80;
    const double S = ui::Screen::main().size().width;
    // The text width S - 7 - 47 - 61 equals the S - 115 that updateViews gives the label. Example:
    // a text measuring 30 gives 30 + 37 + 14 + 9 = 90.
    return ZVCommentCell::measureContent(*comment.content, S - 7 - 47 - 61) + 37 + 14 + 9;
}

void ZVCommentView::setCommentModel(const CommentPtr& comment) {
    commentModel_ = comment;
    updateViews();
}

void ZVCommentView::updateViews() {
    // The box follows the view when the host gives it a new frame.
    const auto bounds = this->bounds();
    contentView_->setFrame({7, 7, bounds.width() - 14, bounds.height() - 14});
    if (!commentModel_) return;
    const ZVUserInfoSimpleModel none;
    const auto& author = commentModel_->userInfoSimple ? *commentModel_->userInfoSimple : none;
    avatarView_->updateWithUserInfoSimpleModel(author);
    nickNameView_->updateWithUserInfoSimpleModel(author);
    const auto nick = nickNameView_->bounds().size;
    // The nickname keeps its own size and sits 10 points right of the avatar, level with its top.
    nickNameView_->setFrame({avatarView_->frame().maxX() + 10, 8, nick.width, nick.height});

    if (isNull(commentModel_->content)) {
        labelContent_->setHidden(true);
        // Nothing below the name is laid out for a comment without text.
        return;
    }
    const double x = avatarView_->frame().maxX() + 10;
    const double y = nickNameView_->frame().maxY() + 10;
    // Height 0 with the final width, so that sizeToFit wraps the text to that width before the
    // fitted size is applied.
    labelContent_->setFrame({x, y, ui::Screen::main().size().width - 115, 0});
    labelContent_->setAttributedText(ZVCommentCell::contentText(*commentModel_->content, 4));
    labelContent_->sizeToFit();
    const auto size = labelContent_->frame().size;
    labelContent_->setFrame({x, y, size.width, size.height});
    // Shown again here because a previous comment without text hid it.
    labelContent_->setHidden(false);
}
