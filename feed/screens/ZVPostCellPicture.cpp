/*
 * Lays out a picture post's card: the picture fills the card's width at the height aspectHeight
 * gives, with the post's text, if any, below it. The static heights (textHeight, contentArea,
 * getCellHeight) and layoutContent use the same sums, so the row height the table asks for matches
 * the frame the card gets. For example, with a 310-wide card, a square picture and no text:
 * content area 317, card height 349, row height 389.
 */
#include "feed/screens/ZVPostCellPicture.h"

#include <nlohmann/json.hpp>

#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewDelegate.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/NSString+Helpers.h"
#include "ui/UIColor+Hex.h"

namespace {

// Height of the text under the picture, 0 without text.
double textHeight(const ZVPostModel& post) {
    // A post without text adds no text height, and contentArea then takes its own shorter branch.
    if (isNull(post.content)) return 0;
    // The text box is 15 in from each side of the card, so it is 30 narrower than the card.
    return ZVPostCellFrame::measureContent(post, ZVPostCellFrame::cardWidth() - 30);
}

// The content area: the picture, then the text and its margins.
double contentArea(const ZVPostModel& post, double picture) {
    // Without text only a 7 margin follows the picture. With text, 15 above it and 12 below it are
    // added to its measured height.
    if (isNull(post.content)) return picture + 7;
    return picture + (textHeight(post) + 15) + 12;
}

}  // namespace

double ZVPostCellPicture::pictureHeight(const ZVPostModel& post) {
    return aspectHeight(post);
}

double ZVPostCellPicture::getCellHeight(const ZVPostModel& post) {
    // The card sits at y 36 and is contentArea + 32 tall, so its bottom is at contentArea + 68.
    // That leaves 4 below it in a row of contentArea + 72.
    return contentArea(post, pictureHeight(post)) + 72;
}

void ZVPostCellPicture::initContentViews() {
    const double C = cardWidth();
    // A provisional frame with a square picture. layoutContent sets the real sizes once a post is
    // known.
    postContentView()->setFrame({55, 36, C, C + 48});
    // The tap closure keeps only a weak reference, so the picture's recogniser does not keep the
    // cell alive. create() makes the shared pointer before initViews runs, so shared_from_this is
    // valid here.
    std::weak_ptr<ZVPostCellPicture> weak =
        std::static_pointer_cast<ZVPostCellPicture>(shared_from_this());
    coverImageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, C, C});
    coverImageView_->setUserInteractionEnabled(true);
    coverImageView_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->onPicClick();
        }));
    coverImageView_->setClipsToBounds(true);
    coverImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    postContentView()->addSubview(coverImageView_);

    labelContent_ = makeContentLabel();
    // contentText sets its own font on the attributed text, and that font wins over this one.
    labelContent_->setFont(gfx::Font::systemFont(14));
    postContentView()->addSubview(labelContent_);
}

double ZVPostCellPicture::mediaBottom() const {
    return coverImageView_->frame().maxY();
}

void ZVPostCellPicture::layoutContent() {
    const auto& post = *postModel();
    const double C = cardWidth();
    const double P = pictureHeight(post);

    std::optional<std::string> url;
    // A local file that still exists is shown before the remote address. This lets a post still
    // being published show its picture.
    if (!isNull(post.localResourcePath) &&
        foundation::FileManager::fileExists(*post.localResourcePath))
        url = "file://" + *post.localResourcePath;
    else if (!isNull(post.resourceUrl))
        url = post.resourceUrl;
    requestedImageUrl_ = url;
    // Without a file or an address the load fails at once, and a failed
    // load shows the placeholder: never the last post's picture.
    zor_setImageWithURLKeepingPlaceholder(coverImageView_, url.value_or(""),
                                          gfx::Image::named("headpic_defult"));
    // The picture keeps its full card width and takes the aspect-derived height.
    coverImageView_->setFrame({0, 0, C, P});

    const double A = contentArea(post, P);
    postContentView()->setFrame({55, 36, C, A + 32});
    if (isNull(post.content)) {
        // The hidden label still gets a zero-height frame at the text's position, so no stale size
        // stays from a reused post.
        labelContent_->setFrame({15, P + 15, C - 30, 0});
        labelContent_->setHidden(true);
        return;
    }
    labelContent_->setFrame({15, P + 15, C - 30, textHeight(post) + 15});
    labelContent_->setAttributedText(contentText(*post.content));
    // The label is first given the measured box so that it wraps at C - 30. It is then fitted to
    // its text and placed again at the same origin.
    labelContent_->sizeToFit();
    const auto size = labelContent_->frame().size;
    labelContent_->setFrame({15, P + 15, size.width, size.height});
    labelContent_->setHidden(false);
}

void ZVPostCellPicture::onPicClick() {
    auto post = postModel();
    // The broadcast passes both the post and this cell's picture view.
    auto image = coverImageView_;
    zvbus::broadcast<ZVChannelViewDelegate>(
        [&](ZVChannelViewDelegate& d) { d.onClickPicture(post, image); });
}
