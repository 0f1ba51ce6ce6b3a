#pragma once

#include <memory>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseViewController.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

class ZVSquareViewController;

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// The square tab's root: three category grids side by side in a paging
// scroll view under a strip of titles whose colours and indicator follow
// the pages. It turns the cards' notifications into pushes onto its own
// stack, keeps the sign-in gate of the tab (the login screen, or the
// new-user guide on a first start) and shows a dot on the bell while
// notifications are unread.
class ZVSquareParentViewController : public ZVBaseViewController,
                                     public ui::ScrollViewDelegate,
                                     public AccountManagerDelegate,
                                     public ZVMessageManagerDelegate {
  public:
    // Title strip and pager geometry.
    static constexpr double kTitleTop = 2;
    static constexpr double kTitleHeight = 37.5;

    ZVSquareParentViewController();
    ~ZVSquareParentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Pages
    void chick(ui::Button& button);
    void selTitleBtn(ui::Button& button);
    void setUpOneChildViewController(std::size_t index);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // ---- Gate, bell and navigation
    void checkForLogin();
    void onLogout() override;
    void onNotifyShowCount(std::int64_t count) override;
    void searchPeopleAction();
    bool isVisible() const;

    const std::shared_ptr<ui::ScrollView>& titleScrollView() const { return titleScrollView_; }
    const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<ui::View>& viewSelected() const { return viewSelected_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    std::shared_ptr<ui::Button> selTitleButton() const { return selTitleButton_.lock(); }
    const std::vector<std::shared_ptr<ZVSquareViewController>>& squares() const { return squares_; }
    const std::shared_ptr<ui::Button>& bellButton() const { return bell_; }
    const std::shared_ptr<ui::ImageView>& logoView() const { return logo_; }
    bool isDebug() const { return isDebug_; }

  private:
    void setupTitleScrollView();
    void setupContentScrollView();
    void addChildViewControllers();
    void setupTitle();
    void setupBell();
    void setupLogo();
    void observeNotifications();
    double titleWidth(ui::Button& button) const;
    void openChannelNotification(const foundation::Notification& notification);
    void openUserHomeNotification(const foundation::Notification& notification);
    void openRewardDetailNotification(const foundation::Notification& notification);
    void scrollToTopNotification();

    std::shared_ptr<ui::ScrollView> titleScrollView_;
    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<ui::View> viewSelected_;
    std::weak_ptr<ui::Button> selTitleButton_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::vector<std::shared_ptr<ZVSquareViewController>> squares_;
    std::shared_ptr<ui::Button> bell_;
    std::shared_ptr<ui::ImageView> logo_;
    bool isDebug_ = false;
    bool observing_ = false;
    std::vector<foundation::NotificationCenter::Token> observations_;
};
