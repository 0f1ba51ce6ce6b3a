/*
 * Keeps the square tab behind the sign-in gate: on load, on each appearance and on a sign-out it
 * shows the login screen or sends the user back to the square's root.
 */
#include "feed/ZVSquareParentViewController.h"

#include "app/ZVExtensionCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "settings/LoginViewController.h"

ZVSquareParentViewController::~ZVSquareParentViewController() {
    // Unregisters only when the registration in viewDidLoad succeeded.
    if (observing_) zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

void ZVSquareParentViewController::viewDidLoad() {
    ZVTabRootPlaceholder::viewDidLoad();
    // shared_from_this needs the controller to be owned by a shared_ptr by the time its view
    // loads.
    observing_ = zvbus::registerObserver<AccountManagerDelegate>(
        std::dynamic_pointer_cast<ZVObserver>(shared_from_this()));
    checkForLogin();
}

void ZVSquareParentViewController::viewWillAppear(bool animated) {
    ZVTabRootPlaceholder::viewWillAppear(animated);
    checkForLogin();
}

void ZVSquareParentViewController::checkForLogin() {
    if (AccountManager::sharedAccountManager().isLogined()) return;
    auto nav = navigationController();
    if (!nav) return;
    // One login screen is enough: loading and appearing may both ask.
    if (std::dynamic_pointer_cast<LoginViewController>(nav->topViewController())) return;
    nav->pushViewController(std::make_shared<LoginViewController>(), false);
}

void ZVSquareParentViewController::onLogout() {
    // On screen, the login is pushed at once. Otherwise the stack returns to its root and tab 0 is
    // selected, leaving the login to viewWillAppear when the square shows again.
    if (isViewLoaded() && view()->window()) {
        checkForLogin();
        return;
    }
    if (auto nav = navigationController()) nav->popToRootViewController(false);
    if (auto tabs = tabBarController(); tabs && tabs->selectedIndex() != 0)
        tabs->setSelectedIndex(0);
}
