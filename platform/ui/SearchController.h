#pragma once

#include <memory>

#include "platform/ui/SearchBar.h"

namespace ui {

class SearchController;
class ViewController;

// News of a search controller's presentation; all optional.
class SearchControllerDelegate {
  public:
    virtual ~SearchControllerDelegate() = default;
    virtual void willPresentSearchController(SearchController& controller) {}
    virtual void didPresentSearchController(SearchController& controller) {}
    virtual void willDismissSearchController(SearchController& controller) {}
    virtual void didDismissSearchController(SearchController& controller) {}
};

// A screen that mixes this in and turns it on keeps the search
// presentations of the screens inside it within its own view.
class PresentationContextDefining {
  public:
    virtual ~PresentationContextDefining() = default;
    bool definesPresentationContext() const { return definesContext_; }
    void setDefinesPresentationContext(bool on) { definesContext_ = on; }

  private:
    bool definesContext_ = false;
};

// Told when the search becomes active and whenever the bar's text changes
// while it is active.
class SearchResultsUpdating {
  public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResultsForSearchController(SearchController& controller) = 0;
};

// Owns a search bar and the search's active state. Editing the bar activates
// it; its cancel button (or setActive(false)) ends it, clearing the text.
// While active it presents inside the screen that defines the presentation
// context (else the outermost screen above the bar): optionally dimming that
// screen (a tap on the dimming ends the search), hiding its navigation bar,
// and showing the results controller over it. Main thread only.
class SearchController : public std::enable_shared_from_this<SearchController> {
  public:
    // resultsController: none to show results in the searching screen itself.
    static std::shared_ptr<SearchController> create(
        std::shared_ptr<ViewController> resultsController = nullptr);
    ~SearchController();
    SearchController(const SearchController&) = delete;
    SearchController& operator=(const SearchController&) = delete;

    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ViewController>& searchResultsController() const { return results_; }

    bool isActive() const { return active_; }
    void setActive(bool active);

    std::shared_ptr<SearchControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SearchResultsUpdating> searchResultsUpdater() const { return updater_.lock(); }
    void setSearchResultsUpdater(std::weak_ptr<SearchResultsUpdating> u) {
        updater_ = std::move(u);
    }

    bool dimsBackgroundDuringPresentation() const { return dims_; }
    void setDimsBackgroundDuringPresentation(bool on) { dims_ = on; }
    bool hidesNavigationBarDuringPresentation() const { return hidesBar_; }
    void setHidesNavigationBarDuringPresentation(bool on) { hidesBar_ = on; }

    // The screen the search presents in now; none while the bar is in no
    // screen.
    std::shared_ptr<ViewController> presentationContext() const;
    // The dimming view while shown.
    const std::shared_ptr<View>& dimmingView() const { return dimming_; }

  private:
    explicit SearchController(std::shared_ptr<ViewController> resultsController);
    void hook();
    void present();
    void dismiss();
    void updateResults();

    std::shared_ptr<SearchBar> searchBar_;
    std::shared_ptr<ViewController> results_;
    std::weak_ptr<SearchControllerDelegate> delegate_;
    std::weak_ptr<SearchResultsUpdating> updater_;
    bool active_ = false;
    bool dims_ = true;
    bool hidesBar_ = true;
    std::shared_ptr<View> dimming_;
    std::weak_ptr<ViewController> context_;
};

}  // namespace ui
