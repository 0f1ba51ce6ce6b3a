/*
 * Checks a two-column PickerView against a test source that is both its data source and its
 * delegate. Drags and taps go through the window, so selections made by touch reach the delegate,
 * which logs each (row, component) pair, while selectRow from code must leave that log alone.
 * Reloads are checked for how they cut the selection to the new row count, and a subclass that
 * supplies row views checks their layout and reuse.
 */
#include "platform/ui/PickerView.h"

#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/ui_platform/ControlTest.h"

using gfx::Rect;
using ui::PickerView;

namespace {

// Two columns: codes with descriptions and a short list.
class Source : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
  public:
    long numberOfComponentsInPickerView(PickerView&) override { return 2; }
    long pickerViewNumberOfRowsInComponent(PickerView&, long component) override {
        // Column 0 has one row per title, six at first; column 1 always has three.
        return component == 0 ? static_cast<long>(titles.size()) : 3;
    }
    std::optional<std::string> pickerViewTitleForRow(PickerView&, long row, long c) override {
        return c == 0 ? titles[static_cast<std::size_t>(row)] : "x" + std::to_string(row);
    }
    void pickerViewDidSelectRow(PickerView&, long row, long component) override {
        // The log the tests compare against; nothing else writes to it.
        selections.emplace_back(row, component);
    }
    std::vector<std::string> titles = {"北京", "上海", "广州", "深圳", "杭州", "成都"};
    std::vector<std::pair<long, long>> selections;
};

class PickerViewTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        picker = std::make_shared<PickerView>(Rect{0, 400, 300, 216});
        // The same object serves as data source and delegate.
        picker->setDataSource(source);
        picker->setDelegate(source);
        place(picker);
    }
    // The middle of a column, in window coordinates.
    gfx::Point middle(long component) const {
        // rectForComponent is in the picker's own coordinates; the picker sits at x 0, so only its
        // top, 400, is added to y.
        const Rect r = picker->rectForComponent(component);
        return {r.midX(), 400 + r.midY()};
    }
    std::shared_ptr<Source> source = std::make_shared<Source>();
    std::shared_ptr<PickerView> picker;
};

TEST_F(PickerViewTest, DragTurnsTheColumnToTheNearestRow) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    const auto m = middle(0);
    // Up by two rows and a bit: rows come up from below.
    window->drag(m, {m.x, m.y - 2 * PickerView::kDefaultRowHeight - 10});
    // The drag ends 10 points past two rows and lands on row 2, the nearest row.
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    // Only the column that turned reports, and only once for the whole drag.
    EXPECT_EQ(source->selections, (std::vector<std::pair<long, long>>{{2, 0}}));
    // Down past the first row stops there.
    window->drag(m, {m.x, m.y + 400});
    // However far the drag goes, the selection stops at row 0.
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // Up past the last row stops there; the other column turns on its own.
    window->drag(middle(1), {middle(1).x, m.y - 400});
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(source->selections.back(), (std::pair<long, long>{2, 1}));
}

TEST_F(PickerViewTest, TapOnARowTurnsToIt) {
    const auto m = middle(0);
    window->tapAt({m.x, m.y + PickerView::kDefaultRowHeight});
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    window->tapAt(m);  // the selected row: nothing to tell
    // Still one entry: the second tap hit the row that was already selected.
    EXPECT_EQ(source->selections.size(), 1u);
}

TEST_F(PickerViewTest, SelectingInCodeTellsNobodyAndReloadKeepsWhatFits) {
    picker->selectRow(4, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    picker->selectRow(99, 0);
    // Row 99 is past the six titles, so the call changes nothing.
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_TRUE(source->selections.empty());
    source->titles.resize(2);
    picker->reloadAllComponents();
    // Two titles remain, so the old row 4 is cut to the last row, 1.
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(picker->titleForRow(1, 0), "上海");
    source->titles.clear();
    picker->reloadComponent(0);
    // With no rows, no row is selected, and -1 stands for that.
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
}

TEST_F(PickerViewTest, AncestorsTapsWaitWhileTheFingerIsOnThePicker) {
    int taps = 0;
    root().addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    window->tapAt({middle(0).x, middle(0).y + PickerView::kDefaultRowHeight});
    // The tap stayed with the picker: it turned the column, and the root's recogniser never fired.
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

// Rows as views the delegate makes.
class ViewSource : public Source {
  public:
    std::shared_ptr<ui::View> pickerViewViewForRow(PickerView&, long row, long,
                                                   std::shared_ptr<ui::View> reusing) override {
        // A view handed back for reuse is returned unchanged, so made counts only views built new.
        if (reusing) return reusing;
        auto label = std::make_shared<ui::Label>();
        label->setText("row " + std::to_string(row));
        ++made;
        return label;
    }
    int made = 0;
};

TEST_F(PickerViewTest, DelegateViewsAreLaidOutAndReused) {
    auto views = std::make_shared<ViewSource>();
    picker->setDataSource(views);
    picker->setDelegate(views);
    window->runUntilIdle();
    auto row1 = picker->viewForRow(1, 0);
    ASSERT_TRUE(row1);
    EXPECT_EQ(row1->frame(), picker->rectForRow(1, 0));
    const int made = views->made;
    picker->selectRow(1, 0);
    window->runUntilIdle();
    EXPECT_EQ(picker->viewForRow(1, 0), row1);
    EXPECT_EQ(row1->frame(), picker->rectForRow(1, 0));
    // Selecting row 1 moves the column by one row, so one row comes into view and needs a new
    // view; the rest are reused.
    EXPECT_EQ(views->made, made + 1);  // only the row that came into view is new
}

}  // namespace
