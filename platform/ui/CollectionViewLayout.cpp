/*
 * Builds layout attributes for cells and supplementary views, copies them, and converts between a
 * frame and the stored centre and size. Invalidating a layout marks it stale and asks its
 * collection view, if it still exists, to lay out again.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::forCell(
    const IndexPath& indexPath) {
    return std::make_shared<CollectionViewLayoutAttributes>(CollectionElementCategory::Cell,
                                                            std::string{}, indexPath);
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewLayoutAttributes::forSupplementaryView(const std::string& kind,
                                                     const IndexPath& indexPath) {
    return std::make_shared<CollectionViewLayoutAttributes>(
        CollectionElementCategory::SupplementaryView, kind, indexPath);
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionViewLayoutAttributes::copy() const {
    return std::make_shared<CollectionViewLayoutAttributes>(*this);
}

gfx::Rect CollectionViewLayoutAttributes::frame() const {
    // The frame is rebuilt from the centre: a centre of (100, 40) with size 50×20 gives a frame at
    // (75, 30), 50 wide and 20 high.
    return {center_.x - size_.width / 2, center_.y - size_.height / 2, size_.width, size_.height};
}

void CollectionViewLayoutAttributes::setFrame(const gfx::Rect& frame) {
    center_ = frame.center();
    size_ = frame.size;
}

void CollectionViewLayout::invalidateLayout() {
    valid_ = false;
    // The collection view is held weakly; once it is gone, only the flag changes.
    if (auto cv = collectionView()) cv->setNeedsLayout();
}

}  // namespace ui
