#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableViewCell.h"

class StoryCoverInfoServerModle;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One row of the greeting-call history: the type's icon, the type's name
// (or a group greeting's title) and the relative creation time.
class ZVBlessListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";

    ZVBlessListCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    void updateCellByUserRecommendServerModel(const StoryCoverInfoServerModle& model);
    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelCreateTime() const { return labelCreateTime_; }
    std::optional<long long> sid() const { return sid_; }

  private:
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelCreateTime_;
    std::optional<long long> sid_;
};
