/*
 * Runs the income screen: a table whose header, amount and submit rows are each made once and
 * kept, so later balance changes reach them, and a footer picture resized once it downloads.
 * viewDidLoad builds the table and footer, scrolls past the first section header and asks the
 * server for the balance. queryWealth stores the figures and updateSprockInfo copies them into
 * whichever cells exist. The navigation bar is painted yellow on appear and restored from a saved
 * copy on disappear. The bar's right button opens a history page carrying the user's uid and
 * token.
 */
#include "wallet/ZVIncomeViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "media/UIImageView+ZorCache.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Text.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/ImageTool.h"
#include "ui/StaticHtmlViewController.h"
#include "ui/UIColor+Hex.h"
#include "wallet/ZVIncomeDescriptionTableViewCell.h"
#include "wallet/ZVIncomeTopTableViewCell.h"
#include "wallet/ZVIncomeWithdrawTableViewCell.h"
#include "wallet/ZVWealthModel.h"
#include "wallet/ZVWealthQuery.h"

namespace {

// Height in points of the image painted into the navigation bar.
constexpr double kBarHeight = 64;
// The explanation picture's proportions as drawn for a 750-pixel-wide screen.
constexpr double kPictureWidth = 750, kPictureHeight = 861;

}  // namespace

ZVIncomeViewController::ZVIncomeViewController() {
    setHidesBottomBarWhenPushed(true);
}

void ZVIncomeViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    // The translucent bar would let the list slide under it; it starts below.
    setEdgesForExtendedLayout(ui::RectEdge::None);
    auto self = std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    std::weak_ptr<ZVIncomeViewController> weak = self;
    // Each section holds one entry naming its cell type.
    arrayData_ = {{kCellTop}, {kCellWithdraw}, {kCellCommit}};

    setTitle("收益");
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("明细", ui::BarButtonItem::Style::Plain, [weak] {
            // Weak capture, since the bar item kept by the navigation item would otherwise keep
            // the controller alive.
            if (auto s = weak.lock()) s->viewHistroy();
        }));

    const gfx::Color grey = colorWithHexColorString("f7f7f7", 1);
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(grey);
    // The first header is room to pull into, out of sight at rest.
    tableView_->setContentInset({-kSectionHeaderHeight, 0, 0, 0});
    tableView_->registerClass<ZVIncomeTopTableViewCell>(ZVIncomeTopTableViewCell::kReuseIdentifier);
    tableView_->registerClass<ZVIncomeWithdrawTableViewCell>(
        ZVIncomeWithdrawTableViewCell::kReuseIdentifier);
    tableView_->registerClass<ZVIncomeAlipayCommitTableViewCell>(
        ZVIncomeAlipayCommitTableViewCell::kReuseIdentifier);
    tableView_->registerClass<ZVIncomeDescriptionTableViewCell>(
        ZVIncomeDescriptionTableViewCell::kReuseIdentifier);
    // The table holds these weakly; the controller, which owns tableView_, keeps itself alive.
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &ZVIncomeViewController::keybordViewHideForClick);
    // Taps still reach the field and the submit button; the recognizer only closes the amount
    // field's keyboard.
    tap->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tap);

    buildFooter();
    tableView_->reloadData();
    // Offset by the header height, so the list opens with the header row at the top.
    tableView_->setContentOffset({0, kSectionHeaderHeight});
    // The cells show 0 until this answer arrives.
    queryWealth();
}

void ZVIncomeViewController::buildFooter() {
    const double width = view()->bounds().width();
    // Example: a 375-point-wide view gives 375 × 861 / 750 ≈ 430.5 points before the picture
    // loads.
    const double estimate = width * kPictureHeight / kPictureWidth;
    footer_ = std::make_shared<ui::View>(gfx::Rect{0, 0, width, estimate});
    imageViewDesc_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, width, estimate});
    imageViewDesc_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    footer_->addSubview(imageViewDesc_);
    tableView_->setTableFooterView(footer_);

    const std::string url =
        "http://" + foundation::Settings::shared().string("image_host", "") + "/txsm2.png";
    std::weak_ptr<ZVIncomeViewController> weak =
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    // The callback holds the controller weakly, so a picture that arrives after the screen is gone
    // is dropped.
    zor_setImageWithURL(imageViewDesc_, url, nullptr, 0,
                        [weak](gfx::ImagePtr image, const auto&, auto, const auto&) {
                            if (auto self = weak.lock()) self->descriptionImageLoaded(image);
                        });
}

void ZVIncomeViewController::descriptionImageLoaded(const gfx::ImagePtr& image) {
    // Without a picture the footer keeps its first height.
    if (!image || image->size().width <= 0) return;
    const double width = footer_->bounds().width();
    const double estimate = width * kPictureHeight / kPictureWidth;
    // Scales the picture to the footer width, keeping its aspect: a 750×1200 picture at 375 points
    // wide gives 600.
    const double height = image->size().height * width / image->size().width;
    // The difference from the estimate; negative when the picture is shorter.
    imageViewDescHeight_ = height - estimate;
    // Never shorter than the first estimate; the list grows with the footer.
    const double shown = std::max(height, estimate);
    imageViewDesc_->setFrame({0, 0, width, shown});
    footer_->setFrame({0, 0, width, shown});
    // Set again so the table takes up the footer's new height.
    tableView_->setTableFooterView(footer_);
}

void ZVIncomeViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    auto nav = navigationController();
    if (!nav) return;
    auto& bar = nav->navigationBar();
    // Saved only when nothing is held. A second viewWillAppear without a disappear in between
    // keeps the look from before the first, not the yellow one.
    if (!barBefore_)
        barBefore_ = BarLook{bar->isTranslucent(), bar->backgroundImage(), bar->shadowImage()};
    bar->setBackgroundImage(ImageTool::imageWithColor(colorWithHexColorString("fff000", 1),
                                                      {view()->bounds().width(), kBarHeight}));
    // A clear line in place of the hairline.
    bar->setShadowImage(ImageTool::imageWithColor(gfx::Color::clear(), {1, 1}));
    bar->setTranslucent(true);
}

void ZVIncomeViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    auto nav = navigationController();
    // If nothing was saved, the bar is left alone. The reset lets the next appear save afresh.
    if (!nav || !barBefore_) return;
    auto& bar = nav->navigationBar();
    bar->setTranslucent(barBefore_->translucent);
    bar->setBackgroundImage(barBefore_->background);
    bar->setShadowImage(barBefore_->shadow);
    barBefore_.reset();
}

void ZVIncomeViewController::queryWealth() {
    std::weak_ptr<ZVIncomeViewController> weak =
        std::static_pointer_cast<ZVIncomeViewController>(shared_from_this());
    queryMyWealth([weak](const ZVWealthModel& wealth) {
        auto self = weak.lock();
        if (!self) return;
        // Fields missing from the answer keep their previous values.
        if (wealth.sprock) self->currentSprock_ = *wealth.sprock;
        if (wealth.histroySprock) self->histroySprock_ = *wealth.histroySprock;
        self->updateSprockInfo();
    });
}

void ZVIncomeViewController::updateSprockInfo() {
    // Cells not built yet get the figures when tableViewCellForRowAtIndexPath makes them.
    if (topCell_) {
        topCell_->setCurrentSprock(currentSprock_);
        topCell_->setHistroySprock(histroySprock_);
    }
    if (withdrawCell_) withdrawCell_->setMaxSprock(currentSprock_);
}

void ZVIncomeViewController::keybordViewHideForClick() {
    if (withdrawCell_) withdrawCell_->clearFirstResponder();
}

void ZVIncomeViewController::viewHistroy() {
    const auto me = AccountManager::sharedAccountManager().credentials();
    // A signed-out user sends the literal "(null)" for uid and token.
    const std::string uid = me.uid ? std::to_string(*me.uid) : std::string("(null)");
    const std::string token = me.token.value_or("(null)");
    // Escaped: a token holding "+", "/" or "=" arrives as it is.
    const std::string url =
        "http://" + ZVServerSettings::staticPageHost() +
        "/wealth/withdrawalsHistory.html?uid=" + foundation::percentEncode(uid) +
        "&token=" + foundation::percentEncode(token);
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<StaticHtmlViewController>(url, "明细"), true);
}

// Maps a section to its cell type, or -1 for an out-of-range or empty section. The switches below
// send -1 to their default branch.
long ZVIncomeViewController::cellTypeAt(long section) const {
    if (section < 0 || section >= static_cast<long>(arrayData_.size()) ||
        arrayData_[section].empty())
        return -1;
    return arrayData_[section].front();
}

long ZVIncomeViewController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(arrayData_.size());
}

long ZVIncomeViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section) {
    // Sections past the end report no rows.
    return section < static_cast<long>(arrayData_.size())
               ? static_cast<long>(arrayData_[section].size())
               : 0;
}

std::shared_ptr<ui::TableViewCell> ZVIncomeViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Each row's cell is made once and kept, so the screen can update it.
    switch (cellTypeAt(indexPath.section)) {
        case kCellTop:
            // Dequeued only the first time; after that the kept cell is returned for every request
            // for this row.
            if (!topCell_)
                topCell_ = std::static_pointer_cast<ZVIncomeTopTableViewCell>(
                    tableView.dequeueReusableCellWithIdentifier(
                        ZVIncomeTopTableViewCell::kReuseIdentifier, indexPath));
            // Refreshed each time the row is asked for, so figures that came before the cell
            // existed still show.
            topCell_->setCurrentSprock(currentSprock_);
            topCell_->setHistroySprock(histroySprock_);
            return topCell_;
        case kCellWithdraw:
            if (!withdrawCell_)
                withdrawCell_ = std::static_pointer_cast<ZVIncomeWithdrawTableViewCell>(
                    tableView.dequeueReusableCellWithIdentifier(
                        ZVIncomeWithdrawTableViewCell::kReuseIdentifier, indexPath));
            withdrawCell_->setMaxSprock(currentSprock_);
            return withdrawCell_;
        case kCellCommit:
            if (!alipayCommitCell_) {
                alipayCommitCell_ = std::static_pointer_cast<ZVIncomeAlipayCommitTableViewCell>(
                    tableView.dequeueReusableCellWithIdentifier(
                        ZVIncomeAlipayCommitTableViewCell::kReuseIdentifier, indexPath));
                // Set only once, when the cell is made; the controller handles the submit tap.
                alipayCommitCell_->setDelegate(
                    std::static_pointer_cast<ZVIncomeViewController>(shared_from_this()));
            }
            return alipayCommitCell_;
        default:
            // Any other type gets a description cell from the reuse queue, which is not kept.
            return tableView.dequeueReusableCellWithIdentifier(
                ZVIncomeDescriptionTableViewCell::kReuseIdentifier, indexPath);
    }
}

std::optional<double> ZVIncomeViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    switch (cellTypeAt(indexPath.section)) {
        case kCellTop:
            return ZVIncomeTopTableViewCell::getHeight();
        case kCellWithdraw:
            return ZVIncomeWithdrawTableViewCell::getHeight();
        case kCellCommit:
            return ZVIncomeAlipayCommitTableViewCell::getHeight();
        default:
            return ZVIncomeDescriptionTableViewCell::getHeight();
    }
}

std::optional<double> ZVIncomeViewController::tableViewHeightForHeaderInSection(ui::TableView&,
                                                                                long section) {
    // Only section 0 has a header, the one the inset hides.
    return section == 0 ? kSectionHeaderHeight : 0;
}

std::shared_ptr<ui::View> ZVIncomeViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, long section) {
    // Other sections get no header view.
    if (section != 0) return nullptr;
    auto header = std::make_shared<ui::View>(
        gfx::Rect{0, 0, tableView.bounds().width(), kSectionHeaderHeight});
    header->setBackgroundColor(colorWithHexColorString("f7f7f7", 1));
    return header;
}

bool ZVIncomeViewController::tableViewShouldHighlightRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath&) {
    // No row highlights on touch; input goes through the field and the button inside the rows.
    return false;
}
