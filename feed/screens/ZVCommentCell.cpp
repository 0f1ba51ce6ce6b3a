/*
 * Lays out one comment row and reports its taps. create builds the subviews once through
 * initViews, and setCommentModel lays them out in updateViews. updateViews asks the delegate for
 * the row width and for whether the reply button shows. getHeight and the drawn text both go
 * through contentText and measureContent, so the computed row height and the separator line agree.
 * Taps reach the delegate through weak references and do nothing once the row or the delegate is
 * gone.
 */
#include "feed/screens/ZVCommentCell.h"

#include <cfloat>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVChannelCommentModel.h"
#include "platform/foundation/Date.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/MHPrettyDate.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"
#include "ui/ZVNickNameView.h"

namespace {

constexpr double kTextX = 61;  // the avatar's right edge + 10
// Together with kTextBottom, 52 points of every row lie outside the text, so a text measuring 40
// gives a row 92 high.
constexpr double kTextTop = 37;
constexpr double kTextBottom = 15;
// 20 + 52 = 72 is the height getHeight gives a row without text, so the separator still lands on
// that row's bottom edge.
constexpr double kEmptyText = 20;  // what a row without text leaves for it

}  // namespace

ZVCommentCell::ZVCommentCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

std::shared_ptr<ZVCommentCell> ZVCommentCell::create(const std::string& reuseIdentifier) {
    // initViews calls shared_from_this, which needs the row already held by a shared pointer, so
    // it runs here rather than in the constructor.
    auto cell = std::make_shared<ZVCommentCell>(reuseIdentifier);
    cell->initViews();
    return cell;
}

gfx::AttributedString ZVCommentCell::contentText(const std::string& text, double lineSpacing) {
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(13);
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = lineSpacing;
    attributes.paragraphStyle = paragraph;
    return gfx::AttributedString(text, attributes);
}

std::shared_ptr<ui::Label> ZVCommentCell::makeContentLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::systemFont(13));
    label->setNumberOfLines(0);
    return label;
}

double ZVCommentCell::measureContent(const std::string& text, double width) {
    const auto label = makeContentLabel();
    label->setAttributedText(contentText(text, 3));
    // A fresh label is laid out on each call in a box of the given width and unbounded height, so
    // the result is the full height of the wrapped text.
    return label->layoutInRect({0, 0, width, FLT_MAX}).size().height;
}

double ZVCommentCell::getHeight(const ZVChannelCommentModel& comment, double tableXMargin) {
    if (isNull(comment.content)) return 72;
    const double S = ui::Screen::main().size().width;
    // Example: a 375-point screen and margin 0 give a text width of 375 - 0 - 44 - 61 = 270.
    // updateViews wraps to the same width only when this margin equals the delegate's
    // screenOffset, or 0 in full screen.
    return measureContent(*comment.content, S - tableXMargin - 44 - kTextX) + kTextTop +
           kTextBottom;
}

void ZVCommentCell::initViews() {
    std::weak_ptr<ZVCommentCell> weak = std::static_pointer_cast<ZVCommentCell>(shared_from_this());
    // Builds a recognizer that runs one member action on the row; the action holds the row only
    // weakly and does nothing once the row is gone.
    auto tap = [weak](void (ZVCommentCell::*action)()) {
        return std::make_shared<ui::TapGestureRecognizer>([weak, action](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) (cell.get()->*action)();
        });
    };
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(gfx::Color::clear());
    auto& content = *contentView();
    content.setBackgroundColor(colorWithHexColorString("25262a", 1));
    // Catches taps on the row that the avatar, the nickname and the buttons do not take.
    content.addGestureRecognizer(tap(&ZVCommentCell::onClickComment));

    avatarView_ = std::make_shared<ZVAvatarView>(36);
    avatarView_->setFrame({15, 15, 36, 36});
    avatarView_->setUserInteractionEnabled(true);
    avatarView_->addGestureRecognizer(tap(&ZVCommentCell::onUserAvatarClick));
    content.addSubview(avatarView_);

    nickNameView_ = std::make_shared<ZVNickNameView>(colorWithHexColorString("fff000", 1),
                                                     gfx::Font::systemFont(12));
    nickNameView_->setNickNameTapGestureRecognizer(tap(&ZVCommentCell::onUserAvatarClick));
    nickNameView_->membershipIconAddTarget(
        [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->onMembershipClick();
        },
        ui::ControlEvents::TouchUpInside);
    content.addSubview(nickNameView_);

    btnReply_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnReply_->setImage(gfx::Image::named("channel_reply"));
    btnReply_->sizeToFit();
    // The button is sized to its image and then given a larger touch area. It stays hidden until
    // updateViews learns that the board is the viewer's own.
    setEnlargeEdge(*btnReply_, 20);
    btnReply_->addTarget(
        [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->onClickReply();
        },
        ui::ControlEvents::TouchUpInside);
    btnReply_->setHidden(true);
    content.addSubview(btnReply_);

    labelTime_ = std::make_shared<ui::Label>();
    labelTime_->setTextColor(colorWithHexColorString("757575", 1));
    labelTime_->setFont(gfx::Font::systemFont(10));
    content.addSubview(labelTime_);

    labelContent_ = makeContentLabel();
    content.addSubview(labelContent_);

    lineView_ = std::make_shared<ui::View>();
    lineView_->setBackgroundColor(colorWithHexColorString("4a4a4e", 1));
    content.addSubview(lineView_);
}

void ZVCommentCell::setCommentModel(const CommentPtr& comment) {
    commentModel_ = comment;
    updateViews();
}

void ZVCommentCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // A row whose previous comment had no text hid this label.
    labelContent_->setHidden(false);
}

void ZVCommentCell::updateViews() {
    if (!commentModel_) return;
    const auto& comment = *commentModel_;
    const double S = ui::Screen::main().size().width;
    auto d = delegate();
    const double R =
        d ? (d->isParentFullScreen() ? S : S - d->screenOffset()) : contentView()->bounds().width();
    const bool mine = d && d->isMyCommentBoard();

    // Every comment updates the avatar, so a reused row never keeps the last
    // author's picture or VIP badge.
    const ZVUserInfoSimpleModel none;
    const auto& author = comment.userInfoSimple ? *comment.userInfoSimple : none;
    avatarView_->updateWithUserInfoSimpleModel(author);
    nickNameView_->updateWithUserInfoSimpleModel(author);
    const auto nick = nickNameView_->bounds().size;
    nickNameView_->setFrame({avatarView_->frame().maxX() + 10, 15, nick.width, nick.height});

    btnReply_->setHidden(!mine);
    if (mine) {
        const auto reply = btnReply_->frame().size;
        btnReply_->setFrame({nickNameView_->frame().maxX() + 10, 11, reply.width, reply.height});
    }

    // createTime is in milliseconds and integer division drops the remainder, so 1,500,999 becomes
    // 1500 seconds; a missing time reads as 0.
    const long long seconds = comment.createTime.value_or(0) / 1000;
    labelTime_->setText(
        MHPrettyDate::prettyDateFromDate(foundation::Date(static_cast<double>(seconds)), 2));
    labelTime_->sizeToFit();
    const auto time = labelTime_->frame().size;
    // Right-aligned 10 points inside the row width.
    labelTime_->setFrame({R - 10 - time.width, 15, time.width, time.height});

    const double C = R - 44 - kTextX;
    double D = kEmptyText;
    if (isNull(comment.content)) {
        labelContent_->setHidden(true);
    } else {
        D = measureContent(*comment.content, C);
        // The width is set first so that sizeToFit wraps the text to it; the fitted size then
        // replaces the frame.
        labelContent_->setFrame({kTextX, kTextTop, C, 0});
        labelContent_->setAttributedText(contentText(*comment.content, 3));
        labelContent_->sizeToFit();
        const auto size = labelContent_->frame().size;
        labelContent_->setFrame({kTextX, kTextTop, size.width, size.height});
        labelContent_->setHidden(false);
    }
    // The separator is placed from the measured height D, not from the label. It therefore sits on
    // the row's last half point, as getHeight computed it.
    lineView_->setFrame({0, D + kTextTop + kTextBottom - 0.5, R, 0.5});
}

void ZVCommentCell::onClickReply() {
    if (auto d = delegate()) d->onReplyComment(commentModel_);
}

void ZVCommentCell::onUserAvatarClick() {
    auto d = delegate();
    if (!d) return;
    std::optional<long long> uid;
    // A comment without an author still reports the tap, with no uid.
    if (commentModel_ && commentModel_->userInfoSimple) uid = commentModel_->userInfoSimple->uid;
    d->onClickAvatar(uid);
}

void ZVCommentCell::onMembershipClick() {
    if (auto d = delegate()) d->onClickMembership();
}

void ZVCommentCell::onClickComment() {
    if (auto d = delegate()) d->onClickComment(commentModel_);
}
