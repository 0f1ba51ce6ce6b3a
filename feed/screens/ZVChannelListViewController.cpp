/*
 * Shows the channels from the post-channel manager as fixed-height rows and opens a channel's page
 * when a row is picked. The constructor subscribes to the notifications at once: enter-channel,
 * enter-user-home and scroll-to-top. viewDidLoad then registers on the bus for list updates,
 * copies the manager's current list and builds the table and the empty-state block. Every list
 * update replaces channelArray_, reloads the table and lets emptyState_ show the placeholder only
 * while the list is empty. All navigation pushes onto the navigation controller and does nothing
 * without one.
 */
#include "feed/screens/ZVChannelListViewController.h"

#include <algorithm>

#include "app/ZVExtensionCenter.h"
#include "feed/ZVChannelModel.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVChannelListTableViewCell.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVEmptyStateBlock.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

ZVChannelListViewController::ZVChannelListViewController() {
    setTitle("频道");
    // Observed from the start: the shell may open a channel here before
    // the tab was ever shown.
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The tokens live with the screen, so no handler outlives it.
    observations_.push_back(center.addObserver(
        kZVNotificationEnterChannelInChannelListViewController, {},
        [this](const foundation::Notification& n) { enterChannelForNotification(n); }));
    observations_.push_back(center.addObserver(
        kZVNotificationChannelEnterUserHomeViewController, {},
        [this](const foundation::Notification& n) { enterUserHomeForNotification(n); }));
    // Scroll-to-top requests that arrive before the table exists are ignored.
    observations_.push_back(observeScrollToTop(1, [this] {
        if (tableView_) tableView_->setContentOffset({0, 0}, true);
    }));
}

ZVChannelListViewController::~ZVChannelListViewController() {
    // The screen unregisters only when viewDidLoad's registration succeeded, so a screen whose
    // view never loaded leaves the bus alone.
    if (observing_) zvbus::unregisterObserver<ZVPostChannelManagerDelegate>(this);
}

void ZVChannelListViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // Registration is done here, not in the constructor, because shared_from_this needs an owning
    // shared_ptr. The result is kept for the destructor.
    observing_ = zvbus::registerObserver<ZVPostChannelManagerDelegate>(
        std::dynamic_pointer_cast<ZVObserver>(shared_from_this()));
    setTitle("频道");
    // The list is loaded before the views, so the table's first load and the first empty-state
    // check already see it.
    initData();
    initViews();
}

void ZVChannelListViewController::initData() {
    channelArray_ = ZVPostChannelManager::sharedInstance().getCurrentChannelList();
}

void ZVChannelListViewController::initViews() {
    view()->setBackgroundColor(colorWithHexColorString("f7f7f7", 1));
    initTableView();
    initPlaceholderView();
    // This runs only after initPlaceholderView has replaced emptyState_ with one that knows the
    // placeholder, so the first check acts on the real block.
    emptyState_.follow();
}

void ZVChannelListViewController::initTableView() {
    // The table fills the view and resizes with it through the autoresizing mask.
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    auto self = std::static_pointer_cast<ZVChannelListViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView_->setAllowsSelection(true);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The factory makes a new list cell whenever the table has none to reuse under
    // kCellIdentifier.
    tableView_->registerClass(
        [](const std::string& id) {
            return std::make_shared<ZVChannelListTableViewCell>(ui::TableViewCellStyle::Default,
                                                                id);
        },
        kCellIdentifier);
    view()->addSubview(tableView_);
}

void ZVChannelListViewController::initPlaceholderView() {
    placeholderView_ = makeEmptyStateBlock("channellist_placeholder", "主人，你尚未关注任何人哦");
    view()->addSubview(placeholderView_);
    // The predicate reads channelArray_ each time it is checked, so follow() reflects the list at
    // that moment.
    emptyState_ = ZVEmptyState({placeholderView_}, [this] { return channelArray_.empty(); });
}

void ZVChannelListViewController::onChannelListUpdate(const ChannelList& list) {
    channelArray_ = list;
    // Before the table is built, only the list is stored.
    if (tableView_) tableView_->reloadData();
    emptyState_.follow();
}

long ZVChannelListViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(channelArray_.size());
}

std::shared_ptr<ui::TableViewCell> ZVChannelListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    auto row = std::dynamic_pointer_cast<ZVChannelListTableViewCell>(cell);
    const auto index = static_cast<std::size_t>(indexPath.row);
    // An index past the list, or a cell of another class, is returned as dequeued, without a
    // model.
    if (row && index < channelArray_.size()) row->setChannelModel(channelArray_[index]);
    return cell;
}

std::optional<double> ZVChannelListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVChannelListTableViewCell::kHeight;
}

void ZVChannelListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    // Deselecting with animation keeps the row from staying highlighted after the pop back.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index < channelArray_.size()) enterChannel(channelArray_[index]);
}

void ZVChannelListViewController::enterChannel(const std::shared_ptr<ZVChannelModel>& channel) {
    if (auto nav = navigationController())
        nav->pushViewController(ZVChannelViewController::initWithChannel(channel), true);
}

void ZVChannelListViewController::enterChannelForId(long long channelId) {
    if (auto nav = navigationController())
        nav->pushViewController(ZVChannelViewController::initWithChannelId(channelId), true);
}

void ZVChannelListViewController::enterChannelForNotification(
    const foundation::Notification& notification) {
    const auto& info = notification.userInfo;
    // A model in the notification wins over an id. The id is used only when no model is present,
    // and a notification with neither does nothing.
    if (auto model = info.object<ZVChannelModel>("channel_model"))
        enterChannel(model);
    else if (info.contains("channel_id"))
        enterChannelForId(info.integerValue("channel_id"));
}

void ZVChannelListViewController::enterUserHomeForNotification(
    const foundation::Notification& notification) {
    auto nav = navigationController();
    // Without a navigation controller or a "uid" entry, nothing happens. Otherwise the home page
    // is pushed without animation and hides the bottom bar.
    if (!nav || !notification.userInfo.contains("uid")) return;
    auto home = ZVUserHomeViewController::initWithUid(notification.userInfo.integerValue("uid"));
    home->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(home, false);
}
