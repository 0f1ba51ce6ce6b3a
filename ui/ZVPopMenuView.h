#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class ZVPopMenuView;

// One entry of the menu: its text and, optionally, the named image of its icon.
struct ZVPopMenuItem {
    std::string title;
    std::optional<std::string> imageName;
};

class ZVPopMenuViewDelegate {
  public:
    virtual ~ZVPopMenuViewDelegate() = default;
    // The delegate closes the menu itself.
    virtual void popMenuViewDidSelectedMenuAtIndex(ZVPopMenuView& menu, long index) = 0;
};

// One item: a rounded, bordered, dark row with the icon and the title.
class ZVPopMenuCell : public ui::TableViewCell {
  public:
    explicit ZVPopMenuCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});
    // An item without an image keeps the icon the reused cell had.
    void updateWithMenuItemDictionary(const ZVPopMenuItem& item);
};

// A drop-down menu in the top right corner: a bubble with a column of items.
// It covers the host while shown; a touch outside the bubble closes it, and
// the chosen item's index goes to the delegate.
class ZVPopMenuView : public ui::View,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate {
  public:
    static constexpr double kBubbleWidth = 122;
    static constexpr double kRightMargin = 6;
    static constexpr double kTop = 65;
    static constexpr double kItemHeight = 45.5;
    static constexpr double kArrowHeight = 7;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr const char* kCellIdentifier = "menuCellreuseIdentifier";

    explicit ZVPopMenuView(std::vector<ZVPopMenuItem> menus);

    // Shows the menu in the view, or closes it when it is shown there already.
    void showMenuOnView(const std::shared_ptr<ui::View>& view, gfx::Point point);
    void setupView();
    void showMenu();
    void hiddenMenu();

    const std::vector<ZVPopMenuItem>& menus() const { return menus_; }
    std::shared_ptr<ui::View> currentSuperView() const { return currentSuperView_.lock(); }
    gfx::Point targetPoint() const { return targetPoint_; }
    const std::shared_ptr<ui::ImageView>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    std::shared_ptr<ZVPopMenuViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPopMenuViewDelegate> d) { delegate_ = std::move(d); }

    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;

    // Table answers: one section of one row per item, spaced by clear footers.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long tableViewNumberOfRowsInSection(ui::TableView& tableView, long section) override {
        return 1;
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView,
                                                            long section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView,
                                                              long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                          const ui::IndexPath& indexPath) override;

  private:
    std::vector<ZVPopMenuItem> menus_;
    std::weak_ptr<ui::View> currentSuperView_;
    gfx::Point targetPoint_;
    std::shared_ptr<ui::ImageView> containerView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::weak_ptr<ZVPopMenuViewDelegate> delegate_;
};
