/*
 * Runs the user home page. It shows a header with the avatar, ID, nickname, city, counts and
 * signature, and a table whose four rows are membership, latest post, tags and album. Each load
 * asks for the profile, the album and the tags of the uid shown at that moment. Every answer is
 * dropped if the page has since switched to another uid. Row cells talk back through
 * notification-center posts and the page listens on the bus for account, membership and
 * image-detail events. The own personal centre follows the signed-in account through
 * viewWillAppear, onLogin and onLogout, all of which funnel into switchToUser and updateView.
 */
#include "people/ZVUserHomeViewController.h"

#include <algorithm>

#include "account/AccountRequestOperator.h"
#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "camera/ZVDraftViewController.h"
#include "camera/ZVRemixManager.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelViewController.h"
#include "media/UIImageView+ZorCache.h"
#include "paid/ZVBuyMembershipResultViewController.h"
#include "paid/ZVBuyMembershipViewController.h"
#include "paid/ZVMembershipModel.h"
#include "paid/ZVMyMembershipListViewController.h"
#include "paid/ZVUserHomeMembershipTableViewCell.h"
#include "people/UserInfoExt.h"
#include "people/ZVAlbumPhotoModel.h"
#include "people/ZVFellowListViewController.h"
#include "people/ZVUserHomeChannelTableViewCell.h"
#include "people/ZVUserHomePhotoTableViewCell.h"
#include "people/ZVUserHomeTagTableViewCell.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Saturating.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/SettingViewController.h"
#include "settings/ZVEditUserInfoViewController.h"
#include "settings/ZVEditUserTagViewController.h"
#include "settings/ZVTagModel.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVErrorTipView.h"

namespace {

// The text column starts right of the avatar: 12 + 66 + 12 = 90.
constexpr double kAvatarSide = 66, kEdge = 12, kTextLeft = kEdge + kAvatarSide + kEdge;
// A nickname for this uid is drawn in a different colour in setupTopView.
constexpr long long kSpecialUid = 10000;
constexpr const char* kGrey = "7e7e7e";
constexpr const char* kUpdateUserTagSuccess = "updateUserTagSuccess";
constexpr const char* kChangeRelationship = "changeRelationship";

// A missing count shows as "0".
std::string countText(const ZVNumberField& n) {
    return std::to_string(n.value_or(0));
}

std::shared_ptr<ui::Label> makeLabel(double size, const char* color) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(colorWithHexColorString(color, 1));
    return label;
}

// Turns on user interaction on the view and attaches a tap recognizer that runs the action.
void onTap(const std::shared_ptr<ui::View>& view, std::function<void()> action) {
    view->setUserInteractionEnabled(true);
    view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::GestureRecognizer::Action([action](ui::GestureRecognizer&) { action(); })));
}

}  // namespace

ZVUserHomeViewController::ZVUserHomeViewController() {
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

// Undoes the three bus registrations made in viewDidLoad.
ZVUserHomeViewController::~ZVUserHomeViewController() {
    zvbus::unregisterObserver<ZVImageDetailViewControllerDelegate>(this);
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
    zvbus::unregisterObserver<ZVMembershipManagerDelegate>(this);
}

// uid_ is not set here; viewDidLoad takes it from the signed-in account.
std::shared_ptr<ZVUserHomeViewController> ZVUserHomeViewController::initForMyPersonalCenter() {
    auto page = std::make_shared<ZVUserHomeViewController>();
    page->myPersonalCenter_ = true;
    page->setTitle("个人中心");
    return page;
}

// A page for a given uid hides the bottom bar when pushed.
std::shared_ptr<ZVUserHomeViewController> ZVUserHomeViewController::initWithUid(
    std::optional<long long> uid) {
    auto page = std::make_shared<ZVUserHomeViewController>();
    page->uid_ = uid;
    page->setHidesBottomBarWhenPushed(true);
    return page;
}

// Valid only while the page is owned by a shared_ptr, as both factories arrange.
std::shared_ptr<ZVUserHomeViewController> ZVUserHomeViewController::self() {
    return std::static_pointer_cast<ZVUserHomeViewController>(shared_from_this());
}

// On the own centre this is always true. Otherwise the page's uid must equal the signed-in user's,
// and a page with no uid is never the user's own.
bool ZVUserHomeViewController::isSelf() const {
    if (myPersonalCenter_) return true;
    if (!uid_) return false;
    return uid_ == AccountManager::sharedAccountManager().currentUserid();
}

// True only when the view is loaded and in a window. Notification and navigation handlers use it
// so a page left behind in the stack does nothing.
bool ZVUserHomeViewController::isShownNow() const {
    auto v = viewIfLoaded();
    return v && v->window() != nullptr;
}

// ---- Life cycle

void ZVUserHomeViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto me = self();
    std::weak_ptr<ZVUserHomeViewController> weak = me;
    if (myPersonalCenter_) {
        // The own centre shows whoever is signed in when the view loads.
        uid_ = AccountManager::sharedAccountManager().currentUserid();
        setTitle("个人中心");
    }
    arrayAlbumPhoto_.clear();

    auto& center = foundation::NotificationCenter::defaultCenter();
    // Every observer holds the page weakly and is kept in observations_, so the page is not kept
    // alive by the notification center.
    observations_.push_back(
        center.addObserver(ZVUserHomeTagTableViewCell::kOpenEditTag, {}, [weak](const auto&) {
            if (auto page = weak.lock()) page->editTagAction();
        }));
    observations_.push_back(center.addObserver(ZVUserHomePhotoTableViewCell::kPhotoClick, {},
                                               [weak](const foundation::Notification& note) {
                                                   if (auto page = weak.lock())
                                                       page->clickPhotoAction(note);
                                               }));
    observations_.push_back(center.addObserver(kUpdateUserTagSuccess, {}, [weak](const auto&) {
        if (auto page = weak.lock()) page->updateUserTagAction();
    }));
    // Registered with the page itself. The destructor unregisters by pointer.
    zvbus::registerObserver<ZVImageDetailViewControllerDelegate>(me);
    zvbus::registerObserver<AccountManagerDelegate>(me);
    zvbus::registerObserver<ZVMembershipManagerDelegate>(me);

    auto nav = navigationController();
    // Presented means the page is the root of a presented navigation controller, or is presented
    // with no navigation controller. Only then does it get a back button that dismisses.
    const bool presented =
        nav ? (nav->presentingViewController() && !nav->viewControllers().empty() &&
               nav->viewControllers().front().get() == this)
            : presentingViewController() != nullptr;
    if (presented) {
        navigationItem().setLeftBarButtonItem(
            ui::BarButtonItem::withTitle("返回", ui::BarButtonItem::Style::Done, [weak] {
                if (auto page = weak.lock()) page->dismissAction();
            }));
    }
    // On the own centre the draft button set below replaces that back button as the left item.
    if (myPersonalCenter_) {
        buttonSetting_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, 44, 44});
        buttonSetting_->setImage(gfx::Image::named("mine_icon_setting"));
        buttonSetting_->addTarget(
            [weak](ui::Control&) {
                if (auto page = weak.lock()) page->settingAction();
            },
            ui::ControlEvents::TouchUpInside);
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(buttonSetting_));
        buttonDraft_ = std::make_shared<ui::Button>(gfx::Rect{0, 0, 44, 44});
        buttonDraft_->setImage(gfx::Image::named("mine_icon_draft"));
        buttonDraft_->addTarget(
            [weak](ui::Control&) {
                if (auto page = weak.lock()) page->draftAction();
            },
            ui::ControlEvents::TouchUpInside);
        // The badge hides at "0"; refreshDraftBadge fills in the real count.
        draftBadge_ = ui::ButtonBadge::attach(*buttonDraft_);
        draftBadge_->setFont(gfx::Font::systemFont(8));
        draftBadge_->setFillColor(colorWithHexColorString("eb6100", 1));
        draftBadge_->setPadding(2);
        draftBadge_->setShouldHideAtZero(true);
        draftBadge_->setOrigin({25, 14});
        draftBadge_->setValue("0");
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(buttonDraft_));
    }

    // The table fills the view and resizes with it.
    tableViewInfo_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    tableViewInfo_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                        ui::Autoresizing::FlexibleHeight);
    tableViewInfo_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableViewInfo_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableViewInfo_->setEstimatedRowHeight(50);
    // The four identifiers match the dequeues in tableViewCellForRowAtIndexPath.
    tableViewInfo_->registerClass<ZVUserHomeMembershipTableViewCell>(
        ZVUserHomeMembershipTableViewCell::kIdentifier);
    tableViewInfo_->registerClass<ZVUserHomeChannelTableViewCell>(
        ZVUserHomeChannelTableViewCell::kIdentifier);
    tableViewInfo_->registerClass<ZVUserHomeTagTableViewCell>(
        ZVUserHomeTagTableViewCell::kIdentifier);
    tableViewInfo_->registerClass<ZVUserHomePhotoTableViewCell>(
        ZVUserHomePhotoTableViewCell::kIdentifier);
    tableViewInfo_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableViewInfo_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    view()->addSubview(tableViewInfo_);

    // The first load builds the header once the profile arrives.
    updateView(true);
    kits::Analytics::shared().event("Page_personal");
}

void ZVUserHomeViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    if (!myPersonalCenter_) return;
    const auto current = AccountManager::sharedAccountManager().currentUserid();
    // Acts only when a user with a positive id is signed in and differs from the page's. If the
    // page showed 5 and 8 is now signed in, it switches and reloads. When nobody is signed in,
    // nothing happens here.
    if (current.value_or(0) >= 1 && current != uid_) {
        switchToUser(current);
        updateView(false);
    }
}

// Drops everything tied to the old user. hasRows_ false makes the table empty until a profile
// answer arrives. Clearing topView_ makes the next answer build the header again through
// setupTopView. Before the view loads there is no table, so it stops after resetting the state.
void ZVUserHomeViewController::switchToUser(std::optional<long long> uid) {
    uid_ = uid;
    userInfo_ = nullptr;
    userInfoExt_ = nullptr;
    lastPost_ = nullptr;
    relationship_ = 0;
    hasRows_ = false;
    arrayUserTags_.clear();
    arrayAlbumPhoto_.clear();
    if (!tableViewInfo_) return;
    // The header is built again from the new user's record.
    tableViewInfo_->setTableHeaderView(nullptr);
    topView_ = nullptr;
    tableViewInfo_->reloadData();
}

// ---- Loading

void ZVUserHomeViewController::beginProfileLoad() {
    // Loads are counted, and only the first one shows the overlay.
    if (profileLoads_++ == 0) loadOverlay_ = ui::ProgressHUD::showHUDAddedTo(view(), true);
}

void ZVUserHomeViewController::endProfileLoad() {
    // Ignores an end with no load open. The overlay goes only when the count reaches 0: with two
    // loads open, the first end takes it from 2 to 1 and keeps the overlay.
    if (profileLoads_ == 0 || --profileLoads_ > 0 || !loadOverlay_) return;
    loadOverlay_->setRemoveFromSuperViewOnHide(true);
    loadOverlay_->hide(true);
    loadOverlay_ = nullptr;
}

void ZVUserHomeViewController::updateView(bool first) {
    beginProfileLoad();
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    // The uid is captured so answers for an earlier uid can be recognised and dropped.
    const auto asked = uid_;
    ZVUserInfoManager::sharedInstance().queryUserInfoByUid(
        asked,
        [weak, asked, first](std::shared_ptr<UserInfo> info, std::shared_ptr<UserInfoExt> ext) {
            auto page = weak.lock();
            if (!page) return;
            // The load is ended before the uid check, so a stale answer still balances
            // beginProfileLoad.
            page->endProfileLoad();
            if (page->uid_ != asked) return;
            page->lastPost_ = ext ? ext->lastPost : nullptr;
            page->userInfo_ = info;
            page->userInfoExt_ = ext;
            page->relationship_ = ext ? ext->relationship : 0;
            // From here the table shows its four rows.
            page->hasRows_ = true;
            // A header missing after a failed first load is built now.
            if (first || !page->topView_)
                page->setupTopView();
            else
                page->updateTopView();
            page->tableViewInfo_->reloadData();
        },
        [weak](const foundation::Error&) {
            if (auto page = weak.lock()) page->endProfileLoad();
        });
    // The album request has no failure handler. A failed fetch leaves the current list.
    AccountRequestOperator::getPersonalAlbumPhoto(
        asked,
        [weak, asked](AccountRequestOperator::AlbumList photos) {
            auto page = weak.lock();
            if (!page || page->uid_ != asked) return;
            page->arrayAlbumPhoto_ = std::move(photos);
            page->tableViewInfo_->reloadData();
        },
        nullptr);
    // Tags are fetched as part of every load.
    updateUserTagAction();
}

void ZVUserHomeViewController::updateUserTagAction() {
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    // The same uid guard as in updateView applies to both tag answers.
    const auto asked = uid_;
    AccountRequestOperator::getUserTagsForUid(
        asked,
        [weak, asked](AccountRequestOperator::TagList tags) {
            auto page = weak.lock();
            if (!page || page->uid_ != asked) return;
            page->arrayUserTags_ = std::move(tags);
            page->tableViewInfo_->reloadData();
        },
        [weak, asked](const foundation::Error& error) {
            auto page = weak.lock();
            if (!page || page->uid_ != asked) return;
            page->showError(error.text);
        });
}

void ZVUserHomeViewController::showError(const std::string& text) {
    auto tip = std::make_shared<ZVErrorTipView>();
    tip->show(text, *view());
}

// The count is followed by two spaces and the fan label.
void ZVUserHomeViewController::setFansLabel() {
    labelFollowerInfo_->setText(countText(userInfo_ ? userInfo_->followersCount : std::nullopt) +
                                "  粉丝");
}

// The user's own page shows how many they follow. Anyone else's shows likes received, after the
// given separator.
void ZVUserHomeViewController::setSecondCountLabel(const std::string& separator) {
    if (isSelf()) {
        labelFollowInfo_->setText(countText(userInfo_ ? userInfo_->followsCount : std::nullopt) +
                                  " 关注");
    } else {
        labelFollowInfo_->setText(countText(userInfo_ ? userInfo_->likedCount : std::nullopt) +
                                  separator + "点赞");
    }
}

void ZVUserHomeViewController::setupTopView() {
    const double width = view()->bounds().width();
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    // Starts at the base height; layoutHeader adds the signature's height.
    topView_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, kHeaderBaseHeight});
    topView_->setBackgroundColor(gfx::Color::whiteColor());

    headPicture_ =
        std::make_shared<ui::ImageView>(gfx::Rect{kEdge, kEdge, kAvatarSide, kAvatarSide});
    headPicture_->setClipsToBounds(true);
    headPicture_->setContentMode(ui::ContentMode::ScaleAspectFill);
    headPicture_->layer()->setCornerRadius(kAvatarSide / 2);
    onTap(headPicture_, [weak] {
        if (auto page = weak.lock()) page->showHeadPicture();
    });
    topView_->addSubview(headPicture_);
    imageViewVip_ = std::make_shared<ui::ImageView>(
        gfx::Rect{kEdge + kAvatarSide - 16, kEdge + kAvatarSide - 16, 16, 16});
    imageViewVip_->setImage(gfx::Image::named("vip"));
    // The VIP badge shows only for a loaded profile marked VIP.
    imageViewVip_->setHidden(!(userInfo_ && userInfo_->isVip));
    topView_->addSubview(imageViewVip_);

    labelId_ = makeLabel(10, "7E7E7E");
    topView_->addSubview(labelId_);
    labelNickName_ = makeLabel(16, "191919");
    if (uid_ == kSpecialUid) labelNickName_->setTextColor(colorWithHexColorString("E75D59", 1));
    topView_->addSubview(labelNickName_);
    imageViewSexIcon_ = std::make_shared<ui::ImageView>();
    topView_->addSubview(imageViewSexIcon_);
    labelCity_ = makeLabel(12, kGrey);
    topView_->addSubview(labelCity_);
    labelFollowerInfo_ = makeLabel(12, kGrey);
    onTap(labelFollowerInfo_, [weak] {
        if (auto page = weak.lock()) page->followerListAction();
    });
    topView_->addSubview(labelFollowerInfo_);
    labelSeparator_ = makeLabel(12, kGrey);
    labelSeparator_->setText("  |  ");
    topView_->addSubview(labelSeparator_);
    labelFollowInfo_ = makeLabel(12, kGrey);
    // Only the user's own page makes the follow count open a list. The fan count opens one on
    // every page.
    if (isSelf()) {
        onTap(labelFollowInfo_, [weak] {
            if (auto page = weak.lock()) page->followListAction();
        });
    }
    topView_->addSubview(labelFollowInfo_);
    labelSign_ = makeLabel(14, kGrey);
    labelSign_->setNumberOfLines(0);
    topView_->addSubview(labelSign_);

    buttonFollow_ = std::make_shared<ui::Button>();
    topView_->addSubview(buttonFollow_);
    // There are three headers. The own centre gets an edit-profile button. The user's own page
    // opened by uid gets a hidden button and the nickname as title. Anyone else's gets a follow
    // button.
    if (myPersonalCenter_) {
        buttonFollow_->setFrame({width - kEdge - 75, kEdge, 75, 37});
        buttonFollow_->setImage(gfx::Image::named("up_info_edit"));
        buttonFollow_->addTarget(
            [weak](ui::Control&) {
                if (auto page = weak.lock()) page->editAction();
            },
            ui::ControlEvents::TouchUpInside);
    } else if (isSelf()) {
        setTitle(userInfo_ ? userInfo_->nickName.value_or("") : "");
        buttonFollow_->setFrame({width - kEdge - 64, kEdge, 64, 39});
        buttonFollow_->setHidden(true);
    } else {
        buttonFollow_->setFrame({width - kEdge - 64, kEdge, 64, 39});
        // The look before any answer; values other than 0, 1 and 2 keep it.
        buttonFollow_->setImage(gfx::Image::named("up_follow"));
        buttonFollow_->addTarget(
            [weak](ui::Control&) {
                if (auto page = weak.lock()) page->followAction();
            },
            ui::ControlEvents::TouchUpInside);
        // Also posts kChangeRelationship with the current relationship.
        updateButtonRelationship();
        setTitle(userInfo_ ? userInfo_->nickName.value_or("") : "");
    }
    // Fills the texts and sets the header's height. The true argument puts a space in an empty
    // signature.
    layoutHeader(true);
}

void ZVUserHomeViewController::updateTopView() {
    // Nothing to refresh before the header exists; updateView builds it then.
    if (!topView_) return;
    layoutHeader(false);
}

// Fills and places the header's texts; the first build shows " " for an
// empty signature, later refreshes leave it empty.
void ZVUserHomeViewController::layoutHeader(bool substituteEmptySign) {
    const double width = view()->bounds().width();
    const auto& info = userInfo_;
    const auto avatar = ZVHelp::imageUrl150_150(info ? info->avatarUrl : std::nullopt);
    // No avatar, or one that fails, keeps the placeholder rather than nothing.
    zor_setImageWithURLKeepingPlaceholder(headPicture_, avatar.value_or(""),
                                          gfx::Image::named("headpic_defult"), nullptr);

    labelId_->setText("ID · " + (info && info->dNo ? std::to_string(*info->dNo) : std::string()));
    // Sized to its text, then centred under the avatar, 4 points below it.
    labelId_->setFrame({0, 0, kAvatarSide + 2 * kEdge, 0});
    labelId_->sizeToFit();
    labelId_->setCenter(
        {kEdge + kAvatarSide / 2, kEdge + kAvatarSide + 4 + labelId_->frame().height() / 2});

    // The nickname stops at the header button (or, hidden, at the margin).
    const double limit =
        buttonFollow_->isHidden() ? width - kEdge : buttonFollow_->frame().minX() - 4;
    auto sexImage =
        gfx::Image::named(info && info->sex.value_or(0) != 0 ? "mine_boy" : "mine_girl");
    const gfx::Size sexSize = sexImage ? sexImage->size() : gfx::Size{14, 14};
    imageViewSexIcon_->setImage(sexImage);
    labelNickName_->setText(info ? info->nickName.value_or("") : "");
    labelNickName_->setFrame({kTextLeft, kEdge + 4, 0, 0});
    labelNickName_->sizeToFit();
    auto nick = labelNickName_->frame();
    // With a 375-point view, a button at x 299 gives a limit of 295. A 14-point sex icon then caps
    // the nickname at 295 − 5 − 14 − 90 = 186 points.
    nick.size.width = std::min(nick.width(), std::max(0.0, limit - 5 - sexSize.width - kTextLeft));
    labelNickName_->setFrame(nick);
    imageViewSexIcon_->setFrame({nick.maxX() + 5,
                                 nick.minY() + (nick.height() - sexSize.height) / 2, sexSize.width,
                                 sexSize.height});

    labelCity_->setText(ZVHelp::formatUserInfo(info ? info->birthday : std::nullopt,
                                               info ? info->city.value_or("") : ""));
    labelCity_->setFrame({kTextLeft, nick.maxY() + 6, 0, 0});
    labelCity_->sizeToFit();
    // The counts start 6 points below the city line, which itself starts 6 points below the
    // nickname.
    const double countsTop = std::max(labelCity_->frame().maxY(), nick.maxY() + 6) + 6;

    setFansLabel();
    // The header uses a one-space separator; the refresh after a follow passes two spaces.
    setSecondCountLabel(" ");
    double x = kTextLeft;
    // The three labels are chained left to right, each starting at the previous one's right edge.
    for (const auto& label : {labelFollowerInfo_, labelSeparator_, labelFollowInfo_}) {
        label->setFrame({x, countsTop, 0, 0});
        label->sizeToFit();
        x = label->frame().maxX();
    }

    std::string sign = info ? info->sign.value_or("") : "";
    // A space rather than nothing is measured on the first build.
    if (sign.empty() && substituteEmptySign) sign = " ";
    labelSign_->setText(sign);
    labelSign_->setFrame({kTextLeft, kEdge + kAvatarSide + kEdge, width - 102, 0});
    labelSign_->sizeToFit();

    auto frame = topView_->frame();
    // The header is the base height plus however many lines the signature took.
    frame.size.height = kHeaderBaseHeight + labelSign_->frame().height();
    topView_->setFrame(frame);
    // Setting the header again makes the table take its new height.
    tableViewInfo_->setTableHeaderView(topView_);
    tableViewInfo_->reloadData();
}

void ZVUserHomeViewController::updateButtonRelationship() {
    // A relationship of 0 shows the follow look, and 1 or 2 the followed look. Any other value
    // keeps the current image.
    if (relationship_ == 0)
        buttonFollow_->setImage(gfx::Image::named("up_follow"));
    else if (relationship_ == 1 || relationship_ == 2)
        buttonFollow_->setImage(gfx::Image::named("up_follow_d"));
    foundation::NotificationCenter::defaultCenter().post(
        kChangeRelationship, {},
        foundation::UserInfo{{"uid", uid_.value_or(0)}, {"relationship", relationship_}});
}

// ---- Actions

void ZVUserHomeViewController::followAction() {
    // Each success moves the fan count, so a second tap must not send again.
    if (followInFlight_) return;
    // The flag is cleared in both callbacks, even when the answer is for a uid the page no longer
    // shows.
    followInFlight_ = true;
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    const auto asked = uid_;
    // Any non-zero relationship, not just 1 or 2, counts as followed and sends an unfollow.
    const bool unfollow = relationship_ != 0;
    auto done = [weak, asked, unfollow] {
        auto page = weak.lock();
        if (page) page->followInFlight_ = false;
        if (!page || page->uid_ != asked) return;
        // Success sets 0 after an unfollow or 1 after a follow. The fan count moves by one, and
        // saturatingAdd keeps it from wrapping.
        page->relationship_ = unfollow ? 0 : 1;
        if (page->userInfo_)
            page->userInfo_->followersCount = foundation::saturatingAdd(
                page->userInfo_->followersCount.value_or(0), unfollow ? -1 : 1);
        page->setFansLabel();
        page->setSecondCountLabel("  ");
        // The texts changed length, so each label is resized and the separator and follow label
        // are moved to sit right after their left neighbours. Their y stays.
        for (const auto& label :
             {page->labelFollowerInfo_, page->labelSeparator_, page->labelFollowInfo_})
            label->sizeToFit();
        page->labelSeparator_->setFrame(
            {page->labelFollowerInfo_->frame().maxX(), page->labelSeparator_->frame().minY(),
             page->labelSeparator_->frame().width(), page->labelSeparator_->frame().height()});
        page->labelFollowInfo_->setFrame(
            {page->labelSeparator_->frame().maxX(), page->labelFollowInfo_->frame().minY(),
             page->labelFollowInfo_->frame().width(), page->labelFollowInfo_->frame().height()});
        page->updateButtonRelationship();
        // Only a follow, not an unfollow, is counted.
        if (!unfollow) kits::Analytics::shared().event("Follow_personal");
    };
    auto failed = [weak](const foundation::Error&) {
        if (auto page = weak.lock()) page->followInFlight_ = false;
    };
    auto& manager = ZVPostChannelManager::sharedInstance();
    if (unfollow)
        manager.unfollowUser(asked, done, failed);
    else
        manager.followUser(asked, done, failed);
}

void ZVUserHomeViewController::followerListAction() {
    if (!isShownNow() || !navigationController()) return;
    // The list kind is passed as it stands: 2 here, 1 for followListAction.
    navigationController()->pushViewController(
        std::make_shared<ZVFellowListViewController>(uid_, 2), true);
}

void ZVUserHomeViewController::followListAction() {
    if (!isShownNow() || !navigationController()) return;
    navigationController()->pushViewController(
        std::make_shared<ZVFellowListViewController>(uid_, 1), true);
}

void ZVUserHomeViewController::showMembershipsAction() {
    if (!isShownNow() || !navigationController()) return;
    navigationController()->pushViewController(
        std::make_shared<ZVMyMembershipListViewController>(uid_), true);
}

void ZVUserHomeViewController::onMembershipAction() {
    if (!isShownNow() || !navigationController()) return;
    auto membership = userInfoExt_ ? userInfoExt_->membershipInfo : nullptr;
    // No record is no membership, as the membership row shows it.
    const long long status = membership ? membership->status.value_or(0) : 0;
    // Status 0 or 2 presents the buy flow in its own navigation controller, given that status.
    // Status 1 pushes the membership card. Any other status does nothing.
    if (status == 0 || status == 2) {
        auto buy = std::make_shared<ZVBuyMembershipViewController>(
            uid_, userInfo_ ? userInfo_->nickName : std::nullopt, status);
        buy->setHidesBottomBarWhenPushed(true);
        presentViewController(std::make_shared<ZVBaseNavigationController>(buy), true);
    } else if (status == 1) {
        auto card = std::make_shared<ZVBuyMembershipResultViewController>(membership);
        card->setNotForBuyResult(true);
        card->setHidesBottomBarWhenPushed(true);
        navigationController()->pushViewController(card, true);
    }
}

void ZVUserHomeViewController::editAction() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVEditUserInfoViewController>(), true);
}

void ZVUserHomeViewController::editTagAction() {
    if (!isShownNow() || !navigationController()) return;
    navigationController()->pushViewController(std::make_shared<ZVEditUserTagViewController>(),
                                               true);
}

void ZVUserHomeViewController::settingAction() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<SettingViewController>(), true);
}

void ZVUserHomeViewController::draftAction() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVDraftViewController>(), true);
}

// Without a non-empty avatar URL there is nothing to browse.
void ZVUserHomeViewController::showHeadPicture() {
    if (!userInfo_ || !userInfo_->avatarUrl || userInfo_->avatarUrl->empty()) return;
    auto browser = ZVImageDetailViewController::initWithDatas({*userInfo_->avatarUrl});
    // The transition starts from the avatar's on-screen rect with its current image.
    auto start = std::make_shared<ui::ImageView>(
        headPicture_->convertRectToView(headPicture_->bounds(), nullptr));
    start->setImage(headPicture_->image());
    start->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageDetailTransitioningDelegate_ = std::make_shared<ZVImageDetailTransitioningDelegate>(start);
    browser->setTransitioningDelegate(imageDetailTransitioningDelegate_);
    presentViewController(browser, true);
}

void ZVUserHomeViewController::dismissAction() {
    // Dismisses whatever presented the page: its navigation controller if it has one, else the
    // page itself.
    auto nav = navigationController();
    if (nav)
        nav->dismissViewController(true);
    else
        dismissViewController(true);
}

// ---- Bus

void ZVUserHomeViewController::userInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) {
    // Only the own centre follows these updates. A null record keeps the current one.
    if (!myPersonalCenter_) return;
    if (userInfo) userInfo_ = userInfo;
    updateTopView();
    // The latest post carries its own copy of the author, so the channel row needs the new avatar
    // put there too.
    if (lastPost_ && lastPost_->userInfoSimple && userInfo_) {
        lastPost_->userInfoSimple->avatarUrl = ZVHelp::imageUrl150_150(userInfo_->avatarUrl);
        if (tableViewInfo_) tableViewInfo_->reloadData();
    }
}

void ZVUserHomeViewController::onLogin(const std::shared_ptr<UserInfo>&) {
    if (!myPersonalCenter_ || !isViewLoaded()) return;
    // The reload asks for the account now signed in, with its credentials.
    const auto current = AccountManager::sharedAccountManager().currentUserid();
    // Switches only when the account changed. The reload, and the draft badge, run for every
    // login.
    if (current != uid_) switchToUser(current);
    updateView(false);
    refreshDraftBadge();
}

void ZVUserHomeViewController::onLogout() {
    // Leaves the page empty with no uid. Nothing loads until the next login or appearance.
    if (myPersonalCenter_ && isViewLoaded()) switchToUser(std::nullopt);
}

void ZVUserHomeViewController::refreshDraftBadge() {
    std::weak_ptr<ZVUserHomeViewController> weak = self();
    ZVRemixManager::sharedInstance().queryRemixDraftTotalCount([weak](long long count) {
        // The count comes from the draft database's queue.
        foundation::DispatchQueue::main().async([weak, count] {
            auto page = weak.lock();
            if (page && page->draftBadge_) page->draftBadge_->setValue(std::to_string(count));
        });
    });
}

void ZVUserHomeViewController::becomeMembershipForUid(long long uid) {
    // Reloads only for the uid the page shows, and only once the view exists.
    if (uid_ && *uid_ == uid && isViewLoaded()) updateView(false);
}

// ---- Table

long ZVUserHomeViewController::numberOfSectionsInTableView(ui::TableView&) {
    // No rows until the first profile answer, so the table stays empty behind the overlay.
    return hasRows_ ? 1 : 0;
}

long ZVUserHomeViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return hasRows_ ? 4 : 0;
}

std::shared_ptr<ui::TableViewCell> ZVUserHomeViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0: {
            auto cell = std::static_pointer_cast<ZVUserHomeMembershipTableViewCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    ZVUserHomeMembershipTableViewCell::kIdentifier, indexPath));
            std::weak_ptr<ZVUserHomeViewController> weak = self();
            // Old targets of this page come off first, so a reused cell does not stack up
            // handlers.
            cell->buttonBeMembership()->removeTarget(this);
            cell->buttonBeMembership()->addTarget(
                [weak](ui::Control&) {
                    if (auto page = weak.lock()) page->onMembershipAction();
                },
                ui::ControlEvents::TouchUpInside, this);
            cell->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
            cell->updateCellWithUserInfoExt(userInfoExt_, isSelf());
            return cell;
        }
        case 1: {
            auto cell = std::static_pointer_cast<ZVUserHomeChannelTableViewCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    ZVUserHomeChannelTableViewCell::kIdentifier, indexPath));
            auto post = lastPost_;
            // Without a latest post, a placeholder post with no id carries the user's name and
            // avatar. The channel cell shows its content unquoted.
            if (!post) {
                post = ZVPostModel::init();
                post->userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
                if (userInfo_) {
                    post->userInfoSimple->nickName = userInfo_->nickName;
                    post->userInfoSimple->avatarUrl = userInfo_->avatarUrl;
                }
                post->content = "主人还没发布过任何内容哦...";
            }
            cell->updateCellWithPostModel(post);
            return cell;
        }
        case 2: {
            auto cell = std::static_pointer_cast<ZVUserHomeTagTableViewCell>(
                tableView.dequeueReusableCellWithIdentifier(ZVUserHomeTagTableViewCell::kIdentifier,
                                                            indexPath));
            cell->updateCellWithTags(arrayUserTags_, myPersonalCenter_);
            return cell;
        }
        default: {
            auto cell = std::static_pointer_cast<ZVUserHomePhotoTableViewCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    ZVUserHomePhotoTableViewCell::kIdentifier, indexPath));
            cell->updateCellWithArrayAlbumPhoto(arrayAlbumPhoto_, myPersonalCenter_);
            return cell;
        }
    }
}

std::optional<double> ZVUserHomeViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0:
            return ZVUserHomeMembershipTableViewCell::cellHeight();
        case 1:
            return ZVUserHomeChannelTableViewCell::cellHeight();
        case 2: {
            // Measured on a cell filled as for display.
            ZVUserHomeTagTableViewCell sizing;
            sizing.updateCellWithTags(arrayUserTags_, myPersonalCenter_);
            return sizing.contentFittingHeight() + 1;
        }
        default:
            // The same count the photo cell draws: photos, plus the add tile on the own centre.
            return ZVUserHomePhotoTableViewCell::cellHeightForPhotoCount(
                static_cast<long>(arrayAlbumPhoto_.size()) + (myPersonalCenter_ ? 1 : 0));
    }
}

std::optional<double> ZVUserHomeViewController::tableViewEstimatedHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return 50;
}

bool ZVUserHomeViewController::tableViewShouldHighlightRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Only the membership and channel rows highlight.
    return indexPath.row < 2;
}

void ZVUserHomeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row == 0) {
        showMembershipsAction();
    } else if (indexPath.row == 1) {
        // The latest post's channel, otherwise the user's default channel. With neither, the tap
        // does nothing.
        std::optional<long long> channelId =
            lastPost_ ? lastPost_->channelId
                      : (userInfo_ ? userInfo_->defaultChannelId : std::nullopt);
        if (channelId && navigationController())
            navigationController()->pushViewController(
                ZVChannelViewController::initWithChannelId(*channelId), true);
    }
}
