/*
 * Tests a search controller whose bar is a screen's navigation title view; the screen is its own
 * delegate, results updater and bar delegate, so every callback lands in one log. The fixture
 * wraps the screen in a navigation controller inside a test window, and activate taps the bar's
 * field and runs until idle. The tests check the callback order over a whole tap, type, search and
 * cancel, what the dimming and bar-hiding options do to the screen, and where a results controller
 * goes when an ancestor defines the presentation context.
 */
#include "platform/ui/SearchController.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

namespace search_controller_test {

using Log = std::vector<std::string>;

// A screen that shows the bar as its title view and logs what it is told.
class SearchingScreen : public ui::ViewController,
                        public ui::SearchControllerDelegate,
                        public ui::SearchResultsUpdating,
                        public ui::SearchBarDelegate {
  public:
    std::shared_ptr<ui::SearchController> search = ui::SearchController::create();
    Log log;

    void viewDidLoad() override {
        // shared_from_this needs the screen to be owned by a shared_ptr already; the cast gives
        // one pointer that can be handed out as each of the three interfaces.
        auto self = std::dynamic_pointer_cast<SearchingScreen>(shared_from_this());
        search->setDelegate(std::static_pointer_cast<ui::SearchControllerDelegate>(self));
        search->setSearchResultsUpdater(std::static_pointer_cast<ui::SearchResultsUpdating>(self));
        search->searchBar()->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
        search->searchBar()->setSearchBarStyle(ui::SearchBarStyle::Minimal);
        navigationItem().setTitleView(search->searchBar());
    }
    void willPresentSearchController(ui::SearchController&) override {
        log.push_back("willPresent");
    }
    void didPresentSearchController(ui::SearchController&) override { log.push_back("didPresent"); }
    void willDismissSearchController(ui::SearchController&) override {
        log.push_back("willDismiss");
    }
    void didDismissSearchController(ui::SearchController&) override { log.push_back("didDismiss"); }
    void updateSearchResultsForSearchController(ui::SearchController& c) override {
        // Logs the bar's text at each update, so the log traces the text as it is typed.
        log.push_back("update:" + c.searchBar()->text());
    }
    void searchBarCancelButtonClicked(ui::SearchBar& bar) override {
        // Records the text at the moment Cancel is tapped, before the search clears it.
        log.push_back("cancel:" + bar.text());
    }
    void searchBarSearchButtonClicked(ui::SearchBar&) override { log.push_back("search"); }
};

class SearchControllerTest : public zvtest::PlatformTest {
  protected:
    // Members are built in order: the screen, then the navigation controller holding it, then the
    // window showing that.
    std::shared_ptr<SearchingScreen> screen = std::make_shared<SearchingScreen>();
    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(screen);
    ui::testing::TestWindow window{nav};
    const std::shared_ptr<ui::SearchBar>& bar() { return screen->search->searchBar(); }
    void activate() {
        // Taps the bar's text field, which starts the search; the test stops if the tap misses.
        ASSERT_TRUE(window.tap(bar()->searchField()));
        window.runUntilIdle();
    }
};

TEST_F(SearchControllerTest, TapTypeAndCancelRunTheWholeSearch) {
    // A hidden navigation bar would take its title view, the bar, with it.
    screen->search->setHidesNavigationBarDuringPresentation(false);
    window.runUntilIdle();
    EXPECT_TRUE(bar()->cancelButton()->isHidden());
    EXPECT_FALSE(screen->search->isActive());
    activate();
    EXPECT_TRUE(screen->search->isActive());
    EXPECT_TRUE(bar()->isFirstResponder());
    EXPECT_TRUE(ui::Application::shared().isKeyboardVisible());
    EXPECT_FALSE(bar()->cancelButton()->isHidden());
    ASSERT_TRUE(window.typeText("ab"));
    ASSERT_TRUE(window.deleteBackward());
    ASSERT_TRUE(window.pressReturn());
    ASSERT_TRUE(window.tap(bar()->cancelButton()));
    window.runUntilIdle();
    // Activation sends an update with empty text before didPresent; typing a, then b, then
    // deleting gives a, ab, a; Return logs search, and Cancel logs the text before the dismissal
    // calls.
    EXPECT_EQ(screen->log, (Log{"willPresent", "update:", "didPresent", "update:a", "update:ab",
                                "update:a", "search", "cancel:a", "willDismiss", "didDismiss"}));
    EXPECT_FALSE(screen->search->isActive());
    // After cancelling, the text is cleared and Cancel is hidden again.
    EXPECT_EQ(bar()->text(), "");
    EXPECT_FALSE(bar()->isFirstResponder());
    EXPECT_TRUE(bar()->cancelButton()->isHidden());
}

TEST_F(SearchControllerTest, PresentationOptionsAndContext) {
    struct Case {
        bool dims, hidesBar;
    };
    // Both options on, then both off.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.dims) + std::to_string(c.hidesBar));
        screen->search->setDimsBackgroundDuringPresentation(c.dims);
        screen->search->setHidesNavigationBarDuringPresentation(c.hidesBar);
        window.runUntilIdle();
        // The test expects the screen itself as the presentation context.
        EXPECT_EQ(screen->search->presentationContext(), screen);
        activate();
        EXPECT_EQ(nav->isNavigationBarHidden(), c.hidesBar);
        ASSERT_EQ(screen->search->dimmingView() != nullptr, c.dims);
        if (c.dims) {
            // The dimming view is added to the screen's view.
            EXPECT_EQ(screen->search->dimmingView()->superview(), screen->view());
            // A tap on the dimming ends the search.
            ASSERT_TRUE(window.tapAt({180, 400}));
        } else {
            screen->search->setActive(false);
        }
        window.runUntilIdle();
        EXPECT_FALSE(screen->search->isActive());
        EXPECT_FALSE(nav->isNavigationBarHidden());
        // Each case ends with the bar shown and no dimming view, so the next case starts from the
        // same state.
        EXPECT_FALSE(screen->search->dimmingView());
    }
}

TEST_F(SearchControllerTest, ResultsControllerShowsInsideTheScreenThatDefinesTheContext) {
    auto results = std::make_shared<ui::ViewController>();
    // Screen type that can be asked to define the presentation context.
    struct ContextScreen : ui::ViewController, ui::PresentationContextDefining {};
    auto parent = std::make_shared<ContextScreen>();
    auto child = std::make_shared<SearchingScreen>();
    child->search = ui::SearchController::create(results);
    child->search->setDimsBackgroundDuringPresentation(false);
    // Parent defines the context, and the child is contained in it.
    parent->setDefinesPresentationContext(true);
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    child->view()->addSubview(child->search->searchBar());
    ui::testing::TestWindow other{parent};
    // The context is the parent, not the child whose bar is searching.
    EXPECT_EQ(child->search->presentationContext(), std::shared_ptr<ui::ViewController>(parent));
    child->search->setActive(true);
    // While active, the results controller is the parent's child and its view is inside the
    // parent's view.
    EXPECT_EQ(results->parentViewController().get(), parent.get());
    EXPECT_EQ(results->view()->superview(), parent->view());
    child->search->setActive(false);
    // Deactivating takes both away again.
    EXPECT_FALSE(results->parentViewController());
    EXPECT_FALSE(results->view()->superview());
}

}  // namespace search_controller_test
