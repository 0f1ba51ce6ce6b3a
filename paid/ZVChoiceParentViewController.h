#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/AccountModel.h"
#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

class ZVChoiceViewController;
class ZVTitlePager;
namespace ui {
class Button;
}

// One user's paid content in two paged tabs, photo sets then videos: in the
// normal mode that user's featured posts, in the unlocked-only mode the posts
// of that user the viewer has unlocked. The title reads "<nickname>的精选" in
// both modes. The lists' cells only post what to open; the screen opens it
// while it is visible, so of stacked instances only the top one answers.
class ZVChoiceParentViewController : public ZVBaseViewController, public ui::ScrollViewDelegate {
  public:
    ZVChoiceParentViewController(ZVNumberField uid, std::string nickName, bool unlockedOnly);
    ~ZVChoiceParentViewController() override;

    const ZVNumberField& uid() const { return uid_; }
    const std::string& nickName() const { return nickName_; }
    bool unlockedOnly() const { return unlockedOnly_; }

    void viewDidLoad() override;

    // ---- Tabs
    void chick(ui::Button& button);
    void selTitleBtn(ui::Button& button);
    void setUpOneChildViewController(std::size_t index);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void unlockedChoiceListAction();
    // Its view is loaded and in a window.
    bool isVisible() const;

    // In tab order (photo sets, videos); empty before the view loads.
    const std::vector<std::shared_ptr<ZVChoiceViewController>>& choices() const { return choices_; }
    // None before the view loads.
    std::shared_ptr<ui::ScrollView> titleScrollView() const;
    std::shared_ptr<ui::ScrollView> contentScrollView() const;
    std::shared_ptr<ui::View> viewSelected() const;
    std::shared_ptr<ui::Button> selTitleButton() const;
    std::vector<std::shared_ptr<ui::Button>> buttons() const;

  private:
    void observeNotifications();
    void playVideoNotification(const foundation::Notification& notification);
    void openAlbumDetailNotification(const foundation::Notification& notification);
    void scrollToTopNotification();

    ZVNumberField uid_;
    std::string nickName_;
    bool unlockedOnly_;
    std::unique_ptr<ZVTitlePager> pager_;
    std::vector<std::shared_ptr<ZVChoiceViewController>> choices_;
    std::vector<foundation::NotificationCenter::Token> observations_;
};
