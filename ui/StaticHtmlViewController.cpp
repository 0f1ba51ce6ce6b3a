#include "ui/StaticHtmlViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace {

// The app's tab bar, when the window's root is the tab shell and shows it.
bool appTabBarVisible() {
    auto window = ui::Application::shared().keyWindow();
    auto tabs = window
                    ? std::dynamic_pointer_cast<ui::TabBarController>(window->rootViewController())
                    : nullptr;
    return tabs && !tabs->tabBar()->isHidden() && tabs->tabBar()->window();
}

}  // namespace

StaticHtmlViewController::StaticHtmlViewController(std::string url, std::string title)
    : url_(std::move(url)), titleForVC_(std::move(title)) {
    setHidesBottomBarWhenPushed(true);
    // The page lies under the navigation bar, not behind it.
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

void StaticHtmlViewController::viewDidLoad() {
    setTitle(titleForVC_);
    ui::Application::shared().setStatusBarHidden(false);
    auto nav = navigationController();
    // The bar keeps its own background: a clear colour on the phone's bar
    // still shows the bar, here it would show the window behind it.
    if (nav) nav->setNavigationBarHidden(false);
    view()->setBackgroundColor(gfx::Color::rgba(244 / 255.0, 244 / 255.0, 244 / 255.0, 1));

    const gfx::Size screen = ui::Screen::main().bounds().size;
    double height = screen.height;
    if (appTabBarVisible()) height = screen.height - 50;
    if (nav && !nav->isNavigationBarHidden()) height = screen.height - 64;
    webView_ = std::make_shared<ui::WebView>(gfx::Rect{0, 0, screen.width, height});
    webView_->setScalesPageToFit(true);
    webView_->setAllowsInlineMediaPlayback(true);
    webView_->setMediaPlaybackRequiresUserAction(false);
    webView_->loadRequest(url_);
    view()->addSubview(webView_);
}

void StaticHtmlViewController::viewDidAppear(bool) {
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void StaticHtmlViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}
