/*
 * Lays out a flow layout's sections as lines of items wrapping across the view, with a full-width
 * header and footer per section, and stacks the sections along the scrolling direction. Each
 * setter stores its value and invalidates the layout; prepareLayout then rebuilds a cached
 * rectangle for every header, item, footer and section extent, plus the content size. The
 * delegate, when it is a flow-layout delegate, can override sizes and spacings per section and per
 * item. Every query afterwards reads only those cached rectangles, so callers must prepare the
 * layout before asking. Only a change in bounds size, not a scroll, calls for a new pass.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

#include "platform/ui/CollectionView.h"

namespace ui {

using gfx::Rect;
using gfx::Size;

namespace {

// Room for rounding when items are sized to fill a line exactly.
constexpr double kFitSlack = 1e-6;

}  // namespace

void CollectionViewFlowLayout::setItemSize(Size size) {
    itemSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    interitemSpacing_ = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const gfx::EdgeInsets& inset) {
    sectionInset_ = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
    direction_ = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size) {
    headerSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size size) {
    footerSize_ = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = {};
    // Without a collection view the layout stays empty: no sections and a zero content size.
    auto cv = collectionView();
    if (!cv) return;
    auto d = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
    const Rect b = cv->bounds();
    // Lines span the room across the scrolling; the safe area only adds room
    // along it, so the content inset alone narrows them.
    const gfx::EdgeInsets ci = cv->contentInset();
    // Records the size laid out for, which shouldInvalidateLayoutForBoundsChange compares against.
    laidOutFor_ = b.size;

    // Work in flow terms: `across` runs along a line, `along` from line to
    // line (the scrolling direction).
    const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    // When vertical, across maps to x and along to y; when horizontal, the two swap, so one loop
    // serves both directions.
    auto rect = [vertical](double across, double along, double acrossLength, double alongLength) {
        return vertical ? Rect{across, along, acrossLength, alongLength}
                        : Rect{along, across, alongLength, acrossLength};
    };
    // The content inset narrows the line width; for example a width of 320 with insets of 10 on
    // each side leaves 300.
    const double width =
        vertical ? b.width() - ci.left - ci.right : b.height() - ci.top - ci.bottom;
    double along = 0;

    const long sections = cv->numberOfSections();
    // A negative section count is treated as zero, so the loop below does not run.
    sections_.resize(static_cast<std::size_t>(std::max(0L, sections)));
    for (long s = 0; s < sections; ++s) {
        Section& sec = sections_[static_cast<std::size_t>(s)];
        const double start = along;
        std::optional<gfx::EdgeInsets> insetAnswer;
        std::optional<double> lineAnswer, interAnswer;
        std::optional<Size> headerAnswer, footerAnswer;
        if (d) {
            insetAnswer = d->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s);
            lineAnswer = d->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s);
            interAnswer =
                d->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s);
            headerAnswer = d->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s);
            footerAnswer = d->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s);
        }
        const gfx::EdgeInsets in = insetAnswer.value_or(sectionInset_);
        const double lineSpacing = lineAnswer.value_or(lineSpacing_);
        const double interSpacing = interAnswer.value_or(interitemSpacing_);
        const Size header = headerAnswer.value_or(headerSize_);
        const Size footer = footerAnswer.value_or(footerSize_);
        const double inStart = vertical ? in.left : in.top;
        const double inEnd = vertical ? in.right : in.bottom;
        const double available = width - inStart - inEnd;

        const double headerLength = vertical ? header.height : header.width;
        // The header spans the full width from 0, ignoring the section inset; a length of zero or
        // less leaves the rectangle as it was constructed.
        if (headerLength > 0) sec.header = rect(0, along, width, headerLength);
        // Clamping stops a negative length from moving later content backwards.
        along += std::max(0.0, headerLength);

        const long items = cv->numberOfItemsInSection(s);
        sec.items.resize(static_cast<std::size_t>(std::max(0L, items)));
        // A section with no items gets no inset space, only its header and footer.
        if (items > 0) {
            along += vertical ? in.top : in.left;
            // Items of the current line: index and size in flow terms.
            std::vector<std::pair<long, Size>> line;
            double used = 0;
            bool firstLine = true;
            auto flush = [&] {
                if (line.empty()) return;
                // Line spacing goes between lines, never before the first.
                if (!firstLine) along += lineSpacing;
                firstLine = false;
                double thickness = 0;
                // A line is as thick as its thickest item; thinner items are centred in it along
                // the scrolling direction.
                for (auto& [i, sz] : line) thickness = std::max(thickness, sz.height);
                const double n = static_cast<double>(line.size());
                // Spread from edge to edge; a lone item is centred.
                double across = inStart + (line.size() == 1 ? (available - used) / 2 : 0);
                // With available 300 and three items of width 90 (used 270), the gap is 30 / 2 =
                // 15, so the items start at 0, 105 and 210 and the last one ends at the far edge.
                const double gap = line.size() > 1 ? (available - used) / (n - 1) : 0;
                for (auto& [i, sz] : line) {
                    sec.items[static_cast<std::size_t>(i)] =
                        rect(across, along + (thickness - sz.height) / 2, sz.width, sz.height);
                    across += sz.width + gap;
                }
                along += thickness;
                line.clear();
                used = 0;
            };
            for (long i = 0; i < items; ++i) {
                Size size = itemSize_;
                if (d) {
                    if (auto answer = d->collectionViewLayoutSizeForItemAtIndexPath(
                            *cv, *this, IndexPath::forItem(i, s)))
                        size = *answer;
                }
                // In flow terms: width across the line, height along.
                const Size flowSize = vertical ? size : Size{size.height, size.width};
                // The line's widths plus one minimum spacing per item already in it. With
                // available 300, width 90 and spacing 10, a fourth item needs 270 + 30 + 90 = 390
                // and starts a new line.
                const double needed =
                    used + static_cast<double>(line.size()) * interSpacing + flowSize.width;
                // A first item always joins the line, even if it is wider than the available room.
                if (!line.empty() && needed > available + kFitSlack) flush();
                line.push_back({i, flowSize});
                used += flowSize.width;
            }
            flush();
            along += vertical ? in.bottom : in.right;
        }

        const double footerLength = vertical ? footer.height : footer.width;
        if (footerLength > 0) sec.footer = rect(0, along, width, footerLength);
        along += std::max(0.0, footerLength);
        // The extent runs from where the section began, header included, to the end of its footer,
        // and lets queries skip sections quickly.
        sec.extent = rect(0, start, width, along - start);
    }
    contentSize_ = vertical ? Size{width, along} : Size{along, width};
}

LayoutAttributesList CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& r) {
    LayoutAttributesList out;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        // Sections whose extent misses the rectangle are skipped without checking their items.
        if (!sec.extent.intersects(r)) continue;
        const long section = static_cast<long>(s);
        // Headers and footers use item 0 of their section as their index path; results come out as
        // header, items, then footer for each section.
        if (!sec.header.isEmpty() && sec.header.intersects(r))
            out.push_back(layoutAttributesForSupplementaryViewOfKind(
                CollectionElementKindSectionHeader, IndexPath::forItem(0, section)));
        for (std::size_t i = 0; i < sec.items.size(); ++i) {
            if (!sec.items[i].intersects(r)) continue;
            auto a = CollectionViewLayoutAttributes::forCell(
                IndexPath::forItem(static_cast<long>(i), section));
            a->setFrame(sec.items[i]);
            out.push_back(a);
        }
        if (!sec.footer.isEmpty() && sec.footer.intersects(r))
            out.push_back(layoutAttributesForSupplementaryViewOfKind(
                CollectionElementKindSectionFooter, IndexPath::forItem(0, section)));
    }
    return out;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& p) {
    // Out-of-range paths give null rather than reading past the cached sections.
    if (p.section < 0 || p.section >= static_cast<long>(sections_.size())) return nullptr;
    const auto& items = sections_[static_cast<std::size_t>(p.section)].items;
    if (p.row < 0 || p.row >= static_cast<long>(items.size())) return nullptr;
    auto a = CollectionViewLayoutAttributes::forCell(p);
    a->setFrame(items[static_cast<std::size_t>(p.row)]);
    return a;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                     const IndexPath& p) {
    if (p.section < 0 || p.section >= static_cast<long>(sections_.size())) return nullptr;
    const Section& sec = sections_[static_cast<std::size_t>(p.section)];
    // Kinds other than header and footer give null, as do empty frames, so a section without a
    // header yields nothing.
    const Rect* frame = kind == CollectionElementKindSectionHeader   ? &sec.header
                        : kind == CollectionElementKindSectionFooter ? &sec.footer
                                                                     : nullptr;
    if (!frame || frame->isEmpty()) return nullptr;
    auto a = CollectionViewLayoutAttributes::forSupplementaryView(kind, p);
    a->setFrame(*frame);
    return a;
}

std::shared_ptr<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& p) {
    auto a = layoutAttributesForItemAtIndexPath(p);
    // An appearing item starts at its final frame but fully transparent.
    if (a) a->setAlpha(0);
    return a;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) {
    // Only a size change forces a new pass; scrolling moves the bounds origin but not the size, so
    // it keeps the cached layout.
    return newBounds.size != laidOutFor_;
}

}  // namespace ui
