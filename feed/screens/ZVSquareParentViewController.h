#pragma once

#include <memory>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseViewController.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

class ZVMessagesEntryButton;
class ZVSquareViewController;
class ZVTitlePager;

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// The square tab's root: three category grids side by side in a paging
// scroll view under a strip of titles whose colours and indicator follow
// the pages. It turns the cards' notifications into pushes onto its own
// stack, keeps the sign-in gate of the tab (the login screen, or the
// new-user guide on a first start) and shows a dot on the bell while
// notifications are unread. Its bar's right side is the way into the
// messages screen, with the unread count of every conversation.
class ZVSquareParentViewController : public ZVBaseViewController,
                                     public ui::ScrollViewDelegate,
                                     public AccountManagerDelegate,
                                     public ZVMessageManagerDelegate {
  public:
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
    // Pushes a new reward list; no control of the square is bound to it.
    void rewardListAction();
    bool isVisible() const;

    // ---- Messages
    // The one messages screen of the app, pushed by the messages button; the
    // host keeps it. Set before the view loads.
    void setMessagesScreen(std::weak_ptr<ui::ViewController> screen) {
        messagesScreen_ = std::move(screen);
    }
    // Pushes the messages screen over the square, hiding the footer.
    void openMessages();

    // None before the view loads.
    std::shared_ptr<ui::ScrollView> titleScrollView() const;
    std::shared_ptr<ui::ScrollView> contentScrollView() const;
    std::shared_ptr<ui::View> viewSelected() const;
    std::vector<std::shared_ptr<ui::Button>> buttons() const;
    std::shared_ptr<ui::Button> selTitleButton() const;
    const std::vector<std::shared_ptr<ZVSquareViewController>>& squares() const { return squares_; }
    const std::shared_ptr<ui::Button>& bellButton() const { return bell_; }
    const std::shared_ptr<ui::ImageView>& logoView() const { return logo_; }
    const std::shared_ptr<ZVMessagesEntryButton>& messagesButton() const { return messages_; }
    bool isDebug() const { return isDebug_; }

  private:
    void addChildViewControllers();
    void setupBell();
    void setupLogo();
    void setupMessagesEntry();
    void observeNotifications();
    void openChannelNotification(const foundation::Notification& notification);
    void openUserHomeNotification(const foundation::Notification& notification);
    void openRewardDetailNotification(const foundation::Notification& notification);
    void scrollToTopNotification();

    std::unique_ptr<ZVTitlePager> pager_;
    std::vector<std::shared_ptr<ZVSquareViewController>> squares_;
    std::shared_ptr<ui::Button> bell_;
    std::shared_ptr<ui::ImageView> logo_;
    std::shared_ptr<ZVMessagesEntryButton> messages_;
    std::weak_ptr<ui::ViewController> messagesScreen_;
    bool isDebug_ = false;
    bool observing_ = false;
    std::vector<foundation::NotificationCenter::Token> observations_;
};
