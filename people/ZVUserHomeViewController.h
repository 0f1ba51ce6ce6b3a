#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "app/ZVBaseViewController.h"
#include "paid/ZVMembershipManager.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "publish/picker/QamuAssetsPickerController.h"
#include "ui/ZVImageDetailViewController.h"

class UserInfo;
class UserInfoExt;
class ZVAlbumPhotoModel;
class ZVPostModel;
class ZVTagModel;

namespace ui {
class BarButtonItem;
class Button;
class ButtonBadge;
class ProgressHUD;
class ImageView;
class Label;
}  // namespace ui

// The home page of one user: a header (avatar, nickname, ID, sex, profile
// line, counts, signature, and the edit or follow button) over four rows:
// memberships, channel, tags and personal album. One class serves the
// signed-in user's personal centre (the fourth tab, which can edit the tags
// and add and delete album photos) and every user's page pushed from an
// avatar or a name.
//
// Main queue only. Each load asks for one uid; an answer for a uid that is
// no longer the page's is dropped, so a late answer for a former account
// never shows on the own centre.
class ZVUserHomeViewController : public ZVBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public QamuAssetsPickerControllerDelegate,
                                 public ZVImageDetailViewControllerDelegate,
                                 public AccountManagerDelegate,
                                 public ZVMembershipManagerDelegate {
  public:
    using PhotoList = std::vector<std::shared_ptr<ZVAlbumPhotoModel>>;
    using TagList = std::vector<std::shared_ptr<ZVTagModel>>;
    static constexpr std::size_t kMaxAlbumPhotos = 20;
    static constexpr double kHeaderBaseHeight = 102;

    // The signed-in user's own page, for the fourth tab (the tab bar stays).
    static std::shared_ptr<ZVUserHomeViewController> initForMyPersonalCenter();
    // A user's page, pushed over a hidden tab bar.
    static std::shared_ptr<ZVUserHomeViewController> initWithUid(std::optional<long long> uid);

    ZVUserHomeViewController();
    ~ZVUserHomeViewController() override;

    // ---- State
    std::optional<long long> uid() const { return uid_; }
    bool isMyPersonalCenter() const { return myPersonalCenter_; }
    // The own centre, or a page of the signed-in user's id.
    bool isSelf() const;
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    const std::shared_ptr<UserInfoExt>& userInfoExt() const { return userInfoExt_; }
    long long relationship() const { return relationship_; }
    // A follow or unfollow is on its way and its answer has not reached the page.
    bool followInFlight() const { return followInFlight_; }
    const std::shared_ptr<ZVPostModel>& lastPost() const { return lastPost_; }
    bool hasRows() const { return hasRows_; }
    const TagList& arrayUserTags() const { return arrayUserTags_; }
    const PhotoList& arrayAlbumPhoto() const { return arrayAlbumPhoto_; }

    // ---- Views
    const std::shared_ptr<ui::TableView>& tableViewInfo() const { return tableViewInfo_; }
    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::ImageView>& headPicture() const { return headPicture_; }
    const std::shared_ptr<ui::ImageView>& imageViewVip() const { return imageViewVip_; }
    const std::shared_ptr<ui::Label>& labelId() const { return labelId_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::ImageView>& imageViewSexIcon() const { return imageViewSexIcon_; }
    const std::shared_ptr<ui::Label>& labelCity() const { return labelCity_; }
    const std::shared_ptr<ui::Label>& labelFollowerInfo() const { return labelFollowerInfo_; }
    const std::shared_ptr<ui::Label>& labelFollowInfo() const { return labelFollowInfo_; }
    const std::shared_ptr<ui::Label>& labelSign() const { return labelSign_; }
    const std::shared_ptr<ui::Button>& buttonFollow() const { return buttonFollow_; }
    const std::shared_ptr<ui::Button>& buttonDraft() const { return buttonDraft_; }
    const std::shared_ptr<ui::Button>& buttonSetting() const { return buttonSetting_; }
    const std::shared_ptr<ui::ButtonBadge>& draftBadge() const { return draftBadge_; }
    const std::shared_ptr<ZVImageDetailTransitioningDelegate>& imageDetailTransitioningDelegate()
        const {
        return imageDetailTransitioningDelegate_;
    }

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Loading
    void updateView(bool first);
    void updateUserTagAction();
    void setupTopView();
    void updateTopView();
    void updateButtonRelationship();

    // ---- Actions
    void followAction();
    void followerListAction();
    void followListAction();
    void showMembershipsAction();
    void onMembershipAction();
    void editAction();
    void editTagAction();
    void settingAction();
    void draftAction();
    void showHeadPicture();
    void dismissAction();

    // ---- Album (ZVUserHomeViewController+Album.cpp)
    void clickPhotoAction(const foundation::Notification& note);
    void didFinishPickingAsserts(const std::vector<av::LibraryAssetPtr>& assets) override;
    void deleteImage(const std::shared_ptr<ZVImageModel>& model) override;
    // The album form of a picked picture: at most 1024 pixels on the longer
    // side, JPEG of at most 200 KB; empty when the file is not a picture.
    static std::vector<std::uint8_t> albumJpegForAsset(const std::string& path);

    // ---- Bus
    void userInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) override;
    void onLogin(const std::shared_ptr<UserInfo>& userInfo) override;
    // The own centre keeps nothing of the former user.
    void onLogout() override;
    void becomeMembershipForUid(long long uid) override;

    // ---- Table
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewShouldHighlightRowAtIndexPath(ui::TableView& tableView,
                                                const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    struct AlbumAdd;
    std::shared_ptr<ZVUserHomeViewController> self();
    // Loaded and in a window.
    bool isShownNow() const;
    void showError(const std::string& text);
    void setSecondCountLabel(const std::string& format);
    void setFansLabel();
    void layoutHeader(bool substituteEmptySign);
    void addAlbumPhotosFinished(const std::shared_ptr<AlbumAdd>& add);
    void addAlbumPhotosFailed(const std::shared_ptr<AlbumAdd>& add, const std::string& text);
    void refreshDraftBadge();
    // The own centre turned to another account (none when signed out): what
    // the former one loaded goes, and rows show again with the new user's
    // own answers.
    void switchToUser(std::optional<long long> uid);
    // One overlay covers the page while any profile load runs.
    void beginProfileLoad();
    void endProfileLoad();

    std::optional<long long> uid_;
    bool myPersonalCenter_ = false;
    std::shared_ptr<UserInfo> userInfo_;
    std::shared_ptr<UserInfoExt> userInfoExt_;
    long long relationship_ = 0;
    // A follow or unfollow is on its way: further taps are ignored.
    bool followInFlight_ = false;
    std::shared_ptr<ZVPostModel> lastPost_;
    bool hasRows_ = false;
    TagList arrayUserTags_;
    PhotoList arrayAlbumPhoto_;

    std::shared_ptr<ui::TableView> tableViewInfo_;
    std::shared_ptr<ui::View> topView_;
    std::shared_ptr<ui::ImageView> headPicture_;
    std::shared_ptr<ui::ImageView> imageViewVip_;
    std::shared_ptr<ui::Label> labelId_;
    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::ImageView> imageViewSexIcon_;
    std::shared_ptr<ui::Label> labelCity_;
    std::shared_ptr<ui::Label> labelFollowerInfo_;
    std::shared_ptr<ui::Label> labelSeparator_;
    std::shared_ptr<ui::Label> labelFollowInfo_;
    std::shared_ptr<ui::Label> labelSign_;
    std::shared_ptr<ui::Button> buttonFollow_;
    std::shared_ptr<ui::Button> buttonDraft_;
    std::shared_ptr<ui::Button> buttonSetting_;
    std::shared_ptr<ui::ButtonBadge> draftBadge_;
    std::shared_ptr<ZVImageDetailTransitioningDelegate> imageDetailTransitioningDelegate_;
    std::vector<foundation::NotificationCenter::Token> observations_;
    std::shared_ptr<ui::ProgressHUD> loadOverlay_;
    int profileLoads_ = 0;
};
