/*
 * Runs the recharge screen. viewDidLoad builds a grey header holding the balance label, with a
 * table below it. It starts the balance query and the store product fetch and registers for
 * transaction-end notifications. Each answer comes back through a weak pointer, so a closed screen
 * ignores it. productsArrived sorts the products into products_, which the data-source methods
 * read for the row count, each cell's title and price, and the product bought on a tap.
 * queryWealth and layoutBalance share labelBean_: each new balance replaces its text, then the
 * label is measured again and right-aligned in the header.
 */
#include "wallet/ZVPurchaseViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "messaging/ZVMessageManager.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/StaticHtmlViewController.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVIAPHelper.h"
#include "wallet/ZVPurchaseCell.h"
#include "wallet/ZVWealthModel.h"
#include "wallet/ZVWealthQuery.h"

namespace {

// The table starts at this height, so the header sits above row 0 and the table takes the rest of
// the view height.
constexpr double kHeaderHeight = 46;
// Set as the table's fixed row height and also returned by the delegate for each row, so every
// pack row is 63 points high.
constexpr double kRowHeight = 63;
constexpr const char* kCellIdentifier = "cell";

}  // namespace

ZVPurchaseViewController::ZVPurchaseViewController() {
    setHidesBottomBarWhenPushed(true);
}

void ZVPurchaseViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // shared_from_this requires the controller to be owned by a shared_ptr already; self is only
    // handed out as weak pointers below, so the table, the bar buttons and the store callback
    // never keep the controller alive.
    auto self = std::static_pointer_cast<ZVPurchaseViewController>(shared_from_this());
    const gfx::Rect b = view()->bounds();
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));

    header_ = std::make_shared<ui::View>(gfx::Rect{0, 0, b.size.width, kHeaderHeight});
    header_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    header_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    view()->addSubview(header_);
    labelBean_ = std::make_shared<ui::Label>();
    labelBean_->setFont(gfx::Font::systemFont(17));
    labelBean_->setText("我的Mibble ");
    header_->addSubview(labelBean_);
    // Positions the label from its placeholder text before any balance arrives; queryWealth's
    // answer lays it out again.
    layoutBalance();
    queryWealth();

    tableView_ = std::make_shared<ui::TableView>(
        gfx::Rect{0, kHeaderHeight, b.size.width, b.size.height - kHeaderHeight});
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->registerClass<ZVPurchaseCell>(kCellIdentifier);
    tableView_->setRowHeight(kRowHeight);
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);

    setTitle("充值");
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("明细", ui::BarButtonItem::Style::Plain,
                                     [weak = std::weak_ptr<ZVPurchaseViewController>(self)] {
                                         if (auto s = weak.lock()) s->viewHistroy();
                                     }));

    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    ZVIAPHelper::sharedInstance().fetchProductWithComplete(
        [weak = std::weak_ptr<ZVPurchaseViewController>(self)](
            std::vector<kits::StoreProduct> products) {
            // The fetch may answer after the screen is gone; a failed lock drops the products.
            if (auto s = weak.lock()) s->productsArrived(std::move(products));
        });

    // A non-null presenter means this screen was presented rather than pushed, and only then is a
    // dismissing back button added.
    if (presentingViewController())
        navigationItem().setLeftBarButtonItem(
            ui::BarButtonItem::withTitle("返回", ui::BarButtonItem::Style::Plain,
                                         [weak = std::weak_ptr<ZVPurchaseViewController>(self)] {
                                             if (auto s = weak.lock()) s->backAction();
                                         }));

    // Every transaction end, bought, failed or restored, refreshes the balance.
    foundation::NotificationCenter::defaultCenter().addObserver(
        self, IAPHelperProductPurchasedNotification, &ZVPurchaseViewController::onTransactionEnded);
}

void ZVPurchaseViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
}

void ZVPurchaseViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void ZVPurchaseViewController::productsArrived(std::vector<kits::StoreProduct> products) {
    // Equal prices compare as the same; otherwise the greater single-precision price comes later.
    std::stable_sort(products.begin(), products.end(), [](const auto& a, const auto& b) {
        // Example: prices 30, 6, 12, 6 end as 6, 6, 12, 30, with the two 6 packs in the order the
        // store gave them.
        return a.price != b.price && static_cast<float>(a.price) < static_cast<float>(b.price);
    });
    products_ = std::move(products);
    // products_ is set here for the first time, which is what raises the row count above zero.
    tableView_->reloadData();
    ui::ProgressHUD::hideAllHUDsForView(tableView_, true);
}

void ZVPurchaseViewController::layoutBalance() {
    // Sizes the label to its own text, then places it 16 points from the header's right edge and
    // centres it vertically: with a header 375 wide and text 120 by 20, the frame is x 239, y 13.
    const gfx::Size size = labelBean_->sizeThatFits({});
    const double width = header_->bounds().size.width;
    labelBean_->setFrame(
        {width - 16 - size.width, (kHeaderHeight - size.height) / 2, size.width, size.height});
}

void ZVPurchaseViewController::queryWealth() {
    std::weak_ptr<ZVPurchaseViewController> weak =
        std::static_pointer_cast<ZVPurchaseViewController>(shared_from_this());
    queryMyWealth([weak](const ZVWealthModel& wealth) {
        auto self = weak.lock();
        // The label is checked too, because queryWealth is public and can run before viewDidLoad
        // has made the label.
        if (!self || !self->labelBean_) return;
        gfx::AttributedString text("我的Mibble：",
                                   {.font = gfx::Font::systemFont(11),
                                    .foregroundColor = colorWithHexColorString("a0a0a0", 1)});
        // A balance missing from the reply reads as none.
        text.append(std::to_string(wealth.mibble.value_or(0)),
                    {.font = gfx::Font::systemFont(15),
                     .foregroundColor = colorWithHexColorString("191919", 1)});
        self->labelBean_->setAttributedText(text);
        self->layoutBalance();
    });
}

void ZVPurchaseViewController::onTransactionEnded(const foundation::Notification&) {
    queryWealth();
}

void ZVPurchaseViewController::viewHistroy() {
    auto me = AccountManager::sharedAccountManager().myInfo();
    // A missing profile, uid or token goes into the URL as the text "(null)"; uid 42 becomes "42".
    const std::string uid = me && me->uid ? std::to_string(*me->uid) : std::string("(null)");
    const std::string token = me && me->token ? *me->token : std::string("(null)");
    // Escaped: a token holding "+", "/" or "=" arrives as it is.
    const std::string url = "http://" + ZVServerSettings::staticPageHost() +
                            "/topUp/topUpHistory.html?uid=" + foundation::percentEncode(uid) +
                            "&token=" + foundation::percentEncode(token);
    // Without a navigation controller the history page is not opened.
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<StaticHtmlViewController>(url, "明细"), true);
}

void ZVPurchaseViewController::backAction() {
    dismissViewController(true);
}

long ZVPurchaseViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // Zero rows until the store has answered, so the cell method below is only asked for rows
    // inside products_.
    return products_ ? static_cast<long>(products_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ZVPurchaseViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVPurchaseCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
    // at throws on a row past the end rather than reading out of range.
    const auto& product = products_->at(indexPath.row);
    cell->updateCellWithName(product.localizedTitle, product.price, product.priceLocale,
                             product.currencyCode);
    return cell;
}

std::optional<double> ZVPurchaseViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

void ZVPurchaseViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A tap that arrives before the products exist, or on a row past their end, buys nothing.
    if (!products_ || indexPath.row >= static_cast<long>(products_->size())) return;
    // The result of the purchase is not handled here; the balance refreshes through the
    // transaction-end notification registered in viewDidLoad.
    ZVIAPHelper::sharedInstance().buyProduct(products_->at(indexPath.row));
}
