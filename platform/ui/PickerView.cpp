/*
 * Lays out, draws and turns columns of rows that behave like wheels, filling them lazily from a
 * weakly held data source and delegate. Each Column keeps its row count, its selected row and one
 * view slot per row. While loaded_ is false, row queries, layout, drawing and touches reload
 * everything first. rectForRow puts the selected row at the vertical middle and shifts the dragged
 * column by dragOffset_. A touch records the column under the finger and turns it by the clamped
 * drag distance, then finishDrag settles on a row and reports it to the delegate.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Movement that makes a touch a drag rather than a tap.
constexpr double kDragSlop = 5;

}  // namespace

// Delegates to the frame constructor with a 320-wide frame of the default height, 216.
PickerView::PickerView() : PickerView(Rect{0, 0, 320, kDefaultHeight}) {}

PickerView::PickerView(const Rect& frame) : View(frame) {
    // Rows that rectForRow places above or below the bounds are cut off rather than drawn over
    // neighbouring views.
    setClipsToBounds(true);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> d) {
    dataSource_ = std::move(d);
    // Clearing loaded_ defers asking the new source until the next query, layout or draw.
    loaded_ = false;
    setNeedsLayout();
    setNeedsDisplay();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> d) {
    delegate_ = std::move(d);
    // The delegate supplies row views, heights and widths, so a new one also forces a reload on
    // next need.
    loaded_ = false;
    setNeedsLayout();
    setNeedsDisplay();
}

// ---- Loading. The data source is asked on first need, as on the platform:
// screens often fill it after making the picker.

void PickerView::loadColumn(long component) {
    // Callers keep component within columns_; the column's current selection survives the reload.
    auto& column = columns_[static_cast<std::size_t>(component)];
    auto source = dataSource();
    // A negative row count from the source counts as 0 rows.
    column.rows =
        source ? std::max(0L, source->pickerViewNumberOfRowsInComponent(*this, component)) : 0;
    // The old selection is only clamped into the new range: a column shrinking from 10 rows to 4
    // with row 7 selected ends on row 3.
    column.selected = column.rows == 0 ? 0 : std::clamp(column.selected, 0L, column.rows - 1);
    // Old views are detached only while still children of this picker; a view moved elsewhere is
    // left alone.
    for (auto& v : column.views)
        if (v && v->superview().get() == this) v->removeFromSuperview();
    // Every slot starts empty, so the next layout asks the delegate again with no view to reuse.
    column.views.assign(static_cast<std::size_t>(column.rows), nullptr);
}

void PickerView::reloadAllComponents() {
    auto source = dataSource();
    // A missing source or a negative count gives zero columns.
    const long n = source ? std::max(0L, source->numberOfComponentsInPickerView(*this)) : 0;
    // Columns past the new count are dropped by the resize, so their views leave the picker first;
    // surviving columns keep their selection through loadColumn.
    for (std::size_t i = static_cast<std::size_t>(n); i < columns_.size(); ++i)
        for (auto& v : columns_[i].views)
            if (v && v->superview().get() == this) v->removeFromSuperview();
    columns_.resize(static_cast<std::size_t>(n));
    for (long c = 0; c < n; ++c) loadColumn(c);
    loaded_ = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void PickerView::reloadComponent(long component) {
    // Before the first load there are no columns to refresh one by one, so everything is loaded.
    if (!loaded_) return reloadAllComponents();
    if (!validComponent(component)) return;
    loadColumn(component);
    setNeedsLayout();
    setNeedsDisplay();
}

long PickerView::numberOfRowsInComponent(long component) const {
    // Even a const query may trigger the lazy load, hence the cast.
    if (!loaded_) const_cast<PickerView*>(this)->reloadAllComponents();
    return validComponent(component) ? columns_[static_cast<std::size_t>(component)].rows : 0;
}

long PickerView::selectedRowInComponent(long component) const {
    // Covers both an invalid component and a column with no rows.
    if (numberOfRowsInComponent(component) == 0) return -1;
    return columns_[static_cast<std::size_t>(component)].selected;
}

void PickerView::selectRow(long row, long component, bool) {
    // Rows or components out of range are ignored, and the delegate is not told of the change.
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    columns_[static_cast<std::size_t>(component)].selected = row;
    setNeedsLayout();
    setNeedsDisplay();
}

std::shared_ptr<View> PickerView::viewForRow(long row, long component) const {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return nullptr;
    // Null for a row the delegate gave no view, or for one that has not yet come near the bounds
    // during a layout.
    return columns_[static_cast<std::size_t>(component)].views[static_cast<std::size_t>(row)];
}

std::string PickerView::titleForRow(long row, long component) const {
    auto d = delegate();
    if (!d) return {};
    auto& self = const_cast<PickerView&>(*this);
    // An attributed title wins over a plain one, the same choice drawRect makes.
    if (auto a = d->pickerViewAttributedTitleForRow(self, row, component)) return a->string();
    return d->pickerViewTitleForRow(self, row, component).value_or(std::string());
}

// ---- Geometry

double PickerView::rowHeight(long component) const {
    double h = 0;
    if (auto d = delegate())
        h = d->pickerViewRowHeightForComponent(const_cast<PickerView&>(*this), component);
    // A missing delegate or a height of 0 or less falls back to 32.
    return h > 0 ? h : kDefaultRowHeight;
}

Rect PickerView::rectForComponent(long component) const {
    const long n = numberOfComponents();
    if (!validComponent(component)) return {};
    const Rect b = bounds();
    auto d = delegate();
    std::vector<double> widths;
    double fixed = 0;
    int flexible = 0;
    for (long c = 0; c < n; ++c) {
        // Without a delegate every width is 0; a width of 0 marks a column as flexible, and
        // negative widths count as 0.
        double w = d ? d->pickerViewWidthForComponent(const_cast<PickerView&>(*this), c) : 0;
        widths.push_back(std::max(0.0, w));
        fixed += widths.back();
        if (widths.back() == 0) ++flexible;
    }
    // Flexible columns split the space fixed columns leave: in a 320-wide picker with widths 100,
    // 0, 0, each flexible column gets 110. If the fixed widths exceed the bounds, the share is 0.
    const double share = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
    double total = 0;
    for (auto& w : widths) total += (w = w > 0 ? w : share);
    // Columns of fixed widths sit together in the middle.
    double x = b.x() + std::max(0.0, (b.width() - total) / 2);
    // With widths 100 and 80 and no flexible columns in 320 points, the block starts at 70, so
    // column 1 starts at 170.
    for (long c = 0; c < component; ++c) x += widths[static_cast<std::size_t>(c)];
    return {x, b.y(), widths[static_cast<std::size_t>(component)], b.height()};
}

Rect PickerView::rectForRow(long row, long component) const {
    if (!validComponent(component)) return {};
    const Rect column = rectForComponent(component);
    const double h = rowHeight(component);
    const auto& col = columns_[static_cast<std::size_t>(component)];
    // Only the column under a drag follows the finger.
    const double offset = component == dragColumn_ ? dragOffset_ : 0;
    // Row r lies r − selected rows from the middle: in a 216-high picker with 32-high rows and row
    // 2 selected, row 3's top is 108 − 16 + 32 = 124.
    return {column.x(), column.midY() - h / 2 + (row - col.selected) * h + offset, column.width(),
            h};
}

Size PickerView::sizeThatFits(Size size) const {
    // The height is always the default; a positive proposed width is kept, otherwise the current
    // width is.
    return {size.width > 0 ? size.width : bounds().width(), kDefaultHeight};
}

void PickerView::layoutSubviews() {
    if (!loaded_) reloadAllComponents();
    auto d = delegate();
    // Without a delegate no row views exist, and drawRect draws every row as text.
    if (!d) return;
    const Rect b = bounds();
    for (long c = 0; c < numberOfComponents(); ++c) {
        auto& column = columns_[static_cast<std::size_t>(c)];
        for (long r = 0; r < column.rows; ++r) {
            auto& view = column.views[static_cast<std::size_t>(r)];
            const Rect rect = rectForRow(r, c);
            // Rows within one row height of the bounds count as near, so a row about to turn in
            // already has its view.
            const bool near =
                rect.maxY() > b.y() - rect.height() && rect.y() < b.maxY() + rect.height();
            if (!near) {
                // Far rows keep their view, hidden, so the delegate can be offered it again when
                // the row comes back.
                if (view) view->setHidden(true);
                continue;
            }
            // The delegate gets the row's previous view to reuse; if it returns a different one,
            // the old one is detached from the picker.
            auto given = d->pickerViewViewForRow(*this, r, c, view);
            if (given != view && view && view->superview().get() == this)
                view->removeFromSuperview();
            view = given;
            if (!view) continue;
            // addSubview runs only when the view is not already a child, so repeated layouts do
            // not re-add it.
            if (view->superview().get() != this) addSubview(view);
            view->setHidden(false);
            view->setFrame(rect);
        }
    }
}

// ---- Drawing

void PickerView::drawRect(gfx::Context& context, const Rect&) {
    if (!loaded_) reloadAllComponents();
    const Rect b = bounds();
    for (long c = 0; c < numberOfComponents(); ++c) {
        const auto& column = columns_[static_cast<std::size_t>(c)];
        for (long r = 0; r < column.rows; ++r) {
            // Rows with a delegate view are drawn by that view, not here.
            if (column.views[static_cast<std::size_t>(r)]) continue;
            const Rect rect = rectForRow(r, c);
            // Rows lying wholly outside the bounds are skipped.
            if (rect.maxY() < b.y() || rect.y() > b.maxY()) continue;
            gfx::AttributedString text;
            auto d = delegate();
            // An attributed title is drawn exactly as given, with no fade.
            if (auto a = d ? d->pickerViewAttributedTitleForRow(*this, r, c) : std::nullopt) {
                text = *a;
            } else {
                gfx::TextAttributes attrs;
                attrs.font = gfx::Font::systemFont(21);
                // Rows away from the middle fade as on a turning wheel.
                const double distance = std::abs(rect.midY() - b.midY()) / (b.height() / 2);
                // Alpha falls linearly with the distance and stops at 0.25: in a 216-high picker,
                // a row 54 points from the middle has distance 0.5 and alpha 0.5.
                attrs.foregroundColor = gfx::Color::black().withAlpha(std::max(0.25, 1 - distance));
                text = gfx::AttributedString(titleForRow(r, c), attrs);
            }
            gfx::TextLayout::Options o;
            // Text is inset 4 points on each side and gets a width of at least 1.
            o.width = std::max(1.0, rect.width() - 8);
            o.numberOfLines = 1;
            o.lineBreakMode = gfx::LineBreakMode::TruncateTail;
            o.alignment = gfx::TextAlignment::Center;
            gfx::TextLayout layout(text, o);
            layout.draw(context, {rect.x() + 4, rect.midY() - layout.size().height / 2});
        }
    }
    if (!showsIndicator_ || numberOfComponents() == 0) return;
    // Both indicator lines use column 0's row height and span the full width.
    const double h = rowHeight(0);
    context.setFillColor(gfx::Color::white(0.8));
    // The two hairlines frame the middle row band.
    context.fillRect({b.x(), b.midY() - h / 2, b.width(), 0.5});
    context.fillRect({b.x(), b.midY() + h / 2, b.width(), 0.5});
}

// ---- Touches

void PickerView::touchesBegan(const TouchSet& touches, const Event*) {
    if (touches.empty()) return;
    if (!loaded_) reloadAllComponents();
    // Only the first touch of the set is followed.
    const Point p = touches.front()->locationInView(this);
    dragColumn_ = -1;
    // A column without rows cannot be dragged; if no column qualifies, dragColumn_ stays -1 and
    // later moves and ends are ignored.
    for (long c = 0; c < numberOfComponents(); ++c)
        if (rectForComponent(c).contains(p) && columns_[static_cast<std::size_t>(c)].rows > 0)
            dragColumn_ = c;
    dragStartY_ = p.y;
    dragOffset_ = 0;
    dragged_ = false;
}

void PickerView::touchesMoved(const TouchSet& touches, const Event*) {
    if (touches.empty() || dragColumn_ < 0) return;
    const double dy = touches.front()->locationInView(this).y - dragStartY_;
    // Moves under 5 points leave the touch a tap; once past that, it stays a drag even if the
    // finger comes back.
    if (!dragged_ && std::abs(dy) < kDragSlop) return;
    dragged_ = true;
    const auto& column = columns_[static_cast<std::size_t>(dragColumn_)];
    const double h = rowHeight(dragColumn_);
    // The wheel stops at its first and last rows.
    dragOffset_ = std::clamp(dy, -(column.rows - 1 - column.selected) * h, column.selected * h);
    setNeedsLayout();
    setNeedsDisplay();
}

void PickerView::touchesEnded(const TouchSet& touches, const Event*) {
    if (touches.empty() || dragColumn_ < 0) return;
    finishDrag(touches.front()->locationInView(this).y);
}

void PickerView::touchesCancelled(const TouchSet&, const Event*) {
    if (dragColumn_ < 0) return;
    // Settles on the nearest row, as a wheel let go would.
    finishDrag(dragStartY_ + dragOffset_);
}

void PickerView::finishDrag(double y) {
    const long c = dragColumn_;
    auto& column = columns_[static_cast<std::size_t>(c)];
    const double h = rowHeight(c);
    long row;
    if (dragged_)
        row = column.selected - std::lround(dragOffset_ / h);
    else
        row = column.selected + std::lround((y - bounds().midY()) / h);
    // Drag state is cleared before the range check, so the column snaps back even when no new row
    // is chosen.
    dragColumn_ = -1;
    dragOffset_ = 0;
    dragged_ = false;
    setNeedsLayout();
    setNeedsDisplay();
    // Rows out of range and the unchanged row produce no delegate call.
    if (row < 0 || row >= column.rows || row == column.selected) return;
    column.selected = row;
    // Holds the picker alive while the delegate runs, in case the delegate drops the last
    // reference to it.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->pickerViewDidSelectRow(*this, row, c);
}

bool PickerView::preventsGestureRecognizer(const GestureRecognizer&) const {
    // Answers true whichever recognizer asks.
    return true;
}

}  // namespace ui
