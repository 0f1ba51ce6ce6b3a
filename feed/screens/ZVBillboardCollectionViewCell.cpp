/*
 * Shows one picture chosen by billboard type, centred at its natural size:
 * updateCellWithBillboardType swaps the image view's picture and asks for layout, and
 * layoutSubviews recentres it in the content view.
 */
#include "feed/screens/ZVBillboardCollectionViewCell.h"

#include "platform/ui/ImageView.h"

ZVBillboardCollectionViewCell::ZVBillboardCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame) {
    // With clipping, an image larger than the cell gets a negative origin in layoutSubviews and is
    // cut at the cell's edges.
    setClipsToBounds(true);
    imageView_ = std::make_shared<ui::ImageView>();
    contentView()->addSubview(imageView_);
}

void ZVBillboardCollectionViewCell::updateCellWithBillboardType(long long type) {
    const char* name = type == 1 ? "billboard_hot" : type == 2 ? "billboard_new" : nullptr;
    if (!name) return;
    imageView_->setImage(gfx::Image::named(name));
    setNeedsLayout();
}

void ZVBillboardCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    contentView()->setFrame(bounds());
    const auto& image = imageView_->image();
    const gfx::Size size = image ? image->size() : gfx::Size{};
    const auto b = contentView()->bounds();
    imageView_->setFrame(
        {(b.width() - size.width) / 2, (b.height() - size.height) / 2, size.width, size.height});
}
