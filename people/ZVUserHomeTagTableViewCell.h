#pragma once

#include <memory>
#include <string>
#include <vector>

#include "people/ZVUserHomeRowCell.h"

class ZVTagModel;

namespace ui {
class Button;
class TagListView;
}  // namespace ui

// The user home page's tag row ("标签"): the user's tags as coloured chips,
// and on the own personal centre an edit button that posts "OpenEditTag".
class ZVUserHomeTagTableViewCell : public ZVUserHomeRowCell {
  public:
    static constexpr const char* kIdentifier = "tagCell";
    static constexpr const char* kOpenEditTag = "OpenEditTag";
    static constexpr double kMinContentHeight = 80;

    explicit ZVUserHomeTagTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kIdentifier);

    void updateCellWithTags(const std::vector<std::shared_ptr<ZVTagModel>>& tags,
                            bool isMyPersonalCenter);
    void editTagAction();
    // The content's height as laid out for the last fill: at least 80 points
    // and at least the tag view's bottom.
    double contentFittingHeight() const;

    const std::shared_ptr<ui::Button>& buttonEdit() const { return buttonEdit_; }
    const std::shared_ptr<ui::Label>& labelNoTag() const { return labelNoTag_; }
    const std::shared_ptr<ui::TagListView>& tagView() const { return tagView_; }

    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Button> buttonEdit_;
    std::shared_ptr<ui::Label> labelNoTag_;
    std::shared_ptr<ui::TagListView> tagView_;
};
