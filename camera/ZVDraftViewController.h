#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ZVBaseViewController.h"
#include "platform/ui/TableView.h"

class ZVRemix;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// "草稿箱": the signed-in user's saved remix drafts, newest first, reloaded
// every time the screen appears. A tap loads the draft's items and posts
// "OpenCameraViewController" with it (the tab bar opens the record screen);
// the row action "删除" deletes the draft with all its files. Main thread;
// the draft store answers synchronously.
class ZVDraftViewController : public ZVBaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
  public:
    static constexpr const char* kEmptyText = "主人，你还没有保存任何草稿哦";
    // Posted with the loaded draft as object; the tab bar answers it.
    static constexpr const char* kOpenCameraNotification = "OpenCameraViewController";

    ZVDraftViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<ZVRemix>>& datas() const { return datas_; }
    // Made on first use: none until the list was first found empty.
    const std::shared_ptr<ui::ImageView>& imageViewNoDraft() const { return imageViewNoDraft_; }
    const std::shared_ptr<ui::Label>& labelNoDraft() const { return labelNoDraft_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return true;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView,
                                                   ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;
    std::vector<std::shared_ptr<ui::TableViewRowAction>> tableViewEditActionsForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<ZVDraftViewController> self();
    void setupView();
    void reloadDrafts();
    void deleteDraftAt(const ui::IndexPath& indexPath);
    void showNoDraft(bool shown);
    void layoutNoDraft();
    std::shared_ptr<ZVRemix> draftAt(const ui::IndexPath& indexPath) const;

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> imageViewNoDraft_;
    std::shared_ptr<ui::Label> labelNoDraft_;
    std::vector<std::shared_ptr<ZVRemix>> datas_;
};
