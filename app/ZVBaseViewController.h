#pragma once

#include "platform/ui/ViewController.h"

// A tab controller that draws its own footer and can slide it away.
class ZVTabBarFooterController {
  public:
    virtual ~ZVTabBarFooterController() = default;
    virtual void setTabBarHidden(bool hidden, bool animated) = 0;
};

// The base of the app's full screens: one background colour, a navigation
// bar without its hairline, the custom footer hidden for screens pushed with
// hidesBottomBarWhenPushed, light status-bar text.
class ZVBaseViewController : public ui::ViewController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    ui::StatusBarStyle preferredStatusBarStyle() const override {
        return ui::StatusBarStyle::LightContent;
    }
};
