#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/av/AssetsLibrary.h"
#include "platform/ui/TableView.h"

// The album list that drops down from above the screen. It shares the
// picker's list of albums (the same object), so the picker's changes show
// after reloadData.
class QamuGroupPickerView : public ui::View,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate {
  public:
    using Groups = std::vector<av::AssetsGroupPtr>;
    static constexpr const char* kCellIdentifier = "kGroupViewCellIdentifier";

    static std::shared_ptr<QamuGroupPickerView> initWithGroups(std::shared_ptr<Groups> groups);
    explicit QamuGroupPickerView(std::shared_ptr<Groups> groups);

    void reloadData();
    // Slides in from above: to y 5 in 0.25 s, then to 0 in 0.15 s.
    void show();
    // Back above the screen, in 0.3 s when animated.
    void dismiss(bool animated);
    // Shows a closed drop-down, dismisses an open one.
    void toggle();
    bool isOpen() const { return isOpen_; }
    void setBlockTouchCell(std::function<void(long row)> block) {
        blockTouchCell_ = std::move(block);
    }

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<Groups>& groups() const { return groups_; }

    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    std::shared_ptr<Groups> groups_;
    std::shared_ptr<ui::TableView> tableView_;
    std::function<void(long)> blockTouchCell_;
    bool isOpen_ = false;
};
