/*
 * Fills the card that the base post cell builds with a photo set's square cover, a featured mark,
 * a photo count badge, a title and a price tag. initContentViews creates these views once.
 * layoutContent refills them from the current post each time the model is set. getCellHeight
 * reproduces the same geometry so that table heights match the laid-out card. Taps on the cover
 * and the price are sent out through the bus or the base cell's price handling.
 */
#include "feed/screens/ZVPostCellAlbumPhoto.h"

#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "media/UIImageView+ZorCache.h"
#include "paid/ZVPriceView.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

// The content area: the square cover, then the title and its margins.
double contentArea(const ZVPostModel& post) {
    // With C the card width, a post without a title gets C + 7. With a title: C + (H + 15) + 12,
    // where H is the title's height measured at width C - 30. For example, a 375-wide screen gives
    // C = 310, and a 40-high title gives 377.
    const double C = ZVPostCellFrame::cardWidth();
    if (isNull(post.content)) return C + 7;
    return C + (ZVPostCellFrame::measureContent(post, C - 30) + 15) + 12;
}

}  // namespace

double ZVPostCellAlbumPhoto::getCellHeight(const ZVPostModel& post) {
    // The card sits 36 down and is 32 taller than the content area (see layoutContent), so 72
    // leaves 4 points below it. The example above therefore gives a 449-high row.
    return contentArea(post) + 72;
}

void ZVPostCellAlbumPhoto::initContentViews() {
    const double C = cardWidth();
    // The tap closure holds only a weak pointer, so the cover view owned by the cell never keeps
    // the cell alive. A tap after the cell is gone does nothing. shared_from_this requires that
    // the cell is already owned by a shared_ptr.
    std::weak_ptr<ZVPostCellAlbumPhoto> weak =
        std::static_pointer_cast<ZVPostCellAlbumPhoto>(shared_from_this());
    auto& card = *postContentView();

    coverImageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, C, C});
    coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    coverImageView_->setClipsToBounds(true);
    coverImageView_->setUserInteractionEnabled(true);
    coverImageView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->actionClickAlbumPhoto();
        }));
    card.addSubview(coverImageView_);

    imageViewChoiceCorner_ = std::make_shared<ui::ImageView>(gfx::Image::named("choice_mark"));
    const auto mark = imageViewChoiceCorner_->frame().size;
    imageViewChoiceCorner_->setFrame({6, 6, mark.width, mark.height});
    imageViewChoiceCorner_->setHidden(true);
    coverImageView_->addSubview(imageViewChoiceCorner_);

    // At C - 30, C - 20 with size 22 × 12, the badge ends 8 points in from the cover's right and
    // bottom edges.
    photoCountSpace_ = std::make_shared<ui::View>(gfx::Rect{C - 30, C - 20, 22, 12});
    photoCountSpace_->setBackgroundColor(colorWithHexColorString("000000", 0.8f));
    photoCountSpace_->layer()->setCornerRadius(2);
    labelPhotoCount_ = std::make_shared<ui::Label>();
    labelPhotoCount_->setTextColor(gfx::Color::whiteColor());
    labelPhotoCount_->setFont(gfx::Font::systemFont(8));
    labelPhotoCount_->setText("0");
    photoCountSpace_->addSubview(labelPhotoCount_);
    coverImageView_->addSubview(photoCountSpace_);

    labelContent_ = makeContentLabel();
    card.addSubview(labelContent_);

    priceView_ = makePriceView();
    card.addSubview(priceView_);
}

double ZVPostCellAlbumPhoto::mediaBottom() const {
    return coverImageView_->frame().maxY();
}

void ZVPostCellAlbumPhoto::layoutContent() {
    const auto& post = *postModel();
    const double C = cardWidth();

    std::optional<std::string> url;
    // The cover comes from a local file only if that file still exists on disk. Otherwise a remote
    // cover is used only when the post has a resource URL; coverUrl is taken then, or an empty
    // string if it is absent. With neither, there is no URL.
    if (!isNull(post.localCoverPath) && foundation::FileManager::fileExists(*post.localCoverPath))
        url = "file://" + *post.localCoverPath;
    else if (!isNull(post.resourceUrl))
        url = post.coverUrl.value_or("");
    // The URL is recorded before the request so the accessor reports what this layout asked for,
    // including none.
    requestedCoverUrl_ = url;
    // Without a cover the placeholder shows: never the last set's cover.
    zor_setImageWithURLKeepingPlaceholder(coverImageView_, url.value_or(""),
                                          gfx::Image::named("headpic_defult"));

    // Any non-zero choice value shows the mark; an absent value counts as zero.
    imageViewChoiceCorner_->setHidden(post.choice.value_or(0) == 0);

    // The server's album count is preferred. Without it, the size of the local photos array is
    // used, and 0 when both are absent.
    const long long count =
        post.albumPhotosCount
            ? *post.albumPhotosCount
            : static_cast<long long>(post.photosArray ? post.photosArray->size() : 0);
    labelPhotoCount_->setText(std::to_string(count));
    labelPhotoCount_->sizeToFit();
    const auto badge = photoCountSpace_->bounds().size;
    const auto figure = labelPhotoCount_->frame().size;
    // The figure is centred inside the fixed 22 × 12 badge after sizing to its text.
    labelPhotoCount_->setFrame({(badge.width - figure.width) / 2,
                                (badge.height - figure.height) / 2, figure.width, figure.height});

    // The extra 32 is the bottom row: the like pill is 25 high and sits 7 above the card's foot.
    postContentView()->setFrame({55, 36, C, contentArea(post) + 32});

    // Without a title the label is hidden and no further layout is needed, matching the C + 7
    // height.
    if (isNull(post.content)) {
        labelContent_->setHidden(true);
        return;
    }
    // The width is fixed first so sizeToFit wraps within C - 30. The measured size is then kept at
    // the same origin.
    labelContent_->setFrame({15, C + 15, C - 30, 0});
    labelContent_->setAttributedText(contentText(*post.content));
    labelContent_->sizeToFit();
    const auto size = labelContent_->frame().size;
    labelContent_->setFrame({15, C + 15, size.width, size.height});
    labelContent_->setHidden(false);
}

void ZVPostCellAlbumPhoto::updateBottom() {
    ZVPostCellFrame::updateLike();
    // The price tag is placed after the like pill because layoutPriceView reads the pill's y.
    layoutPriceView(*priceView_);
}

void ZVPostCellAlbumPhoto::actionClickAlbumPhoto() {
    auto post = postModel();
    // The post is copied before the broadcast so every delegate sees the same pointer.
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickAlbumPhoto(post); });
}

void ZVPostCellAlbumPhoto::onClickPrice() {
    // clickPrice ignores taps on the current user's own post.
    clickPrice();
}
