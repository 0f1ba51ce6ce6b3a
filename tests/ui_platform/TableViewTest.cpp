/*
 * Tests a table view against a Model that is both its data source and delegate. It covers cell
 * reuse while scrolling, row, header and footer geometry in plain and grouped styles, estimated
 * heights, scrolling to a row, and batch updates with their consistency errors. It also covers
 * selection by touch, swipe to delete, custom row actions, editing mode and cell label layout.
 * Each test sets Model fields and then calls show(), which builds a window and a 375×667 table and
 * registers RowCell under "row". Model's log records delegate calls in order, so tests compare
 * whole sequences, and RowCell's static counter bounds how many cells were ever built.
 */
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

namespace table_view_test {

// A cell that remembers the row it was filled for and how often it was reused.
class RowCell : public TableViewCell {
  public:
    // Every construction adds to made, so tests can bound how many cells the table built rather
    // than reused.
    RowCell(ui::TableViewCellStyle style, std::string id) : TableViewCell(style, std::move(id)) {
        ++made;
    }
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++prepared;
        // Cleared so a reused cell's row stays empty until the data source fills it again.
        row.reset();
    }
    std::optional<IndexPath> row;
    int prepared = 0;
    // Shared by all RowCells and reset in SetUp, so each test counts from zero.
    static inline int made = 0;
};

// Takes the section first, while forRow takes the row first: at(1, 2) is row 2 of section 1.
IndexPath at(long section, long row) {
    return IndexPath::forRow(row, section);
}

// Rows per section, optional heights and titles, and a log of what the
// table said.
class Model : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    // One entry per section giving its row count: by default a single section of 20 rows.
    std::vector<long> rows{20};
    std::map<IndexPath, double> heights;
    std::optional<double> estimate;
    std::map<long, std::string> headerTitles, footerTitles;
    std::map<long, double> headerHeights;
    std::vector<std::string> log;
    int cellRequests = 0;
    int heightRequests = 0;
    bool commits = false;
    std::set<IndexPath> notEditable;
    std::vector<std::shared_ptr<ui::TableViewRowAction>> actions;
    std::optional<IndexPath> redirectSelection;
    bool highlightable = true;
    // Deletes the committed row from the model and the table.
    bool deleteOnCommit = true;

    long numberOfSectionsInTableView(TableView&) override { return static_cast<long>(rows.size()); }
    long tableViewNumberOfRowsInSection(TableView&, long s) override {
        return rows[static_cast<std::size_t>(s)];
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                  const IndexPath& p) override {
        ++cellRequests;
        // show() registers "row" to RowCell, so every cell dequeued here is a RowCell and the cast
        // holds.
        auto cell =
            std::static_pointer_cast<RowCell>(t.dequeueReusableCellWithIdentifier("row", p));
        cell->row = p;
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, long s) override {
        // Checked with count first so that operator[] never inserts an entry; a missing title
        // returns nullopt.
        if (!headerTitles.count(s)) return std::nullopt;
        return headerTitles[s];
    }
    std::optional<std::string> tableViewTitleForFooterInSection(TableView&, long s) override {
        if (!footerTitles.count(s)) return std::nullopt;
        return footerTitles[s];
    }
    std::optional<double> tableViewHeightForHeaderInSection(TableView&, long s) override {
        if (!headerHeights.count(s)) return std::nullopt;
        return headerHeights[s];
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&,
                                                           const IndexPath& p) override {
        // Counted so tests can see how few exact heights are asked for when an estimate is set.
        ++heightRequests;
        auto it = heights.find(p);
        if (it == heights.end()) return std::nullopt;
        return it->second;
    }
    std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(TableView&,
                                                                    const IndexPath&) override {
        return estimate;
    }
    bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath& p) override {
        // Rows listed in notEditable can't be opened for editing; all others can.
        return !notEditable.count(p);
    }
    bool commitsEditingStyle() const override { return commits; }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& t, ui::TableViewCellEditingStyle,
                                                      const IndexPath& p) override {
        log.push_back("commit " + ui::toString(p));
        // With deleteOnCommit off, only the log records the commit.
        if (!deleteOnCommit) return;
        // The count drops before deleteRows so that the table's count check after the update
        // matches the model.
        --rows[static_cast<std::size_t>(p.section)];
        t.deleteRowsAtIndexPaths({p}, ui::TableViewRowAnimation::Fade);
    }
    std::vector<std::shared_ptr<ui::TableViewRowAction>> tableViewEditActionsForRowAtIndexPath(
        TableView&, const IndexPath&) override {
        return actions;
    }
    bool tableViewShouldHighlightRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("highlight " + ui::toString(p));
        return highlightable;
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&,
                                                               const IndexPath& p) override {
        log.push_back("willSelect " + ui::toString(p));
        // Returning another path moves the selection to that row instead of the tapped one.
        return redirectSelection ? *redirectSelection : p;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("select " + ui::toString(p));
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("deselect " + ui::toString(p));
    }
    void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView&, TableViewCell&,
                                                        const IndexPath&) override {
        ++endedDisplaying;
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override {
        log.push_back("didEndScrollingAnimation");
    }
    int endedDisplaying = 0;
};

class TableViewTest : public zvtest::PlatformTest {
  protected:
    void SetUp() override { RowCell::made = 0; }

    // Builds a new controller, window and table on each call. The data source and delegate are set
    // before the table joins the view tree, and runUntilIdle lets layout place the first cells.
    void show(ui::TableViewStyle style = ui::TableViewStyle::Plain) {
        controller = std::make_shared<ui::ViewController>();
        window = std::make_unique<ui::testing::TestWindow>(controller);
        table = std::make_shared<TableView>(Rect{0, 0, 375, 667}, style);
        table->registerClass<RowCell>("row");
        table->setDataSource(model);
        table->setDelegate(model);
        controller->view()->addSubview(table);
        window->runUntilIdle();
    }

    // Every row on screen has exactly one cell, placed at that row's
    // rectangle and filled for that row (unless an update moved it there).
    void expectConsistentCells(bool filledForRow = true) {
        auto paths = table->indexPathsForVisibleRows();
        auto cells = table->visibleCells();
        // Visible paths and visible cells must pair up one to one, index for index.
        ASSERT_EQ(paths.size(), cells.size());
        std::set<TableViewCell*> distinct;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            distinct.insert(cells[i].get());
            auto* cell = static_cast<RowCell*>(cells[i].get());
            // After batch updates a cell can be moved to a new row without being filled again, so
            // those callers pass false.
            if (filledForRow) {
                EXPECT_EQ(cell->row, paths[i]);
            }
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(paths[i]));
            EXPECT_EQ(cell->superview(), table);
        }
        EXPECT_EQ(distinct.size(), cells.size());
        // No other cell is left in the table.
        std::size_t inTable = 0;
        for (auto& v : table->subviews())
            if (dynamic_cast<TableViewCell*>(v.get()) && v->alpha() > 0) ++inTable;
        EXPECT_EQ(inTable, cells.size());
    }

    std::shared_ptr<RowCell> cellAt(const IndexPath& p) {
        return std::static_pointer_cast<RowCell>(table->cellForRowAtIndexPath(p));
    }

    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<ui::ViewController> controller;
    std::unique_ptr<ui::testing::TestWindow> window;
    std::shared_ptr<TableView> table;
};

// ---- Reuse

TEST_F(TableViewTest, OnlyTheRowsOnScreenGetCellsAndScrolledOffCellsAreReused) {
    // 10000 rows of 44 points: 440000 points of content.
    model->rows = {10000};
    show();
    // 667 points of 44-point rows: 16 rows show.
    EXPECT_EQ(table->visibleCells().size(), 16u);
    EXPECT_EQ(table->contentSize(), (Size{375, 440000}));
    expectConsistentCells();

    // A step of 37 is not a multiple of 44, so offsets land part way into rows.
    for (double y = 0; y < 3000; y += 37) {
        table->setContentOffset({0, y});
        window->runUntilIdle();
        expectConsistentCells();
    }
    // Jumps far down and back.
    for (double y : {200000.0, 439333.0, 5000.0, 0.0}) {
        table->setContentOffset({0, y});
        expectConsistentCells();
    }
    // At a mid-row offset up to 17 rows are in view (667 / 44 ≈ 15.2), so a bound of 18 shows that
    // cells are reused and not made per row.
    EXPECT_LE(RowCell::made, 18);
    int prepared = 0;
    for (auto& c : table->visibleCells()) prepared += static_cast<RowCell&>(*c).prepared;
    EXPECT_GT(prepared, 0);
    EXPECT_EQ(table->visibleCells().front()->superview(), table);
}

TEST_F(TableViewTest, DraggingRecyclesCellsThroughTheReusePool) {
    model->rows = {200};
    show();
    // A 500-point upward drag in 0.3 seconds, then 3 seconds for the deceleration to finish.
    window->drag({200, 600}, {200, 100}, 0.3);
    window->advance(3);
    EXPECT_GT(table->contentOffset().y, 500);
    expectConsistentCells();
    EXPECT_LE(RowCell::made, 18);
    // Rows that left the screen were reported to the delegate.
    EXPECT_GT(model->endedDisplaying, 0);
}

TEST_F(TableViewTest, DataSourceMistakesAreReportedNotFatal) {
    // A cell from an identifier nobody registered, and the same cell for
    // every row.
    struct Sloppy : ui::TableViewDataSource {
        // One cell that the data source returns for every row after the first.
        std::shared_ptr<TableViewCell> one = std::make_shared<TableViewCell>();
        long tableViewNumberOfRowsInSection(TableView&, long) override { return 3; }
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                      const IndexPath& p) override {
            // "nobody" was never registered, yet the table still returns a cell with that
            // identifier.
            if (p.row == 0) return t.dequeueReusableCellWithIdentifier("nobody", p);
            return one;
        }
    };
    auto sloppy = std::make_shared<Sloppy>();
    show();
    // The new data source's three rows appear without running the window, so setting it reloads
    // the table.
    table->setDataSource(sloppy);
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->reuseIdentifier(), "nobody");
    EXPECT_EQ(cells[1], sloppy->one);
    // Row 2 gets a different cell from the one shown on row 1, so one cell never shows two rows.
    EXPECT_NE(cells[2], sloppy->one);
    // Nothing was pooled under the unregistered identifier, so dequeuing without a path returns
    // null.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("nobody"), nullptr);
}

// ---- Geometry

TEST_F(TableViewTest, GroupedGeometryCountsHeadersFootersAndTheTableHeader) {
    model->rows = {2, 3};
    model->heights[at(0, 1)] = 60;
    model->headerTitles[1] = "Second";
    model->headerHeights[0] = 30;
    show(ui::TableViewStyle::Grouped);
    table->setTableHeaderView(std::make_shared<ui::View>(Rect{0, 0, 10, 100}));
    window->runUntilIdle();

    // Header view 100; section 0: header 30, rows 44 + 60, footer 18;
    // section 1: titled header 38, three rows of 44, footer 18.
    struct Case {
        const char* what;
        Rect actual;
        Rect expected;
    };
    // Section 0 runs from 100 to 252 (30 + 44 + 60 + 18 = 152) and section 1 from 252 to 440 (38 +
    // 132 + 18 = 188). Row 1.2 sits at 252 + 38 + 2 × 44 = 378, and row 1.3 is out of range, so
    // its rect is empty.
    const Case cases[] = {
        {"table header", table->tableHeaderView()->frame(), {0, 0, 375, 100}},
        {"header 0", table->rectForHeaderInSection(0), {0, 100, 375, 30}},
        {"row 0.0", table->rectForRowAtIndexPath(at(0, 0)), {0, 130, 375, 44}},
        {"row 0.1", table->rectForRowAtIndexPath(at(0, 1)), {0, 174, 375, 60}},
        {"footer 0", table->rectForFooterInSection(0), {0, 234, 375, 18}},
        {"section 0", table->rectForSection(0), {0, 100, 375, 152}},
        {"header 1", table->rectForHeaderInSection(1), {0, 252, 375, 38}},
        {"row 1.2", table->rectForRowAtIndexPath(at(1, 2)), {0, 378, 375, 44}},
        {"section 1", table->rectForSection(1), {0, 252, 375, 188}},
        {"no such row", table->rectForRowAtIndexPath(at(1, 3)), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(table->contentSize(), (Size{375, 440}));

    EXPECT_EQ(table->indexPathForRowAtPoint({10, 130}), at(0, 0));
    // 233.9 is still inside row 0.1, which ends at 234.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 233.9}), at(0, 1));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 240}), std::nullopt);  // a footer
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 50}), std::nullopt);   // the table header
    // y 200 to 300 covers row 0.1, footer 0, header 1 (252 to 290) and the top of row 1.0 (290 to
    // 334); only rows are listed.
    EXPECT_EQ(table->indexPathsForRowsInRect({0, 200, 375, 100}),
              (std::vector<IndexPath>{at(0, 1), at(1, 0)}));

    auto header =
        std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerViewForSection(1));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "Second");
    EXPECT_EQ(header->frame(), (Rect{0, 252, 375, 38}));
    // The last row of a grouped section draws its separator edge to edge.
    EXPECT_EQ(window->viewWithText("Second"), header->textLabel());
}

TEST_F(TableViewTest, PlainHeadersOnlyWithTitlesAndTheyFloat) {
    model->rows = {10, 10};
    model->headerTitles[1] = "B";
    show();
    // In the plain style an untitled header has zero height and a titled one is 22. Ten rows of 44
    // put section 1's header at 440.
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, 440, 375, 22}));
    EXPECT_EQ(table->headerViewForSection(0), nullptr);

    // Scrolled into section 1, its header stays at the top of the view.
    table->setContentOffset({0, 600});
    auto header = table->headerViewForSection(1);
    ASSERT_TRUE(header);
    // At offset 600 the view's top is inside section 1, so its header is pinned to y=600 and not
    // left at 440.
    EXPECT_EQ(header->frame().y(), 600);
    EXPECT_EQ(table->subviews().back(), header);  // over the rows
    // At the start it sits in its place.
    table->setContentOffset({0, 0});
    EXPECT_EQ(table->headerViewForSection(1)->frame().y(), 440);
}

TEST_F(TableViewTest, EstimatedHeightsAskExactHeightsOnlyForRowsThatShow) {
    model->rows = {10000};
    // With an estimate set, exact heights are asked for only for rows that are laid out.
    model->estimate = 44;
    for (long r = 0; r < 10000; ++r) model->heights[at(0, r)] = 60;
    show();
    EXPECT_LT(model->heightRequests, 40);
    // 667 / 60: 12 rows.
    EXPECT_EQ(table->visibleCells().size(), 12u);
    EXPECT_EQ(table->rectForRowAtIndexPath(at(0, 11)), (Rect{0, 660, 375, 60}));
    // The 12 measured rows take 60 each, and the other 9988 rows take the 44 estimate.
    EXPECT_EQ(table->contentSize().height, 12 * 60 + 9988 * 44);
    table->scrollToRowAtIndexPath(at(0, 5000), ui::TableViewScrollPosition::Top, false);
    expectConsistentCells();
    EXPECT_EQ(table->rectForRowAtIndexPath(at(0, 5000)).height(), 60);
    // Jumping to row 5000 measures the rows there, yet requests stay under 80 instead of reaching
    // 10000.
    EXPECT_LT(model->heightRequests, 80);
}

// Offsets are content offsets: with the 64-point top inset, −64 shows row 0 right under the inset.
// Expected values are written as a row edge minus the insets: Top uses row 10's top at 440, Middle
// uses row 10's centre (462) less half of the 554 visible points, and Bottom uses row 20's bottom
// at 924. TopNearTheEnd is capped at 4400 + 49 − 667.
struct ScrollCase {
    const char* name;
    long row;
    ui::TableViewScrollPosition position;
    double startOffset;
    double expectedOffset;
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class TableViewScrollTest : public TableViewTest,
                            public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(TableViewScrollTest, ScrollsTheRowToItsPosition) {
    const ScrollCase& c = GetParam();
    model->rows = {100};
    show();
    // The insets are 64 at the top and 49 at the bottom.
    table->setContentInset({64, 0, 49, 0});
    table->setContentOffset({0, c.startOffset});
    // Not animated, so the offset is final as soon as the call returns.
    table->scrollToRowAtIndexPath(at(0, c.row), c.position, false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, c.expectedOffset);
}

// Visible area: 667 − 64 − 49 = 554 points under a 64-point top inset.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableViewScrollTest,
    ::testing::Values(
        ScrollCase{"Top", 10, ui::TableViewScrollPosition::Top, -64, 440 - 64},
        ScrollCase{"Middle", 10, ui::TableViewScrollPosition::Middle, -64, 462 - 64 - 277},
        ScrollCase{"Bottom", 20, ui::TableViewScrollPosition::Bottom, -64, 924 - 64 - 554},
        ScrollCase{"TopOfFirstRowStaysAtTheInset", 0, ui::TableViewScrollPosition::Top, 300, -64},
        ScrollCase{"TopNearTheEndStopsAtTheEnd", 99, ui::TableViewScrollPosition::Top, -64,
                   4400 + 49 - 667},
        ScrollCase{"NoneLeavesAVisibleRowAlone", 3, ui::TableViewScrollPosition::None, -64, -64},
        ScrollCase{"NoneBringsARowBelowToTheBottom", 30, ui::TableViewScrollPosition::None, -64,
                   1364 - 64 - 554},
        ScrollCase{"NoneBringsARowAboveToTheTop", 2, ui::TableViewScrollPosition::None, 500,
                   88 - 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, AnimatedScrollToRowEndsWithTheScrollingAnimation) {
    model->rows = {100};
    model->headerTitles[0] = "A";
    show();
    table->scrollToRowAtIndexPath(at(0, 50), ui::TableViewScrollPosition::Top, true);
    // Animated: the offset stays put until time advances, and 0.5 seconds finishes the animation.
    EXPECT_EQ(table->contentOffset().y, 0);
    window->advance(0.5);
    // The floating header covers 22 points at the top: the row goes below it.
    EXPECT_EQ(table->contentOffset().y, 22 + 50 * 44 - 22);
    EXPECT_EQ(model->log.back(), "didEndScrollingAnimation");
    expectConsistentCells();
}

// ---- Batch updates

TEST_F(TableViewTest, UpdatesMoveTheCellsOfRowsThatStay) {
    model->rows = {30};
    show();
    auto cell5 = cellAt(at(0, 5));
    table->selectRowAtIndexPath(at(0, 6), false, ui::TableViewScrollPosition::None);

    // 30 rows − 2 deleted + 1 inserted = 29. Deletes name old indexes and inserts name new ones.
    model->rows = {30 - 2 + 1};
    table->beginUpdates();
    table->deleteRowsAtIndexPaths({at(0, 1), at(0, 2)}, ui::TableViewRowAnimation::None);
    table->insertRowsAtIndexPaths({at(0, 0)}, ui::TableViewRowAnimation::None);
    table->endUpdates();

    EXPECT_FALSE(table->lastUpdateError());
    // Row 5 lost two rows above it and gained one: it is row 4 now, in the same cell.
    EXPECT_EQ(cellAt(at(0, 4)), cell5);
    // Old row 5 loses rows 1 and 2 above it (down to 3) and gains the new row 0 (back to 4), so it
    // sits at 4 × 44.
    EXPECT_EQ(cell5->frame().y(), 4 * 44);
    // The selection follows its row: old row 6 is now row 5 and its cell is selected, while cell5
    // on row 4 is not.
    EXPECT_EQ(table->indexPathForSelectedRow(), at(0, 5));
    EXPECT_TRUE(cellAt(at(0, 5))->isSelected());
    EXPECT_FALSE(cell5->isSelected());
    // Cells were asked for the inserted row only (and for rows that came into view).
    model->cellRequests = 0;
    table->reloadRowsAtIndexPaths({at(0, 4)}, ui::TableViewRowAnimation::None);
    // Reloading one row asks the data source for exactly one cell.
    EXPECT_EQ(model->cellRequests, 1);
    EXPECT_EQ(cellAt(at(0, 4))->row, at(0, 4));
    expectConsistentCells(false);
}

TEST_F(TableViewTest, SectionUpdatesKeepTheOtherSections) {
    model->rows = {3, 4, 5};
    show();
    auto firstOfLast = cellAt(at(2, 0));
    // Deleting old section 1 (4 rows) and inserting new sections 1 and 2 turns {3, 4, 5} into {3,
    // 2, 6, 5}, so old section 2 becomes section 3 and keeps its cells.
    model->rows = {3, 2, 6, 5};
    table->beginUpdates();
    table->deleteSections({1}, ui::TableViewRowAnimation::Fade);
    table->insertSections({1, 2}, ui::TableViewRowAnimation::Fade);
    table->endUpdates();
    EXPECT_FALSE(table->lastUpdateError());
    EXPECT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(cellAt(at(3, 0)), firstOfLast);
    // Lets the fades finish, so fading cells don't count against the consistency check.
    window->advance(0.5);
    expectConsistentCells(false);
}

// before and after are rows per section; error is a substring expected in lastUpdateError, or null
// when the counts balance.
struct UpdateCase {
    const char* name;
    std::vector<long> before, after;
    std::vector<IndexPath> deleted, inserted;
    std::set<long> deletedSections, insertedSections;
    const char* error;  // part of the reason, none when consistent
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class TableViewUpdateTest : public TableViewTest,
                            public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(TableViewUpdateTest, ChecksTheCountsAsThePlatformDoes) {
    const UpdateCase& c = GetParam();
    model->rows = c.before;
    show();
    model->rows = c.after;
    table->beginUpdates();
    table->deleteRowsAtIndexPaths(c.deleted, ui::TableViewRowAnimation::None);
    table->insertRowsAtIndexPaths(c.inserted, ui::TableViewRowAnimation::None);
    table->deleteSections(c.deletedSections, ui::TableViewRowAnimation::None);
    table->insertSections(c.insertedSections, ui::TableViewRowAnimation::None);
    table->endUpdates();
    // On an error, only a fragment of the message is checked, so wording around it may differ.
    if (c.error) {
        ASSERT_TRUE(table->lastUpdateError());
        EXPECT_NE(table->lastUpdateError()->find(c.error), std::string::npos)
            << *table->lastUpdateError();
    } else {
        EXPECT_FALSE(table->lastUpdateError()) << *table->lastUpdateError();
    }
    // Either way the table shows what the data source has now.
    ASSERT_EQ(table->numberOfSections(), static_cast<long>(c.after.size()));
    for (std::size_t s = 0; s < c.after.size(); ++s)
        EXPECT_EQ(table->numberOfRowsInSection(static_cast<long>(s)), c.after[s]);
    expectConsistentCells(false);
}

// DeleteAndInsert balances with 5 − 1 + 1 = 5, while ModelNotChanged deletes one row but still
// reports 5. RowsCountedPerSectionAfterASectionInsert sees old section 1 (3 rows) become section 2
// and reach 4 through the insert at [2, 3]; the new section 1 brings its own 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableViewUpdateTest,
    ::testing::Values(
        UpdateCase{"DeleteAndInsert", {5}, {5}, {at(0, 4)}, {at(0, 0)}, {}, {}, nullptr},
        UpdateCase{"ModelNotChanged",
                   {5},
                   {5},
                   {at(0, 1)},
                   {},
                   {},
                   {},
                   "invalid number of rows in section 0"},
        UpdateCase{"ModelChangedWithoutTellingTheTable",
                   {5},
                   {6},
                   {},
                   {},
                   {},
                   {},
                   "contained in an existing section after the update (6)"},
        UpdateCase{"DeleteRowThatDoesNotExist",
                   {5},
                   {4},
                   {at(0, 7)},
                   {},
                   {},
                   {},
                   "attempt to delete row [0, 7]"},
        UpdateCase{
            "InsertPastTheEnd", {5}, {6}, {}, {at(0, 9)}, {}, {}, "attempt to insert row [0, 9]"},
        UpdateCase{
            "SectionCountWrong", {2, 3}, {2, 3, 1}, {}, {}, {}, {}, "invalid number of sections"},
        UpdateCase{"DeleteSectionAndItsRowsGoWithIt", {2, 3, 4}, {2, 4}, {}, {}, {1}, {}, nullptr},
        UpdateCase{"RowsCountedPerSectionAfterASectionInsert",
                   {2, 3},
                   {2, 5, 4},
                   {},
                   {at(2, 3)},
                   {},
                   {1},
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, EmptyUpdateBlockReadsNewHeights) {
    model->rows = {5};
    show();
    model->heights[at(0, 0)] = 100;
    table->beginUpdates();
    table->endUpdates();
    // An empty begin and end pair still reads heights again: row 0 is now 100 tall, so row 1
    // starts at y=100.
    EXPECT_EQ(table->rectForRowAtIndexPath(at(0, 1)).y(), 100);
    EXPECT_EQ(cellAt(at(0, 0))->frame().height(), 100);
}

TEST_F(TableViewTest, AnimatedDeleteFadesTheCellBeforeItIsReused) {
    model->rows = {5};
    show();
    auto gone = cellAt(at(0, 2));
    model->rows = {4};
    // Called outside a begin and end pair, the delete applies at once.
    table->deleteRowsAtIndexPaths({at(0, 2)}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(gone->superview(), table);  // still fading
    // The deleted cell stays in the table at alpha 0 while it fades.
    EXPECT_EQ(gone->alpha(), 0);
    model->rows = {5};
    table->insertRowsAtIndexPaths({at(0, 4)}, ui::TableViewRowAnimation::None);
    // A cell that is still fading is not handed out for a new row.
    EXPECT_NE(cellAt(at(0, 4)), gone);
    window->advance(0.5);
    EXPECT_EQ(gone->superview(), nullptr);
    // Once the fade ends the cell leaves the table with its alpha restored, ready for reuse.
    EXPECT_EQ(gone->alpha(), 1);
    model->rows = {6};
    table->insertRowsAtIndexPaths({at(0, 5)}, ui::TableViewRowAnimation::None);
    // The next inserted row gets that same cell back from the pool.
    EXPECT_EQ(cellAt(at(0, 5)), gone);
    expectConsistentCells(false);
}

// ---- Selection by touch

TEST_F(TableViewTest, TappingSelectsAndASecondTapMovesTheSelection) {
    show();
    ASSERT_TRUE(window->tap(cellAt(at(0, 2))));
    // The delegate is asked in order: highlight, then willSelect, then select.
    EXPECT_EQ(model->log,
              (std::vector<std::string>{"highlight [0, 2]", "willSelect [0, 2]", "select [0, 2]"}));
    EXPECT_TRUE(cellAt(at(0, 2))->isSelected());
    model->log.clear();
    window->tap(cellAt(at(0, 4)));
    EXPECT_EQ(model->log, (std::vector<std::string>{"highlight [0, 4]", "willSelect [0, 4]",
                                                    "deselect [0, 2]", "select [0, 4]"}));
    EXPECT_FALSE(cellAt(at(0, 2))->isSelected());
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{at(0, 4)});
}

TEST_F(TableViewTest, MultipleSelectionTogglesRows) {
    show();
    table->setAllowsMultipleSelection(true);
    window->tap(cellAt(at(0, 1)));
    window->tap(cellAt(at(0, 3)));
    window->tap(cellAt(at(0, 1)));
    // With multiple selection a tap on a selected row deselects it, so only row 3 stays selected.
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{at(0, 3)});
    EXPECT_EQ(model->log.back(), "deselect [0, 1]");
}

TEST_F(TableViewTest, WhatKeepsATapFromSelecting) {
    show();
    // A row that refuses highlighting can't be selected by a tap.
    model->highlightable = false;
    window->tap(cellAt(at(0, 1)));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    model->highlightable = true;

    table->setAllowsSelection(false);
    window->tap(cellAt(at(0, 1)));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    table->setAllowsSelection(true);

    // A drag is not a tap.
    model->rows = {100};
    // Reloaded so the table has 100 rows to scroll for the drags below.
    table->reloadData();
    window->drag({200, 300}, {200, 150}, 0.3);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // A tap that catches a deceleration only stops it.
    window->drag({200, 600}, {200, 200}, 0.1);
    window->advance(0.1);
    ASSERT_TRUE(table->isDecelerating());
    window->tapAt({200, 300});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->isDecelerating());
    // The delegate can send the selection elsewhere.
    model->redirectSelection = table->indexPathsForVisibleRows().front();
    window->tapAt({200, 300});
    EXPECT_EQ(table->indexPathForSelectedRow(), model->redirectSelection);
}

TEST_F(TableViewTest, DeselectingFromTheSelectCallback) {
    struct Deselecting : Model {
        void tableViewDidSelectRowAtIndexPath(TableView& t, const IndexPath& p) override {
            Model::tableViewDidSelectRowAtIndexPath(t, p);
            t.deselectRowAtIndexPath(p, true);
        }
    };
    model = std::make_shared<Deselecting>();
    show();
    window->tap(cellAt(at(0, 0)));
    EXPECT_EQ(model->log.back(), "select [0, 0]");
    // Deselecting inside the select callback leaves no selection and no highlight.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(cellAt(at(0, 0))->isSelected());
    EXPECT_FALSE(cellAt(at(0, 0))->isHighlighted());
}

// ---- Swipe to delete and row actions

TEST_F(TableViewTest, SwipingLeftUncoversDeleteAndTappingItCommits) {
    // Rows can only open when the model commits edits or offers actions.
    model->commits = true;
    show();
    auto cell = cellAt(at(0, 3));
    ASSERT_TRUE(window->swipe(cell, ui::SwipeGestureRecognizer::Left));
    window->advance(0.5);
    EXPECT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(table->isEditing());
    // The button titled 删除 appears only while a row is open.
    auto button = window->viewWithText("删除");
    ASSERT_TRUE(button);
    // The button sits at the right edge, the content moved out of its way.
    const Rect inWindow = button->convertRectToView(button->bounds(), nullptr);
    EXPECT_NEAR(inWindow.maxX(), 375, 1e-9);
    // The content view moves left by exactly the button's width.
    EXPECT_NEAR(cell->contentView()->frame().x(), -inWindow.width(), 1e-9);

    ASSERT_TRUE(window->tap(button));
    EXPECT_EQ(model->log.back(), "commit [0, 3]");
    // With deleteOnCommit the model removes the row, 20 → 19, and editing ends with it.
    EXPECT_EQ(table->numberOfRowsInSection(0), 19);
    EXPECT_FALSE(table->isEditing());
    window->advance(0.5);
    EXPECT_FALSE(window->viewWithText("删除"));
    expectConsistentCells(false);
}

TEST_F(TableViewTest, AnOpenRowClosesOnATapOrASwipeBackWithoutSelecting) {
    model->commits = true;
    show();
    auto cell = cellAt(at(0, 3));
    window->swipe(cell, ui::SwipeGestureRecognizer::Left);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    // While the row is open the table takes every touch but its buttons'.
    EXPECT_FALSE(window->tap(cellAt(at(0, 6))));
    window->tapAt({100, 6 * 44 + 22});
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_FALSE(table->indexPathForSelectedRow());

    window->swipe(cell, ui::SwipeGestureRecognizer::Left);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    // A 150-point drag to the right over row 3 closes it and brings the content back to x=0.
    window->drag({100, 3 * 44 + 22}, {250, 3 * 44 + 22}, 0.15);
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_EQ(cell->contentView()->frame().x(), 0);

    window->swipe(cell, ui::SwipeGestureRecognizer::Left);
    // Ending editing closes the row without any commit, as the log shows.
    table->setEditing(false, true);
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(std::none_of(model->log.begin(), model->log.end(),
                             [](auto& e) { return e.rfind("commit", 0) == 0; }));
}

TEST_F(TableViewTest, RowsThatCannotBeEditedDoNotOpen) {
    show();
    // No commit and no actions: nothing to uncover.
    window->swipe(cellAt(at(0, 1)), ui::SwipeGestureRecognizer::Left);
    EXPECT_FALSE(cellAt(at(0, 1))->showingDeleteConfirmation());
    model->commits = true;
    model->notEditable.insert(at(0, 1));
    window->swipe(cellAt(at(0, 1)), ui::SwipeGestureRecognizer::Left);
    EXPECT_FALSE(cellAt(at(0, 1))->showingDeleteConfirmation());
    // A vertical drag scrolls, it does not open.
    window->pan(cellAt(at(0, 2)), {-20, -100});
    EXPECT_FALSE(cellAt(at(0, 2))->showingDeleteConfirmation());
}

TEST_F(TableViewTest, CustomRowActionsRunWithTheirRow) {
    std::vector<std::string> ran;
    // Logs the action's title with the row it ran for, so the test can check both.
    auto record = [&](ui::TableViewRowAction& a, const IndexPath& p) {
        ran.push_back(a.title() + " " + ui::toString(p));
    };
    model->actions = {
        ui::TableViewRowAction::rowAction(ui::TableViewRowActionStyle::Default, "移除", record),
        ui::TableViewRowAction::rowAction(ui::TableViewRowActionStyle::Normal, "置顶", record)};
    show();
    window->swipe(cellAt(at(0, 5)), ui::SwipeGestureRecognizer::Left);
    auto pin = window->viewWithText("置顶");
    auto del = window->viewWithText("移除");
    ASSERT_TRUE(pin && del);
    // The first action in the array sits to the left of the second.
    EXPECT_LT(del->convertPointToView({}, nullptr).x, pin->convertPointToView({}, nullptr).x);
    window->tap(pin);
    // Tapping an action runs only its own handler, with row 5.
    EXPECT_EQ(ran, std::vector<std::string>{"置顶 [0, 5]"});
    // A custom action leaves the row open until editing ends.
    EXPECT_TRUE(cellAt(at(0, 5))->showingDeleteConfirmation());
    table->setEditing(false);
    EXPECT_FALSE(cellAt(at(0, 5))->showingDeleteConfirmation());
}

TEST_F(TableViewTest, EditingModeShowsDeleteControlsThatUncoverTheButton) {
    model->commits = true;
    model->notEditable.insert(at(0, 0));
    show();
    table->setEditing(true, false);
    window->runUntilIdle();
    // Editing mode moves editable rows' content 38 points right; row 0 is not editable and stays
    // at 0.
    EXPECT_EQ(cellAt(at(0, 1))->contentView()->frame().x(), 38);
    EXPECT_EQ(cellAt(at(0, 0))->contentView()->frame().x(), 0);
    // The delete control is a direct subview of row 1's cell that carries the text 删除.
    auto control = window->findView<ui::View>([&](ui::View& v) {
        return v.superview() == cellAt(at(0, 1)) && v.accessibilityText() == "删除";
    });
    ASSERT_TRUE(control);
    window->tap(control);
    ASSERT_TRUE(cellAt(at(0, 1))->showingDeleteConfirmation());
    // Every editable row's control reads "删除" too: the button is the one
    // at the right edge.
    auto button = window->findView<ui::View>([](ui::View& v) {
        // x above 250 picks the button at the right edge over the editing controls on the left.
        return v.accessibilityText() == "删除" && v.convertPointToView({}, nullptr).x > 250;
    });
    ASSERT_TRUE(button);
    window->tap(button);
    EXPECT_EQ(model->log.back(), "commit [0, 1]");
    // Rows do not take selection taps while editing unless allowed.
    window->tap(cellAt(at(0, 3)));
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

// ---- Cells

TEST_F(TableViewTest, CellStylesPlaceTheirLabels) {
    show();
    auto value1 = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Value1, "v1");
    value1->setFrame({0, 0, 375, 44});
    value1->textLabel()->setText("Title");
    value1->detailTextLabel()->setText("Detail");
    value1->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    controller->view()->addSubview(value1);
    value1->layoutIfNeeded();
    const Rect content = value1->contentView()->frame();
    // The disclosure indicator narrows the content view below 375 − 8 − 15.
    EXPECT_LT(content.width(), 375 - 8 - 15);
    // In Value1 the detail is right-aligned 15 points inside the content view, and the title
    // starts 15 from the left.
    EXPECT_NEAR(value1->detailTextLabel()->frame().maxX(), content.width() - 15, 1e-9);
    EXPECT_EQ(value1->textLabel()->frame().x(), 15);
    // A value longer than the row leaves the title whole and is cut beside it.
    value1->textLabel()->setText("个性签名");
    value1->detailTextLabel()->setText(std::string(30, 'a') + "这是我的签名，很长很长很长很长");
    value1->setNeedsLayout();
    value1->layoutIfNeeded();
    // A long detail leaves the title at its natural width. The detail starts at least 8 points
    // after the title and is cut to fit.
    EXPECT_EQ(value1->textLabel()->frame().width(),
              value1->textLabel()->sizeThatFits({0, 0}).width);
    EXPECT_GE(value1->detailTextLabel()->frame().minX(), value1->textLabel()->frame().maxX() + 8);
    EXPECT_NEAR(value1->detailTextLabel()->frame().maxX(), content.width() - 15, 1e-9);

    auto subtitle = std::make_shared<TableViewCell>(ui::TableViewCellStyle::Subtitle, "s");
    subtitle->setFrame({0, 100, 375, 60});
    subtitle->textLabel()->setText("Title");
    subtitle->detailTextLabel()->setText("Detail");
    controller->view()->addSubview(subtitle);
    subtitle->layoutIfNeeded();
    EXPECT_EQ(subtitle->detailTextLabel()->frame().y(), subtitle->textLabel()->frame().maxY());
    // The text label's top inset plus the detail label's bottom edge is about 60 only when the
    // margins above and below the pair are equal.
    EXPECT_NEAR(subtitle->textLabel()->frame().y() + subtitle->detailTextLabel()->frame().maxY(),
                60, 1.0);  // centred as a block

    auto plain = std::make_shared<TableViewCell>();
    // The default style has no detail label.
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
    // Selection shows the selected background under the content and
    // highlights the labels.
    plain->textLabel()->setText("x");
    controller->view()->addSubview(plain);
    plain->setSelected(true);
    EXPECT_EQ(plain->selectedBackgroundView()->superview(), plain);
    EXPECT_TRUE(plain->textLabel()->isHighlighted());
    plain->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // With selection style None, the selected background is taken out of the cell.
    EXPECT_EQ(plain->selectedBackgroundView()->superview(), nullptr);
}

}  // namespace table_view_test
