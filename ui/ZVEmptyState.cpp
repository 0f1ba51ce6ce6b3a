/*
 * Shows or hides a set of weakly held views according to a list-emptiness callback; views that are
 * already gone are skipped.
 */
#include "ui/ZVEmptyState.h"

#include "platform/ui/View.h"

ZVEmptyState::ZVEmptyState(std::vector<std::weak_ptr<ui::View>> views,
                           std::function<bool()> isEmpty)
    : views_(std::move(views)), isEmpty_(std::move(isEmpty)) {}

void ZVEmptyState::follow() const {
    // A default-constructed state has no callback, so follow() does nothing.
    if (isEmpty_) show(isEmpty_());
}

void ZVEmptyState::hide() const {
    show(false);
}

void ZVEmptyState::show(bool shown) const {
    for (const auto& weak : views_)
        if (auto view = weak.lock()) view->setHidden(!shown);
}
