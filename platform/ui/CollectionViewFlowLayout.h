#pragma once

#include <vector>

#include "platform/ui/CollectionViewLayout.h"

namespace ui {

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Items in lines: across the collection view's width (vertical scrolling)
// or down its height (horizontal), wrapping when a line is full. Each line
// spreads its items evenly from edge to edge (a lone item is centred) and
// centres them across the line. Sections are separated by their insets and
// may have a header and a footer. The delegate, when it is a
// CollectionViewDelegateFlowLayout, can size each item and section.
class CollectionViewFlowLayout : public CollectionViewLayout {
  public:
    gfx::Size itemSize() const { return itemSize_; }
    void setItemSize(gfx::Size size);
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    const gfx::EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const gfx::EdgeInsets& inset);
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection direction);
    // Only the height counts for vertical scrolling, only the width for horizontal.
    gfx::Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(gfx::Size size);
    gfx::Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(gfx::Size size);

    void prepareLayout() override;
    gfx::Size collectionViewContentSize() override { return contentSize_; }
    LayoutAttributesList layoutAttributesForElementsInRect(const gfx::Rect& rect) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) override;
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) override;
    // Inserted items fade in where they are.
    std::shared_ptr<CollectionViewLayoutAttributes>
    initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& indexPath) override;
    // When the size the lines were made for changes.
    bool shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) override;

  private:
    struct Section {
        gfx::Rect header, footer;
        std::vector<gfx::Rect> items;
        gfx::Rect extent;  // everything of the section
    };

    gfx::Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    gfx::EdgeInsets sectionInset_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
    gfx::Size headerSize_;
    gfx::Size footerSize_;

    std::vector<Section> sections_;
    gfx::Size contentSize_;
    gfx::Size laidOutFor_;
};

}  // namespace ui
