/*
 * Declares the report row cell and the report screen. The screen owns the table, the fixed reason
 * list, and the selection and in-flight state that the table callbacks and doReportAction share.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

// One reason row: the label at the left and the check image at the right, shown only for the
// selected row.
class ZVReportCell : public ui::TableViewCell {
  public:
    ZVReportCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    void updateCellWithReasonText(const std::string& text, bool isChecked);
    const std::shared_ptr<ui::Label>& labelReasonText() const { return labelReasonText_; }
    const std::shared_ptr<ui::ImageView>& imageViewChecked() const { return imageViewChecked_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Label> labelReasonText_;
    std::shared_ptr<ui::ImageView> imageViewChecked_;
};

// Lets the user report an object by one of four fixed reasons. A failed
// report keeps the screen open and says why; only success closes it.
class ZVReportViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
  public:
    struct Reason {
        // Reason code sent with the report.
        long long reason = 0;
        std::string text;
        // Mirrors selectIndex_; tableViewDidSelectRowAtIndexPath keeps exactly one flag true after
        // the first tap.
        bool selected = false;
    };

    // reportType is sent as the report's type; reportId may be absent and is passed on as is.
    ZVReportViewController(unsigned long reportType, std::optional<std::int64_t> reportId);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void dismissAction();
    void doReportAction();

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::vector<Reason>& datas() const { return datas_; }
    long selectIndex() const { return selectIndex_; }
    unsigned long reportType() const { return reportType_; }
    std::optional<std::int64_t> reportId() const { return reportId_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView,
                                                   ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ui::TableView> tableView_;
    std::vector<Reason> datas_;
    // Stays -1 until a row is tapped; doReportAction refuses any value outside datas_.
    long selectIndex_ = -1;
    unsigned long reportType_ = 0;
    std::optional<std::int64_t> reportId_;
    // True from submit until the main-queue result handler runs; it blocks duplicate requests.
    bool sending_ = false;
};
