/*
 * Sets up the every-reward screen: its title, a bar button that pushes the new-reward screen, and
 * ZVRewardCell as the row class registered under the card identifier.
 */
#include "paid/ZVRewardViewController.h"

#include "paid/ZVNewRewardViewController.h"
#include "paid/ZVRewardCell.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"

void ZVRewardViewController::viewDidLoad() {
    setTitle("悬赏");
    // The bar item's closure holds only a weak reference, so the item does not keep this
    // controller alive.
    std::weak_ptr<ZVRewardViewController> weak =
        std::static_pointer_cast<ZVRewardViewController>(shared_from_this());
    // Bar images draw in their own colours.
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withImage(
        gfx::Image::named("reward_smalladd"), ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->newRewardAction();
        }));
    // Base setup runs after the bar item is in place.
    ZVRewardPagingViewController::viewDidLoad();
}

void ZVRewardViewController::registerRows(ui::TableView& tableView) {
    tableView.registerClass<ZVRewardCell>(ZVRewardCardCell::kReuseIdentifier);
}

void ZVRewardViewController::newRewardAction() {
    // Without a navigation controller the tap does nothing.
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVNewRewardViewController>(), true);
}
