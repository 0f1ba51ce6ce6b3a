/*
 * Drives the settings menu. viewDidLoad builds a one-section table whose data source and delegate
 * are this controller, starts measuring the cache, then fills dataArray_ with row identifiers.
 * Each cell and each tap looks up its identifier by position in dataArray_, so the table shows
 * rows in that array's order. The cache row's detail text goes from "正在计算..." to the measured
 * size, and to "0.0MB" after a clear; a clear tapped while the measure runs waits for it through
 * clearWaitsForSize_. Sign-out asks through an action sheet and pops the screen once the account
 * manager reports success.
 */
#include "settings/SettingViewController.h"

#include <cstdio>

#include "account/AccountManager.h"
#include "app/ZVCacheClear.h"
#include "app/ZVConfig.h"
#include "paid/ZVMyMembershipCardsViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/FeedbackViewController.h"
#include "ui/AboutViewController.h"
#include "ui/SettingTableViewCell.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVBindAlipayAccountViewController.h"
#include "wallet/ZVIncomeViewController.h"
#include "wallet/ZVPurchaseViewController.h"

SettingViewController::SettingViewController() {
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

void SettingViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The table holds this controller as data source and delegate, so the controller must already
    // be owned by a shared_ptr when the view loads; shared_from_this supplies that pointer.
    auto self = std::static_pointer_cast<SettingViewController>(shared_from_this());
    view()->setBackgroundColor(colorWithHexColorString("fbfbfb", 1));
    setTitle("系统设置");
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->registerClass<SettingTableViewCell>(kCellIdentifier);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);
    // The measurement's result is stored in cacheSize_ as well as written to any existing cell, so
    // a cell built later still shows it.
    calcCache();
    initData();
}

void SettingViewController::initData() {
    // The switch is read only when initData runs. With it on, the cache row sits at position 5;
    // with it off, at position 3.
    if (ZVConfig::sharedConfig().isServerControlOpen())
        dataArray_ = {kRowMembershipCards, kRowIncome,     kRowRecharge, kRowBindAlipay,
                      kRowFeedback,        kRowClearCache, kRowAbout,    kRowLogout};
    else
        dataArray_ = {kRowMembershipCards, kRowRecharge, kRowFeedback,
                      kRowClearCache,      kRowAbout,    kRowLogout};
}

std::string SettingViewController::titleForRow(int row) {
    switch (row) {
        case kRowMembershipCards:
            return "会员卡";
        case kRowIncome:
            return "我的收益";
        case kRowRecharge:
            return "充值";
        case kRowBindAlipay:
            return "绑定支付宝";
        case kRowFeedback:
            return "意见反馈";
        case kRowClearCache:
            return "清理缓存";
        case kRowAbout:
            return "关于我们";
        case kRowLogout:
            return "退出登录";
        default:
            // An unknown identifier gets an empty title.
            return {};
    }
}

std::string SettingViewController::byteToString(std::optional<std::uint64_t> bytes) {
    if (!bytes) return {};
    char text[64];
    // Divides by 2^20: 5,242,880 bytes gives "5.00MB", and 1,000,000 bytes gives "0.95MB".
    std::snprintf(text, sizeof text, "%.2fMB", static_cast<double>(*bytes) / 1048576.0);
    return text;
}

long SettingViewController::getIndex(int row) const {
    for (std::size_t i = 0; i < dataArray_.size(); ++i)
        if (dataArray_[i] == row) return static_cast<long>(i);
    // An absent identifier maps to position 0, the first row.
    return 0;
}

void SettingViewController::setCacheDetail(const std::string& text) {
    // Uses section 0 and the cache row's current position. When the table returns no cell for that
    // row, nothing is written, and a cell built later reads cacheSize_ instead.
    auto cell = tableView_->cellForRowAtIndexPath({0, getIndex(kRowClearCache)});
    if (cell && cell->detailTextLabel()) cell->detailTextLabel()->setText(text);
}

void SettingViewController::calcCache() {
    // Each call replaces cacheClear_, so the measure and any later clear go through this one
    // cleaner.
    cacheClear_ = ZVCacheClear::create();
    std::weak_ptr<SettingViewController> weak =
        std::static_pointer_cast<SettingViewController>(shared_from_this());
    // Weak capture: a result that arrives after the screen is gone is dropped rather than keeping
    // the controller alive.
    cacheClear_->caclulateCacheSize([weak](std::uint64_t bytes) {
        auto me = weak.lock();
        if (!me) return;
        me->cacheSize_ = bytes;
        me->setCacheDetail(byteToString(bytes));
        // A clear asked for meanwhile starts now: the cleaner drops a clear
        // while its calculation runs.
        if (me->clearWaitsForSize_) me->clearCache();
    });
}

void SettingViewController::clearCache() {
    // cacheClear_ exists only after calcCache has run in viewDidLoad.
    if (!cacheClear_) return;
    // The overlay appears on the first request only. The deferred call from the measurement
    // callback arrives with clearWaitsForSize_ set and reuses the overlay already showing.
    if (!clearWaitsForSize_) {
        auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
        hud->setLabelText("正在清理");
    }
    // While the cleaner is measuring, the request is remembered instead of sent. For example, a
    // tap during the measure shows the overlay, sets the flag and returns; the callback then calls
    // clearCache again, which skips the overlay and clears.
    if (cacheClear_->isCalcing()) {
        clearWaitsForSize_ = true;
        return;
    }
    // Reset before clearing so that a later tap shows its own overlay again.
    clearWaitsForSize_ = false;
    std::weak_ptr<SettingViewController> weak =
        std::static_pointer_cast<SettingViewController>(shared_from_this());
    cacheClear_->clear([weak] {
        auto me = weak.lock();
        if (!me) return;
        ui::ProgressHUD::hideHUDForView(me->view(), true);
        // After the clear, cacheSize_ holds 0, which a rebuilt cell prints as "0.00MB".
        me->setCacheDetail("0.0MB");
        me->cacheSize_ = 0;
    });
}

long SettingViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(dataArray_.size());
}

std::shared_ptr<ui::TableViewCell> SettingViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    auto cell =
        std::make_shared<SettingTableViewCell>(ui::TableViewCellStyle::Value1, kCellIdentifier);
    // at() throws on a position past the end of dataArray_, whose size is also the row count
    // reported to the table.
    const int row = dataArray_.at(static_cast<std::size_t>(indexPath.row));
    cell->textLabel()->setText(titleForRow(row));
    if (row == kRowClearCache) {
        // An empty cacheSize_ means the measurement has not reported yet; a held 0 still prints as
        // a size.
        cell->detailTextLabel()->setText(cacheSize_ ? byteToString(cacheSize_) : "正在计算...");
    } else {
        // Every row except the cache row gets a disclosure arrow, since each of them opens another
        // screen or a sheet.
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    return cell;
}

std::optional<double> SettingViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) {
    // Deselects first so the highlight fades whatever the row then does.
    tableView.deselectRowAtIndexPath(indexPath, true);
    switch (dataArray_.at(static_cast<std::size_t>(indexPath.row))) {
        case kRowMembershipCards:
            showMembershipCardsAction();
            break;
        case kRowIncome:
            push(std::make_shared<ZVIncomeViewController>());
            break;
        case kRowRecharge:
            push(std::make_shared<ZVPurchaseViewController>());
            break;
        case kRowBindAlipay:
            push(std::make_shared<ZVBindAlipayAccountViewController>());
            break;
        case kRowFeedback:
            onFeedback();
            break;
        case kRowClearCache:
            onClearCache();
            break;
        case kRowAbout:
            onAboutme();
            break;
        case kRowLogout:
            onLogout();
            break;
        default:
            break;
    }
}

void SettingViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Nothing is pushed when the screen has no navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void SettingViewController::showMembershipCardsAction() {
    auto cards = std::make_shared<ZVMyMembershipCardsViewController>();
    cards->setHidesBottomBarWhenPushed(true);
    push(cards);
}

void SettingViewController::onFeedback() {
    push(std::make_shared<FeedbackViewController>());
}

void SettingViewController::onClearCache() {
    clearCache();
}

void SettingViewController::onAboutme() {
    auto about = std::make_shared<AboutViewController>();
    about->setHidesBottomBarWhenPushed(true);
    push(about);
}

void SettingViewController::onLogout() {
    // A signed-out user gets no sheet at all.
    if (!AccountManager::sharedAccountManager().isLogined()) return;
    auto sheet = std::make_shared<ui::ActionSheet>(
        "确认退出？",
        std::static_pointer_cast<ui::ActionSheetDelegate>(
            std::static_pointer_cast<SettingViewController>(shared_from_this())),
        "取消", "退出");
    // The tag lets actionSheetClickedButtonAtIndex tell this sheet apart from any other sheet
    // reporting to the same delegate.
    sheet->setTag(kLogoutSheetTag);
    sheet->showInView(view());
}

void SettingViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet,
                                                            long buttonIndex) {
    // Only button index 0 of the sign-out sheet signs out; any other index or sheet is ignored.
    if (actionSheet.tag() != kLogoutSheetTag || buttonIndex != 0) return;
    std::weak_ptr<SettingViewController> weak =
        std::static_pointer_cast<SettingViewController>(shared_from_this());
    // Only success pops back. No failure handler is given, so nothing here reacts to a failed
    // sign-out.
    AccountManager::sharedAccountManager().logout(
        [weak] {
            if (auto me = weak.lock()) me->back();
        },
        nullptr);
}

void SettingViewController::back() {
    if (auto nav = navigationController()) nav->popViewController(true);
}
