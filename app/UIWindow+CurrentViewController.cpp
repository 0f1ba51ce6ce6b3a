/*
 * Follows a window's root controller down to the one on screen, by recursion. Stacks and tab
 * controllers are descended into before any presentation is checked. A null controller at any step
 * gives null, and a plain screen with nothing presented is itself the answer.
 */
#include "app/UIWindow+CurrentViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

std::shared_ptr<ui::ViewController> visibleViewController(const ui::Window& window) {
    return getVisibleViewControllerFrom(window.rootViewController());
}

std::shared_ptr<ui::ViewController> getVisibleViewControllerFrom(
    const std::shared_ptr<ui::ViewController>& vc) {
    if (!vc) return nullptr;
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc))
        return getVisibleViewControllerFrom(nav->visibleViewController());
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(vc))
        return getVisibleViewControllerFrom(tabs->selectedViewController());
    if (auto presented = vc->presentedViewController())
        return getVisibleViewControllerFrom(presented);
    return vc;
}
