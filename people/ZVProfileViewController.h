/*
 * Declares the profile screen's controller, its menu row kinds and the read-only accessors to
 * every view it builds. The controller serves five roles: base screen, authentication delegate,
 * account observer, table data source and table delegate. myInfo_ is the single record all labels
 * read. arrayData_ is the ordered row list that table row indexes look up. The view members stay
 * null until viewDidLoad builds them, and the hairline stays null outside a navigation controller.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "settings/ZVAuthenticationViewController.h"

class UserInfo;
class ZVRemix;
namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// A personal-centre screen of the signed-in user: a yellow header with
// avatar, nickname, authentication mark and public number, the follows and
// fans counts, and a short menu whose rows push further screens (two more
// while the server feature switch is on). Nothing presents it; it runs in a
// navigation controller. Main thread only.
class ZVProfileViewController : public ZVBaseViewController,
                                public ZVAuthenticationDelegate,
                                public AccountManagerDelegate,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
  public:
    // The kinds of menu rows.
    enum CellType : long {
        // Fixed values held in MenuRow and dispatched by open.
        kAuthentication = 0,
        kTicket = 1,
        kSetting = 2,
        kIncome = 3,
        kRecharge = 4,
        kBindAccount = 5,
        kVideoEdit = 6,
        kSquare = 7,
    };
    // One menu row: its text, the image name it loads, and the kind that decides which screen a
    // tap opens.
    struct MenuRow {
        std::string text;
        std::string image;
        CellType cellType;
    };
    // Every row returns this height, and every section header returns kSectionHeaderHeight.
    static constexpr double kRowHeight = 48;
    static constexpr double kSectionHeaderHeight = 15;

    ZVProfileViewController();
    ~ZVProfileViewController() override;

    // Null while logged out or before a record arrives.
    const std::shared_ptr<UserInfo>& myInfo() const { return myInfo_; }
    const std::vector<MenuRow>& arrayData() const { return arrayData_; }

    // None before the view loads.
    const std::shared_ptr<ui::View>& userInfoSpace() const { return userInfoSpace_; }
    const std::shared_ptr<ui::ImageView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ui::Button>& profileButton() const { return profileButton_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelId() const { return labelId_; }
    const std::shared_ptr<ui::ImageView>& imageAuthenticationView() const {
        return imageAuthenticationView_;
    }
    const std::shared_ptr<ui::View>& relationView() const { return relationView_; }
    const std::shared_ptr<ui::View>& idolSpace() const { return idolSpace_; }
    const std::shared_ptr<ui::View>& fanSpace() const { return fanSpace_; }
    const std::shared_ptr<ui::Label>& labelIdolCount() const { return labelIdolCount_; }
    const std::shared_ptr<ui::Label>& labelFanCount() const { return labelFanCount_; }
    const std::shared_ptr<ui::Label>& labelIdolInfo() const { return labelIdolInfo_; }
    const std::shared_ptr<ui::Label>& labelFanInfo() const { return labelFanInfo_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::View>& navBarHairlineImageView() const { return hairline_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onClickUserInfo();
    void eidtUserInfoAction();
    void fellowListAction();
    void fellowerAction();
    void showError(const foundation::Error& error);
    void updateData();

    // The remix behind "视频编辑": two sample clips one after the other, each
    // with its own sound as the voice, a sound effect and a subtitle.
    static std::shared_ptr<ZVRemix> sampleRemix();

    // ZVAuthenticationDelegate
    void onAuthenticationCommit() override;
    // AccountManagerDelegate
    void onLogin(const std::shared_ptr<UserInfo>& userInfo) override;
    void onLogout() override;
    // Also called after each successful query on appearance. A null argument keeps the current
    // record.
    void userInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) override;

    // ---- Table
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView,
                                                            long section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    void buildHeader(double width);
    void buildCounts(double width);
    void loadAvatar();
    // The value is an optional count, shown as 0 when empty.
    void setCount(const std::shared_ptr<ui::Label>& label, ZVNumberField value,
                  const std::shared_ptr<ui::View>& space);
    void placeUnderAvatar();
    // The authentication row is fixed while the check is waiting or passed.
    static bool authenticationLocked();
    void open(CellType type);
    void push(std::shared_ptr<ui::ViewController> screen);

    // Replaced on login, on query replies and on non-null updates; cleared on logout.
    std::shared_ptr<UserInfo> myInfo_;
    std::vector<MenuRow> arrayData_;
    std::shared_ptr<ui::View> userInfoSpace_;
    std::shared_ptr<ui::ImageView> avatarView_;
    std::shared_ptr<ui::Button> profileButton_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelId_;
    std::shared_ptr<ui::ImageView> imageAuthenticationView_;
    std::shared_ptr<ui::View> relationView_;
    std::shared_ptr<ui::View> idolSpace_;
    std::shared_ptr<ui::View> fanSpace_;
    std::shared_ptr<ui::Label> labelIdolCount_;
    std::shared_ptr<ui::Label> labelFanCount_;
    std::shared_ptr<ui::Label> labelIdolInfo_;
    std::shared_ptr<ui::Label> labelFanInfo_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> hairline_;
    // Keeps the notification-centre registrations made in viewDidLoad for the screen's lifetime.
    std::vector<foundation::NotificationCenter::Token> observations_;
};
