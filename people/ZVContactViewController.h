#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "people/ZVPagedUsers.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/TableView.h"
#include "ui/ZVPopMenuView.h"

class Story;
class UserRecommendListServerModel;
class UserRecommendServerModel;
class ZVRefreshFooter;
class ZVRefreshHeader;

// A people screen for the signed-in user: under "    热门推荐" the users the
// server recommends, paged, with pull-down refresh and pull-up loading; a tap
// opens the user's home page. It also holds the entries of a pop-up menu
// (which it never shows itself) and their handler, the photo choice behind
// "照片", and the callbacks of a story editor. Nothing presents it; it runs
// inside a navigation controller. Main thread only.
class ZVContactViewController : public ZVBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ZVPopMenuViewDelegate,
                                public ui::ActionSheetDelegate,
                                public ui::ImagePickerControllerDelegate {
  public:
    using UserPtr = std::shared_ptr<UserRecommendServerModel>;
    using StoryPtr = std::shared_ptr<Story>;
    static constexpr long long kPageSize = 20;
    static constexpr double kRowHeight = 100;
    static constexpr double kHeaderHeight = 34;
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kHeaderText = "    热门推荐";

    ZVContactViewController();
    ~ZVContactViewController() override;

    const std::vector<UserPtr>& userRecommendList() const { return userRecommendList_.items(); }
    const ZVPagedUsers& pages() const { return userRecommendList_; }
    const std::optional<std::string>& context() const { return context_; }
    // The pop-up menu's entries; empty before the view loads.
    const std::vector<ZVPopMenuItem>& menus() const { return menus_; }
    // The place for a shown pop-up menu; the screen never fills it.
    const std::shared_ptr<ZVPopMenuView>& menuView() const { return menuView_; }

    // None before the view loads.
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZVRefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ZVRefreshFooter>& refreshFooter() const { return footer_; }
    // The photo choice while it is shown.
    const std::shared_ptr<ui::ActionSheet>& photoSheet() const { return photoSheet_; }

    void viewDidLoad() override;
    void loadNewData();
    void loadMoreData();

    void showMenuAction() {}
    void searchPeopleAction();
    void selectPhotoAction();
    void updateRelationShipAction(const foundation::Notification& notification);

    void storyEditFinished(const StoryPtr& story);
    void storyEditDelete(const StoryPtr& story);
    void storyUpload(const StoryPtr& story);

    // ---- Table
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                                            long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                              long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

    // ---- Menu, photo sheet and picker
    void popMenuViewDidSelectedMenuAtIndex(ZVPopMenuView& menu, long index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController& picker, const ui::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;

  private:
    void load(bool more);
    void apply(const ZVPagedUsers::Request& request, bool more,
               const UserRecommendListServerModel& page);
    void removeOverlay();
    void push(std::shared_ptr<ui::ViewController> screen);

    ZVPagedUsers userRecommendList_ = makePagedUsers();
    std::optional<std::string> context_;
    std::vector<ZVPopMenuItem> menus_;
    std::shared_ptr<ZVPopMenuView> menuView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ZVRefreshHeader> header_;
    std::shared_ptr<ZVRefreshFooter> footer_;
    std::shared_ptr<ui::ActionSheet> photoSheet_;
};
