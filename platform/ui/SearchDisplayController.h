#pragma once

#include <memory>
#include <string>

#include "platform/ui/SearchBar.h"

namespace ui {

class SearchDisplayController;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

// Answers of a search display controller; all optional.
class SearchDisplayDelegate {
  public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& controller) {}
    // Asked on every text change while active: whether the results table
    // reloads now (a screen that loads asynchronously reloads it later).
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(
        SearchDisplayController& controller, const std::string& searchString) {
        return true;
    }
};

// Searching over a screen's contents with a bar that the screen shows
// itself (for example as a table's header). Editing the bar makes the search
// active: the contents below the bar are dimmed (a tap on the dimming ends
// the search) and the bar shows its "取消" button. While the text is not
// empty a results table of its own covers the contents below the bar; the
// screen is its data source and delegate. "取消" clears the text and ends
// the search. Main thread only; the controller keeps the bar, refers to the
// contents screen weakly.
class SearchDisplayController : public std::enable_shared_from_this<SearchDisplayController> {
  public:
    static std::shared_ptr<SearchDisplayController> create(
        std::shared_ptr<SearchBar> searchBar, const std::shared_ptr<ViewController>& contents);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }
    const std::shared_ptr<TableView>& searchResultsTableView() const { return results_; }
    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);

    std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchDisplayDelegate> d) { delegate_ = std::move(d); }

    bool isActive() const { return active_; }
    void setActive(bool active);
    // Shown while active.
    const std::shared_ptr<View>& dimmingView() const { return dimming_; }

  private:
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                            const std::shared_ptr<ViewController>& contents);
    void hook();
    void begin();
    void end();
    void textChanged();
    // The part of the contents' view below the bar.
    gfx::Rect coveredArea() const;

    std::shared_ptr<SearchBar> searchBar_;
    std::weak_ptr<ViewController> contents_;
    std::shared_ptr<TableView> results_;
    std::shared_ptr<View> dimming_;
    std::weak_ptr<SearchDisplayDelegate> delegate_;
    bool active_ = false;
};

}  // namespace ui
