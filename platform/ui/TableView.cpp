/*
 * Shows sections of rows in a vertically scrolling view. loadGeometry asks the data source for
 * counts and titles and the delegate for heights, storing them in sections_, and recomputeOffsets
 * turns those heights into positions. rowsIn then finds the rows in a range by binary search.
 * tile, run from layout and from the query methods, places the background, the table header, a
 * cell for each visible row (reused from pools by identifier), the footer, and section headers and
 * footers. Batched inserts, deletes and reloads are applied by rebuilding the geometry and mapping
 * old paths to new ones. Selection, highlight and the single swiped-open row are tracked by
 * IndexPath.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"

namespace ui {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Used for a plain table's sections only when they have a title or a view; otherwise they get 0.
constexpr double kPlainSupplementHeight = 22;
constexpr double kGroupedSupplementHeight = 18;
// A grouped section with a title gets at least this much room.
constexpr double kGroupedTitledHeight = 38;
// Seconds, used for cell fades and row moves during updates.
constexpr double kUpdateDuration = 0.3;
// A swipe this fast (points per second) opens or closes a row whatever its position.
constexpr double kSwipeFlickSpeed = 300;
// Pool key for the header and footer views the table builds from section titles.
const char* const kTitleViewIdentifier = "ui.TableView.title";
// The standard delete button reads as the platform shows it in the app's
// language.
const char* const kDeleteTitle = "删除";

// NaN, infinities, negatives and 0 all become 0, and 44 stays 44. Rows of height 0 get no cell
// (see rowsIn).
double sane(double h) {
    return std::isfinite(h) && h > 0 ? h : 0;
}

// A callback for a button in a cell: it finds the cell's row when it runs
// (rows move), and does nothing once the table or the cell is gone.
std::function<void()> forCellRow(TableView& table, TableViewCell& cell,
                                 std::function<void(TableView&, const IndexPath&)> f) {
    // Both are held weakly. Because indexPathForCell searches only visible_, a cell that has
    // scrolled off and been recycled also does nothing.
    std::weak_ptr<View> weakTable = table.weak_from_this();
    std::weak_ptr<View> weakCell = cell.weak_from_this();
    return [weakTable, weakCell, f = std::move(f)] {
        auto t = std::static_pointer_cast<TableView>(weakTable.lock());
        auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
        if (!t || !c) return;
        if (auto row = t->indexPathForCell(*c)) f(*t, *row);
    };
}

}  // namespace

// The horizontal drag that swipes a row open.
class TableView::SwipePan : public PanGestureRecognizer {
  public:
    using PanGestureRecognizer::PanGestureRecognizer;
};

// sectionFooterHeight_ copies sectionHeaderHeight_, so the header height member must be declared
// first.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainSupplementHeight
                                                          : kGroupedSupplementHeight),
      sectionFooterHeight_(sectionHeaderHeight_),
      separatorColor_(gfx::Color::rgba(0.78, 0.78, 0.8)),
      swipePan_(std::make_shared<SwipePan>()) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Plain ? gfx::Color::whiteColor()
                                                      : gfx::Color::rgba(0.94, 0.94, 0.96));
    // The target captures a raw this; the destructor removes it so the recognizer never calls into
    // a destroyed table.
    swipePan_->addTarget([this](GestureRecognizer&) { handleSwipe(); });
    addGestureRecognizer(swipePan_);
}

TableView::~TableView() {
    swipePan_->removeAllTargets();
}

// A new data source drops every cell; the geometry is rebuilt on the next layout or query.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

// The same object also serves as the scroll view's delegate.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    delegate_ = delegate;
    std::shared_ptr<ScrollViewDelegate> scroll = delegate.lock();
    ScrollView::setDelegate(scroll);
    reloadData();
}

// ---- Geometry settings

void TableView::setRowHeight(double height) {
    // Each geometry setter clamps invalid values to 0 and reloads.
    rowHeight_ = sane(height);
    reloadData();
}

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = sane(height);
    reloadData();
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = sane(height);
    reloadData();
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = sane(height);
    reloadData();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    // The header's height moves every section down. Before the first load, loadGeometry accounts
    // for it anyway.
    if (loaded_) recomputeOffsets(0);
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    // The footer only adds to contentHeight, which is computed on demand, so offsets need no
    // update.
    tableFooterView_ = std::move(view);
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    setNeedsLayout();
}

void TableView::setSeparatorColor(gfx::Color color) {
    separatorColor_ = color;
    setNeedsLayout();
}

void TableView::setSeparatorInset(const gfx::EdgeInsets& inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

// ---- Reuse

void TableView::registerClass(CellFactory factory, const std::string& identifier) {
    // A null factory unregisters the identifier.
    if (factory)
        cellFactories_[identifier] = std::move(factory);
    else
        cellFactories_.erase(identifier);
}

void TableView::registerClassForHeaderFooterView(HeaderFooterFactory factory,
                                                 const std::string& identifier) {
    if (factory)
        headerFooterFactories_[identifier] = std::move(factory);
    else
        headerFooterFactories_.erase(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
    // The pool comes first, and only a pooled cell gets prepareForReuse. A new cell is stamped
    // with its identifier so recycle puts it back under the same key. Returns null when neither
    // pool nor factory has one.
    if (auto cell = cellPool_.take(identifier)) {
        cell->prepareForReuse();
        return cell;
    }
    auto it = cellFactories_.find(identifier);
    if (it == cellFactories_.end()) return nullptr;
    auto cell = it->second(identifier);
    if (cell) cell->reuseIdentifier_ = identifier;
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    // This variant never returns null: it reports the error and gives a default cell.
    if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
    detail::reportListError("unable to dequeue a cell with identifier \"" + identifier +
                            "\" for row " + toString(indexPath) +
                            ": register a class for the identifier");
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
    if (auto view = headerFooterPool_.take(identifier)) {
        view->prepareForReuse();
        return view;
    }
    auto it = headerFooterFactories_.find(identifier);
    if (it == headerFooterFactories_.end()) return nullptr;
    auto view = it->second(identifier);
    if (view) view->reuseIdentifier_ = identifier;
    return view;
}

// ---- Geometry

void TableView::ensureLoaded() {
    if (!loaded_) loadGeometry();
}

// A height from the delegate wins. Otherwise a plain section gets sectionHeaderHeight_ only with a
// title or view, or 0 without. A grouped one gets it always, raised to 38 with a title: grouped 18
// with a title gives 38.
double TableView::headerHeightFor(long section, const std::optional<std::string>& title,
                                  bool hasView) {
    if (auto d = delegate())
        if (auto h = d->tableViewHeightForHeaderInSection(*this, section)) return sane(*h);
    if (style_ == TableViewStyle::Plain) return title || hasView ? sectionHeaderHeight_ : 0;
    return title ? std::max(sectionHeaderHeight_, kGroupedTitledHeight) : sectionHeaderHeight_;
}

double TableView::footerHeightFor(long section, const std::optional<std::string>& title,
                                  bool hasView) {
    if (auto d = delegate())
        if (auto h = d->tableViewHeightForFooterInSection(*this, section)) return sane(*h);
    if (style_ == TableViewStyle::Plain) return title || hasView ? sectionFooterHeight_ : 0;
    return title ? std::max(sectionFooterHeight_, kGroupedTitledHeight) : sectionFooterHeight_;
}

// Runs in two passes. The first pass reads the row counts so that the first existing row can be
// probed for an estimate. The second pass reads titles and heights. While estimating, heights are
// provisional and marked unmeasured until measureRow replaces them.
void TableView::loadGeometry() {
    loaded_ = true;
    sections_.clear();
    estimating_ = false;
    auto ds = dataSource();
    auto d = delegate();
    if (!ds) {
        recomputeOffsets(0);
        return;
    }
    // Negative counts from the data source count as 0.
    const long count = std::max(0L, ds->numberOfSectionsInTableView(*this));
    sections_.resize(static_cast<std::size_t>(count));
    std::optional<IndexPath> first;
    for (long s = 0; s < count; ++s) {
        const long rows = std::max(0L, ds->tableViewNumberOfRowsInSection(*this, s));
        sections_[static_cast<std::size_t>(s)].heights.assign(static_cast<std::size_t>(rows), 0);
        if (rows > 0 && !first) first = IndexPath{s, 0};
    }
    // Only the first non-empty row is asked for an estimate; if it gets one, or
    // estimatedRowHeight_ is set, the whole table estimates.
    estimating_ = estimatedRowHeight_ > 0 ||
                  (d && first && d->tableViewEstimatedHeightForRowAtIndexPath(*this, *first));
    for (long s = 0; s < count; ++s) {
        Section& sec = sections_[static_cast<std::size_t>(s)];
        const auto headerTitle = ds->tableViewTitleForHeaderInSection(*this, s);
        const auto footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
        const bool plain = style_ == TableViewStyle::Plain;
        // A plain table leaves out headers that have nothing to show.
        const bool headerView = plain && !headerTitle && d &&
                                !d->tableViewHeightForHeaderInSection(*this, s) &&
                                d->tableViewViewForHeaderInSection(*this, s);
        const bool footerView = plain && !footerTitle && d &&
                                !d->tableViewHeightForFooterInSection(*this, s) &&
                                d->tableViewViewForFooterInSection(*this, s);
        sec.headerHeight = headerHeightFor(s, headerTitle, headerView);
        sec.footerHeight = footerHeightFor(s, footerTitle, footerView);
        // measured has one flag per row only while estimating; all code that reads it checks
        // estimating_ first.
        sec.measured.assign(estimating_ ? sec.heights.size() : 0, false);
        for (long r = 0; r < sec.rows(); ++r) {
            const IndexPath p{s, r};
            std::optional<double> h;
            if (estimating_) {
                if (d) h = d->tableViewEstimatedHeightForRowAtIndexPath(*this, p);
                if (!h && estimatedRowHeight_ > 0) h = estimatedRowHeight_;
            } else if (d) {
                h = d->tableViewHeightForRowAtIndexPath(*this, p);
            }
            // Example: estimating with no delegate estimate and estimatedRowHeight_ 44 gives 44.
            // Not estimating and the delegate returns nullopt gives rowHeight_.
            sec.heights[static_cast<std::size_t>(r)] = sane(h.value_or(rowHeight_));
        }
    }
    recomputeOffsets(0);
}

// Replaces the estimate with the delegate's height, or rowHeight_. Offsets are not updated; the
// caller must call recomputeOffsets.
void TableView::measureRow(Section& s, const IndexPath& p) {
    const auto r = static_cast<std::size_t>(p.row);
    s.measured[r] = true;
    auto d = delegate();
    const auto h = d ? d->tableViewHeightForRowAtIndexPath(*this, p) : std::nullopt;
    s.heights[r] = sane(h.value_or(rowHeight_));
}

double TableView::sectionsTop() const {
    return tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
}

// Sections before `from` keep their positions; a `from` past the end recomputes all. Each offsets
// vector holds running sums from 0 with one entry more than rows, so heights 44 and 60 give 0, 44
// and 104, measured from the end of the header.
void TableView::recomputeOffsets(std::size_t from) {
    double top = sectionsTop();
    if (from > 0 && from <= sections_.size())
        top = sections_[from - 1].top + sections_[from - 1].height();
    for (std::size_t i = (from <= sections_.size() ? from : 0); i < sections_.size(); ++i) {
        Section& s = sections_[i];
        s.top = top;
        s.offsets.resize(s.heights.size() + 1);
        s.offsets[0] = 0;
        for (std::size_t r = 0; r < s.heights.size(); ++r)
            s.offsets[r + 1] = s.offsets[r] + s.heights[r];
        top += s.height();
    }
}

double TableView::contentHeight() const {
    // With no sections the content is just the table header, plus any table footer.
    double h = sections_.empty() ? sectionsTop() : sections_.back().top + sections_.back().height();
    if (tableFooterView_) h += tableFooterView_->frame().height();
    return h;
}

bool TableView::validPath(const IndexPath& p) const {
    return p.section >= 0 && p.section < static_cast<long>(sections_.size()) && p.row >= 0 &&
           p.row < sections_[static_cast<std::size_t>(p.section)].rows();
}

Rect TableView::rowRect(const IndexPath& p) const {
    if (!validPath(p)) return {};
    const Section& s = sections_[static_cast<std::size_t>(p.section)];
    const auto r = static_cast<std::size_t>(p.row);
    return {0, s.top + s.headerHeight + s.offsets[r], bounds().width(), s.heights[r]};
}

// Covers the half-open range [top, bottom). Example: section at 0, header 22, offsets 0, 44, 88
// and top 50 give 28 below the header, so the first entry above 28 is 44 and row 0 comes first.
std::vector<IndexPath> TableView::rowsIn(double top, double bottom) const {
    std::vector<IndexPath> out;
    if (bottom <= top) return out;
    // The first section that ends below `top`.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), top,
                               [](double y, const Section& s) { return y < s.top + s.height(); });
    for (; it != sections_.end() && it->top < bottom; ++it) {
        const long section = static_cast<long>(it - sections_.begin());
        const double rowsTop = it->top + it->headerHeight;
        // The first row whose bottom is below `top`.
        auto r = std::upper_bound(it->offsets.begin() + 1, it->offsets.end(), top - rowsTop);
        for (long row = static_cast<long>(r - (it->offsets.begin() + 1)); row < it->rows(); ++row) {
            const double y = rowsTop + it->offsets[static_cast<std::size_t>(row)];
            if (y >= bottom) break;
            // Zero-height rows are never returned, so they get no cell and no hit.
            if (it->heights[static_cast<std::size_t>(row)] > 0) out.push_back({section, row});
        }
    }
    return out;
}

// Floating example: section top 100, header 22, height 300, no footer. visibleTop 250 gives y 250,
// while visibleTop 400 stops at the limit 378, the section's bottom.
Rect TableView::supplementRect(Supplement kind, long section, bool floating) const {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    const Section& s = sections_[static_cast<std::size_t>(section)];
    const double w = bounds().width();
    if (kind == Supplement::Header) {
        Rect r{0, s.top, w, s.headerHeight};
        if (floating) {
            // Stays at the top of the visible area while its section shows,
            // until the section's end pushes it away.
            const double visibleTop = bounds().y() + adjustedContentInset().top;
            const double limit = s.top + s.height() - s.footerHeight - s.headerHeight;
            r.origin.y = std::max(s.top, std::min(visibleTop, limit));
        }
        return r;
    }
    Rect r{0, s.top + s.height() - s.footerHeight, w, s.footerHeight};
    if (floating) {
        const double visibleBottom = bounds().maxY() - adjustedContentInset().bottom;
        const double limit = s.top + s.headerHeight;
        // A floating footer sticks to the visible bottom, but never rises above the end of its
        // section's header or drops below its own place.
        r.origin.y = std::min(r.y(), std::max(visibleBottom - s.footerHeight, limit));
    }
    return r;
}

long TableView::numberOfSections() {
    // Each public geometry query loads the geometry first, so it works before the first layout.
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return sections_[static_cast<std::size_t>(section)].rows();
}

std::vector<long> TableView::currentCounts() const {
    std::vector<long> out;
    for (auto& s : sections_) out.push_back(s.rows());
    return out;
}

Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    const Section& s = sections_[static_cast<std::size_t>(section)];
    return {0, s.top, bounds().width(), s.height()};
}

Rect TableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    return supplementRect(Supplement::Header, section, false);
}

Rect TableView::rectForFooterInSection(long section) {
    ensureLoaded();
    return supplementRect(Supplement::Footer, section, false);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    return rowRect(indexPath);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    ensureLoaded();
    if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
    // A 1e-9-tall range finds the row under the point. A point on a header, a footer or outside
    // the width gives none.
    auto rows = rowsIn(point.y, point.y + 1e-9);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureLoaded();
    return rowsIn(rect.minY(), rect.maxY());
}

// ---- Cells on screen

std::size_t TableView::firstCellIndex() const {
    // While the background view is attached, cells are inserted above it.
    return backgroundView_ && backgroundView_->superview().get() == this ? 1 : 0;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    tile();
}

// Placement order is background at index 0, then table header, rows, footer, and section headers
// and footers last so floating headers cover cells.
void TableView::tile() {
    // A data source or delegate that asks for cells while they are being
    // made gets what is there so far.
    if (tiling_) return;
    const detail::FlagScope busy(tiling_);
    ensureLoaded();
    const Rect b = bounds();
    if (backgroundView_) {
        if (backgroundView_->superview().get() != this) insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(b);
    }
    if (tableHeaderView_) {
        if (tableHeaderView_->superview().get() != this) addSubview(tableHeaderView_);
        // The header keeps its own height and is stretched to the table's width.
        tableHeaderView_->setFrame({0, 0, b.width(), tableHeaderView_->frame().height()});
    }
    tileRows(false);
    if (tableFooterView_) {
        if (tableFooterView_->superview().get() != this) addSubview(tableFooterView_);
        const double h = tableFooterView_->frame().height();
        // The footer sits at the end of the content, after the last section.
        tableFooterView_->setFrame({0, contentHeight() - h, b.width(), h});
    }
    tileSupplements();
}

void TableView::tileRows(bool fadeIn) {
    Rect b = bounds();
    // Estimates that end above the visible area (a reload at the end of the
    // list): the last rows get their real heights first, so the offset the
    // scroll view brings back into range is the real end, not the estimate's.
    if (estimating_ && !isDragging() &&
        contentHeight() + adjustedContentInset().bottom < b.maxY()) {
        double covered = tableFooterView_ ? tableFooterView_->frame().height() : 0;
        // Walks back from the last section's last row, measuring, until one screen height is
        // covered.
        for (std::size_t i = sections_.size(); i-- > 0 && covered < b.height();) {
            Section& s = sections_[i];
            covered += s.footerHeight;
            for (long r = s.rows(); r-- > 0 && covered < b.height();) {
                if (!s.measured[static_cast<std::size_t>(r)])
                    measureRow(s, {static_cast<long>(i), r});
                covered += s.heights[static_cast<std::size_t>(r)];
            }
            covered += s.headerHeight;
        }
        recomputeOffsets(0);
    }
    std::vector<IndexPath> rows = rowsIn(b.y(), b.maxY());
    // With estimates, rows get their real heights as they come into view,
    // top to bottom until the view is full; a row growing at the top edge
    // moves the content so that what shows stays put.
    for (int pass = 0; estimating_ && !rows.empty() && pass < 2; ++pass) {
        std::size_t firstChanged = sections_.size();
        double shift = 0;
        IndexPath p = rows.front();
        double y = rowRect(p).y();
        while (y < b.maxY() && p.section < static_cast<long>(sections_.size())) {
            Section& s = sections_[static_cast<std::size_t>(p.section)];
            if (p.row >= s.rows()) {
                y += s.footerHeight;
                p = {p.section + 1, 0};
                if (p.section < static_cast<long>(sections_.size()))
                    y += sections_[static_cast<std::size_t>(p.section)].headerHeight;
                continue;
            }
            const auto r = static_cast<std::size_t>(p.row);
            if (!s.measured[r]) {
                const double before = s.heights[r];
                measureRow(s, p);
                if (s.heights[r] != before) {
                    firstChanged = std::min(firstChanged, static_cast<std::size_t>(p.section));
                    // Example: a row above the top edge estimated at 44 and measured at 64 gives
                    // shift 20, so the bounds move down 20 and the visible rows stay in place.
                    if (y < b.y()) shift += s.heights[r] - before;
                }
            }
            y += s.heights[r];
            ++p.row;
        }
        // Nothing measured changed height, so the layout is settled.
        if (firstChanged == sections_.size()) break;
        recomputeOffsets(firstChanged);
        if (shift != 0) {
            b.origin.y += shift;
            setBounds(b);
        }
        rows = rowsIn(b.y(), b.maxY());
    }
    // Set only after the estimates have settled, so scrolling limits match the final heights.
    setContentSize({b.width(), contentHeight()});

    const std::set<IndexPath> wanted(rows.begin(), rows.end());
    // Cells whose rows left the visible range go back to the pool.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        const IndexPath p = it->first;
        it = visible_.erase(it);
        recycle(cell, p, false);
    }
    for (const auto& p : rows) {
        auto found = visible_.find(p);
        if (found != visible_.end()) {
            found->second->setFrame(rowRect(p));
            // Cells still in view are reframed and reconfigured on every tile, so selection and
            // editing state stay current.
            configureCell(*found->second, p);
            continue;
        }
        auto cell = makeCell(p);
        visible_[p] = cell;
        // The frame is set without animation so that a new cell, made inside an animation block,
        // appears at its row instead of sliding in.
        View::performWithoutAnimation([&] {
            cell->setFrame(rowRect(p));
            if (fadeIn) cell->setAlpha(0);
        });
        if (fadeIn) cell->setAlpha(1);
        // Cells are inserted just above the background view, below the headers, footers and
        // floating section views added later.
        insertSubview(cell, firstCellIndex());
        configureCell(*cell, p);
        // willDisplay is sent only for newly made cells.
        if (auto d = delegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, p);
    }
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& p) {
    auto ds = dataSource();
    auto cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, p) : nullptr;
    // A missing cell is reported and replaced by a blank one, so the table never holds null.
    if (!cell) {
        detail::reportListError("the data source gave no cell for row " + toString(p));
        return std::make_shared<TableViewCell>();
    }
    const bool shown =
        std::any_of(visible_.begin(), visible_.end(), [&](auto& e) { return e.second == cell; }) ||
        std::find(leaving_.begin(), leaving_.end(), cell) != leaving_.end();
    if (shown) {
        // One cell cannot stand for two rows; the second gets a blank cell.
        detail::reportListError("the data source gave row " + toString(p) +
                                " a cell that is already on screen for another row");
        return std::make_shared<TableViewCell>();
    }
    return cell;
}

void TableView::configureCell(TableViewCell& cell, const IndexPath& p) {
    // Highlight is only ever cleared here; it is set by touchesBegan.
    cell.setSelected(selected_.count(p) > 0);
    if (!highlighted_ || *highlighted_ != p) cell.setHighlighted(false);
    cell.setEditing(editing_);
    const bool control = editing_ && showsEditingControl(p);
    // The editing control is rebuilt only when its presence has to change; its tap opens the row's
    // actions.
    if (control != static_cast<bool>(cell.editingControl_)) {
        cell.setEditingControl(
            control,
            forCellRow(*this, cell, [](TableView& t, const IndexPath& row) { t.openRow(row); }));
    }
    gfx::EdgeInsets inset = separatorInset_;
    const Section& s = sections_[static_cast<std::size_t>(p.section)];
    // The last row of a grouped section gets a full-width separator.
    if (style_ == TableViewStyle::Grouped && p.row == s.rows() - 1) inset = {};
    cell.setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, inset, separatorColor_);
}

// didEndDisplaying comes first. Without fading, or with animations off, the cell goes straight to
// the pool. Otherwise it waits in leaving_ until the fade ends, and its alpha is restored to 1
// before pooling so that a reused cell is visible.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell, const IndexPath& p, bool fade) {
    if (auto d = delegate()) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, p);
    cell->setHighlighted(false);
    if (!fade || !View::areAnimationsEnabled()) {
        cell->removeFromSuperview();
        cellPool_.put(cell->reuseIdentifier(), cell);
        return;
    }
    leaving_.push_back(cell);
    // The completion holds nothing strongly: the table keeps leaving cells,
    // and a timer task must not own views (their teardown cancels timers).
    std::weak_ptr<View> weakSelf = weak_from_this();
    std::weak_ptr<View> weakCell = cell;
    View::animate(
        kUpdateDuration, [cell] { cell->setAlpha(0); },
        [weakSelf, weakCell](bool) {
            auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
            auto cell = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            if (!self || !cell) return;
            cell->removeFromSuperview();
            View::performWithoutAnimation([&] { cell->setAlpha(1); });
            std::erase(self->leaving_, cell);
            self->cellPool_.put(cell->reuseIdentifier(), cell);
        });
}

void TableView::recycleSupplement(const std::shared_ptr<View>& view) {
    view->removeFromSuperview();
    // Only TableViewHeaderFooterView instances are pooled; any other view from the delegate is
    // just removed.
    if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view))
        headerFooterPool_.put(hf->reuseIdentifier(), hf);
}

void TableView::tileSupplements() {
    const Rect b = bounds();
    const bool floating = style_ == TableViewStyle::Plain;
    std::set<long> shownHeaders, shownFooters;
    auto d = delegate();
    auto ds = dataSource();
    // Makes or moves the view for one section's header or footer and records the section in keep;
    // drop later removes anything not kept.
    auto place = [&](Supplement kind, long s, std::map<long, std::shared_ptr<View>>& shown,
                     std::set<long>& keep) {
        const Rect r = supplementRect(kind, s, floating);
        // Zero-height or off-screen views are not kept, so drop recycles them.
        if (r.height() <= 0 || !r.intersects(b)) return;
        keep.insert(s);
        auto& view = shown[s];
        if (!view) {
            const bool header = kind == Supplement::Header;
            // The delegate's view comes first, then a title view from the pool or a new one.
            if (d)
                view = header ? d->tableViewViewForHeaderInSection(*this, s)
                              : d->tableViewViewForFooterInSection(*this, s);
            if (!view && ds) {
                auto title = header ? ds->tableViewTitleForHeaderInSection(*this, s)
                                    : ds->tableViewTitleForFooterInSection(*this, s);
                if (title) {
                    auto hf = headerFooterPool_.take(kTitleViewIdentifier);
                    if (!hf) hf = std::make_shared<TableViewHeaderFooterView>(kTitleViewIdentifier);
                    using Look = TableViewHeaderFooterView::Look;
                    hf->setLook(style_ == TableViewStyle::Plain
                                    ? Look::PlainHeader
                                    : (header ? Look::GroupedHeader : Look::GroupedFooter));
                    hf->textLabel()->setText(*title);
                    view = hf;
                }
            }
            if (!view) {
                // Removes the null entry that shown[s] created, so the map holds only real views.
                shown.erase(s);
                keep.erase(s);
                return;
            }
            // A new view is framed without animation, so it appears in place.
            View::performWithoutAnimation([&] { view->setFrame(r); });
            addSubview(view);
            return;
        }
        view->setFrame(r);
        // Floating headers stay over the rows that pass under them.
        if (floating && subviews().back() != view) bringSubviewToFront(view.get());
    };
    // Same search as rowsIn: only sections overlapping the bounds get header and footer views.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), b.y(),
                               [](double y, const Section& s) { return y < s.top + s.height(); });
    for (; it != sections_.end() && it->top < b.maxY(); ++it) {
        const long s = static_cast<long>(it - sections_.begin());
        place(Supplement::Header, s, headers_, shownHeaders);
        place(Supplement::Footer, s, footers_, shownFooters);
    }
    auto drop = [&](std::map<long, std::shared_ptr<View>>& shown, const std::set<long>& keep) {
        for (auto e = shown.begin(); e != shown.end();) {
            if (keep.count(e->first)) {
                ++e;
                continue;
            }
            recycleSupplement(e->second);
            e = shown.erase(e);
        }
    };
    drop(headers_, shownHeaders);
    drop(footers_, shownFooters);
}

void TableView::dropAllCells() {
    // visible_ is emptied before the end-of-display callbacks run.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [p, cell] : cells) recycle(cell, p, false);
    for (auto* m : {&headers_, &footers_}) {
        for (auto& [s, v] : *m) recycleSupplement(v);
        m->clear();
    }
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    // Searches only cells on screen, comparing by identity.
    for (auto& [p, c] : visible_)
        if (c.get() == &cell) return p;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    // Tiles first, so the answer matches the current bounds.
    tile();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    tile();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    tile();
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
    tile();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) {
    tile();
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// An estimated target row is measured first, and the content size is refreshed so that clamping
// uses the current height. With None, a fully visible row causes no scroll; otherwise the row goes
// to the nearer edge. Example for Middle: bounds 600 high with a top inset of 64 leave 536
// visible, so a row whose midY is 1000 gives y = 1000-64-268 = 668.
void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated) {
    ensureLoaded();
    if (!validPath(indexPath)) {
        detail::reportListError("cannot scroll to row " + toString(indexPath) +
                                ", which is not in the table");
        return;
    }
    if (estimating_) {
        Section& s = sections_[static_cast<std::size_t>(indexPath.section)];
        if (!s.measured[static_cast<std::size_t>(indexPath.row)]) {
            measureRow(s, indexPath);
            recomputeOffsets(static_cast<std::size_t>(indexPath.section));
        }
    }
    const Rect b = bounds();
    setContentSize({b.width(), contentHeight()});
    const Rect row = rowRect(indexPath);
    const gfx::EdgeInsets in = adjustedContentInset();
    const double visibleHeight = b.height() - in.top - in.bottom;
    // In a plain table the section's header floats over the top rows.
    const double header = style_ == TableViewStyle::Plain
                              ? sections_[static_cast<std::size_t>(indexPath.section)].headerHeight
                              : 0;
    if (position == TableViewScrollPosition::None) {
        const double top = b.y() + in.top + header;
        const double bottom = b.maxY() - in.bottom;
        // The visible top excludes the floating header, so a row hidden under the header counts as
        // off screen.
        if (row.y() >= top && row.maxY() <= bottom) return;
        position = row.y() < top ? TableViewScrollPosition::Top : TableViewScrollPosition::Bottom;
    }
    double y = 0;
    switch (position) {
        case TableViewScrollPosition::Top:
            y = row.y() - in.top - header;
            break;
        case TableViewScrollPosition::Middle:
            y = row.midY() - in.top - visibleHeight / 2;
            break;
        default:
            y = row.maxY() - in.top - visibleHeight;
            break;
    }
    // Clamped, so a row near either end scrolls only as far as the content allows.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// ---- Updates

void TableView::reloadData() {
    // Discards the open row, highlight, cells, selection and any pending batch; the geometry is
    // reloaded on the next layout or query.
    closeSwipedRow(false);
    unhighlight();
    dropAllCells();
    selected_.clear();
    pending_ = {};
    loaded_ = false;
    setNeedsLayout();
}

// Outside beginUpdates and endUpdates the change is applied at once as a batch of one. A single
// animated change makes the whole batch animated.
void TableView::addToUpdate(const std::function<void(detail::ListUpdate&)>& change,
                            TableViewRowAnimation animation) {
    change(pending_);
    if (animation != TableViewRowAnimation::None) pendingAnimated_ = true;
    if (updateDepth_ > 0) return;
    beginUpdates();
    endUpdates();
}

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // An unmatched endUpdates is reported and ignored; nested pairs apply only when the outermost
    // pair ends.
    if (updateDepth_ == 0) {
        detail::reportListError("endUpdates without beginUpdates");
        return;
    }
    if (--updateDepth_ > 0) return;
    // The batch is moved out and cleared before it is applied, so updates started from callbacks
    // during the apply collect in a fresh batch.
    const detail::ListUpdate update = std::move(pending_);
    const bool animated = pendingAnimated_;
    pending_ = {};
    pendingAnimated_ = false;
    applyUpdate(update, animated);
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation animation) {
    addToUpdate([&](auto& u) { u.insertedRows.insert(paths.begin(), paths.end()); }, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation animation) {
    addToUpdate([&](auto& u) { u.deletedRows.insert(paths.begin(), paths.end()); }, animation);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                       TableViewRowAnimation animation) {
    addToUpdate([&](auto& u) { u.reloadedRows.insert(paths.begin(), paths.end()); }, animation);
}

void TableView::insertSections(const std::set<long>& sections, TableViewRowAnimation animation) {
    addToUpdate([&](auto& u) { u.insertedSections.insert(sections.begin(), sections.end()); },
                animation);
}

void TableView::deleteSections(const std::set<long>& sections, TableViewRowAnimation animation) {
    addToUpdate([&](auto& u) { u.deletedSections.insert(sections.begin(), sections.end()); },
                animation);
}

void TableView::reloadSections(const std::set<long>& sections, TableViewRowAnimation animation) {
    addToUpdate([&](auto& u) { u.reloadedSections.insert(sections.begin(), sections.end()); },
                animation);
}

void TableView::applyUpdate(const detail::ListUpdate& update, bool animated) {
    // A table that never asked its data source has nothing to reconcile.
    if (!loaded_) return;
    unhighlight();
    // Counts before and after the reload are checked against the batch. If they do not add up, the
    // whole table reloads.
    const std::vector<long> before = currentCounts();
    loadGeometry();
    std::string error;
    auto map = detail::ListUpdateMap::make(before, currentCounts(), update, "row", &error);
    if (!map) {
        lastUpdateError_ = error;
        detail::reportListError(error + " The table reloads all its rows instead.");
        reloadData();
        tile();
        return;
    }
    lastUpdateError_.reset();
    // Turning animations off globally also suppresses this update's animation.
    animated = animated && View::areAnimationsEnabled();

    std::set<IndexPath> selected;
    for (const auto& p : selected_)
        if (auto n = map->newPath(p); n && !map->isReloaded(p)) selected.insert(*n);
    selected_ = std::move(selected);

    if (swiped_) {
        auto n = map->newPath(*swiped_);
        // The open row stays open only if it survives without being reloaded.
        if (!n || map->isReloaded(*swiped_))
            closeSwipedRow(false);
        else
            swiped_ = n;
    }

    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    auto old = std::move(visible_);
    visible_.clear();
    // Cells of surviving rows are kept under their new paths. The others are recycled, fading out
    // when animated.
    for (auto& [p, cell] : old) {
        auto n = map->newPath(p);
        if (!n || map->isReloaded(p))
            recycle(cell, p, animated);
        else
            kept[*n] = cell;
    }
    visible_ = std::move(kept);
    // Section views are all rebuilt, since sections may have been renumbered.
    for (auto* m : {&headers_, &footers_}) {
        for (auto& [s, v] : *m) recycleSupplement(v);
        m->clear();
    }

    // Rows that stay move to their new places; new ones fade in.
    auto relayout = [&] {
        const Rect b = bounds();
        setContentSize({b.width(), contentHeight()});
        const double maxY = maximumContentOffset().y;
        // If the content shrank below the current offset, the view scrolls back to the new end,
        // but not while the user drags.
        if (!isDragging() && b.y() > maxY) setContentOffset({b.x(), maxY});
        tileRows(false);
    };
    if (!animated) {
        relayout();
        tile();
        return;
    }
    // Kept cells slide to their new rows inside the animation.
    View::animate(kUpdateDuration, relayout);
    // Cells made for inserted rows start transparent.
    for (auto& [p, cell] : visible_) {
        if (!map->isInserted(p)) continue;
        View::performWithoutAnimation([&] { cell->setAlpha(0); });
        View::animate(kUpdateDuration, [&] { cell->setAlpha(1); });
    }
    // The final tile runs outside the animation and places the section views.
    tile();
}

// ---- Selection

void TableView::setAllowsSelection(bool on) {
    allowsSelection_ = on;
    if (!on) {
        // Iterates over a copy because deselecting erases from selected_. No delegate calls are
        // made.
        for (const auto& p : std::set(selected_)) deselectRowAtIndexPath(p, false);
    }
}

void TableView::setAllowsMultipleSelection(bool on) {
    allowsMultipleSelection_ = on;
    // Multiple selection turns selection on; turning it off keeps the current selections.
    if (on) allowsSelection_ = true;
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // std::set order, so this is the smallest selected path.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return {selected_.begin(), selected_.end()};
}

void TableView::setCellSelected(const IndexPath& p, bool selected, bool animated) {
    auto it = visible_.find(p);
    if (it != visible_.end()) it->second->setSelected(selected, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition position) {
    ensureLoaded();
    // Programmatic selection sends no delegate calls. nullopt clears every selection, and single
    // selection clears all other rows.
    if (!indexPath || !allowsMultipleSelection_) {
        for (const auto& p : std::set(selected_))
            if (!indexPath || p != *indexPath) deselectRowAtIndexPath(p, animated);
    }
    if (!indexPath) return;
    if (!validPath(*indexPath)) {
        detail::reportListError("cannot select row " + toString(*indexPath) +
                                ", which is not in the table");
        return;
    }
    selected_.insert(*indexPath);
    setCellSelected(*indexPath, true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    selected_.erase(indexPath);
    setCellSelected(indexPath, false, animated);
}

bool TableView::canSelectNow() const {
    // During editing, selection follows its own setting.
    return editing_ ? allowsSelectionDuringEditing_ : allowsSelection_;
}

void TableView::userSelect(const IndexPath& indexPath) {
    auto d = delegate();
    // In multiple selection, tapping a selected row deselects it.
    if (allowsMultipleSelection_ && selected_.count(indexPath)) return userDeselect(indexPath);
    // willSelect may redirect the selection to another row or cancel it with nullopt.
    auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !validPath(*target)) return;
    if (!allowsMultipleSelection_) {
        for (const auto& p : std::set(selected_))
            if (p != *target) userDeselect(p);
    }
    selected_.insert(*target);
    setCellSelected(*target, true, false);
    if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::userDeselect(const IndexPath& indexPath) {
    auto d = delegate();
    // willDeselect may redirect or cancel; a target that is not selected is ignored.
    auto target = d ? d->tableViewWillDeselectRowAtIndexPath(*this, indexPath) : indexPath;
    if (!target || !selected_.count(*target)) return;
    selected_.erase(*target);
    setCellSelected(*target, false, false);
    if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *target);
}

void TableView::unhighlight() {
    if (!highlighted_) return;
    const IndexPath p = *highlighted_;
    // Cleared before the callback, so a delegate that queries the table sees no highlight.
    highlighted_.reset();
    auto it = visible_.find(p);
    if (it != visible_.end()) it->second->setHighlighted(false);
    if (auto d = delegate()) d->tableViewDidUnhighlightRowAtIndexPath(*this, p);
}

// ---- Touches

std::shared_ptr<View> TableView::hitTest(Point point, const Event* event) {
    auto hit = ScrollView::hitTest(point, event);
    if (!hit || !swiped_) return hit;
    // While a row is open, a touch anywhere but on its buttons only closes it.
    auto cell = visible_.count(*swiped_) ? visible_[*swiped_] : nullptr;
    if (cell && cell->actionsView_ && hit->isDescendantOfView(cell->actionsView_.get())) return hit;
    // Returning the table routes the touch to touchesBegan, which marks it as a closing tap.
    return shared_from_this();
}

void TableView::touchesBegan(const TouchSet& touches, const Event*) {
    // Only single touches count, and not while a row is already highlighted.
    if (touches.size() != 1 || highlighted_) return;
    closingTap_ = false;
    // When touchStoppedScrolling() reports true, the touch highlights nothing.
    if (touchStoppedScrolling()) return;
    if (swiped_) {
        closingTap_ = true;
        return;
    }
    const auto p = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!p || !canSelectNow()) return;
    auto d = delegate();
    if (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *p)) return;
    highlighted_ = p;
    auto it = visible_.find(*p);
    if (it != visible_.end()) it->second->setHighlighted(true);
    if (d) d->tableViewDidHighlightRowAtIndexPath(*this, *p);
}

void TableView::touchesMoved(const TouchSet&, const Event*) {}

void TableView::touchesEnded(const TouchSet& touches, const Event*) {
    if (closingTap_) {
        closingTap_ = false;
        closeSwipedRow(true);
        return;
    }
    if (!highlighted_ || touches.empty()) return;
    const IndexPath p = *highlighted_;
    unhighlight();
    // The row is selected only if the touch ends inside the highlighted row.
    if (rowRect(p).contains(touches.front()->locationInView(this))) userSelect(p);
}

void TableView::touchesCancelled(const TouchSet&, const Event*) {
    closingTap_ = false;
    unhighlight();
}

// ---- Editing and swiping rows open

void TableView::willBeginDragging() {
    // Starting a drag cancels the highlight and closes any open row.
    unhighlight();
    closeSwipedRow(true);
}

bool TableView::showsEditingControl(const IndexPath& p) {
    auto ds = dataSource();
    if (!ds || !ds->tableViewCanEditRowAtIndexPath(*this, p)) return false;
    auto d = delegate();
    // Without a delegate, an editable row defaults to the Delete style.
    return (d ? d->tableViewEditingStyleForRowAtIndexPath(*this, p)
              : TableViewCellEditingStyle::Delete) == TableViewCellEditingStyle::Delete;
}

std::vector<std::shared_ptr<TableViewRowAction>> TableView::actionsFor(const IndexPath& p) {
    std::vector<std::shared_ptr<TableViewRowAction>> actions;
    auto d = delegate();
    if (d) actions = d->tableViewEditActionsForRowAtIndexPath(*this, p);
    // Null actions from the delegate are dropped. A non-empty list wins; otherwise there is a
    // single destructive delete action, but only when the data source commits editing.
    std::erase(actions, nullptr);
    if (!actions.empty()) return actions;
    auto ds = dataSource();
    if (!ds || !ds->commitsEditingStyle()) return {};
    auto title =
        d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, p) : std::nullopt;
    std::weak_ptr<View> weak = weak_from_this();
    return {TableViewRowAction::rowAction(
        TableViewRowActionStyle::Destructive, title.value_or(kDeleteTitle),
        [weak](TableViewRowAction&, const IndexPath& row) {
            auto self = std::static_pointer_cast<TableView>(weak.lock());
            if (!self) return;
            if (auto ds = self->dataSource())
                ds->tableViewCommitEditingStyleForRowAtIndexPath(
                    *self, TableViewCellEditingStyle::Delete, row);
            // Committing ends the row's editing whatever the data source did.
            self->closeSwipedRow(true);
        })};
}

bool TableView::canSwipe(const IndexPath& p) {
    // Swiping is off while the table is in edit mode.
    return !editing_ && validPath(p) && showsEditingControl(p) && !actionsFor(p).empty();
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    if (&recognizer != swipePan_.get()) return ScrollView::gestureRecognizerShouldBegin(recognizer);
    const Point t = swipePan_->translationInView(this);
    if (std::abs(t.x) <= std::abs(t.y)) return false;
    const Point at = swipePan_->locationInView(this);
    // Translation is subtracted from the location, so the row is found at the point where the drag
    // started.
    const auto row = indexPathForRowAtPoint({at.x - t.x, at.y - t.y});
    // The open row can be dragged either way; another row's drag closes it
    // (as a tap would).
    if (swiped_) return row == swiped_;
    // A new swipe must start leftward: a translation of (-12, 3) begins it, while (5, 20) does
    // not.
    return t.x < 0 && row && canSwipe(*row);
}

void TableView::handleSwipe() {
    const GestureState state = swipePan_->state();
    const Point t = swipePan_->translationInView(this);
    if (state == GestureState::Began) {
        unhighlight();
        const Point at = swipePan_->locationInView(this);
        const auto row = indexPathForRowAtPoint({at.x - t.x, at.y - t.y});
        if (!row || !visible_.count(*row)) return;
        auto& cell = visible_[*row];
        // Dragging the row that is already open starts from its current offset.
        if (swiped_ == row) {
            swipeStartOffset_ = cell->swipeOffset_;
        } else {
            if (!showActions(*row)) return;
            swipeStartOffset_ = 0;
        }
    }
    if (!swiped_ || !visible_.count(*swiped_)) return;
    auto cell = visible_[*swiped_];
    const double width = cell->rowActionsWidth();
    switch (state) {
        case GestureState::Began:
        case GestureState::Changed: {
            double x = swipeStartOffset_ + t.x;
            // Past the buttons' width the row resists.
            if (x < -width) x = -width + (x + width) * 0.3;
            cell->setSwipeOffset(x, false);
            break;
        }
        case GestureState::Ended:
        case GestureState::Cancelled: {
            const double v = swipePan_->velocityInView(this).x;
            const double x = cell->swipeOffset_;
            // The row opens on a leftward flick faster than 300, or when it is not flicked right
            // faster than 300 and is past half the width. With width 150, v 0 and x -80, it opens.
            // A cancelled swipe always closes.
            const bool open = state == GestureState::Ended &&
                              (v < -kSwipeFlickSpeed || (v <= kSwipeFlickSpeed && x < -width / 2));
            if (open)
                cell->setSwipeOffset(-width, true);
            else
                closeSwipedRow(true);
            break;
        }
        default:
            break;
    }
}

bool TableView::showActions(const IndexPath& p) {
    auto it = visible_.find(p);
    if (it == visible_.end()) return false;
    // Each button's callback looks up the row when tapped, so a row that has moved still gets the
    // right action.
    openActions_ = actionsFor(p);
    if (openActions_.empty()) return false;
    swiped_ = p;
    auto& cell = *it->second;
    it->second->showRowActions(openActions_, [this, &cell](std::size_t i) {
        return forCellRow(*this, cell,
                          [i](TableView& t, const IndexPath& row) { t.runRowAction(row, i); });
    });
    if (auto d = delegate()) d->tableViewWillBeginEditingRowAtIndexPath(*this, p);
    return true;
}

void TableView::openRow(const IndexPath& p) {
    // Called from the editing control; any other open row closes first.
    closeSwipedRow(true);
    if (!showActions(p)) return;
    auto cell = visible_[p];
    cell->setSwipeOffset(-cell->rowActionsWidth(), true);
}

void TableView::closeSwipedRow(bool animated) {
    if (!swiped_) return;
    const IndexPath p = *swiped_;
    // Cleared before the callbacks. The delegate is told the row ended editing even when its cell
    // is off screen.
    swiped_.reset();
    openActions_.clear();
    auto it = visible_.find(p);
    if (it != visible_.end()) {
        it->second->setSwipeOffset(0, animated);
        it->second->hideRowActions();
    }
    if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(*this, p);
}

void TableView::runRowAction(const IndexPath& p, std::size_t index) {
    // Closing clears openActions_, so a button tap arriving after the row has closed does nothing.
    if (index >= openActions_.size()) return;
    auto action = openActions_[index];
    if (action->handler()) action->handler()(*action, p);
}

void TableView::setEditing(bool editing, bool animated) {
    // Any open row closes even when the editing state does not change.
    closeSwipedRow(animated);
    if (editing == editing_) return;
    editing_ = editing;
    unhighlight();
    for (auto& [p, cell] : visible_) {
        cell->setEditing(editing, animated);
        // Reconfiguring adds or removes each visible cell's editing control.
        configureCell(*cell, p);
    }
}

}  // namespace ui
