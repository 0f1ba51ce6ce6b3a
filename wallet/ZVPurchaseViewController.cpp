#include "wallet/ZVPurchaseViewController.h"

#include "platform/ui/BarItems.h"

ZVPurchaseViewController::ZVPurchaseViewController() {
    setTitle("充值");
}

void ZVPurchaseViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::whiteColor());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("关闭", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto self = weak.lock()) self->dismissViewController(true);
        }));
}
