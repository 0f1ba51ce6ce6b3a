/*
 * Gives each of the app's full screens its background colour when the view loads, and on each
 * appearance hides the navigation bar's hairline and, for screens pushed with
 * hidesBottomBarWhenPushed, slides the custom footer away.
 */
#include "app/ZVBaseViewController.h"

#include "app/ZVHelp.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "ui/UIColor+Hex.h"

void ZVBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
}

void ZVBaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Checked on every appearance, since the bar belongs to the navigation controller and not to
    // this screen.
    if (auto nav = navigationController()) {
        if (auto hairline = ZVHelp::findHairlineImageViewUnder(nav->navigationBar()))
            hairline->setHidden(true);
    }
    if (hidesBottomBarWhenPushed()) {
        // The cast lets any other tab controller pass through untouched.
        if (auto* footer = dynamic_cast<ZVTabBarFooterController*>(tabBarController().get()))
            footer->setTabBarHidden(true, true);
    }
}
