/*
 * Puts NavBarButtonItem buttons into a navigation item's left and right slots and sets a label as
 * its title view. The title and image setters build a default item and the back setters a back
 * item. All of them pass through the two ButtonItem setters, which wrap the button in a bar item.
 */
#include "app/UINavigationItem+CustomBarButtonItem.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

namespace CustomBarButtonItem {

namespace {

// Each call builds a new bar item, so setting a side again replaces the previous item rather than
// changing it.
std::shared_ptr<ui::BarButtonItem> barItem(const std::shared_ptr<NavBarButtonItem>& button) {
    auto item = std::make_shared<ui::BarButtonItem>();
    item->setCustomView(button->button());
    return item;
}

}  // namespace

void setNewTitle(ui::NavigationItem& item, const std::string& title) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 180, 20});
    label->setBackgroundColor(gfx::Color::clear());
    label->setTag(kTitleLabelTag);
    label->setFont(gfx::Font::systemFont(18));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setText(title);
    item.setTitleView(label);
}

void setLeftItemWithTitle(ui::NavigationItem& item, Action action, const std::string& title) {
    setLeftItemWithButtonItem(item,
                              NavBarButtonItem::defauleItemWithTarget(std::move(action), title));
}

void setLeftItemWithImage(ui::NavigationItem& item, Action action, const std::string& image) {
    setLeftItemWithButtonItem(item,
                              NavBarButtonItem::defauleItemWithImage(std::move(action), image));
}

void setRightItemWithTitle(ui::NavigationItem& item, Action action, const std::string& title) {
    setRightItemWithButtonItem(item,
                               NavBarButtonItem::defauleItemWithTarget(std::move(action), title));
}

void setRightItemWithImage(ui::NavigationItem& item, Action action, const std::string& image) {
    setRightItemWithButtonItem(item,
                               NavBarButtonItem::defauleItemWithImage(std::move(action), image));
}

void setLeftItemWithButtonItem(ui::NavigationItem& item,
                               const std::shared_ptr<NavBarButtonItem>& button) {
    item.setLeftBarButtonItem(barItem(button));
}

void setRightItemWithButtonItem(ui::NavigationItem& item,
                                const std::shared_ptr<NavBarButtonItem>& button) {
    item.setRightBarButtonItem(barItem(button));
}

void setBackItem(ui::NavigationItem& item, Action action) {
    // The one-argument form only forwards with the fixed title.
    setBackItem(item, std::move(action), "返回");
}

void setBackItem(ui::NavigationItem& item, Action action, const std::string& title) {
    // A back item goes into the left slot, so it replaces any left item set before.
    setLeftItemWithButtonItem(item, NavBarButtonItem::backItemWithTarget(std::move(action), title));
}

void setRightItemButtonEnable(ui::NavigationItem& item, bool enable) {
    auto right = item.rightBarButtonItem();
    auto custom = right ? right->customView() : nullptr;
    if (!custom) return;
    // There are three ways to do nothing: no right item, no custom view, or nothing with
    // kButtonTag that is a control, as with a bar item not made by these helpers.
    if (auto button = std::dynamic_pointer_cast<ui::Control>(
            custom->viewWithTag(NavBarButtonItem::kButtonTag)))
        button->setEnabled(enable);
}

}  // namespace CustomBarButtonItem
