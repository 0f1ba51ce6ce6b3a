/*
 * A scrolling collection that asks its data source for counts and views, asks its layout where
 * each element goes, and keeps as subviews only the elements whose frames meet the visible bounds.
 * ensureLoaded caches each section's item count, and prepareLayoutIfNeeded prepares the layout
 * once per invalidation. tile compares the layout's attributes with visible_ and supplements_,
 * puts views that left into pools keyed by reuse identifier and asks the data source for new ones.
 * Changes collect in pending_ and are applied as one batch. That batch maps old paths to new,
 * keeps or fades out cells, then retiles inside an animation. Selection and highlight are kept by
 * index path and copied onto visible cells.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace ui {

using gfx::Point;
using gfx::Rect;

namespace {

// The duration passed to View::animate for cells leaving in an update and for the retile that
// follows.
constexpr double kUpdateDuration = 0.3;

// Kind and identifier are joined by a newline into one pool key, so supplements of different kinds
// that share an identifier get separate pools.
std::string poolKey(const std::string& kind, const std::string& identifier) {
    return kind + "\n" + identifier;
}

}  // namespace

// A null layout is replaced with a flow layout, so layout_ is never null.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame),
      layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    // The platform's collections are black until told otherwise.
    setBackgroundColor(gfx::Color::black());
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    // A null layout, or the current one, is ignored. Cells stay on screen and are moved by the
    // next tile, while supplements are recycled and made again for the new layout.
    if (!layout || layout == layout_) return;
    layout_->collectionView_.reset();
    layout_ = std::move(layout);
    layout_->valid_ = false;
    for (auto& [key, view] : supplements_) recycleSupplement(view, key.first);
    supplements_.clear();
    setNeedsLayout();
}

// reloadData drops all views and selection; counts are read again on the next layout.
void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    // The delegate also serves as the scroll delegate. lock gives null once the delegate is gone,
    // which clears the scroll delegate too.
    delegate_ = delegate;
    std::shared_ptr<ScrollViewDelegate> scroll = delegate.lock();
    ScrollView::setDelegate(scroll);
    reloadData();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
    // The new view is not added here; tile inserts it at index 0 on the next layout.
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    setNeedsLayout();
}

// ---- Reuse

void CollectionView::registerClass(CellFactory factory, const std::string& identifier) {
    // A null factory unregisters the identifier.
    if (factory)
        cellFactories_[identifier] = std::move(factory);
    else
        cellFactories_.erase(identifier);
}

void CollectionView::registerClassForSupplementaryViewOfKind(SupplementaryFactory factory,
                                                             const std::string& kind,
                                                             const std::string& identifier) {
    if (factory)
        supplementFactories_[{kind, identifier}] = std::move(factory);
    else
        supplementFactories_.erase({kind, identifier});
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    // A pooled cell is reused first. Otherwise the registered factory makes one; failing that, the
    // error is reported and a plain cell returned, so the caller never gets null.
    std::shared_ptr<CollectionViewCell> cell = cellPool_.take(identifier);
    if (cell) {
        cell->prepareForReuse();
        return cell;
    }
    auto it = cellFactories_.find(identifier);
    if (it != cellFactories_.end()) cell = it->second(identifier);
    if (!cell) {
        detail::reportListError("unable to dequeue a cell with identifier \"" + identifier +
                                "\" for item " + toString(indexPath) +
                                ": register a class for the identifier");
        cell = std::make_shared<CollectionViewCell>();
    }
    // Storing the identifier lets recycle put the cell back into the same pool later.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const IndexPath& indexPath) {
    // Pooled views are looked up by kind and identifier, but the factory is passed only the
    // identifier.
    std::shared_ptr<CollectionReusableView> view = supplementPool_.take(poolKey(kind, identifier));
    if (view) {
        view->prepareForReuse();
        return view;
    }
    auto it = supplementFactories_.find({kind, identifier});
    if (it != supplementFactories_.end()) view = it->second(identifier);
    if (!view) {
        detail::reportListError("unable to dequeue a view of kind " + kind + " with identifier \"" +
                                identifier + "\" for " + toString(indexPath) +
                                ": register a class for the kind and identifier");
        view = std::make_shared<CollectionReusableView>();
    }
    view->reuseIdentifier_ = identifier;
    return view;
}

// ---- Counts and layout

void CollectionView::ensureLoaded() {
    // Counts are read once and cached until reloadData or applyUpdate clears loaded_. Negative
    // counts from the data source are clamped to zero.
    if (loaded_) return;
    loaded_ = true;
    counts_.clear();
    layout_->valid_ = false;
    auto ds = dataSource();
    if (!ds) return;
    const long sections = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
    for (long s = 0; s < sections; ++s)
        counts_.push_back(std::max(0L, ds->collectionViewNumberOfItemsInSection(*this, s)));
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    // A section out of range reports zero items instead of failing.
    if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// Reads counts_ without loading them, so callers run ensureLoaded or prepareLayoutIfNeeded first.
bool CollectionView::validPath(const IndexPath& p) const {
    return p.section >= 0 && p.section < static_cast<long>(counts_.size()) && p.row >= 0 &&
           p.row < counts_[static_cast<std::size_t>(p.section)];
}

void CollectionView::prepareLayoutIfNeeded() {
    ensureLoaded();
    // weak_from_this yields an owner only once the view is held by a shared_ptr; before that the
    // layout gets no view, and the next call tries again.
    if (layout_->collectionView_.expired()) {
        // The layout learns its view once the view has its shared owner.
        auto self = std::static_pointer_cast<CollectionView>(weak_from_this().lock());
        if (self) layout_->collectionView_ = self;
    }
    const Rect b = bounds();
    // A bounds change, scrolling included, invalidates the layout only when the layout asks for
    // it.
    if (b != lastBounds_) {
        lastBounds_ = b;
        if (layout_->shouldInvalidateLayoutForBoundsChange(b)) layout_->valid_ = false;
    }
    if (layout_->valid_) return;
    // Marking the layout valid before prepareLayout makes a call back into this method from inside
    // prepareLayout return early instead of recursing.
    layout_->valid_ = true;
    layout_->prepareLayout();
    setContentSize(layout_->collectionViewContentSize());
}

std::shared_ptr<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
    prepareLayoutIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                              const IndexPath& indexPath) {
    prepareLayoutIfNeeded();
    return layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
}

// ---- Views on screen

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    tile();
}

void CollectionView::apply(CollectionReusableView& view, const CollectionViewLayoutAttributes& a) {
    Rect b = view.bounds();
    b.size = a.size();
    view.setBounds(b);
    view.setCenter(a.center());
    view.setTransform(a.transform());
    view.setAlpha(a.alpha());
    view.setHidden(a.isHidden());
    view.layer()->setZPosition(static_cast<double>(a.zIndex()));
    view.applyLayoutAttributes(a);
}

void CollectionView::tile() {
    // A data source or delegate that asks for cells while they are being
    // made gets what is there so far.
    if (tiling_) return;
    // tile returns at once while tiling_ is set, so a data source or delegate callback that
    // reaches tile again during this pass does not re-enter it.
    const detail::FlagScope busy(tiling_);
    prepareLayoutIfNeeded();
    setContentSize(layout_->collectionViewContentSize());
    const Rect b = bounds();
    if (backgroundView_) {
        // Index 0 keeps the background behind everything; firstCell below inserts cells just above
        // it.
        if (backgroundView_->superview().get() != this) insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(b);
    }
    std::map<IndexPath, std::shared_ptr<CollectionViewLayoutAttributes>> cells;
    std::map<SupplementKey, std::shared_ptr<CollectionViewLayoutAttributes>> supplements;
    for (auto& a : layout_->layoutAttributesForElementsInRect(b)) {
        // Attributes outside the bounds are dropped. Cell paths missing from the cached counts are
        // also dropped, so a stale layout cannot produce cells for items that no longer exist.
        if (!a || !a->frame().intersects(b)) continue;
        if (a->representedElementCategory() == CollectionElementCategory::Cell) {
            if (validPath(a->indexPath())) cells[a->indexPath()] = a;
        } else if (a->representedElementCategory() ==
                   CollectionElementCategory::SupplementaryView) {
            supplements[{a->representedElementKind(), a->indexPath()}] = a;
        }
    }

    // Each cell is erased from visible_ before recycle calls the delegate, so indexPathForCell no
    // longer finds it during that callback.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (cells.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        const IndexPath p = it->first;
        it = visible_.erase(it);
        recycle(cell, p);
    }
    for (auto it = supplements_.begin(); it != supplements_.end();) {
        if (supplements.count(it->first)) {
            ++it;
            continue;
        }
        recycleSupplement(it->second, it->first.first);
        it = supplements_.erase(it);
    }

    // Cells go just above the background when there is one, else at the bottom of the subviews.
    const std::size_t firstCell = backgroundView_ ? 1 : 0;
    auto d = delegate();
    for (auto& [p, a] : cells) {
        auto found = visible_.find(p);
        if (found != visible_.end()) {
            apply(*found->second, *a);
            continue;
        }
        auto cell = makeCell(p);
        visible_[p] = cell;
        // An item inserted by an update may start elsewhere and move in.
        std::shared_ptr<CollectionViewLayoutAttributes> initial;
        // appearing_ is set only while applyUpdate retiles. An inserted item is placed at its
        // initial attributes without animation, then set to its final ones inside the animation,
        // so it moves in.
        if (appearing_ && appearing_->isInserted(p))
            initial = layout_->initialLayoutAttributesForAppearingItemAtIndexPath(p);
        View::performWithoutAnimation([&] { apply(*cell, initial ? *initial : *a); });
        if (initial) apply(*cell, *a);
        // A dequeued cell may carry state from its last item, so selection comes from selected_
        // and highlight is cleared.
        cell->setSelected(selected_.count(p) > 0);
        cell->setHighlighted(false);
        insertSubview(cell, firstCell);
        if (d) d->collectionViewWillDisplayCellForItemAtIndexPath(*this, *cell, p);
    }
    for (auto& [key, a] : supplements) {
        // operator[] creates an empty entry, which is why a failed makeSupplement must erase it
        // again.
        auto& view = supplements_[key];
        if (view) {
            apply(*view, *a);
            continue;
        }
        view = makeSupplement(key.first, key.second);
        if (!view) {
            supplements_.erase(key);
            continue;
        }
        View::performWithoutAnimation([&] { apply(*view, *a); });
        addSubview(view);
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::makeCell(const IndexPath& p) {
    auto ds = dataSource();
    // A missing data source, or one returning null, gets a plain cell, so tile never holds a null
    // cell.
    auto cell = ds ? ds->collectionViewCellForItemAtIndexPath(*this, p) : nullptr;
    if (!cell) {
        detail::reportListError("the data source gave no cell for item " + toString(p));
        return std::make_shared<CollectionViewCell>();
    }
    // A cell already shown for another path, or still fading out in leaving_, cannot be placed
    // twice; a plain cell stands in after the error is reported.
    const bool shown =
        std::any_of(visible_.begin(), visible_.end(), [&](auto& e) { return e.second == cell; }) ||
        std::find(leaving_.begin(), leaving_.end(), cell) != leaving_.end();
    if (shown) {
        detail::reportListError("the data source gave item " + toString(p) +
                                " a cell that is already on screen for another item");
        return std::make_shared<CollectionViewCell>();
    }
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::makeSupplement(const std::string& kind,
                                                                       const IndexPath& p) {
    auto ds = dataSource();
    auto view = ds ? ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(*this, kind, p)
                   : nullptr;
    // Unlike makeCell this returns null on failure, and tile drops the entry.
    if (!view)
        detail::reportListError("the data source gave no view of kind " + kind + " for " +
                                toString(p));
    return view;
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& p) {
    // The delegate hears of the cell while it is still in the view hierarchy.
    if (auto d = delegate())
        d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, p);
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    cellPool_.put(cell->reuseIdentifier(), cell);
}

void CollectionView::recycleSupplement(const std::shared_ptr<CollectionReusableView>& view,
                                       const std::string& kind) {
    view->removeFromSuperview();
    supplementPool_.put(poolKey(kind, view->reuseIdentifier()), view);
}

void CollectionView::dropAll() {
    // Moving the map out first leaves visible_ empty while the delegate callbacks run.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [p, cell] : cells) recycle(cell, p);
    for (auto& [key, view] : supplements_) recycleSupplement(view, key.first);
    supplements_.clear();
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    prepareLayoutIfNeeded();
    std::optional<IndexPath> best;
    long bestZ = 0;
    // The layout is asked for a 1×1 rectangle around the point, and each frame is then checked to
    // contain the point itself.
    for (auto& a :
         layout_->layoutAttributesForElementsInRect({point.x - 0.5, point.y - 0.5, 1, 1})) {
        if (!a || a->representedElementCategory() != CollectionElementCategory::Cell) continue;
        if (a->isHidden() || !a->frame().contains(point) || !validPath(a->indexPath())) continue;
        // The highest zIndex wins, and a tie goes to the later attribute. The first match is taken
        // whatever its zIndex, since best is still empty.
        if (!best || a->zIndex() >= bestZ) {
            best = a->indexPath();
            bestZ = a->zIndex();
        }
    }
    return best;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    for (auto& [p, c] : visible_)
        if (c.get() == &cell) return p;
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& p) {
    // Tiling first makes the answer match the current bounds. Items off screen have no cell and
    // give null.
    tile();
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    tile();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    tile();
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(
    const std::string& kind, const IndexPath& indexPath) {
    tile();
    auto it = supplements_.find({kind, indexPath});
    return it == supplements_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionReusableView>>
CollectionView::visibleSupplementaryViewsOfKind(const std::string& kind) {
    tile();
    std::vector<std::shared_ptr<CollectionReusableView>> out;
    for (auto& [key, view] : supplements_)
        if (key.first == kind) out.push_back(view);
    return out;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position,
                                             bool animated) {
    prepareLayoutIfNeeded();
    auto a = layout_->layoutAttributesForItemAtIndexPath(indexPath);
    // A path is rejected when the layout has no attributes for it or when it lies outside the
    // cached counts.
    if (!a || !validPath(indexPath)) {
        detail::reportListError("cannot scroll to item " + toString(indexPath) +
                                ", which is not in the collection");
        return;
    }
    setContentSize(layout_->collectionViewContentSize());
    const Rect f = a->frame();
    const Rect b = bounds();
    // Width and height are the visible area inside the adjusted insets.
    const gfx::EdgeInsets in = adjustedContentInset();
    const double width = b.width() - in.left - in.right;
    const double height = b.height() - in.top - in.bottom;
    Point o = contentOffset();
    using P = CollectionViewScrollPosition;
    // Example: frame y 500 with top inset 20 gives offset 480, which puts the item's top at the
    // inset edge. Flags on the same axis can combine; a later check overrides an earlier one, so
    // Bottom overrides Top.
    if (position & P::Top) o.y = f.y() - in.top;
    if (position & P::CenteredVertically) o.y = f.midY() - in.top - height / 2;
    if (position & P::Bottom) o.y = f.maxY() - in.top - height;
    if (position & P::Left) o.x = f.x() - in.left;
    if (position & P::CenteredHorizontally) o.x = f.midX() - in.left - width / 2;
    if (position & P::Right) o.x = f.maxX() - in.left - width;
    // With no position the offset moves only when the item is partly hidden, and then only by as
    // much as shows that edge.
    if (position == P::None) {
        // Just enough to show it.
        if (f.y() < b.y() + in.top)
            o.y = f.y() - in.top;
        else if (f.maxY() > b.maxY() - in.bottom)
            o.y = f.maxY() - in.top - height;
        if (f.x() < b.x() + in.left)
            o.x = f.x() - in.left;
        else if (f.maxX() > b.maxX() - in.right)
            o.x = f.maxX() - in.left - width;
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Clamping keeps items near the content's ends from scrolling past the limits.
    o = {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    setContentOffset(o, animated);
}

Point CollectionView::targetContentOffsetForDragEnd(Point proposed, Point velocity) {
    prepareLayoutIfNeeded();
    return layout_->targetContentOffsetForProposedContentOffsetWithScrollingVelocity(proposed,
                                                                                     velocity);
}

// ---- Updates

void CollectionView::reloadData() {
    // Unhighlighting before dropAll lets unhighlight still find the highlighted cell in visible_.
    unhighlight();
    dropAll();
    selected_.clear();
    // Changes queued but not yet applied are discarded, since the data is read again from scratch.
    pending_ = {};
    loaded_ = false;
    layout_->valid_ = false;
    setNeedsLayout();
}

void CollectionView::addToUpdate(const std::function<void(detail::ListUpdate&)>& change) {
    change(pending_);
    // Outside a batch, each change is applied at once as a batch of its own.
    if (updateDepth_ == 0) performBatchUpdates(nullptr);
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    addToUpdate([&](auto& u) { u.insertedRows.insert(paths.begin(), paths.end()); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    addToUpdate([&](auto& u) { u.deletedRows.insert(paths.begin(), paths.end()); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    addToUpdate([&](auto& u) { u.reloadedRows.insert(paths.begin(), paths.end()); });
}

void CollectionView::insertSections(const std::set<long>& sections) {
    addToUpdate([&](auto& u) { u.insertedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::deleteSections(const std::set<long>& sections) {
    addToUpdate([&](auto& u) { u.deletedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::reloadSections(const std::set<long>& sections) {
    addToUpdate([&](auto& u) { u.reloadedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         Completion completion) {
    // The depth counter makes nested calls only add to pending_; the outermost call applies
    // everything.
    ++updateDepth_;
    if (updates) updates();
    if (--updateDepth_ > 0) {
        // Nested: the outer batch shows it.
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    // pending_ is emptied before applying, so changes made from callbacks during applyUpdate start
    // a new batch.
    const detail::ListUpdate update = std::move(pending_);
    pending_ = {};
    applyUpdate(update, std::move(completion));
}

void CollectionView::applyUpdate(const detail::ListUpdate& update, Completion completion) {
    auto finish = [&](bool finished) {
        if (completion)
            foundation::RunLoop::main().post([completion, finished] { completion(finished); });
    };
    // A collection that never asked its data source has nothing to reconcile.
    if (!loaded_) return finish(true);
    unhighlight();
    // The old counts are kept, and the data source is asked again, so the map can check the
    // changes against the real before and after counts.
    const std::vector<long> before = counts_;
    loaded_ = false;
    ensureLoaded();
    std::string error;
    // When the changes do not fit the counts, the whole collection reloads and the error stays
    // readable in lastUpdateError_.
    auto map = detail::ListUpdateMap::make(before, counts_, update, "item", &error);
    if (!map) {
        lastUpdateError_ = error;
        detail::reportListError(error + " The collection reloads all its items instead.");
        reloadData();
        tile();
        return finish(true);
    }
    lastUpdateError_.reset();

    std::set<IndexPath> selected;
    for (const auto& p : selected_)
        if (auto n = map->newPath(p); n && !map->isReloaded(p)) selected.insert(*n);
    selected_ = std::move(selected);

    layout_->prepareForCollectionViewUpdates();
    const bool animated = View::areAnimationsEnabled();
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> kept;
    auto old = std::move(visible_);
    visible_.clear();
    for (auto& [p, cell] : old) {
        auto n = map->newPath(p);
        // A cell whose item survives and was not reloaded moves to its new path. The animated tile
        // below moves it to its new place.
        if (n && !map->isReloaded(p)) {
            kept[*n] = cell;
            continue;
        }
        // The old layout's place is still what the layout knows for `p`.
        auto final = layout_->finalLayoutAttributesForDisappearingItemAtIndexPath(p);
        if (auto d = delegate())
            d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, p);
        // With animations off, a leaving cell goes straight into the pool.
        if (!animated) {
            cell->removeFromSuperview();
            cellPool_.put(cell->reuseIdentifier(), cell);
            continue;
        }
        // leaving_ keeps the fading cell from being handed out by makeCell until the animation
        // ends. The completion holds only weak pointers and does nothing if either view is gone.
        leaving_.push_back(cell);
        std::weak_ptr<View> weakSelf = weak_from_this();
        std::weak_ptr<View> weakCell = cell;
        View::animate(
            kUpdateDuration,
            [&] {
                if (final)
                    apply(*cell, *final);
                else
                    cell->setAlpha(0);
            },
            [weakSelf, weakCell](bool) {
                auto self = std::static_pointer_cast<CollectionView>(weakSelf.lock());
                auto cell = std::static_pointer_cast<CollectionViewCell>(weakCell.lock());
                if (!self || !cell) return;
                cell->removeFromSuperview();
                std::erase(self->leaving_, cell);
                self->cellPool_.put(cell->reuseIdentifier(), cell);
            });
    }
    visible_ = std::move(kept);
    // All supplements are recycled here; the retile below makes them again at their new places.
    for (auto& [key, view] : supplements_) recycleSupplement(view, key.first);
    supplements_.clear();

    layout_->valid_ = false;
    // Content that shrank under the visible area pulls the offset back to
    // its new end, as the platform's collection view does.
    prepareLayoutIfNeeded();
    const Point o = contentOffset(), hi = maximumContentOffset();
    // The offset is only pulled back, never forward, and only on the axis that passed its new
    // maximum.
    if (o.x > hi.x || o.y > hi.y) setContentOffset({std::min(o.x, hi.x), std::min(o.y, hi.y)});
    // appearing_ points at the local map and is cleared straight after animate returns, so no
    // later tile sees it.
    appearing_ = &*map;
    View::animate(
        kUpdateDuration, [&] { tile(); }, std::move(completion));
    appearing_ = nullptr;
    layout_->finalizeCollectionViewUpdates();
}

// ---- Selection

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
}

void CollectionView::setCellSelected(const IndexPath& p, bool selected) {
    auto it = visible_.find(p);
    // Only an on-screen cell is updated; tile gives cells shown later their selection.
    if (it != visible_.end()) it->second->setSelected(selected);
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                           unsigned position) {
    ensureLoaded();
    // Without multiple selection, or when a null path is given, other selected items are cleared.
    // Selecting in code sends no delegate calls.
    if (!indexPath || !allowsMultipleSelection_) {
        for (const auto& p : std::set(selected_))
            if (!indexPath || p != *indexPath) deselectItemAtIndexPath(p, animated);
    }
    if (!indexPath) return;
    if (!validPath(*indexPath)) {
        detail::reportListError("cannot select item " + toString(*indexPath) +
                                ", which is not in the collection");
        return;
    }
    selected_.insert(*indexPath);
    setCellSelected(*indexPath, true);
    // Scrolling happens only for a position other than None.
    if (position != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(*indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    setCellSelected(indexPath, false);
}

void CollectionView::userSelect(const IndexPath& p) {
    auto d = delegate();
    // With multiple selection on, tapping a selected item deselects it.
    if (allowsMultipleSelection_ && selected_.count(p)) return userDeselect(p);
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, p)) return;
    if (!allowsMultipleSelection_) {
        // The set is copied because items are erased from it while looping.
        for (const auto& old : std::set(selected_)) {
            if (old == p) continue;
            selected_.erase(old);
            setCellSelected(old, false);
            if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, old);
        }
    }
    selected_.insert(p);
    setCellSelected(p, true);
    if (d) d->collectionViewDidSelectItemAtIndexPath(*this, p);
}

void CollectionView::userDeselect(const IndexPath& p) {
    auto d = delegate();
    if (d && !d->collectionViewShouldDeselectItemAtIndexPath(*this, p)) return;
    selected_.erase(p);
    setCellSelected(p, false);
    if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, p);
}

void CollectionView::unhighlight() {
    // The delegate hears of the unhighlight only when an item was highlighted.
    if (!highlighted_) return;
    const IndexPath p = *highlighted_;
    highlighted_.reset();
    auto it = visible_.find(p);
    if (it != visible_.end()) it->second->setHighlighted(false);
    if (auto d = delegate()) d->collectionViewDidUnhighlightItemAtIndexPath(*this, p);
}

void CollectionView::willBeginDragging() {
    unhighlight();
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event*) {
    // Ignored for multi-touch, while an item is already highlighted, for a touch that stopped
    // scrolling, or when selection is off.
    if (touches.size() != 1 || highlighted_ || touchStoppedScrolling() || !allowsSelection_) return;
    const auto p = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!p) return;
    auto d = delegate();
    if (d && !d->collectionViewShouldHighlightItemAtIndexPath(*this, *p)) return;
    highlighted_ = p;
    auto it = visible_.find(*p);
    if (it != visible_.end()) it->second->setHighlighted(true);
    if (d) d->collectionViewDidHighlightItemAtIndexPath(*this, *p);
}

void CollectionView::touchesMoved(const TouchSet&, const Event*) {}

void CollectionView::touchesEnded(const TouchSet& touches, const Event*) {
    if (!highlighted_ || touches.empty()) return;
    const IndexPath p = *highlighted_;
    unhighlight();
    // Selection happens only when the touch ends over the same item it began on.
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) == p) userSelect(p);
}

// A cancelled touch selects nothing.
void CollectionView::touchesCancelled(const TouchSet&, const Event*) {
    unhighlight();
}

}  // namespace ui
