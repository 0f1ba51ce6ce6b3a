/*
 * Base row for a feed post. It shows an author row, a white card that subclasses fill, a like pill
 * and an operate button at the card's foot, and an overlay for publishing progress or failure with
 * retry and trash. initViews must run once, after the cell is owned by a shared_ptr; it calls the
 * subclass's initContentViews. Each setPostModel then runs updateViews, which applies the author
 * row, the subclass's layoutContent, the like row, and the publish status, in that order. Reports
 * from the post channel manager update the cell only when they carry the same post, matched by
 * local id or server id. Taps are sent out as ZVChannelViewDelegate broadcasts.
 */
#include "feed/screens/ZVPostCellFrame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "account/AccountManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "paid/ZVPriceView.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "ui/MHPrettyDate.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVAvatarView.h"

namespace {

// The pill is 25 square with no count and widens when a count is shown.
constexpr double kPill = 25;  // the like pill's height, and its width without a count
constexpr double kPillMargin = 7;

gfx::Color hex(const char* text, float alpha = 1) {
    return colorWithHexColorString(text, alpha);
}

std::shared_ptr<ui::Label> makeLabel(const gfx::Color& color, const gfx::Font& font,
                                     const std::string& text = {}) {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(color);
    label->setFont(font);
    label->setText(text);
    label->sizeToFit();
    return label;
}

gfx::Font lightFont(double size) {
    // Falls back to the system font of the same size when the named font is not available.
    return gfx::Font::withName("HelveticaNeue-Light", size).value_or(gfx::Font::systemFont(size));
}

// A pill button that keeps where the finger lifted, in the cell's content
// view, for the like burst.
class LikeButton : public ui::Button {
  public:
    // Coordinates for lastPoint are taken in this view, which is set to the cell's content view.
    std::weak_ptr<ui::View> reference;
    gfx::Point lastPoint;

  protected:
    void endTrackingWithTouch(const ui::Touch* touch, const ui::Event* event) override {
        // Recorded before the base class handles the end of the touch, so the TouchUpInside target
        // triggered there reads this touch's point.
        if (touch) lastPoint = touch->locationInView(reference.lock().get());
        ui::Button::endTrackingWithTouch(touch, event);
    }
};

void roundedBorder(ui::View& view) {
    view.layer()->setCornerRadius(12);
    view.setClipsToBounds(true);
    view.layer()->setBorderWidth(0.5);
    view.layer()->setBorderColor(hex("dcdcdc"));
}

}  // namespace

ZVPostCellFrame::ZVPostCellFrame(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {}

ZVPostCellFrame::~ZVPostCellFrame() {
    // Only a registration that succeeded is undone.
    if (registered_) zvbus::unregisterObserver<ZVPostChannelManagerDelegate>(this);
}

void ZVPostCellFrame::registerOnBus() {
    // The cell must be a ZVObserver owned by a shared_ptr. registered_ keeps the result so the
    // destructor knows whether to unregister.
    registered_ = zvbus::registerObserver<ZVPostChannelManagerDelegate>(
        std::dynamic_pointer_cast<ZVObserver>(shared_from_this()));
}

std::shared_ptr<ui::TableViewCell> ZVPostCellFrame::self() {
    return std::static_pointer_cast<ui::TableViewCell>(shared_from_this());
}

double ZVPostCellFrame::cardWidth() {
    // The card starts at x = 55 and stops 10 from the right, which is the 65 subtracted here.
    return ui::Screen::main().size().width - 65;
}

// The card's media height follows the server's width and height. For example, C = 310 and a 1000 ×
// 1500 picture give 310 × 1.5 = 465. Missing or null sizes give a square.
double ZVPostCellFrame::aspectHeight(const ZVPostModel& post) {
    const double C = cardWidth();
    if (!post.resourceInfoDict) return C;
    const foundation::Value info(*post.resourceInfoDict);
    const auto w = info["resourceWidth"], h = info["resourceHeight"];
    if (!w.exists() || w.isNull() || !h.exists() || h.isNull()) return C;
    const float width = static_cast<float>(w.doubleValue());
    const float height = static_cast<float>(h.doubleValue());
    // Sizes come from the server: one that no picture has is shown square, and
    // a very long or wide shape is kept within a few screens of the page.
    auto pixels = [](float v) { return std::isfinite(v) && v >= 1 && v <= kMaxMediaPixels; };
    // Non-finite values, values below 1, and values above kMaxMediaPixels all fall back to a
    // square of side C.
    if (!pixels(width) || !pixels(height)) return C;
    // The height-to-width ratio is bounded to [1 / kMaxMediaAspect, kMaxMediaAspect], so the
    // height stays between C / kMaxMediaAspect and C × kMaxMediaAspect.
    return C *
           std::clamp(static_cast<double>(height) / width, 1 / kMaxMediaAspect, kMaxMediaAspect);
}

gfx::AttributedString ZVPostCellFrame::contentText(const std::string& text) {
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(15);
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = 4;
    attributes.paragraphStyle = paragraph;
    return gfx::AttributedString(text, attributes);
}

std::shared_ptr<ui::Label> ZVPostCellFrame::makeContentLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(hex("191919"));
    label->setNumberOfLines(0);
    return label;
}

double ZVPostCellFrame::measureContent(const std::string& text, double width) {
    const auto label = makeContentLabel();
    label->setAttributedText(contentText(text));
    // The label is laid out in a rect of the given width and unbounded height. Because it uses the
    // same configuration and text attributes as the shown labels, the height it returns is the
    // height they will take.
    return label->layoutInRect({0, 0, width, FLT_MAX}).size().height;
}

// Caches the result on the post. A stored measurement is reused only when both the width and the
// text's hash match; otherwise the text is measured again and the cache is replaced.
double ZVPostCellFrame::measureContent(const ZVPostModel& post, double width) {
    // An absent title is measured as an empty string.
    const std::string& text = post.content.value_or(std::string());
    const std::size_t hash = std::hash<std::string>{}(text);
    auto& kept = post.measuredContent;
    if (kept && kept->width == width && kept->textHash == hash) return kept->height;
    kept = ZVPostModel::MeasuredContent{width, hash, measureContent(text, width)};
    return kept->height;
}

void ZVPostCellFrame::initViews() {
    setBackgroundColor(gfx::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    std::weak_ptr<ZVPostCellFrame> weak =
        std::static_pointer_cast<ZVPostCellFrame>(shared_from_this());
    auto& content = *contentView();
    const double C = cardWidth();

    // A 36-point avatar sits at 10, 11; the nickname is placed 10 to its right in layoutAuthorRow.
    avatarView_ = std::make_shared<ZVAvatarView>(36);
    avatarView_->setFrame({10, 11, 36, 36});
    avatarView_->setUserInteractionEnabled(true);
    avatarView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->onUserAvatarClick();
        }));
    content.addSubview(avatarView_);
    labelNickName_ = makeLabel(hex("535353"), gfx::Font::systemFont(12));
    content.addSubview(labelNickName_);
    labelTime_ = makeLabel(hex("b1b1b1"), gfx::Font::systemFont(10));
    content.addSubview(labelTime_);

    // The card starts 0 high; the subclass's layoutContent gives it its real frame.
    postContentView_ = std::make_shared<ui::View>(gfx::Rect{55, 36, C, 0});
    postContentView_->setBackgroundColor(gfx::Color::whiteColor());
    postContentView_->layer()->setCornerRadius(5);
    postContentView_->setClipsToBounds(true);
    postContentView_->layer()->setBorderWidth(0.5);
    postContentView_->layer()->setBorderColor(hex("dcdcdc"));
    content.addSubview(postContentView_);

    // Subclass views are added here, so the pill, the operate button and the overlay added after
    // them sit above them in the card.
    initContentViews();

    auto like = std::make_shared<LikeButton>();
    // This makes the pill record the lift point in content-view coordinates, which likeAction
    // passes on.
    like->reference = contentView();
    likeSpace_ = like;
    roundedBorder(*likeSpace_);
    setEnlargeEdge(*likeSpace_, 10);
    likeSpace_->addTarget(
        [weak](ui::Control& sender) {
            auto cell = weak.lock();
            // The cast confirms the sender is the like button before its lastPoint is read.
            if (auto* button = dynamic_cast<LikeButton*>(&sender); cell && button)
                cell->likeAction(button->lastPoint);
        },
        ui::ControlEvents::TouchUpInside);
    btnLike_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_like"));
    btnLike_->setUserInteractionEnabled(false);
    likeSpace_->addSubview(btnLike_);
    labelLike_ = makeLabel(hex("707070"), lightFont(12), "0");
    likeSpace_->addSubview(labelLike_);
    postContentView_->addSubview(likeSpace_);

    operateSpace_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, 36, 25});
    roundedBorder(*operateSpace_);
    setEnlargeEdge(*operateSpace_, 10);
    operateSpace_->addTarget(
        [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->onOperate();
        },
        ui::ControlEvents::TouchUpInside);
    imageViewOperate_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_operate"));
    imageViewOperate_->setUserInteractionEnabled(false);
    const auto op = imageViewOperate_->frame().size;
    // Centres the operate icon in the 36 × 25 button.
    imageViewOperate_->setFrame({(36 - op.width) / 2, (25 - op.height) / 2, op.width, op.height});
    operateSpace_->addSubview(imageViewOperate_);
    postContentView_->addSubview(operateSpace_);

    // Sized to the card as it is at this point. updatePostPublishStatus re-frames the overlay
    // whenever it is shown.
    viewProgressBackground_ = std::make_shared<ui::View>(postContentView_->bounds());
    viewProgressBackground_->setBackgroundColor(hex("000000", 0.7f));
    viewProgressBackground_->setUserInteractionEnabled(true);
    viewProgressBackground_->setHidden(true);
    postContentView_->addSubview(viewProgressBackground_);

    // The progress figure, sign and bar exist only when the subclass asks for them. Otherwise
    // lableProgress_ stays null, and every progress path checks it.
    if (showsProgressFigure()) {
        lableProgress_ = makeLabel(hex("fff100"), lightFont(18), "0.00");
        viewProgressBackground_->addSubview(lableProgress_);
        lableProgressEx_ = makeLabel(hex("fff100"), gfx::Font::systemFont(9), "%");
        viewProgressBackground_->addSubview(lableProgressEx_);
        progressView_ = std::make_shared<ui::ProgressView>(gfx::Rect{0, 0, 0, 4});
        progressView_->setTrackTintColor(hex("3c3a3c"));
        progressView_->setProgressTintColor(hex("fff100"));
        progressView_->layer()->setCornerRadius(2);
        progressView_->setClipsToBounds(true);
        progressView_->setProgress(0);
        viewProgressBackground_->addSubview(progressView_);
    }
    failedIcon_ = std::make_shared<ui::ImageView>(gfx::Image::named("warning_icon"));
    failedIcon_->setHidden(true);
    viewProgressBackground_->addSubview(failedIcon_);
    labelFailed_ =
        makeLabel(gfx::Color::whiteColor(), gfx::Font::systemFont(13), "发布出错，请点击重试");
    labelFailed_->setHidden(true);
    viewProgressBackground_->addSubview(labelFailed_);
    btnTrash_ = std::make_shared<ui::Button>();
    btnTrash_->setImage(gfx::Image::named("trash"));
    btnTrash_->sizeToFit();
    // The bottom margin is 101 on purpose: the trash sits near the picture's
    // foot and takes the taps below it.
    setEnlargeEdgeWithTop(*btnTrash_, 10, 10, 101, 10);
    btnTrash_->addTarget(
        [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->onClickTrash();
        },
        ui::ControlEvents::TouchUpInside);
    btnTrash_->setHidden(true);
    viewProgressBackground_->addSubview(btnTrash_);

    // Created once but attached to the overlay only while the post has failed; see
    // setRetryTapAttached.
    failedGestureRecognizer_ =
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->onClickFailed();
        });
}

void ZVPostCellFrame::setPostModel(const PostPtr& post) {
    postModel_ = post;
    updateViews();
}

void ZVPostCellFrame::updateViews() {
    // Without a post the views keep whatever they showed before.
    if (!postModel_) return;
    layoutAuthorRow();
    layoutContent();
    // This runs after layoutContent because it reads the card's bounds, which layoutContent sets.
    // Subclasses may override it to lay out more of the bottom row.
    updateLike();
    updatePostPublishStatus(postModel_->localStatus);
    didUpdateViews();
}

void ZVPostCellFrame::layoutAuthorRow() {
    const auto& author = postModel_->userInfoSimple;
    // Every post updates the avatar, so a reused cell never keeps the last
    // author's picture; an absent address shows the placeholder.
    avatarView_->updateWithUserInfoSimpleModel(author ? *author : ZVUserInfoSimpleModel{});
    labelNickName_->setText(author ? author->nickName.value_or("") : "");
    labelNickName_->sizeToFit();
    const auto nick = labelNickName_->frame().size;
    labelNickName_->setFrame({avatarView_->frame().maxX() + 10, 11, nick.width, nick.height});

    // createTime is in milliseconds and is truncated to whole seconds. An absent time becomes 0.
    const long long seconds = postModel_->createTime.value_or(0) / 1000;
    labelTime_->setText(
        MHPrettyDate::prettyDateFromDate(foundation::Date(static_cast<double>(seconds)), 5));
    labelTime_->sizeToFit();
    const auto time = labelTime_->frame().size;
    const double W = ui::Screen::main().size().width;
    // Right-aligned 10 points from the screen's edge, on the same line as the nickname.
    labelTime_->setFrame({W - 10 - time.width, 11, time.width, time.height});
}

void ZVPostCellFrame::updateLike() {
    // Positions are computed from the card's current size, so the card must already be laid out.
    const double C = postContentView_->bounds().width();
    const double H = postContentView_->bounds().height();
    const long long n = postModel_ ? postModel_->likedCount.value_or(0) : 0;
    const auto heart = btnLike_->frame().size;
    gfx::Rect pill;
    // With no likes the pill is a 25 square with the heart centred. Otherwise the width is the
    // heart plus the count plus 36 (12 before the heart, 12 between, 12 after). For example, heart
    // 14 and count 10 give 60; on a 310 × 377 card that puts the pill at 243, 345, and the operate
    // button at 195.
    if (n == 0) {
        labelLike_->setHidden(true);
        pill = {C - kPillMargin - kPill, H - kPill - kPillMargin, kPill, kPill};
        btnLike_->setFrame(
            {(kPill - heart.width) / 2, (kPill - heart.height) / 2, heart.width, heart.height});
    } else {
        labelLike_->setText(std::to_string(n));
        labelLike_->sizeToFit();
        labelLike_->setHidden(false);
        const auto count = labelLike_->frame().size;
        const double P = heart.width + count.width + 36;
        pill = {C - P - kPillMargin, H - kPill - kPillMargin, P, kPill};
        btnLike_->setFrame({12, (kPill - heart.height) / 2, heart.width, heart.height});
        labelLike_->setFrame(
            {btnLike_->frame().maxX() + 12, (kPill - count.height) / 2, count.width, count.height});
    }
    likeSpace_->setFrame(pill);
    // The operate button sits 12 left of the pill, so it moves when the count widens the pill.
    operateSpace_->setFrame({pill.x() - 12 - 36, pill.y(), 36, 25});
}

bool ZVPostCellFrame::retryTapAttached() const {
    for (const auto& r : viewProgressBackground_->gestureRecognizers())
        if (r == failedGestureRecognizer_) return true;
    return false;
}

void ZVPostCellFrame::setRetryTapAttached(bool attached) {
    // Returning early when nothing changes keeps the recognizer from being added twice or removed
    // when absent.
    if (attached == retryTapAttached()) return;
    if (attached)
        viewProgressBackground_->addGestureRecognizer(failedGestureRecognizer_);
    else
        viewProgressBackground_->removeGestureRecognizer(failedGestureRecognizer_.get());
}

void ZVPostCellFrame::updatePostPublishStatus(long long state) {
    // Any other state leaves the overlay exactly as it was.
    if (state != ZVPostModel::Published && state != ZVPostModel::Failed &&
        state != ZVPostModel::Publishing)
        return;
    if (state == ZVPostModel::Published) {
        viewProgressBackground_->setHidden(true);
        setRetryTapAttached(false);
        btnTrash_->setHidden(true);
        return;
    }
    // The card's height differs per post, so the overlay is matched to the card's current bounds
    // each time it is shown.
    viewProgressBackground_->setFrame(postContentView_->bounds());
    viewProgressBackground_->setHidden(false);
    const bool failed = state == ZVPostModel::Failed;
    // Only a failed post takes taps as a retry; while publishing, the overlay takes taps but does
    // nothing with them.
    setRetryTapAttached(failed);
    labelFailed_->setHidden(!failed);
    failedIcon_->setHidden(!failed);
    btnTrash_->setHidden(!failed);
    if (lableProgress_) {
        lableProgress_->setHidden(failed);
        lableProgressEx_->setHidden(failed);
        progressView_->setHidden(failed);
    }
    // This lets subclasses react to the publishing state before the overlay's contents are placed.
    showPublishing(!failed);
    if (failed)
        layoutFailed();
    else
        layoutProgress();
}

// The figure is centred 15 above the overlay's middle. The % sign sits 3 to its right, with its
// bottom 2 above the figure's. The bar is half the overlay wide, centred, 7 below the figure.
void ZVPostCellFrame::layoutProgress() {
    if (!lableProgress_) return;
    const auto overlay = viewProgressBackground_->bounds().size;
    lableProgress_->sizeToFit();
    auto figure = lableProgress_->frame();
    figure.origin.x = (overlay.width - figure.width()) / 2;
    figure.origin.y = (overlay.height - figure.height()) / 2 - 15;
    lableProgress_->setFrame(figure);
    const auto sign = lableProgressEx_->frame().size;
    lableProgressEx_->setFrame(
        {figure.maxX() + 3, figure.maxY() - sign.height - 2, sign.width, sign.height});
    progressView_->setFrame({overlay.width / 4, figure.maxY() + 7, overlay.width / 2, 4});
}

void ZVPostCellFrame::layoutFailed() {
    const auto overlay = viewProgressBackground_->bounds().size;
    const auto text = labelFailed_->frame().size;
    const auto icon = failedIcon_->frame().size;
    const auto trash = btnTrash_->frame().size;
    // Stacked layout: the text sits 10 below the centre, with the icon 10 above it, and the trash
    // sits 15 in from the right and 15 above mediaBottom. The inline layout instead puts the icon
    // 5 left of a centred text and the trash in the overlay's bottom-right corner.
    if (failedLayout() == FailedLayout::Stacked) {
        const double textY = (overlay.height - text.height) / 2 + 10;
        labelFailed_->setFrame({(overlay.width - text.width) / 2, textY, text.width, text.height});
        failedIcon_->setFrame(
            {(overlay.width - icon.width) / 2, textY - icon.height - 10, icon.width, icon.height});
        btnTrash_->setFrame({overlay.width - 15 - trash.width, mediaBottom() - 15 - trash.height,
                             trash.width, trash.height});
        return;
    }
    const gfx::Rect label{(overlay.width - text.width) / 2, (overlay.height - text.height) / 2,
                          text.width, text.height};
    labelFailed_->setFrame(label);
    failedIcon_->setFrame(
        {label.x() - 5 - icon.width, (overlay.height - icon.height) / 2, icon.width, icon.height});
    btnTrash_->setFrame({overlay.width - 15 - trash.width, overlay.height - 15 - trash.height,
                         trash.width, trash.height});
}

void ZVPostCellFrame::updateProgress(float progress) {
    if (!lableProgress_) return;
    // A progress report that arrives while the overlay is hidden first switches the cell to the
    // publishing state.
    if (viewProgressBackground_->isHidden()) updatePostPublishStatus(ZVPostModel::Publishing);
    char text[32];
    // Converts the fraction to a percentage with two decimals; for example, 0.4567 is shown as
    // 45.67.
    std::snprintf(text, sizeof text, "%.2f", progress * 100.0);
    lableProgress_->setText(text);
    const double y = lableProgress_->frame().y();
    lableProgress_->sizeToFit();
    const auto size = lableProgress_->frame().size;
    // The sign stays; the figure grows to the left.
    lableProgress_->setFrame(
        {lableProgressEx_->frame().x() - 3 - size.width, y, size.width, size.height});
    progressView_->setProgress(progress);
}

void ZVPostCellFrame::clearProgress() {
    // The overlay is hidden even in cells that have no progress figure.
    viewProgressBackground_->setHidden(true);
    if (!lableProgress_) return;
    lableProgress_->setText("0.00");
    progressView_->setProgress(0);
}

void ZVPostCellFrame::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // Subclasses decide whether a reused cell loses its progress display.
    if (clearsProgressOnReuse()) clearProgress();
}

// ---- Actions

void ZVPostCellFrame::onUserAvatarClick() {
    std::optional<long long> uid;
    // The uid is empty when there is no post or no author, and the broadcast still goes out.
    if (postModel_ && postModel_->userInfoSimple) uid = postModel_->userInfoSimple->uid;
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onAvatarClick(uid); });
}

// The broadcast carries the lift point and this cell. The local count then rises by one and the
// pill is laid out again. Without a post, only the broadcast happens.
void ZVPostCellFrame::likeAction(gfx::Point pointInContentView) {
    auto cell = self();
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onLikeClick(pointInContentView, cell); });
    if (!postModel_) return;
    postModel_->addLike(1);
    updateLike();
}

void ZVPostCellFrame::onOperate() {
    auto post = postModel_;
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onPostOperate(post); });
}

void ZVPostCellFrame::onClickFailed() {
    if (!postModel_) return;
    // The overlay switches to publishing right away, without waiting for the manager's first
    // progress report.
    ZVPostChannelManager::sharedInstance().retryPublishPost(postModel_);
    updatePostPublishStatus(ZVPostModel::Publishing);
}

void ZVPostCellFrame::onClickTrash() {
    auto alert = std::make_shared<ui::AlertView>(
        "确定要删除吗？", "", std::static_pointer_cast<ZVPostCellFrame>(shared_from_this()), "取消",
        std::vector<std::string>{"确定"});
    alert->show();
}

void ZVPostCellFrame::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    // Any index other than 1 does nothing. Index 1 broadcasts the delete request with the post and
    // this cell.
    if (buttonIndex != 1) return;
    auto post = postModel_;
    auto cell = self();
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickDelete(post, cell); });
}

// ---- Manager reports

bool ZVPostCellFrame::sameLocalId(const ZVPostModel& a, const ZVPostModel& b) {
    // Two posts that both lack a local id never match.
    return !isNull(a.localId) && !isNull(b.localId) && *a.localId == *b.localId;
}

bool ZVPostCellFrame::samePostId(const ZVPostModel& a, const ZVPostModel& b) {
    // Two posts without server ids never match.
    return a.postId && b.postId && *a.postId == *b.postId;
}

void ZVPostCellFrame::onPublishPostFinish(const PostPtr& post) {
    // Replacing the model re-runs updateViews, so the new post's localStatus decides what the
    // overlay shows.
    if (post && postModel_ && sameLocalId(*post, *postModel_)) setPostModel(post);
}

void ZVPostCellFrame::onPublishPostError(const foundation::Error&, const PostPtr& post) {
    if (!post || !postModel_ || !sameLocalId(*post, *postModel_)) return;
    // The overlay is updated before the status is stored.
    updatePostPublishStatus(ZVPostModel::Failed);
    postModel_->localStatus = ZVPostModel::Failed;
}

void ZVPostCellFrame::onPublishPost(const PostPtr& post, const std::optional<std::string>&,
                                    float progress) {
    if (!post || !postModel_ || !sameLocalId(*post, *postModel_)) return;
    // Only a change of state rebuilds the overlay; every report then updates the figure and the
    // bar.
    if (postModel_->localStatus != ZVPostModel::Publishing) {
        updatePostPublishStatus(ZVPostModel::Publishing);
        postModel_->localStatus = ZVPostModel::Publishing;
    }
    updateProgress(progress);
}

void ZVPostCellFrame::onPostUpdated(const PostPtr& post) {
    if (!post || !postModel_) return;
    // An update matches on either id, so a published post still updates the cell after it gains
    // its server id.
    if (sameLocalId(*post, *postModel_) || samePostId(*post, *postModel_)) setPostModel(post);
}

// ---- Price

bool ZVPostCellFrame::isMy() const {
    const auto me = AccountManager::sharedAccountManager().currentUserid();
    // False whenever the post, its author, the author's uid or the current user id is missing.
    return postModel_ && postModel_->userInfoSimple && postModel_->userInfoSimple->uid && me &&
           *postModel_->userInfoSimple->uid == *me;
}

std::shared_ptr<ZVPriceView> ZVPostCellFrame::makePriceView() {
    std::weak_ptr<ZVPostCellFrame> weak =
        std::static_pointer_cast<ZVPostCellFrame>(shared_from_this());
    auto price =
        std::make_shared<ZVPriceView>(ZVPriceStyle{{0, "dcdcdc"}, {1, "707070"}, {2, 25LL}});
    price->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->clickPrice();
        }));
    // The tag starts hidden; only layoutPriceView places and updates it.
    price->setHidden(true);
    return price;
}

void ZVPostCellFrame::layoutPriceView(ZVPriceView& priceView) {
    // No price, or a price of -1, hides the tag.
    if (!postModel_ || !postModel_->price || *postModel_->price == -1) {
        priceView.setHidden(true);
        return;
    }
    // The tag sizes itself from its origin.
    const auto at = priceView.frame();
    // The tag keeps its own size and is placed 7 from the card's left, level with the like pill.
    priceView.setFrame({kPillMargin, likeSpace_->frame().y(), at.width(), at.height()});
    priceView.updateViewWithPrice(*postModel_->price, postModel_->unlocked.value_or(0) != 0,
                                  isMy());
}

void ZVPostCellFrame::clickPrice() {
    // Tapping the price on your own post does nothing.
    if (isMy()) return;
    auto post = postModel_;
    auto cell = self();
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickPriceForUnlock(post, cell); });
}
