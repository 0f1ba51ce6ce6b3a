/*
 * Searches a contents screen through a bar that the screen shows itself, and the bar's hooks call
 * setActive. begin lays a dimming view and the results table over the part of the contents view
 * below the bar. textChanged shows the table only for non-empty text and lets the delegate skip
 * reloads, and end clears the bar and removes both views.
 */
#include "platform/ui/SearchDisplayController.h"

#include <algorithm>

#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace ui {

std::shared_ptr<SearchDisplayController> SearchDisplayController::create(
    std::shared_ptr<SearchBar> searchBar, const std::shared_ptr<ViewController>& contents) {
    std::shared_ptr<SearchDisplayController> controller(
        new SearchDisplayController(std::move(searchBar), contents));
    // weak_from_this is empty inside the constructor, so the hooks are set only once the
    // shared_ptr exists; they hold weak references so the bar never keeps the controller alive.
    controller->hook();
    return controller;
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 const std::shared_ptr<ViewController>& contents)
    : searchBar_(std::move(searchBar)),
      contents_(contents),
      results_(std::make_shared<TableView>(gfx::Rect{0, 0, 320, 480}, TableViewStyle::Plain)) {
    // Stays hidden until textChanged sees text; begin replaces the 320 by 480 frame with
    // coveredArea.
    results_->setHidden(true);
}

SearchDisplayController::~SearchDisplayController() {
    // The bar can outlive this controller, so its hooks are emptied to stop them reaching it.
    searchBar_->hooks_ = {};
    if (dimming_) dimming_->removeFromSuperview();
    results_->removeFromSuperview();
}

void SearchDisplayController::hook() {
    std::weak_ptr<SearchDisplayController> weak = weak_from_this();
    searchBar_->hooks_.didBeginEditing = [weak] {
        if (auto self = weak.lock()) self->setActive(true);
    };
    searchBar_->hooks_.textDidChange = [weak] {
        if (auto self = weak.lock(); self && self->active_) self->textChanged();
    };
    searchBar_->hooks_.cancelled = [weak] {
        if (auto self = weak.lock()) self->setActive(false);
    };
}

void SearchDisplayController::setSearchResultsDataSource(
    std::weak_ptr<TableViewDataSource> dataSource) {
    results_->setDataSource(std::move(dataSource));
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    results_->setDelegate(std::move(delegate));
}

void SearchDisplayController::setActive(bool active) {
    // A repeated request, such as a second didBeginEditing or a cancel while idle, does nothing.
    if (active == active_) return;
    active ? begin() : end();
}

gfx::Rect SearchDisplayController::coveredArea() const {
    auto contents = contents_.lock();
    if (!contents) return {};
    const auto& host = contents->view();
    const auto b = host->bounds();
    double top = 0;
    // The bar's bottom edge in host coordinates: with host bounds {0,0,320,480} and a 44-high bar
    // at the top, top is 44 and the area is {0,44,320,436}. A bar in no view leaves top at 0, so
    // the whole view is covered.
    if (searchBar_->superview())
        top = searchBar_->convertRectToView(searchBar_->bounds(), host.get()).maxY();
    // Keeps the rect inside the host with a non-negative height when the bar lies above or below
    // it.
    top = std::clamp(top, b.y(), b.maxY());
    return {b.x(), top, b.width(), b.maxY() - top};
}

void SearchDisplayController::begin() {
    // Keeps the controller alive if a delegate callback drops the last outside owner.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->searchDisplayControllerWillBeginSearch(*this);
    active_ = true;
    searchBar_->setShowsCancelButton(true, true);
    if (auto contents = contents_.lock()) {
        const auto area = coveredArea();
        dimming_ = std::make_shared<View>(area);
        dimming_->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.4));
        std::weak_ptr<SearchDisplayController> weak = weak_from_this();
        dimming_->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>(GestureRecognizer::Action([weak](auto&) {
                if (auto self = weak.lock()) self->setActive(false);
            })));
        contents->view()->addSubview(dimming_);
        results_->setFrame(area);
        // Added after the dimming, so the table sits above it.
        contents->view()->addSubview(results_);
    }
    if (!searchBar_->isFirstResponder()) searchBar_->becomeFirstResponder();
    textChanged();
}

void SearchDisplayController::end() {
    auto keep = shared_from_this();
    // Cleared before the text, so any textDidChange the clearing raises is skipped by the hook's
    // active_ check.
    active_ = false;
    searchBar_->setText("");
    searchBar_->setShowsCancelButton(false, true);
    searchBar_->resignFirstResponder();
    if (dimming_) dimming_->removeFromSuperview(), dimming_.reset();
    results_->setHidden(true);
    results_->removeFromSuperview();
    if (auto d = delegate()) d->searchDisplayControllerDidEndSearch(*this);
}

void SearchDisplayController::textChanged() {
    const auto text = searchBar_->text();
    results_->setHidden(text.empty());
    auto d = delegate();
    if (!d || d->searchDisplayControllerShouldReloadTableForSearchString(*this, text))
        results_->reloadData();
}

}  // namespace ui
