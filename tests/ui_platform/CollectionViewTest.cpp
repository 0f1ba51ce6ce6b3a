/*
 * Tests a collection view under a flow layout and under a custom shelf layout: item placement,
 * reuse of cells and headers while scrolling, custom attributes reaching cells, animated batch
 * updates, inconsistent updates, selection by tapping and scrolling to items. Model serves as both
 * data source and flow delegate: it gives per-section counts, optional per-item sizes and a
 * selection gate, and it logs selection calls. show() builds a fresh controller, window and view
 * for a layout and runs until idle so the first layout has happened; expectConsistentCells then
 * checks that visible paths and cells match one to one at the layout's positions.
 */
#include "platform/ui/CollectionView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::CollectionView;
using ui::CollectionViewCell;
using ui::CollectionViewFlowLayout;
using ui::IndexPath;

namespace collection_view_test {

// Takes the section first and the item second, the reverse of IndexPath::forItem's argument order.
IndexPath item(long section, long i) {
    return IndexPath::forItem(i, section);
}

// made counts constructions across all instances so tests can limit how many cells were ever
// built; shows is the path the data source last filled the cell for.
class ItemCell : public CollectionViewCell {
  public:
    explicit ItemCell(const Rect& frame) : CollectionViewCell(frame) { ++made; }
    void prepareForReuse() override { ++prepared; }
    void applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& a) override { ++applied; }
    std::optional<IndexPath> shows;
    int prepared = 0;
    int applied = 0;
    static inline int made = 0;
};

class Header : public ui::CollectionReusableView {
  public:
    using CollectionReusableView::CollectionReusableView;
};

class Model : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
  public:
    // One count per section; by default a single section of 20 items.
    std::vector<long> items{20};
    // Items missing here get nullopt from the size callback, so the layout uses its own item size
    // for them.
    std::map<IndexPath, Size> sizes;
    std::vector<std::string> log;
    // When false, taps select nothing.
    bool selectable = true;

    long numberOfSectionsInCollectionView(CollectionView&) override {
        return static_cast<long>(items.size());
    }
    long collectionViewNumberOfItemsInSection(CollectionView&, long s) override {
        return items[static_cast<std::size_t>(s)];
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        CollectionView& cv, const IndexPath& p) override {
        // The static cast relies on "item" being registered to ItemCell or a subclass, as show()
        // and the shelf test both do.
        auto cell = std::static_pointer_cast<ItemCell>(
            cv.dequeueReusableCellWithReuseIdentifier("item", p));
        cell->shows = p;
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKindAtIndexPath(CollectionView& cv,
                                                               const std::string& kind,
                                                               const IndexPath& p) override {
        return cv.dequeueReusableSupplementaryViewOfKind(kind, "header", p);
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&,
                                                                   ui::CollectionViewLayout&,
                                                                   const IndexPath& p) override {
        auto it = sizes.find(p);
        if (it == sizes.end()) return std::nullopt;
        return it->second;
    }
    bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) override {
        return selectable;
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        log.push_back("select " + ui::toString(p));
    }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        log.push_back("deselect " + ui::toString(p));
    }
};

class CollectionViewTest : public zvtest::PlatformTest {
  protected:
    // made is static, so it is reset before each test.
    void SetUp() override { ItemCell::made = 0; }

    // Rebuilds the controller, window and view on each call; running until idle lets the first
    // layout pass create cells before the test looks at them.
    void show(std::shared_ptr<ui::CollectionViewLayout> layout, Rect frame = {0, 0, 320, 480}) {
        controller = std::make_shared<ui::ViewController>();
        window = std::make_unique<ui::testing::TestWindow>(controller);
        cv = std::make_shared<CollectionView>(frame, std::move(layout));
        cv->registerClass<ItemCell>("item");
        cv->registerClassForSupplementaryViewOfKind<Header>(ui::CollectionElementKindSectionHeader,
                                                            "header");
        cv->setDataSource(model);
        cv->setDelegate(model);
        controller->view()->addSubview(cv);
        window->runUntilIdle();
    }

    std::shared_ptr<CollectionViewFlowLayout> flow() {
        return std::static_pointer_cast<CollectionViewFlowLayout>(cv->collectionViewLayout());
    }

    // Every item on screen has one cell, at the layout's place for it.
    void expectConsistentCells(bool filledForItem = true) {
        // The two lists run in parallel: entry i of one belongs to entry i of the other.
        auto paths = cv->indexPathsForVisibleItems();
        auto cells = cv->visibleCells();
        ASSERT_EQ(paths.size(), cells.size());
        std::set<CollectionViewCell*> distinct;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            distinct.insert(cells[i].get());
            auto& cell = static_cast<ItemCell&>(*cells[i]);
            // After batch updates a moved cell still holds the path it was first filled for, so
            // callers pass false to skip this check.
            if (filledForItem) {
                EXPECT_EQ(cell.shows, paths[i]);
            }
            // Placed by centre and size (a transform changes the frame).
            auto a = cv->layoutAttributesForItemAtIndexPath(paths[i]);
            EXPECT_EQ(cell.center(), a->center());
            EXPECT_EQ(cell.bounds().size, a->size());
            // Every visible cell must overlap the view's bounds, so no off-screen cell is counted
            // as visible.
            EXPECT_TRUE(a->frame().intersects(cv->bounds()));
        }
        // Equal counts of distinct pointers and of cells mean no cell appears twice.
        EXPECT_EQ(distinct.size(), cells.size());
    }

    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ui::testing::TestWindow> window;
    std::shared_ptr<CollectionView> cv;
};

// ---- Flow layout

struct FlowCase {
    // setUp configures layout and model before show(); frames holds expected frames for selected
    // paths only.
    const char* name;
    std::function<void(CollectionViewFlowLayout&, Model&)> setUp;
    Size viewSize;
    std::map<IndexPath, Rect> frames;
    Size contentSize;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const FlowCase& c, std::ostream* os) {
    *os << c.name;
}

class FlowLayoutTest : public CollectionViewTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowLayoutTest, PlacesItems) {
    const FlowCase& c = GetParam();
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    c.setUp(*layout, *model);
    show(layout, {{0, 0}, c.viewSize});
    for (const auto& [p, frame] : c.frames) {
        auto a = cv->layoutAttributesForItemAtIndexPath(p);
        ASSERT_TRUE(a) << ui::toString(p);
        EXPECT_EQ(a->frame(), frame) << ui::toString(p);
    }
    EXPECT_EQ(cv->contentSize(), c.contentSize);
    expectConsistentCells();
}

INSTANTIATE_TEST_SUITE_P(Cases, FlowLayoutTest,
                         ::testing::Values(FlowCase{"ThreePerLineAndALoneLastItemCentred",
                                                    [](auto& l, auto& m) {
                                                        // Three 100-point items fill 320 with 10-point gaps,
                                                        // at x 0, 110 and 220, and lines are 10 apart; seven
                                                        // items make three lines with the last item alone
                                                        // and centred at 110, so the height is 3 × 100 + 2 ×
                                                        // 10 = 320.
                                                        l.setItemSize({100, 100});
                                                        m.items = {7};
                                                    },
                                                    {320, 480},
                                                    {{item(0, 0), {0, 0, 100, 100}},
                                                     {item(0, 2), {220, 0, 100, 100}},
                                                     {item(0, 3), {0, 110, 100, 100}},
                                                     {item(0, 6), {110, 220, 100, 100}}},
                                                    {320, 320}},
                                           FlowCase{"ShortLastLineSpreadsToTheEdges",
                                                    [](auto& l, auto& m) {
                                                        // A second line of two items spreads to both edges,
                                                        // at 0 and 220, instead of packing left; height 100
                                                        // + 10 + 100 = 210.
                                                        l.setItemSize({100, 100});
                                                        m.items = {5};
                                                    },
                                                    {320, 480},
                                                    {{item(0, 3), {0, 110, 100, 100}},
                                                     {item(0, 4), {220, 110, 100, 100}}},
                                                    {320, 210}},
                                           FlowCase{"InsetsAndEvenSpread",
                                                    [](auto& l, auto& m) {
                                                        // Insets of 1 leave 373 points; three 120-point
                                                        // items take 360, so the 13 left over make two gaps
                                                        // of 6.5, giving x 1, 127.5 and 254. The top inset
                                                        // puts the first line at y 15 and the second at 15 +
                                                        // 120 + 1 = 136.
                                                        l.setItemSize({120, 120});
                                                        l.setSectionInset({15, 1, 1, 1});
                                                        l.setMinimumLineSpacing(1);
                                                        l.setMinimumInteritemSpacing(1);
                                                        m.items = {6};
                                                    },
                                                    {375, 667},
                                                    {{item(0, 0), {1, 15, 120, 120}},
                                                     {item(0, 1), {127.5, 15, 120, 120}},
                                                     {item(0, 2), {254, 15, 120, 120}},
                                                     {item(0, 3), {1, 136, 120, 120}}},
                                                    {375, 15 + 120 + 1 + 120 + 1}},
                                           FlowCase{"HeadersAndFootersBetweenSections",
                                                    [](auto& l, auto& m) {
                                                        // Section 0 has its header at 0–40, items at 40–90
                                                        // and footer at 90–110; section 1's header runs
                                                        // 110–150, its items start at 150, and its footer
                                                        // ends the content at 220.
                                                        l.setItemSize({100, 50});
                                                        l.setHeaderReferenceSize({0, 40});
                                                        l.setFooterReferenceSize({0, 20});
                                                        m.items = {2, 2};
                                                    },
                                                    {320, 480},
                                                    {{item(0, 0), {0, 40, 100, 50}},
                                                     {item(0, 1), {220, 40, 100, 50}},
                                                     {item(1, 0), {0, 150, 100, 50}}},
                                                    {320, 220}},
                                           FlowCase{"HorizontalFillsColumns",
                                                    [](auto& l, auto& m) {
                                                        // Two 100-point items fit each 230-point column with
                                                        // 30 between them, at y 0 and 130, and columns are
                                                        // 110 apart; the single item in the third column is
                                                        // centred at y (230 − 100) / 2 = 65.
                                                        l.setItemSize({100, 100});
                                                        l.setScrollDirection(
                                                            ui::CollectionViewScrollDirection::
                                                                Horizontal);
                                                        m.items = {5};
                                                    },
                                                    {320, 230},
                                                    {{item(0, 0), {0, 0, 100, 100}},
                                                     {item(0, 1), {0, 130, 100, 100}},
                                                     {item(0, 2), {110, 0, 100, 100}},
                                                     {item(0, 4), {220, 65, 100, 100}}},
                                                    {320, 230}},
                                           FlowCase{"PerItemSizesAreCentredInTheirLine",
                                                    [](auto& l, auto& m) {
                                                        // The 300-wide item 2 does not fit after the first
                                                        // two, so it starts a second line centred at x (320
                                                        // − 300) / 2 = 10. The first line is 100 high, so
                                                        // the 50-high item 0 is centred at y 25, and the
                                                        // content height is 110 + 40 = 150.
                                                        l.setItemSize({100, 100});
                                                        m.items = {3};
                                                        m.sizes[item(0, 0)] = {100, 50};
                                                        m.sizes[item(0, 2)] = {300, 40};
                                                    },
                                                    {320, 480},
                                                    {{item(0, 0), {0, 25, 100, 50}},
                                                     {item(0, 1), {220, 0, 100, 100}},
                                                     {item(0, 2), {10, 110, 300, 40}}},
                                                    {320, 150}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectionViewTest, HeadersComeFromTheDataSourceAndAreReused) {
    model->items = {30, 30, 30};
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    layout->setHeaderReferenceSize({0, 30});
    show(layout);
    auto header =
        cv->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, item(0, 0));
    ASSERT_TRUE(std::dynamic_pointer_cast<Header>(header));
    // Section 0's header spans the full width at the top, 30 high, and comes from the class
    // registered for "header".
    EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 30}));
    // Section 1's header comes into view where section 0's left.
    cv->setContentOffset({0, 30 + 10 * 110 - 10});
    auto second =
        cv->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, item(1, 0));
    // The header that left the view is reused for the one that entered, so one header of that kind
    // is visible.
    EXPECT_EQ(second, header);
    EXPECT_EQ(cv->visibleSupplementaryViewsOfKind(ui::CollectionElementKindSectionHeader).size(),
              1u);
}

TEST_F(CollectionViewTest, ScrollingReusesCellsAndKeepsThemInPlace) {
    model->items = {3000};
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    show(layout);
    expectConsistentCells();
    const int first = ItemCell::made;
    // Steps of 73 points land at many different positions within a line, and consistency is
    // checked at each one.
    for (double y = 0; y < 5000; y += 73) {
        cv->setContentOffset({0, y});
        expectConsistentCells();
    }
    // Scrolls to the last screenful: content height minus the 480-point view.
    cv->setContentOffset({0, cv->contentSize().height - 480});
    expectConsistentCells();
    // Reuse keeps creation small: at most six cells beyond those built for the first screen.
    EXPECT_LE(ItemCell::made, first + 6);
    // At the bottom offset the top visible line is partly scrolled off, but y offset + 5 still
    // lies in it, and x 150 falls on its middle item, the second visible one.
    EXPECT_EQ(cv->indexPathForItemAtPoint({150, cv->contentOffset().y + 5}),
              cv->indexPathsForVisibleItems()[1]);
    // x 105 is in the 10-point gap between the first and second columns, whatever the y.
    EXPECT_EQ(cv->indexPathForItemAtPoint({105, 5}), std::nullopt);  // between items
}

// ---- Custom layouts

// Items in one row, each a little smaller and fainter than the last, later
// ones in front; new items grow from nothing; flicks come to rest on an item.
class ShelfAttributes : public ui::CollectionViewLayoutAttributes {
  public:
    using CollectionViewLayoutAttributes::CollectionViewLayoutAttributes;
    // Returns the subclass so that shelf survives wherever attributes are copied.
    std::shared_ptr<CollectionViewLayoutAttributes> copy() const override {
        return std::make_shared<ShelfAttributes>(*this);
    }
    // The item's group of three: item / 3.
    int shelf = 0;
};

class ShelfLayout : public ui::CollectionViewLayout {
  public:
    int prepared = 0;
    // Counts calls so the insertion test can see the layout was prepared again; count is 0 while
    // no collection view is attached.
    void prepareLayout() override {
        ++prepared;
        auto cv = collectionView();
        count = cv ? cv->numberOfItemsInSection(0) : 0;
    }
    Size collectionViewContentSize() override { return {100.0 * count, 100}; }
    // Builds attributes for every item and keeps those whose frame meets the rect.
    ui::LayoutAttributesList layoutAttributesForElementsInRect(const Rect& r) override {
        ui::LayoutAttributesList out;
        for (long i = 0; i < count; ++i)
            if (auto a = layoutAttributesForItemAtIndexPath(item(0, i)); a->frame().intersects(r))
                out.push_back(a);
        return out;
    }
    std::shared_ptr<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& p) override {
        auto a = std::make_shared<ShelfAttributes>(ui::CollectionElementCategory::Cell, "", p);
        a->setFrame({100.0 * static_cast<double>(p.item()), 0, 100, 100});
        // The horizontal scale cycles 1, 0.9, 0.8 by item % 3; item 1 is half transparent, item 2
        // is hidden, and later items get higher z indexes.
        a->setTransform(AffineTransform::makeScale(1 - 0.1 * static_cast<double>(p.item() % 3), 1));
        a->setAlpha(p.item() == 1 ? 0.5 : 1);
        a->setZIndex(p.item());
        a->setHidden(p.item() == 2);
        a->shelf = static_cast<int>(p.item()) / 3;
        return a;
    }
    std::shared_ptr<ui::CollectionViewLayoutAttributes>
    initialLayoutAttributesForAppearingItemAtIndexPath(const IndexPath& p) override {
        auto a = layoutAttributesForItemAtIndexPath(p);
        a->setTransform(AffineTransform::makeScale(0.01, 0.01));
        a->setAlpha(0);
        return a;
    }
    Point targetContentOffsetForProposedContentOffsetWithScrollingVelocity(Point proposed,
                                                                           Point) override {
        // Rounds the proposed x to the nearest multiple of 100 so a flick ends aligned to an item:
        // 237 becomes 200 and 260 becomes 300.
        return {std::round(proposed.x / 100) * 100, proposed.y};
    }
    long count = 0;
};

class ShelfCell : public ItemCell {
  public:
    using ItemCell::ItemCell;
    void applyLayoutAttributes(const ui::CollectionViewLayoutAttributes& a) override {
        // Copies shelf only from shelf attributes; otherwise it stays at −1.
        if (auto* s = dynamic_cast<const ShelfAttributes*>(&a)) shelf = s->shelf;
    }
    int shelf = -1;
};

TEST_F(CollectionViewTest, CustomLayoutAttributesReachTheCells) {
    model->items = {10};
    auto layout = std::make_shared<ShelfLayout>();
    // Built by hand instead of through show() so that ShelfCell is registered for "item"; no
    // delegate is set.
    controller = std::make_shared<ui::ViewController>();
    window = std::make_unique<ui::testing::TestWindow>(controller);
    cv = std::make_shared<CollectionView>(Rect{0, 0, 320, 100}, layout);
    cv->registerClass<ShelfCell>("item");
    cv->setDataSource(model);
    controller->view()->addSubview(cv);
    window->runUntilIdle();

    auto cells = cv->visibleCells();
    ASSERT_EQ(cells.size(), 4u);  // 0…3 meet the 320-point view
    auto& c1 = static_cast<ShelfCell&>(*cells[1]);
    // Item 1's frame is 100–200, so its centre is (150, 50); the 0.9 scale lives in the transform,
    // while the bounds stay 100 × 100.
    EXPECT_EQ(c1.center(), (Point{150, 50}));
    EXPECT_EQ(c1.bounds().size, (Size{100, 100}));
    EXPECT_EQ(c1.transform(), AffineTransform::makeScale(0.9, 1));
    EXPECT_EQ(c1.alpha(), 0.5);
    // zIndex 1 becomes the layer's zPosition.
    EXPECT_EQ(c1.layer()->zPosition(), 1);
    EXPECT_TRUE(cells[2]->isHidden());
    // Item 3 is in shelf 3 / 3 = 1, so the custom field reached the cell.
    EXPECT_EQ(static_cast<ShelfCell&>(*cells[3]).shelf, 1);
    // Ten items of 100 points make 1000 × 100.
    EXPECT_EQ(cv->contentSize(), (Size{1000, 100}));
    // Hidden items take no taps; the front one wins where items overlap.
    EXPECT_EQ(cv->indexPathForItemAtPoint({250, 50}), std::nullopt);

    // A flick comes to rest where the layout says.
    window->drag({300, 50}, {140, 50}, 0.2);
    // The drag moves 160 points left in 0.2 seconds; three seconds later the content has come to
    // rest at a multiple of 100, beyond the first item.
    window->advance(3);
    EXPECT_EQ(std::fmod(cv->contentOffset().x, 100), 0);
    EXPECT_GT(cv->contentOffset().x, 100);
}

TEST_F(CollectionViewTest, InsertedItemsStartFromTheAppearingAttributes) {
    model->items = {2};
    auto layout = std::make_shared<ShelfLayout>();
    show(layout, {0, 0, 320, 100});
    // Remembers how often the layout was prepared, so the update can be shown to prepare it again.
    const int preparedBefore = layout->prepared;
    model->items = {3};
    bool done = false;
    // The model already reports three items when the insertion is declared, so the counts agree.
    cv->performBatchUpdates([&] { cv->insertItemsAtIndexPaths({item(0, 0)}); },
                            [&](bool finished) { done = finished; });
    EXPECT_GT(layout->prepared, preparedBefore);
    auto added = cv->cellForItemAtIndexPath(item(0, 0));
    ASSERT_TRUE(added);
    // The final values hold at once; what is shown starts from the initial ones.
    EXPECT_EQ(added->alpha(), 1);
    // At the current time the presentation layer still shows opacity 0, the appearing attributes'
    // alpha.
    const double start = foundation::RunLoop::main().now();
    EXPECT_NEAR(std::get<double>(added->layer()->presentationValueAt("opacity", start)), 0, 1e-9);
    // The completion waits for the animation; half a second is enough for it to report finished.
    EXPECT_FALSE(done);
    window->advance(0.5);
    EXPECT_TRUE(done);
    // The old first item moved one place on, in the same cell.
    EXPECT_EQ(static_cast<ItemCell&>(*cv->cellForItemAtIndexPath(item(0, 1))).shows, item(0, 0));
    // Cells that moved keep their earlier shows value, so only placement is checked.
    expectConsistentCells(false);
}

// ---- Updates

TEST_F(CollectionViewTest, BatchUpdatesKeepCellsAndSelectionWithTheirItems) {
    model->items = {12};
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    show(layout);
    // With 100-point items three to a line, all twelve items fit on screen, so each has a cell.
    auto cell7 = cv->cellForItemAtIndexPath(item(0, 7));
    cv->selectItemAtIndexPath(item(0, 7), false, ui::CollectionViewScrollPosition::None);
    auto gone = cv->cellForItemAtIndexPath(item(0, 1));

    // Twelve items minus two deleted plus one inserted leave eleven, which the model reports
    // before the update.
    model->items = {11};
    int completions = 0;
    cv->performBatchUpdates(
        [&] {
            // Item 7 has both deletions before it, so it ends up as item 5, in the same cell.
            cv->deleteItemsAtIndexPaths({item(0, 1), item(0, 2)});
            cv->insertItemsAtIndexPaths({item(0, 10)});
        },
        [&](bool) { ++completions; });
    EXPECT_FALSE(cv->lastUpdateError());
    EXPECT_EQ(cv->cellForItemAtIndexPath(item(0, 5)), cell7);
    // The selection moves with the item to its new path.
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{item(0, 5)});
    EXPECT_TRUE(cell7->isSelected());
    // The deleted item's cell is still on screen while it fades; after the animation it is
    // removed, and the completion has run once.
    EXPECT_EQ(gone->alpha(), 0);  // fading out
    window->advance(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(gone->superview(), nullptr);
    expectConsistentCells(false);
}

TEST_F(CollectionViewTest, AnInconsistentUpdateIsReportedAndReloads) {
    model->items = {4, 4};
    show(std::make_shared<CollectionViewFlowLayout>());
    // Section 0 grows, but the update inserts into section 1, so the counts do not add up.
    model->items = {5, 4};
    bool completed = false;
    cv->performBatchUpdates([&] { cv->insertItemsAtIndexPaths({item(1, 0)}); },
                            [&](bool) { completed = true; });
    ASSERT_TRUE(cv->lastUpdateError());
    // The error names section 0, whose count does not match.
    EXPECT_NE(cv->lastUpdateError()->find("invalid number of items in section 0"),
              std::string::npos);
    // The view reloads from the data source instead: five plus four items, all nine visible.
    EXPECT_EQ(cv->numberOfItemsInSection(0), 5);
    EXPECT_EQ(cv->visibleCells().size(), 9u);
    // The completion still runs once the window is idle.
    window->runUntilIdle();
    EXPECT_TRUE(completed);
    expectConsistentCells();
}

// ---- Selection and scrolling

TEST_F(CollectionViewTest, TappingSelectsItems) {
    model->items = {9};
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    show(layout);
    // With single selection, tapping item 2 deselects item 4 before selecting 2, and the log keeps
    // that order.
    window->tap(cv->cellForItemAtIndexPath(item(0, 4)));
    window->tap(cv->cellForItemAtIndexPath(item(0, 2)));
    EXPECT_EQ(model->log,
              (std::vector<std::string>{"select [0, 4]", "deselect [0, 4]", "select [0, 2]"}));
    EXPECT_TRUE(cv->cellForItemAtIndexPath(item(0, 2))->isSelected());
    EXPECT_FALSE(cv->cellForItemAtIndexPath(item(0, 4))->isSelected());

    cv->setAllowsMultipleSelection(true);
    // With multiple selection a tap toggles: item 5 is added, and tapping the already selected
    // item 2 deselects it.
    window->tap(cv->cellForItemAtIndexPath(item(0, 5)));
    window->tap(cv->cellForItemAtIndexPath(item(0, 2)));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{item(0, 5)});

    // When the delegate refuses, tapping item 8 changes nothing.
    model->selectable = false;
    window->tap(cv->cellForItemAtIndexPath(item(0, 8)));
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{item(0, 5)});
    // A tap between items selects nothing.
    model->selectable = true;
    // (105, 50) is in the 10-point gap between items 0 and 1.
    window->tapAt({105, 50});
    EXPECT_EQ(cv->indexPathsForSelectedItems(), std::vector<IndexPath>{item(0, 5)});
}

TEST_F(CollectionViewTest, ScrollToItemPositions) {
    model->items = {30};
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->setItemSize({100, 100});
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    show(layout, {0, 0, 320, 100});
    using P = ui::CollectionViewScrollPosition;
    struct Case {
        long item;
        unsigned position;
        double x;
    };
    // Item i sits at x = 110 i.
    for (const Case& c :
         {Case{10, P::CenteredHorizontally, 1100 + 50 - 160}, Case{10, P::Left, 1100},
          Case{10, P::Right, 1100 + 100 - 320}, Case{0, P::CenteredHorizontally, 0},
          Case{29, P::Left, 30 * 110 - 10 - 320}}) {
        // Centred gives 1100 + 50 − 160 = 990 and Right gives 1100 + 100 − 320 = 880. Item 0
        // centred would need −110, and item 29 at the left would need 3190, beyond the maximum
        // 3290 − 320 = 2970, so both offsets are clamped to the content.
        cv->scrollToItemAtIndexPath(item(0, c.item), c.position, false);
        EXPECT_DOUBLE_EQ(cv->contentOffset().x, c.x) << c.item << " " << c.position;
    }
    // The animated scroll reaches 5 × 110 = 550 within half a second.
    cv->scrollToItemAtIndexPath(item(0, 5), P::Left, true);
    window->advance(0.5);
    EXPECT_EQ(cv->contentOffset().x, 550);
    expectConsistentCells();
}

}  // namespace collection_view_test
