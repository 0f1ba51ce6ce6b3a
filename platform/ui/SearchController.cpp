/*
 * Runs a search session around a search bar that it creates itself. Beginning to edit the bar
 * presents the search, pressing cancel or tapping the dimming view dismisses it, and typing
 * refreshes the results while active. Presenting picks a screen to present in and may hide its
 * navigation bar. It may also lay a dimming view over that screen and adds the results controller
 * as a child that covers it. Dismissing clears the text and removes the results and dimming view.
 * It also shows the bar again.
 */
#include "platform/ui/SearchController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

// The screen that shows the view: a navigation bar's title view belongs to
// the screen on top of that stack.
std::shared_ptr<ViewController> owningScreen(const View& view) {
    // The walk goes up the superviews, and the first view with a controller decides. A navigation
    // controller stands for its top screen, or for itself when it has none.
    for (const View* v = &view; v; v = v->superview().get()) {
        auto controller = v->viewController();
        if (!controller) continue;
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller))
            if (auto top = nav->topViewController()) return top;
        return controller;
    }
    return nullptr;
}

}  // namespace

// weak_from_this is empty until a shared_ptr owns the object, so the bar's hooks can only be set
// after construction.
std::shared_ptr<SearchController> SearchController::create(
    std::shared_ptr<ViewController> resultsController) {
    std::shared_ptr<SearchController> controller(
        new SearchController(std::move(resultsController)));
    controller->hook();
    return controller;
}

SearchController::SearchController(std::shared_ptr<ViewController> resultsController)
    : searchBar_(std::make_shared<SearchBar>()), results_(std::move(resultsController)) {}

SearchController::~SearchController() {
    // The bar outlives this controller's hooks, so they are cleared, and a dimming view still
    // shown is taken off its host.
    searchBar_->hooks_ = {};
    if (dimming_) dimming_->removeFromSuperview();
}

void SearchController::hook() {
    std::weak_ptr<SearchController> weak = weak_from_this();
    searchBar_->hooks_.didBeginEditing = [weak] {
        if (auto self = weak.lock()) self->setActive(true);
    };
    searchBar_->hooks_.textDidChange = [weak] {
        if (auto self = weak.lock(); self && self->active_) self->updateResults();
    };
    searchBar_->hooks_.cancelled = [weak] {
        if (auto self = weak.lock()) self->setActive(false);
    };
}

std::shared_ptr<ViewController> SearchController::presentationContext() const {
    auto screen = owningScreen(*searchBar_);
    std::shared_ptr<ViewController> outermost = screen;
    // The climb goes up the parent chain. The first controller that defines a presentation context
    // wins. Otherwise the highest ancestor that is not a navigation controller is used, and the
    // screen itself when all above it are navigation controllers.
    for (auto c = screen; c; c = c->parentViewController()) {
        if (auto* d = dynamic_cast<PresentationContextDefining*>(c.get());
            d && d->definesPresentationContext())
            return c;
        if (!std::dynamic_pointer_cast<NavigationController>(c)) outermost = c;
    }
    return outermost;
}

void SearchController::setActive(bool active) {
    // Asking for the current state does nothing, so a begin-editing hook during present does not
    // present twice.
    if (active == active_) return;
    active ? present() : dismiss();
}

void SearchController::present() {
    // Hold on: a delegate may drop its last reference to us while told.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->willPresentSearchController(*this);
    // Set before becomeFirstResponder below, whose begin-editing hook then finds the search
    // already active and returns early.
    active_ = true;
    searchBar_->setShowsCancelButton(true, true);
    auto context = presentationContext();
    // Kept weakly so dismiss can show the same navigation bar again, but only if that screen still
    // exists.
    context_ = context;
    if (context) {
        if (hidesBar_)
            if (auto nav = context->navigationController()) nav->setNavigationBarHidden(true, true);
        const auto& host = context->view();
        if (dims_) {
            dimming_ = std::make_shared<View>(host->bounds());
            dimming_->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.4));
            dimming_->setAutoresizingMask(Autoresizing::FlexibleWidth |
                                          Autoresizing::FlexibleHeight);
            std::weak_ptr<SearchController> weak = weak_from_this();
            dimming_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
                GestureRecognizer::Action([weak](GestureRecognizer&) {
                    if (auto self = weak.lock()) self->setActive(false);
                })));
            host->addSubview(dimming_);
        }
        if (results_) {
            context->addChildViewController(results_);
            results_->view()->setFrame(host->bounds());
            results_->view()->setAutoresizingMask(Autoresizing::FlexibleWidth |
                                                  Autoresizing::FlexibleHeight);
            host->addSubview(results_->view());
            results_->didMoveToParentViewController(context.get());
        }
    }
    // When editing started the search, the field already holds focus and this is skipped.
    if (!searchBar_->isFirstResponder()) searchBar_->becomeFirstResponder();
    updateResults();
    if (auto d = delegate()) d->didPresentSearchController(*this);
}

void SearchController::dismiss() {
    auto keep = shared_from_this();
    if (auto d = delegate()) d->willDismissSearchController(*this);
    // Cleared before the text is emptied. The textDidChange hook would skip updating anyway, and
    // setText does not tell the delegate.
    active_ = false;
    searchBar_->setText("");
    searchBar_->setShowsCancelButton(false, true);
    searchBar_->resignFirstResponder();
    if (dimming_) dimming_->removeFromSuperview(), dimming_.reset();
    // The parent check skips removal when the results were never added, as when no context was
    // found.
    if (results_ && results_->parentViewController()) {
        results_->willMoveToParentViewController(nullptr);
        results_->view()->removeFromSuperview();
        results_->removeFromParentViewController();
    }
    if (auto context = context_.lock(); context && hidesBar_)
        if (auto nav = context->navigationController()) nav->setNavigationBarHidden(false, true);
    context_.reset();
    if (auto d = delegate()) d->didDismissSearchController(*this);
}

void SearchController::updateResults() {
    if (auto u = searchResultsUpdater()) u->updateSearchResultsForSearchController(*this);
}

}  // namespace ui
