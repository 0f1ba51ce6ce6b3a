/*
 * Shows the saved drafts in a table and handles opening and deleting them. The table is built in
 * viewDidLoad and refilled from ZVRemixManager on every viewWillAppear. datas_ holds the rows in
 * the order the store returned them, and the data-source and delegate methods that need a draft
 * read it through draftAt. The empty-state picture and text are created the first time the list is
 * found empty and are afterwards only shown, hidden and recentred. Callbacks handed to the store
 * and to row actions hold the screen weakly and do nothing once it is gone.
 */
#include "camera/ZVDraftViewController.h"

#include <limits>

#include "camera/ZVDraftTableViewCell.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"

namespace {

// The empty-state picture's centre sits this far above the view's centre, and the text this far
// below the picture's bottom.
constexpr double kNoDraftAboveCentre = 50;
constexpr double kNoDraftTextGap = 15;

}  // namespace

ZVDraftViewController::ZVDraftViewController() {
    setTitle("草稿箱");
    setHidesBottomBarWhenPushed(true);
    // The list starts under the navigation bar.
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

// shared_from_this needs the controller to be owned by a std::shared_ptr already; calling it from
// the constructor or on an object not owned that way throws std::bad_weak_ptr.
std::shared_ptr<ZVDraftViewController> ZVDraftViewController::self() {
    return std::static_pointer_cast<ZVDraftViewController>(shared_from_this());
}

void ZVDraftViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setupView();
}

void ZVDraftViewController::setupView() {
    auto me = self();
    // Sized to the view's bounds when the view loads; the autoresizing mask keeps it filling the
    // view afterwards.
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // Cells made for kReuseIdentifier come from this factory as ZVDraftTableViewCell, which the
    // static cast in tableViewCellForRowAtIndexPath relies on.
    tableView_->registerClass(
        [](const std::string& id) {
            return std::make_shared<ZVDraftTableViewCell>(ui::TableViewCellStyle::Default, id);
        },
        ZVDraftTableViewCell::kReuseIdentifier);
    // No separators under the last row.
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    // Zeroed here and again for each cell in tableViewWillDisplayCellForRowAtIndexPath.
    tableView_->setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
    view()->addSubview(tableView_);
}

void ZVDraftViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // Reloading on every appearance picks up drafts saved or removed while another screen was
    // showing.
    reloadDrafts();
}

void ZVDraftViewController::reloadDrafts() {
    // The HUD stays up until the query's callback hides it.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVDraftViewController> weak = self();
    ZVRemixManager::sharedInstance().queryRemixDraftwithCount(
        std::numeric_limits<long long>::max(), [weak](std::vector<std::shared_ptr<ZVRemix>> list) {
            // Only a weak reference is captured, so the query does not keep a closed screen alive;
            // if the screen is gone the result is dropped.
            auto screen = weak.lock();
            if (!screen) return;
            ui::ProgressHUD::hideHUDForView(screen->view(), true);
            // The list is replaced before reloadData so the table reads the new count, and the
            // empty state then follows the new list.
            screen->datas_ = std::move(list);
            screen->tableView_->reloadData();
            screen->showNoDraft(screen->datas_.empty());
        });
}

void ZVDraftViewController::showNoDraft(bool shown) {
    // Hiding before anything was built does nothing, so the views are made only when there is
    // first something to show.
    if (!shown && !imageViewNoDraft_) return;
    if (!imageViewNoDraft_) {
        imageViewNoDraft_ = std::make_shared<ui::ImageView>(gfx::Image::named("draft_null"));
        view()->addSubview(imageViewNoDraft_);
        labelNoDraft_ = std::make_shared<ui::Label>();
        labelNoDraft_->setText(kEmptyText);
        labelNoDraft_->setTextColor(colorWithHexColorString("808080", 1));
        labelNoDraft_->setFont(gfx::Font::systemFont(15));
        // Sized once to its fixed text; layoutNoDraft only moves it and reuses this size.
        labelNoDraft_->sizeToFit();
        view()->addSubview(labelNoDraft_);
        // Placed immediately rather than waiting for the next viewDidLayoutSubviews.
        layoutNoDraft();
    }
    imageViewNoDraft_->setHidden(!shown);
    labelNoDraft_->setHidden(!shown);
}

void ZVDraftViewController::viewDidLayoutSubviews() {
    ZVBaseViewController::viewDidLayoutSubviews();
    // Recentres the empty state whenever the view lays out again.
    layoutNoDraft();
}

// Kept centred as the view settles under the navigation bar.
void ZVDraftViewController::layoutNoDraft() {
    if (!imageViewNoDraft_) return;
    const gfx::Rect b = view()->bounds();
    // With 375 × 603 bounds the picture's centre is (187.5, 251.5), and the text is centred
    // horizontally 15 points below the picture's bottom.
    imageViewNoDraft_->setCenter({b.midX(), b.midY() - kNoDraftAboveCentre});
    const gfx::Size size = labelNoDraft_->frame().size;
    labelNoDraft_->setFrame({b.midX() - size.width / 2,
                             imageViewNoDraft_->frame().maxY() + kNoDraftTextGap, size.width,
                             size.height});
}

std::shared_ptr<ZVRemix> ZVDraftViewController::draftAt(const ui::IndexPath& indexPath) const {
    // Out-of-range rows give null, which each caller treats as no draft.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(datas_.size())) return nullptr;
    return datas_[static_cast<std::size_t>(indexPath.row)];
}

long ZVDraftViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(datas_.size());
}

std::shared_ptr<ui::TableViewCell> ZVDraftViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVDraftTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(ZVDraftTableViewCell::kReuseIdentifier));
    // A row with no draft gets the dequeued cell as it is.
    if (auto draft = draftAt(indexPath)) cell->updateCellWithRemix(*draft);
    return cell;
}

std::optional<double> ZVDraftViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVDraftTableViewCell::kHeight;
}

void ZVDraftViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                      ui::TableViewCell& cell,
                                                                      const ui::IndexPath&) {
    cell.setSeparatorInset(gfx::EdgeInsets{0, 0, 0, 0});
}

void ZVDraftViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) {
    // Deselected at once so the row does not stay highlighted while the draft's items load.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto draft = draftAt(indexPath);
    if (!draft) return;
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVDraftViewController> weak = self();
    // The draft is captured strongly, so the object posted is the one tapped even if datas_
    // changes before the callback runs.
    ZVRemixManager::sharedInstance().queryRemixDraftItemforRemix(draft, [weak, draft] {
        auto screen = weak.lock();
        if (!screen) return;
        ui::ProgressHUD::hideHUDForView(screen->view(), true);
        foundation::NotificationCenter::defaultCenter().post(kOpenCameraNotification, draft);
    });
}

std::vector<std::shared_ptr<ui::TableViewRowAction>>
ZVDraftViewController::tableViewEditActionsForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    std::weak_ptr<ZVDraftViewController> weak = self();
    auto remove = ui::TableViewRowAction::rowAction(
        ui::TableViewRowActionStyle::Default, "删除",
        [weak](ui::TableViewRowAction&, const ui::IndexPath& row) {
            // Uses the index path handed to the action when it fires, not the one this method was
            // asked for.
            if (auto screen = weak.lock()) screen->deleteDraftAt(row);
        });
    remove->setBackgroundColor(colorWithHexColorString("ff5e57", 1));
    return {remove};
}

void ZVDraftViewController::deleteDraftAt(const ui::IndexPath& indexPath) {
    auto draft = draftAt(indexPath);
    if (!draft) return;
    // The draft's files go first, then the row. datas_ is shortened before deleteRowsAtIndexPaths
    // so the row count the table reads afterwards is already one less.
    draft->deleteAll();
    datas_.erase(datas_.begin() + indexPath.row);
    tableView_->deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Left);
    // Deleting the last row shows the empty state without waiting for the next reload.
    if (datas_.empty()) showNoDraft(true);
}
