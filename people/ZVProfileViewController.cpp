/*
 * Builds and runs the signed-in user's profile screen: a tappable header, a strip with two counts,
 * and a grouped menu table, stacked top to bottom. viewDidLoad takes the cached account record
 * into myInfo_, registers the screen as account observer and notification listener, then builds
 * the header, the counts and the table, each placed from the frame of the one above.
 * viewWillAppear asks for a fresh record; the reply, like the account callbacks, refreshes the
 * texts and frames through placeUnderAvatar and setCount, and updateData rebuilds the menu rows.
 * Menu taps go through open, and every screen push goes through push. Closures hold only weak
 * pointers, so a late reply or notification after the screen is gone does nothing.
 */
#include "people/ZVProfileViewController.h"

#include "people/ZVFellowListViewController.h"
#include "settings/SettingViewController.h"

#include <filesystem>

#include "account/UserInfo.h"
#include "account/ZVUserInfoManager.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVHelp.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVRemix.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "feed/screens/ZVSquareViewController.h"
#include "media/UIImageView+ZorCache.h"
#include "people/ZVProfileInfoTableViewCell.h"
#include "people/ZVProfileItemTableViewCell.h"
#include "people/ZVProfileRelationTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVErrorTipView.h"
#include "wallet/ZVBindAlipayAccountViewController.h"
#include "wallet/ZVIncomeViewController.h"
#include "wallet/ZVPublishTicketViewController.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

// kHeaderHeight is the yellow header's height and kAvatarSide the avatar's side. Its corner radius
// is half of that, which makes it round. kCountsHeight is the counts strip, kSpaceSide is each
// square tap area in it, and kTableBottomGap is the space left under the table.
constexpr double kHeaderHeight = 150;
constexpr double kAvatarSide = 80;
constexpr double kCountsHeight = 60;
constexpr double kSpaceSide = 60;
constexpr double kTableBottomGap = 25;

// Returns a new label with only font and colour set. Its frame stays empty until the caller sets
// text and sizes it.
std::shared_ptr<ui::Label> label(double size, const gfx::Color& colour) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(gfx::Font::systemFont(size));
    l->setTextColor(colour);
    return l;
}

// Sizes the view to its content, then centres it across width at the given top. Example: width 375
// and a fitted width of 75 give x = 150.
void centreHorizontally(ui::View& view, double width, double top) {
    view.sizeToFit();
    const auto size = view.frame().size;
    view.setFrame({(width - size.width) / 2, top, size.width, size.height});
}

// Turns on interaction so the view gets touches, then adds a tap recognizer whose closure ignores
// the recognizer and runs a copy of action.
template <class Action>
void onTap(ui::View& view, Action action) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        ui::GestureRecognizer::Action([action](ui::GestureRecognizer&) { action(); })));
}

}  // namespace

ZVProfileViewController::ZVProfileViewController() {
    // Lets the screen's content extend under the bars on all edges.
    setEdgesForExtendedLayout(ui::RectEdge::All);
}

ZVProfileViewController::~ZVProfileViewController() {
    // Undoes the account-observer registration made in viewDidLoad.
    zvbus::unregisterObserver<AccountManagerDelegate>(this);
}

void ZVProfileViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto& account = AccountManager::sharedAccountManager();
    // When logged out, myInfo_ stays null. The builders below then show empty texts, a zero id and
    // zero counts.
    if (account.isLogined()) myInfo_ = account.myInfo();
    // The bar's hairline is kept so that appear and disappear can hide and restore it. It stays
    // null outside a navigation controller, and both uses check for that.
    if (auto nav = navigationController())
        hairline_ = ZVHelp::findHairlineImageViewUnder(nav->navigationBar());
    // shared_from_this needs the screen to be owned by a shared_ptr by now. This one pointer is
    // cast to each interface the screen registers under.
    auto self = std::static_pointer_cast<ZVProfileViewController>(shared_from_this());
    zvbus::registerObserver<AccountManagerDelegate>(
        std::static_pointer_cast<AccountManagerDelegate>(self));
    // The notification closures capture only this weak pointer, so the centre does not keep the
    // screen alive.
    std::weak_ptr<ZVProfileViewController> weak = self;
    auto& centre = foundation::NotificationCenter::defaultCenter();
    // Pairs each posted name with the member function that answers it. The two count names come
    // from the relation cell's constants.
    const std::pair<const char*, void (ZVProfileViewController::*)()> observed[] = {
        {ZVProfileInfoTableViewCell::kEditNotification,
         &ZVProfileViewController::eidtUserInfoAction},
        {ZVProfileRelationTableViewCell::kFollowsNotification,
         &ZVProfileViewController::fellowListAction},
        {ZVProfileRelationTableViewCell::kFansNotification,
         &ZVProfileViewController::fellowerAction},
    };
    // The tokens are kept in observations_ for the screen's lifetime.
    for (const auto& [name, action] : observed)
        observations_.push_back(
            centre.addObserver(name, {}, [weak, action](const foundation::Notification&) {
                // Calls the paired member function only while the screen still exists.
                if (auto screen = weak.lock()) ((*screen).*action)();
            }));

    // The width is read once. The order below is needed: buildCounts places its strip from
    // labelId_, which buildHeader builds, and the table's top is read from relationView_.
    const double w = view()->bounds().width();
    buildHeader(w);
    buildCounts(w);

    // The table fills from the strip's bottom to 25 above the view's bottom. Example: view height
    // 667 and top 200 give height 442.
    const double top = relationView_->frame().maxY();
    tableView_ = std::make_shared<ui::TableView>(
        gfx::Rect{0, top, w, view()->bounds().height() - kTableBottomGap - top},
        ui::TableViewStyle::Grouped);
    // Only the table follows view resizes in both directions; its size is otherwise fixed here at
    // load.
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorColor(colorWithHexColorString("#c0c0c0", 1));
    tableView_->setBackgroundColor(colorWithHexColorString("#f0f0f0", 1));
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->registerClass<ZVProfileInfoTableViewCell>("profileInfoCell");
    tableView_->registerClass<ZVProfileItemTableViewCell>("profileItemCell");
    tableView_->registerClass<ZVProfileRelationTableViewCell>("profileRelationCell");
    // The screen is its own data source and delegate. The table's rows all use "profileItemCell".
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);
    // Fills arrayData_ before the table first asks for its row count.
    updateData();
}

void ZVProfileViewController::buildHeader(double w) {
    // The header tap and the profile button share openUser. Its weak capture keeps them from
    // owning the screen.
    std::weak_ptr<ZVProfileViewController> weak =
        std::static_pointer_cast<ZVProfileViewController>(shared_from_this());
    auto openUser = [weak] {
        if (auto screen = weak.lock()) screen->onClickUserInfo();
    };
    userInfoSpace_ = std::make_shared<ui::View>(gfx::Rect{0, 0, w, kHeaderHeight});
    userInfoSpace_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    userInfoSpace_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    onTap(*userInfoSpace_, openUser);
    view()->addSubview(userInfoSpace_);

    // Centred avatar at the header's top. Example: w = 375 gives x = 147.5, and the 40 radius with
    // masking clips it to a circle.
    avatarView_ = std::make_shared<ui::ImageView>(
        gfx::Rect{(w - kAvatarSide) / 2, 0, kAvatarSide, kAvatarSide});
    avatarView_->layer()->setCornerRadius(kAvatarSide / 2);
    avatarView_->layer()->setMasksToBounds(true);
    userInfoSpace_->addSubview(avatarView_);
    // Uses the myInfo_ read earlier in viewDidLoad.
    loadAvatar();

    // The button takes its image's size, or zero when the image is missing. It sits 12 points in
    // from the right edge, level with the avatar's top. It is added to view() rather than to the
    // header.
    const auto profileImage = gfx::Image::named("mine_profile");
    profileButton_ = std::make_shared<ui::Button>();
    profileButton_->setImage(profileImage);
    const auto size = profileImage ? profileImage->size() : gfx::Size{};
    profileButton_->setFrame(
        {w - 12 - size.width, avatarView_->frame().y(), size.width, size.height});
    // A touch-up on the button runs the same action as a tap on the header.
    profileButton_->addTarget([openUser](ui::Control&) { openUser(); },
                              ui::ControlEvents::TouchUpInside, this);
    view()->addSubview(profileButton_);

    const auto white = colorWithHexColorString("ffffff", 1);
    labelNickname_ = label(16, white);
    userInfoSpace_->addSubview(labelNickname_);
    imageAuthenticationView_ =
        std::make_shared<ui::ImageView>(gfx::Image::named("mine_authentication"));
    // Visibility is decided only here: the mark shows when the record's authenticationAuditStatus
    // is 2.
    imageAuthenticationView_->setHidden(!myInfo_ || myInfo_->authenticationAuditStatus != 2);
    userInfoSpace_->addSubview(imageAuthenticationView_);
    labelId_ = label(12, white);
    userInfoSpace_->addSubview(labelId_);
    placeUnderAvatar();
}

// Order matters here. The nickname is placed first because the mark and the id both read its
// frame. Example: avatar bottom 80 puts the name at y 88; a name 20 high puts the id at y 116.
void ZVProfileViewController::placeUnderAvatar() {
    const double w = userInfoSpace_->bounds().width();
    labelNickname_->setText(myInfo_ ? myInfo_->nickName.value_or("") : "");
    centreHorizontally(*labelNickname_, w, avatarView_->frame().maxY() + 8);
    imageAuthenticationView_->sizeToFit();
    const auto mark = imageAuthenticationView_->frame().size;
    const auto name = labelNickname_->frame();
    // The mark goes 10 points right of the name's right edge, with the same top.
    imageAuthenticationView_->setFrame({name.maxX() + 10, name.y(), mark.width, mark.height});
    // A missing record or number shows 0 after the prefix.
    labelId_->setText("ZorvelID：" + std::to_string(myInfo_ ? myInfo_->dNo.value_or(0) : 0));
    centreHorizontally(*labelId_, w, name.maxY() + 8);
}

// The strip starts 20 points below the id label. Its 1-point grey line lies along its bottom edge.
void ZVProfileViewController::buildCounts(double w) {
    std::weak_ptr<ZVProfileViewController> weak =
        std::static_pointer_cast<ZVProfileViewController>(shared_from_this());
    relationView_ =
        std::make_shared<ui::View>(gfx::Rect{0, labelId_->frame().maxY() + 20, w, kCountsHeight});
    relationView_->setBackgroundColor(gfx::Color::whiteColor());
    auto line = std::make_shared<ui::View>(gfx::Rect{0, kCountsHeight - 1, w, 1});
    line->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    relationView_->addSubview(line);
    view()->addSubview(relationView_);

    // Builds one 60×60 tap area at x. It writes the new count and caption labels into the members
    // passed by reference and returns the area. Capturing by reference works because the lambda
    // runs only within this call.
    auto space = [&](double x, std::shared_ptr<ui::Label>& count,
                     std::shared_ptr<ui::Label>& caption, const char* text,
                     void (ZVProfileViewController::*action)()) {
        auto area = std::make_shared<ui::View>(gfx::Rect{x, 0, kSpaceSide, kSpaceSide});
        onTap(*area, [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        });
        count = label(16, colorWithHexColorString("fff000", 1));
        caption = label(16, colorWithHexColorString("7e7e7e", 1));
        caption->setText(text);
        area->addSubview(count);
        area->addSubview(caption);
        relationView_->addSubview(area);
        return area;
    };
    // Area left edges are w/3 − 20 and 2w/3 − 40. For w = 375 these are 105 and 210.
    idolSpace_ = space(w / 3 - 20, labelIdolCount_, labelIdolInfo_, "偶像",
                       &ZVProfileViewController::fellowListAction);
    fanSpace_ = space(2 * w / 3 - 40, labelFanCount_, labelFanInfo_, "粉丝",
                      &ZVProfileViewController::fellowerAction);
    // A missing record or count shows 0.
    setCount(labelIdolCount_, myInfo_ ? myInfo_->followsCount : std::nullopt, idolSpace_);
    setCount(labelFanCount_, myInfo_ ? myInfo_->followersCount : std::nullopt, fanSpace_);
}

// The caption is picked by comparing the label pointer with labelIdolCount_; any other label gets
// the fans caption. The count is centred at y 12 in its area, and the caption 2 points below it.
// Example: a count 19 high puts the caption at y 33.
void ZVProfileViewController::setCount(const std::shared_ptr<ui::Label>& count, ZVNumberField value,
                                       const std::shared_ptr<ui::View>& space) {
    count->setText(std::to_string(value.value_or(0)));
    centreHorizontally(*count, space->bounds().width(), 12);
    const auto caption = count == labelIdolCount_ ? labelIdolInfo_ : labelFanInfo_;
    centreHorizontally(*caption, space->bounds().width(), count->frame().maxY() + 2);
}

// With no record or URL, the image address is an empty string.
void ZVProfileViewController::loadAvatar() {
    // A record without an avatar keeps the placeholder rather than nothing.
    zor_setImageWithURLKeepingPlaceholder(
        avatarView_,
        ZVHelp::imageUrl150_150(myInfo_ ? myInfo_->avatarUrl : std::nullopt).value_or(""),
        gfx::Image::named("headpic_defult"));
}

void ZVProfileViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The hairline stays hidden while this screen is shown and is restored in viewWillDisappear.
    if (hairline_) hairline_->setHidden(true);
    auto& account = AccountManager::sharedAccountManager();
    // Picks up a login that happened after the view loaded.
    if (!myInfo_ && account.isLogined()) myInfo_ = account.myInfo();
    std::weak_ptr<ZVProfileViewController> weak =
        std::static_pointer_cast<ZVProfileViewController>(shared_from_this());
    // The query runs on every appearance, using the record's uid, or nullopt when there is no
    // record.
    ZVUserInfoManager::sharedInstance().queryUserInfoByUid(
        myInfo_ ? myInfo_->uid : std::nullopt,
        [weak](std::shared_ptr<UserInfo> info, std::shared_ptr<UserInfoExt>) {
            auto self = weak.lock();
            if (!self) return;
            // Stores the returned record, refreshes the header and counts, rebuilds the rows and
            // reloads the table.
            self->myInfo_ = info;
            self->userInfoUpdate(info);
            self->updateData();
            self->tableView_->reloadData();
        },
        [weak](const foundation::Error& error) {
            // Failures show only a tip over the view; the old record stays.
            if (auto self = weak.lock()) self->showError(error);
        });
}

void ZVProfileViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (hairline_) hairline_->setHidden(false);
}

// A null argument keeps the current record. Before the view loads, only the record is updated; the
// builders read it later.
void ZVProfileViewController::userInfoUpdate(const std::shared_ptr<UserInfo>& userInfo) {
    if (userInfo) myInfo_ = userInfo;
    if (!isViewLoaded() || !avatarView_) return;
    loadAvatar();
    // The mark keeps its visibility; only the texts and places follow.
    placeUnderAvatar();
    setCount(labelIdolCount_, myInfo_ ? myInfo_->followsCount : std::nullopt, idolSpace_);
    setCount(labelFanCount_, myInfo_ ? myInfo_->followersCount : std::nullopt, fanSpace_);
}

void ZVProfileViewController::onLogin(const std::shared_ptr<UserInfo>& userInfo) {
    userInfoUpdate(userInfo);
}

void ZVProfileViewController::onLogout() {
    // Drops only the record. viewWillAppear fetches it again from the account manager when logged
    // in.
    myInfo_.reset();
}

// Sets status 1 both in the local record and in the account manager. authenticationLocked reads
// the account manager's copy, so after the reload the row shows the waiting text and cannot be
// selected.
void ZVProfileViewController::onAuthenticationCommit() {
    if (myInfo_) myInfo_->authenticationAuditStatus = 1;
    AccountManager::sharedAccountManager().setMyAuthenticationAuditStatus(1);
    if (tableView_) tableView_->reloadData();
}

void ZVProfileViewController::showError(const foundation::Error& error) {
    // Shows the error's text as a tip over this screen's view.
    auto tip = std::make_shared<ZVErrorTipView>();
    tip->show(error.text, *view());
}

void ZVProfileViewController::updateData() {
    // The row values are built once. Their order in arrayData_ is the table's row order. With the
    // server switch on there are seven rows; otherwise there are four: ticket, recharge,
    // authentication and setting. The switch is read again at load and after each successful
    // query.
    static const MenuRow ticket{"发放聊天券", "mine_icon_ticket", kTicket};
    static const MenuRow income{"收益", "mine_earnings", kIncome};
    static const MenuRow recharge{"充值", "mine_charge", kRecharge};
    static const MenuRow authentication{"认证", "mine_icon_authentication", kAuthentication};
    static const MenuRow setting{"设置", "mine_icon_setting", kSetting};
    static const MenuRow videoEdit{"视频编辑", "mine_icon_setting", kVideoEdit};
    static const MenuRow square{"广场", "mine_icon_setting", kSquare};
    if (ZVConfig::sharedConfig().isServerControlOpen())
        arrayData_ = {ticket, income, recharge, authentication, setting, videoEdit, square};
    else
        arrayData_ = {ticket, recharge, authentication, setting};
}

// ---- Actions

void ZVProfileViewController::push(std::shared_ptr<ui::ViewController> screen) {
    // Does nothing without a navigation controller or when the screen is null.
    if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
}

void ZVProfileViewController::onClickUserInfo() {
    // Opens the record's uid. The edit action below uses the account manager's current user id
    // instead.
    push(ZVUserHomeViewController::initWithUid(myInfo_ ? myInfo_->uid : std::nullopt));
}

void ZVProfileViewController::eidtUserInfoAction() {
    push(ZVUserHomeViewController::initWithUid(
        AccountManager::sharedAccountManager().currentUserid()));
}

void ZVProfileViewController::fellowListAction() {
    // The follows list passes 1 and the fans list (below) passes 2.
    push(std::make_shared<ZVFellowListViewController>(
        AccountManager::sharedAccountManager().currentUserid(), 1));
}

void ZVProfileViewController::fellowerAction() {
    push(std::make_shared<ZVFellowListViewController>(
        AccountManager::sharedAccountManager().currentUserid(), 2));
}

// ---- Table

long ZVProfileViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // Returns the menu size whatever the section.
    return static_cast<long>(arrayData_.size());
}

// Reads the account manager's record, not myInfo_. A missing status compares unequal to both
// values, so it is not locked.
bool ZVProfileViewController::authenticationLocked() {
    const auto me = AccountManager::sharedAccountManager().myInfo();
    const auto status = me ? me->authenticationAuditStatus : std::nullopt;
    return status == 2 || status == 1;
}

std::shared_ptr<ui::TableViewCell> ZVProfileViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Every row uses the item cell. A row past arrayData_ is returned unfilled.
    auto cell = tableView.dequeueReusableCellWithIdentifier("profileItemCell", indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= arrayData_.size()) return cell;
    const auto& item = arrayData_[row];
    cell->setSeparatorInset(gfx::EdgeInsets{0, 15, 0, 0});
    cell->imageView()->setImage(gfx::Image::named(item.image));
    cell->textLabel()->setText(item.text);
    std::string detail;
    auto accessory = ui::TableViewCellAccessoryType::DisclosureIndicator;
    // Only the authentication row gets a detail: status 2 gives "已通过", 1 gives "等待审核" and −1 gives
    // "被拒绝"; other values leave it empty. A locked row also loses its arrow.
    if (item.cellType == kAuthentication) {
        const auto me = AccountManager::sharedAccountManager().myInfo();
        const auto status = me ? me->authenticationAuditStatus : std::nullopt;
        if (status == 2) detail = "已通过";
        if (status == 1) detail = "等待审核";
        if (status == -1) detail = "被拒绝";
        if (authenticationLocked()) accessory = ui::TableViewCellAccessoryType::None;
    }
    // Setting the detail and accessory on every row clears values left over in a reused cell.
    cell->detailTextLabel()->setText(detail);
    cell->setAccessoryType(accessory);
    return cell;
}

std::optional<double> ZVProfileViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> ZVProfileViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                 long) {
    return kSectionHeaderHeight;
}

std::optional<ui::IndexPath> ZVProfileViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Returning nullopt blocks selection of a locked authentication row. This is what keeps open
    // from running for it.
    if (row < arrayData_.size() && arrayData_[row].cellType == kAuthentication &&
        authenticationLocked())
        return std::nullopt;
    return indexPath;
}

void ZVProfileViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    // Removes the highlight at once, so returning to this screen shows no selected row.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < arrayData_.size()) open(arrayData_[row].cellType);
}

void ZVProfileViewController::open(CellType type) {
    switch (type) {
        case kAuthentication: {
            // The screen is set as the authentication screen's delegate, so a commit comes back
            // through onAuthenticationCommit.
            auto screen = std::make_shared<ZVAuthenticationViewController>();
            screen->setDelegate(std::static_pointer_cast<ZVAuthenticationDelegate>(
                std::static_pointer_cast<ZVProfileViewController>(shared_from_this())));
            push(screen);
            break;
        }
        case kRecharge:
            push(std::make_shared<ZVPurchaseViewController>());
            break;
        case kVideoEdit:
            // A new sample remix is built on each tap.
            push(std::make_shared<ZVVideoEditViewController>(sampleRemix()));
            break;
        case kSquare:
            push(std::make_shared<ZVSquareViewController>());
            break;
        case kSetting:
            push(std::make_shared<SettingViewController>());
            break;
        case kTicket:
            push(std::make_shared<ZVPublishTicketViewController>());
            break;
        case kIncome:
            push(std::make_shared<ZVIncomeViewController>());
            break;
        case kBindAccount:
            push(std::make_shared<ZVBindAlipayAccountViewController>());
            break;
    }
}

// ---- Sample remix

std::shared_ptr<ZVRemix> ZVProfileViewController::sampleRemix() {
    // Clips are laid end to end: start grows by each clip's duration. Example: clips 4 s and 6 s
    // long start at 0 and 4 s. A clip that fails to load is skipped and adds no time.
    auto remix = std::make_shared<ZVRemix>();
    const auto samples = foundation::Bundle::main().resourcePath() / "samples";
    av::MediaTime start = av::MediaTime::zero();
    for (const char* name : {"sample_clip1.mp4", "sample_clip2.mp4"}) {
        const auto path = (samples / name).string();
        auto video = ZVVideoItem::initWithURL(path);
        if (!video) continue;
        video->setStartTimeInTimeline(start);
        // The clip's own sound is its voice, over the same span.
        auto voice = ZVAudioItem::initWithURL(path);
        voice->setTimeRange(video->timeRange());
        voice->setStartTimeInTimeline(start);
        remix->videos().push_back(video);
        remix->audios().push_back(voice);
        start = start + video->timeRange().duration;
    }
    // With no clip loaded, the remix comes back empty, with no size, sound or title.
    if (remix->videos().empty()) return remix;
    remix->setVideoSize({240, 240});
    // The sound effect is added only if its resource loads.
    if (auto laugh = ZVSoundItem::initWithResourceId("laugh", av::MediaTime::make(1, 2)))
        remix->sounds().push_back(laugh);
    auto subtitle = ZVTitleItem::initWithTitle("你好，Zorvel", remix->titleConfig());
    // The subtitle's span and its start time are set independently of the clips.
    subtitle->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), av::MediaTime::make(3, 2)));
    subtitle->setStartTimeInTimeline(av::MediaTime::make(1, 4));
    remix->titles().push_back(subtitle);
    return remix;
}
