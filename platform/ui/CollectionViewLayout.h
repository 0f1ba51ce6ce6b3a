#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;

enum class CollectionElementCategory { Cell, SupplementaryView, DecorationView };

// Kinds of supplementary views the flow layout places.
inline const std::string CollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline const std::string CollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

// Where and how one element of a collection shows. The frame is the
// untransformed box (centre and size); the transform applies about the centre.
class CollectionViewLayoutAttributes {
  public:
    static std::shared_ptr<CollectionViewLayoutAttributes> forCell(const IndexPath& indexPath);
    static std::shared_ptr<CollectionViewLayoutAttributes> forSupplementaryView(
        const std::string& kind, const IndexPath& indexPath);
    CollectionViewLayoutAttributes(CollectionElementCategory category, std::string kind,
                                   const IndexPath& indexPath)
        : category_(category), kind_(std::move(kind)), indexPath_(indexPath) {}
    virtual ~CollectionViewLayoutAttributes() = default;
    // Layouts that add properties copy them too.
    virtual std::shared_ptr<CollectionViewLayoutAttributes> copy() const;

    CollectionElementCategory representedElementCategory() const { return category_; }
    // Empty for cells.
    const std::string& representedElementKind() const { return kind_; }
    const IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const IndexPath& p) { indexPath_ = p; }

    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    gfx::Point center() const { return center_; }
    void setCenter(gfx::Point center) { center_ = center; }
    gfx::Size size() const { return size_; }
    void setSize(gfx::Size size) { size_ = size; }
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& t) { transform_ = t; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    // Higher shows in front.
    long zIndex() const { return zIndex_; }
    void setZIndex(long z) { zIndex_ = z; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

  private:
    CollectionElementCategory category_;
    std::string kind_;
    IndexPath indexPath_;
    gfx::Point center_;
    gfx::Size size_;
    gfx::AffineTransform transform_;
    double alpha_ = 1;
    long zIndex_ = 0;
    bool hidden_ = false;
};

using LayoutAttributesList = std::vector<std::shared_ptr<CollectionViewLayoutAttributes>>;

// Places a collection's elements. Subclasses compute in prepareLayout (the
// collection view calls it once after each invalidation, with the data
// source's counts current) and answer the questions below.
class CollectionViewLayout {
  public:
    CollectionViewLayout() = default;
    virtual ~CollectionViewLayout() = default;
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }
    // Asks for prepareLayout before the next use.
    void invalidateLayout();

    virtual void prepareLayout() {}
    virtual gfx::Size collectionViewContentSize() { return {}; }
    // Every element whose frame meets the rectangle.
    virtual LayoutAttributesList layoutAttributesForElementsInRect(const gfx::Rect& rect) {
        return {};
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) {
        return nullptr;
    }
    virtual std::shared_ptr<CollectionViewLayoutAttributes>
    layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                               const IndexPath& indexPath) {
        return nullptr;
    }
    // Where an inserted item starts before it moves to its place; none
    // shows it in place at once.
    virtual std::shared_ptr<CollectionViewLayoutAttributes>
    initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& indexPath) {
        return nullptr;
    }
    // Where a deleted item (at its place before the update) goes before it
    // is removed; none fades it out where it is.
    virtual std::shared_ptr<CollectionViewLayoutAttributes>
    finalLayoutAttributesForDisappearingItemAtIndexPath(const IndexPath& indexPath) {
        return nullptr;
    }
    // Asked on every change of the collection view's bounds (scrolling too).
    virtual bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) { return false; }
    // Where a programmatic layout change should leave the content.
    virtual gfx::Point targetContentOffsetForProposedContentOffset(gfx::Point proposed) {
        return proposed;
    }
    // Where a flick comes to rest; velocity in points per millisecond.
    virtual gfx::Point targetContentOffsetForProposedContentOffsetWithScrollingVelocity(
        gfx::Point proposed, gfx::Point velocity) {
        return proposed;
    }
    virtual void prepareForCollectionViewUpdates() {}
    virtual void finalizeCollectionViewUpdates() {}

  private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> collectionView_;
    bool valid_ = false;
};

}  // namespace ui
