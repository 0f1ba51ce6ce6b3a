/*
 * Shows one post as a square thumbnail. The constructor adds a clipped, aspect-fill image view
 * that fills the content view. updateCellWithPostModel picks the post's URL and loads it through
 * the cache helper. layoutSubviews keeps the image the size of the content view as the cell
 * resizes.
 */
#include "paid/ZVPhotoAlbumCollectionViewCell.h"

#include "app/ZVHelp.h"
#include "feed/ZVPostModel.h"
#include "media/UIImageView+ZorCache.h"
#include "platform/ui/ImageView.h"

ZVPhotoAlbumCollectionViewCell::ZVPhotoAlbumCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    // The cell clips too, so the part of an aspect-fill image that overflows stays hidden.
    setClipsToBounds(true);
    imageView_ = std::make_shared<ui::ImageView>(contentView()->bounds());
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    imageView_->layer()->setCornerRadius(0);
    contentView()->addSubview(imageView_);
}

void ZVPhotoAlbumCollectionViewCell::updateCellWithPostModel(
    const std::shared_ptr<ZVPostModel>& post) {
    if (!post) return;
    // A post with no type is treated as not a picture and uses its cover.
    const bool picture = post->type.value_or(0) == ZVPostModel::Picture;
    const auto url = ZVHelp::imageUrl300_300(picture ? post->resourceUrl : post->coverUrl);
    zor_setImageWithURL(imageView_, url.value_or(""), nullptr, 0, {});
}

void ZVPhotoAlbumCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    imageView_->setFrame(contentView()->bounds());
}
