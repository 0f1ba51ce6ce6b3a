/*
 * Shows the report reasons as a single-choice table and sends the chosen one through
 * AccountRequestOperator. ZVReportCell lays out a reason label and a check mark. The controller is
 * the table's data source and delegate. It keeps the selection both as selectIndex_ and as each
 * Reason's selected flag, and doReportAction reads selectIndex_ to build the request. A sending_
 * flag blocks a second submit until the result comes back on the main queue.
 */
#include "ui/ZVReportViewController.h"

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

ZVReportCell::ZVReportCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    labelReasonText_ = std::make_shared<ui::Label>();
    labelReasonText_->setFont(gfx::Font::systemFont(14));
    contentView()->addSubview(labelReasonText_);
    imageViewChecked_ = std::make_shared<ui::ImageView>(gfx::Image::named("report_check"));
    imageViewChecked_->setHidden(true);
    contentView()->addSubview(imageViewChecked_);
}

void ZVReportCell::updateCellWithReasonText(const std::string& text, bool isChecked) {
    labelReasonText_->setText(text);
    // The check is hidden unless checked, so a reused cell never keeps a stale check mark.
    imageViewChecked_->setHidden(!isChecked);
    setNeedsLayout();
}

void ZVReportCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    // The width leaves 12 points on each side, and both views are centred vertically; a 45-point
    // row and 17-point text give y = 14.
    const gfx::Size text = labelReasonText_->sizeThatFits({b.width() - 24, b.height()});
    labelReasonText_->setFrame({12, (b.height() - text.height) / 2, text.width, text.height});
    const gfx::Size check = imageViewChecked_->sizeThatFits({});
    imageViewChecked_->setFrame(
        {b.width() - 12 - check.width, (b.height() - check.height) / 2, check.width, check.height});
}

ZVReportViewController::ZVReportViewController(unsigned long reportType,
                                               std::optional<std::int64_t> reportId)
    : reportType_(reportType), reportId_(reportId) {
    setHidesBottomBarWhenPushed(true);
    setTitle("举报");
    // The list starts under the bar, as the platform's inset adjustment would place it.
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

void ZVReportViewController::viewDidLoad() {
    std::weak_ptr<ZVReportViewController> weak =
        std::static_pointer_cast<ZVReportViewController>(shared_from_this());
    using Item = ui::BarButtonItem;
    // Cancel appears only when there is a presenting controller.
    if (presentingViewController())
        navigationItem().setLeftBarButtonItem(Item::withTitle("取消", Item::Style::Done, [weak] {
            // The button captures only a weak reference, so it does not keep the controller alive.
            if (auto self = weak.lock()) self->dismissAction();
        }));
    navigationItem().setRightBarButtonItem(Item::withTitle("提交", Item::Style::Done, [weak] {
        if (auto self = weak.lock()) self->doReportAction();
    }));

    tableView_ = std::make_shared<ui::TableView>(view()->frame());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->registerClass<ZVReportCell>("cell");
    tableView_->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setSeparatorInset({});
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(weak.lock()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(weak.lock()));
    view()->addSubview(tableView_);

    // The first field is the reason code sent as chosen.reason; the row index equals the index
    // into datas_.
    datas_ = {{1, "垃圾营销"}, {2, "淫秽色情"}, {3, "违法信息"}, {4, "不实信息"}};
}

void ZVReportViewController::viewDidLayoutSubviews() {
    // Reapplies the zero separator inset after every layout pass, alongside the per-cell reset in
    // tableViewWillDisplayCellForRowAtIndexPath.
    if (tableView_) tableView_->setSeparatorInset({});
}

void ZVReportViewController::dismissAction() {
    dismissViewController(true);
}

void ZVReportViewController::doReportAction() {
    // If nothing is chosen yet (selectIndex_ starts at -1), an alert is shown and nothing is sent.
    if (selectIndex_ < 0 || selectIndex_ >= static_cast<long>(datas_.size())) {
        auto alert = std::make_shared<ui::AlertView>(
            "请选择举报原因", "", std::weak_ptr<ui::AlertViewDelegate>(), "我知道了");
        alert->show();
        return;
    }
    // This check comes after the selection check, so a repeated tap while a request runs is
    // dropped silently.
    if (sending_) return;
    sending_ = true;
    const Reason& chosen = datas_[static_cast<std::size_t>(selectIndex_)];
    const auto credentials = AccountManager::sharedAccountManager().credentials();
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<ZVReportViewController> weak =
        std::static_pointer_cast<ZVReportViewController>(shared_from_this());
    // The operator may report a missing argument from its own queue.
    auto finish = [weak](std::optional<foundation::Error> error) {
        foundation::DispatchQueue::main().async([weak, error] {
            auto self = weak.lock();
            if (!self) return;
            self->sending_ = false;
            ui::ProgressHUD::hideAllHUDsForView(self->view(), true);
            // On error the screen stays open with the message, and sending_ is already cleared, so
            // the user can submit again.
            if (error) {
                ZVTopMessage::showTopMessage(error->text, 1);
                return;
            }
            self->dismissAction();
        });
    };
    // The first closure handles success and the second handles failure; reportId_ is passed on as
    // an optional.
    AccountRequestOperator::reportWithUid(
        credentials.uid, credentials.token, static_cast<long long>(reportType_), chosen.reason,
        reportId_, chosen.text, [finish] { finish(std::nullopt); },
        [finish](const foundation::Error& error) { finish(error); });
}

long ZVReportViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(datas_.size());
}

std::shared_ptr<ui::TableViewCell> ZVReportViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVReportCell>(
        tableView.dequeueReusableCellWithIdentifier("cell", indexPath));
    // The row is in range because the row count reported is datas_.size().
    const Reason& r = datas_[static_cast<std::size_t>(indexPath.row)];
    cell->updateCellWithReasonText(r.text, r.selected);
    return cell;
}

std::optional<double> ZVReportViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return 45;
}

void ZVReportViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                       ui::TableViewCell& cell,
                                                                       const ui::IndexPath&) {
    cell.setSeparatorInset(gfx::EdgeInsets{});
}

void ZVReportViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    // Exactly one Reason ends up selected: tapping row 2 sets the flags to false, false, true,
    // false.
    for (std::size_t i = 0; i < datas_.size(); ++i)
        datas_[i].selected = static_cast<long>(i) == indexPath.row;
    // The reload redraws the check marks from the flags; selectIndex_ is what submit reads.
    tableView.reloadData();
    selectIndex_ = indexPath.row;
    // Deselection only clears the highlight; the choice lives in the flags.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
