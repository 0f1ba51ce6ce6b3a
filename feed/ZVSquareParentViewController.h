#pragma once

#include "account/AccountManager.h"
#include "feed/ZVTabRootPlaceholder.h"

// PLACEHOLDER: the square tab's root: its title, an empty list that scrolls to its top for tab
// 0 and the login branch of the sign-in gate; no pages, bell or new-user guide.
class ZVSquareParentViewController : public ZVTabRootPlaceholder, public AccountManagerDelegate {
  public:
    ZVSquareParentViewController() : ZVTabRootPlaceholder("广场", 0) {}
    ~ZVSquareParentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // While nobody is signed in, pushes a new login screen without animation.
    void checkForLogin();
    void onLogout() override;

  private:
    bool observing_ = false;
};
