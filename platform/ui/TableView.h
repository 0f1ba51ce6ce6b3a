#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/detail/Lists.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// What a table shows. Rows and cells are required; the rest is optional.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual long tableViewNumberOfRowsInSection(TableView& tableView, long section) = 0;
    // Usually a cell from dequeueReusableCellWithIdentifier, filled in.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView& tableView,
                                                                        long section) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView& tableView,
                                                                        long section) {
        return std::nullopt;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return true;
    }
    // Rows can be swiped to delete when the data source commits edits (or
    // the delegate gives row actions); a data source that does says so here.
    virtual bool commitsEditingStyle() const { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView& tableView,
                                                              TableViewCellEditingStyle style,
                                                              const IndexPath& indexPath) {}
};

// How a table looks and what it hears; every method is optional. A value
// left empty means "the table's own" (its row height, its header height…).
class TableViewDelegate : public virtual ScrollViewDelegate {
  public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView& tableView,
                                                                   const IndexPath& indexPath) {
        return std::nullopt;
    }
    // With an estimate, exact heights are asked only for rows about to show.
    virtual std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView& tableView,
                                                                    long section) {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView& tableView,
                                                                    long section) {
        return std::nullopt;
    }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& tableView,
                                                                  long section) {
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& tableView,
                                                                  long section) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView& tableView,
                                                           TableViewCell& cell,
                                                           const IndexPath& indexPath) {}
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView& tableView,
                                                                TableViewCell& cell,
                                                                const IndexPath& indexPath) {}

    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView& tableView,
                                                        const IndexPath& indexPath) {
        return true;
    }
    virtual void tableViewDidHighlightRowAtIndexPath(TableView& tableView,
                                                     const IndexPath& indexPath) {}
    virtual void tableViewDidUnhighlightRowAtIndexPath(TableView& tableView,
                                                       const IndexPath& indexPath) {}
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                  const IndexPath& indexPath) {}
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView& tableView,
                                                    const IndexPath& indexPath) {}

    // Buttons a swipe to the left uncovers; none gives the standard delete
    // button "删除" (when the data source commits edits).
    virtual std::vector<std::shared_ptr<TableViewRowAction>> tableViewEditActionsForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        return {};
    }
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView& tableView,
                                                         const IndexPath& indexPath) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView& tableView,
                                                      const std::optional<IndexPath>& indexPath) {}
};

// A scrolling list of rows in sections. It makes cells only for the rows on
// screen and hands cells that scroll away to rows that come into view, so
// long lists cost what a screenful costs. Row counts and heights come from
// the data source and delegate at reloadData and in batch updates, which
// are checked against the counts before as the platform checks them.
class TableView : public ScrollView {
  public:
    using CellFactory =
        std::function<std::shared_ptr<TableViewCell>(const std::string& identifier)>;
    using HeaderFooterFactory =
        std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& identifier)>;

    explicit TableView(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // ---- Geometry
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // 0: no estimates (every row's height is asked at reload).
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // Above the first section / below the last, at their own heights.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind the rows, whatever the scroll position.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    gfx::Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(gfx::Color color);
    const gfx::EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const gfx::EdgeInsets& inset);

    // ---- Cells and reuse
    void registerClass(CellFactory factory, const std::string& identifier);
    template <class Cell>
    void registerClass(const std::string& identifier) {
        registerClass(
            [](const std::string& id) {
                return std::make_shared<Cell>(TableViewCellStyle::Default, id);
            },
            identifier);
    }
    void registerClassForHeaderFooterView(HeaderFooterFactory factory,
                                          const std::string& identifier);
    // A cell set aside for reuse (after its prepareForReuse), else a new one
    // from the registered class; none when neither exists.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, never none: an unregistered identifier is reported and gets
    // a plain cell.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& indexPath);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& identifier);

    // ---- Data
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation);
    void reloadSections(const std::set<long>& sections, TableViewRowAnimation animation);
    // Inserts and deletes between these two are checked and shown together;
    // outside them each call is its own update.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths,
                                TableViewRowAnimation animation);
    void insertSections(const std::set<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<long>& sections, TableViewRowAnimation animation);
    // Why the last update was refused and turned into a full reload.
    const std::optional<std::string>& lastUpdateError() const { return lastUpdateError_; }

    long numberOfSections();
    long numberOfRowsInSection(long section);

    // ---- Places (in the table's content coordinates)
    gfx::Rect rectForSection(long section);
    gfx::Rect rectForHeaderInSection(long section);
    gfx::Rect rectForFooterInSection(long section);
    gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const gfx::Rect& rect);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // The cell on screen for the row; none when the row is not showing.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<View> headerViewForSection(long section);
    std::shared_ptr<View> footerViewForSection(long section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                bool animated);

    // ---- Selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on);
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // Selects without asking the delegate; none clears the selection.
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // ---- Editing. A row swiped open also counts as editing; ending
    // editing closes it.
    bool isEditing() const { return editing_ || swiped_.has_value(); }
    void setEditing(bool editing, bool animated = false);

    void layoutSubviews() override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
    std::shared_ptr<View> hitTest(gfx::Point point, const Event* event) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

  protected:
    void willBeginDragging() override;

  private:
    class SwipePan;
    struct Section {
        double top = 0;  // the header's top
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> heights;
        std::vector<bool> measured;   // only with estimates
        std::vector<double> offsets;  // row tops from the first row's top; one more than rows
        double rowsHeight() const { return offsets.empty() ? 0 : offsets.back(); }
        double height() const { return headerHeight + rowsHeight() + footerHeight; }
        long rows() const { return static_cast<long>(heights.size()); }
    };
    enum class Supplement { Header, Footer };

    // Geometry.
    void ensureLoaded();
    void loadGeometry();
    double headerHeightFor(long section, const std::optional<std::string>& title, bool hasView);
    double footerHeightFor(long section, const std::optional<std::string>& title, bool hasView);
    void measureRow(Section& s, const IndexPath& indexPath);
    void recomputeOffsets(std::size_t fromSection);
    double sectionsTop() const;
    double contentHeight() const;
    bool validPath(const IndexPath& indexPath) const;
    gfx::Rect rowRect(const IndexPath& indexPath) const;
    std::vector<IndexPath> rowsIn(double top, double bottom) const;
    gfx::Rect supplementRect(Supplement kind, long section, bool floating) const;

    // Cells on screen.
    void tile();
    void tileRows(bool fadeIn);
    void tileSupplements();
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& indexPath);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    void recycle(const std::shared_ptr<TableViewCell>& cell, const IndexPath& indexPath, bool fade);
    void recycleSupplement(const std::shared_ptr<View>& view);
    void dropAllCells();
    std::size_t firstCellIndex() const;

    // Updates.
    std::vector<long> currentCounts() const;
    void addToUpdate(const std::function<void(detail::ListUpdate&)>& change,
                     TableViewRowAnimation animation);
    void applyUpdate(const detail::ListUpdate& update, bool animated);

    // Selection and editing.
    bool canSelectNow() const;
    void userSelect(const IndexPath& indexPath);
    void userDeselect(const IndexPath& indexPath);
    void setCellSelected(const IndexPath& indexPath, bool selected, bool animated);
    void unhighlight();
    bool canSwipe(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewRowAction>> actionsFor(const IndexPath& indexPath);
    void handleSwipe();
    bool showActions(const IndexPath& indexPath);
    void openRow(const IndexPath& indexPath);
    void closeSwipedRow(bool animated);
    void runRowAction(const IndexPath& indexPath, std::size_t index);
    bool showsEditingControl(const IndexPath& indexPath);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;

    double rowHeight_ = 44;
    double estimatedRowHeight_ = 0;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    gfx::Color separatorColor_;
    gfx::EdgeInsets separatorInset_{0, 15, 0, 0};

    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, HeaderFooterFactory> headerFooterFactories_;
    detail::ReusePool<TableViewCell> cellPool_;
    detail::ReusePool<TableViewHeaderFooterView> headerFooterPool_;

    bool loaded_ = false;
    bool tiling_ = false;
    bool estimating_ = false;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<long, std::shared_ptr<View>> headers_;
    std::map<long, std::shared_ptr<View>> footers_;
    // Cells fading out after a delete; not reusable until they are gone.
    std::vector<std::shared_ptr<TableViewCell>> leaving_;

    int updateDepth_ = 0;
    detail::ListUpdate pending_;
    bool pendingAnimated_ = false;
    std::optional<std::string> lastUpdateError_;

    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
    bool closingTap_ = false;

    bool editing_ = false;
    std::optional<IndexPath> swiped_;
    std::vector<std::shared_ptr<TableViewRowAction>> openActions_;
    double swipeStartOffset_ = 0;
    std::shared_ptr<SwipePan> swipePan_;
};

}  // namespace ui
