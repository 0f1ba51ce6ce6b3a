/*
 * Builds bar button items through factories that set a title, image or custom view, runs an item's
 * action while keeping the item alive, stores one offset for back-button titles shared by every
 * item, and gives NavigationItem single-item accessors over its left and right lists. Each
 * NavigationItem setter ends with changed(), which tells the bar showing it to redo its layout.
 */
#include "platform/ui/BarItems.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style,
                                                        Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(gfx::ImagePtr image, Style style,
                                                        Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(view);
    return item;
}

void BarButtonItem::sendAction() {
    if (!enabled_ || !action_) return;
    // The strong reference keeps the item alive even if the action drops the last other owner, for
    // example by replacing this bar item. Copying action_ lets the action call setAction on this
    // item while it runs. shared_from_this requires the item to be owned by a shared_ptr, as the
    // factories do through make_shared.
    auto keep = shared_from_this();
    auto action = action_;
    action();
}

namespace {

gfx::Point& backTitleAdjustment() {
    // A function-local static gives one offset for every item; it starts at (0, 0) until set.
    static gfx::Point offset;
    return offset;
}

}  // namespace

gfx::Point BarButtonItem::backButtonTitlePositionAdjustment() {
    return backTitleAdjustment();
}

void BarButtonItem::setBackButtonTitlePositionAdjustment(gfx::Point offset) {
    backTitleAdjustment() = offset;
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    // Only the first item in the list counts as "the" item.
    return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    // The animated flag is ignored. The list becomes exactly the one item, or empty when the item
    // is null.
    left_.clear();
    if (item) left_.push_back(std::move(item));
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}

}  // namespace ui
