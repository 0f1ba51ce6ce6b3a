/*
 * Declares the collection view and the interfaces it calls out to. A data source reports section
 * and item counts and supplies cells and supplementary views. A delegate hears about highlighting,
 * selection and display, and a flow-layout delegate can override sizes per section and per item.
 * By default the delegate allows every highlight, select and deselect, and each flow hook gives an
 * empty answer. The view holds its layout by shared pointer but its data source and delegate only
 * weakly; it also keeps factories and reuse pools, maps on-screen views by position, and carries
 * batch-update and selection state.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/detail/Lists.h"

namespace ui {

class CollectionView;

// What a collection shows. Items and cells are required.
class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    // The default gives one section, so a data source that only counts items shows a single
    // section 0.
    virtual long numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    // Required; the flow layout reads these counts through numberOfItemsInSection when it
    // prepares, and treats a negative answer as zero items.
    virtual long collectionViewNumberOfItemsInSection(CollectionView& collectionView,
                                                      long section) = 0;
    // Usually a cell from dequeueReusableCellWithReuseIdentifier, filled in.
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // For the kinds the layout places (section headers and footers).
    virtual std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKindAtIndexPath(CollectionView& collectionView,
                                                               const std::string& kind,
                                                               const IndexPath& indexPath) {
        // Gives no view by default, so a layout that places headers or footers shows nothing there
        // unless this is overridden.
        return nullptr;
    }
};

// What a collection tells; every method is optional.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
  public:
    // Highlighting is allowed by default; selecting and deselecting below also default to true.
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView& collectionView,
                                                              const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView& collectionView,
                                                             const IndexPath& indexPath) {}
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView& collectionView,
                                                        const IndexPath& indexPath) {}
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView& collectionView,
                                                             const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView& collectionView,
                                                          const IndexPath& indexPath) {}
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView& collectionView,
                                                                 CollectionViewCell& cell,
                                                                 const IndexPath& indexPath) {}
    virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(
        CollectionView& collectionView, CollectionViewCell& cell, const IndexPath& indexPath) {}
};

// Sizes for a flow layout, per item and per section; empty answers leave
// the layout's own values.
class CollectionViewDelegateFlowLayout : public virtual CollectionViewDelegate {
  public:
    // The flow layout asks these hooks only after casting the collection view's delegate to this
    // type, so an object set only as the data source is never asked. An empty answer keeps the
    // layout's itemSize.
    virtual std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(
        CollectionView& collectionView, CollectionViewLayout& layout, const IndexPath& indexPath) {
        return std::nullopt;
    }
    // An empty answer keeps the layout's sectionInset; a given inset replaces it whole for that
    // section.
    virtual std::optional<gfx::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        CollectionView& collectionView, CollectionViewLayout& layout, long section) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        CollectionView& collectionView, CollectionViewLayout& layout, long section) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        CollectionView& collectionView, CollectionViewLayout& layout, long section) {
        return std::nullopt;
    }
    // Only the length along the scrolling is used (height when vertical, width when horizontal); a
    // length of zero or less gives the section no header.
    virtual std::optional<gfx::Size> collectionViewLayoutReferenceSizeForHeaderInSection(
        CollectionView& collectionView, CollectionViewLayout& layout, long section) {
        return std::nullopt;
    }
    virtual std::optional<gfx::Size> collectionViewLayoutReferenceSizeForFooterInSection(
        CollectionView& collectionView, CollectionViewLayout& layout, long section) {
        return std::nullopt;
    }
};

// Where scrolling to an item leaves it, as bits: at most one vertical and
// one horizontal position.
struct CollectionViewScrollPosition {
    // Positions combine with bitwise or: Top | Left is 1 | 8 = 9, and None (0) sets no position.
    enum : unsigned {
        None = 0,
        Top = 1 << 0,
        CenteredVertically = 1 << 1,
        Bottom = 1 << 2,
        Left = 1 << 3,
        CenteredHorizontally = 1 << 4,
        Right = 1 << 5,
    };
};

// A scrolling collection of items placed by a layout object. Like the
// table, it makes cells only for the elements the layout puts on screen and
// reuses them, and checks batch updates against the counts before.
class CollectionView : public ScrollView {
  public:
    using CellFactory =
        std::function<std::shared_ptr<CollectionViewCell>(const std::string& identifier)>;
    using SupplementaryFactory =
        std::function<std::shared_ptr<CollectionReusableView>(const std::string& identifier)>;
    using Completion = std::function<void(bool finished)>;

    CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;

    // Returns a reference to the held pointer, so it stays valid only until the layout is
    // replaced.
    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    // Only a weak reference is kept; lock() gives null once the data source has been destroyed, so
    // the caller must keep it alive.
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    // Also weak, and null once the delegate is gone; the flow layout then uses its own values for
    // every size and spacing.
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // Fills the view behind the items, whatever the scroll position.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // ---- Reuse
    void registerClass(CellFactory factory, const std::string& identifier);
    // Wraps a factory that ignores the identifier it is passed and builds a Cell with an empty
    // frame; Cell must be constructible from a gfx::Rect and convertible to a CollectionViewCell
    // pointer.
    template <class Cell>
    void registerClass(const std::string& identifier) {
        registerClass([](const std::string&) { return std::make_shared<Cell>(gfx::Rect{}); },
                      identifier);
    }
    void registerClassForSupplementaryViewOfKind(SupplementaryFactory factory,
                                                 const std::string& kind,
                                                 const std::string& identifier);
    // The same wrapping for supplementary views: V is built from an empty gfx::Rect whatever
    // identifier is passed.
    template <class V>
    void registerClassForSupplementaryViewOfKind(const std::string& kind,
                                                 const std::string& identifier) {
        registerClassForSupplementaryViewOfKind(
            [](const std::string&) { return std::make_shared<V>(gfx::Rect{}); }, kind, identifier);
    }
    // Never none: an unregistered identifier is reported and gets a plain view.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(
        const std::string& identifier, const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(
        const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

    // ---- Data
    void reloadData();
    void reloadSections(const std::set<long>& sections);
    void insertSections(const std::set<long>& sections);
    void deleteSections(const std::set<long>& sections);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    // The changes made in `updates` are checked and shown together;
    // `completion` runs when their animation ends.
    void performBatchUpdates(const std::function<void()>& updates, Completion completion = {});
    // Why the last update was refused and turned into a full reload.
    const std::optional<std::string>& lastUpdateError() const { return lastUpdateError_; }

    // The flow layout calls this and numberOfItemsInSection from prepareLayout to size its
    // sections.
    long numberOfSections();
    long numberOfItemsInSection(long section);

    // ---- Places (in content coordinates)
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath);
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElementOfKind(
        const std::string& kind, const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(gfx::Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(
        const std::string& kind, const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionReusableView>> visibleSupplementaryViewsOfKind(
        const std::string& kind);
    // `position`: CollectionViewScrollPosition bits.
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated);

    // ---- Selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    // Selects without asking the delegate; none clears the selection.
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                               unsigned position);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

  protected:
    void willBeginDragging() override;
    gfx::Point targetContentOffsetForDragEnd(gfx::Point proposed, gfx::Point velocity) override;

  private:
    using SupplementKey = std::pair<std::string, IndexPath>;

    void ensureLoaded();
    void prepareLayoutIfNeeded();
    void tile();
    void apply(CollectionReusableView& view, const CollectionViewLayoutAttributes& attributes);
    std::shared_ptr<CollectionViewCell> makeCell(const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> makeSupplement(const std::string& kind,
                                                           const IndexPath& indexPath);
    void recycle(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& indexPath);
    void recycleSupplement(const std::shared_ptr<CollectionReusableView>& view,
                           const std::string& kind);
    void dropAll();
    bool validPath(const IndexPath& indexPath) const;

    // Takes a change to apply to a ListUpdate rather than editing pending_ directly.
    void addToUpdate(const std::function<void(detail::ListUpdate&)>& change);
    void applyUpdate(const detail::ListUpdate& update, Completion completion);

    void userSelect(const IndexPath& indexPath);
    void userDeselect(const IndexPath& indexPath);
    void setCellSelected(const IndexPath& indexPath, bool selected);
    void unhighlight();

    // Shared, so the collection view co-owns its layout with any other holder.
    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    std::shared_ptr<View> backgroundView_;

    // One factory per reuse identifier; std::map keys are unique.
    std::map<std::string, CellFactory> cellFactories_;
    // Keyed by a pair of strings, matching the kind and identifier that registration takes.
    std::map<std::pair<std::string, std::string>, SupplementaryFactory> supplementFactories_;
    detail::ReusePool<CollectionViewCell> cellPool_;
    detail::ReusePool<CollectionReusableView> supplementPool_;  // by kind + "\n" + identifier

    // Starts false, so nothing counts as loaded until ensureLoaded has run.
    bool loaded_ = false;
    bool tiling_ = false;
    std::vector<long> counts_;
    gfx::Rect lastBounds_;
    // On-screen cells by index path; std::map keeps them in IndexPath order.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    // On-screen supplementary views, keyed by kind together with index path, so a header and a
    // footer of one section stay apart.
    std::map<SupplementKey, std::shared_ptr<CollectionReusableView>> supplements_;
    std::vector<std::shared_ptr<CollectionViewCell>> leaving_;

    int updateDepth_ = 0;
    detail::ListUpdate pending_;
    // During an update: which items are new, to start them where the layout says.
    const detail::ListUpdateMap* appearing_ = nullptr;
    std::optional<std::string> lastUpdateError_;

    // By default a single item can be selected at a time.
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    // A set, so selecting the same index path twice keeps one entry.
    std::set<IndexPath> selected_;
    // An optional holds at most one path, so no more than one item is marked as highlighted.
    std::optional<IndexPath> highlighted_;
};

}  // namespace ui
