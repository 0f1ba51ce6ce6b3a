#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/NavBarButtonItem.h"
#include "platform/ui/BarItems.h"

// Bar items whose custom view is the button of a NavBarButtonItem, and the
// app's title label.
namespace CustomBarButtonItem {

using Action = NavBarButtonItem::Action;
constexpr int kTitleLabelTag = 99901;

// A 180 × 20 white 18-point centred label as the title view.
void setNewTitle(ui::NavigationItem& item, const std::string& title);
void setLeftItemWithTitle(ui::NavigationItem& item, Action action, const std::string& title);
void setLeftItemWithImage(ui::NavigationItem& item, Action action, const std::string& image);
void setRightItemWithTitle(ui::NavigationItem& item, Action action, const std::string& title);
void setRightItemWithImage(ui::NavigationItem& item, Action action, const std::string& image);
void setLeftItemWithButtonItem(ui::NavigationItem& item,
                               const std::shared_ptr<NavBarButtonItem>& button);
void setRightItemWithButtonItem(ui::NavigationItem& item,
                                const std::shared_ptr<NavBarButtonItem>& button);
// A back item titled "返回", or with the given title.
void setBackItem(ui::NavigationItem& item, Action action);
void setBackItem(ui::NavigationItem& item, Action action, const std::string& title);
// Enables the right item's button when the right item is one made here.
void setRightItemButtonEnable(ui::NavigationItem& item, bool enable);

}  // namespace CustomBarButtonItem
