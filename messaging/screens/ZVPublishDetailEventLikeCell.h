#pragma once

#include <memory>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

class ZVEventLikeTopModel;

namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// One liker of an event's like ranking: place (a badge for the first three),
// avatar, nickname and number of likes. Avatar and nickname taps ask the
// screens on the bus for the liker's home page. Main thread.
class ZVPublishDetailEventLikeCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "eventLike";
    static constexpr double kHeight = 49;

    explicit ZVPublishDetailEventLikeCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    // The row of the index path is the place minus one. The model is not
    // kept alive by the row.
    void updateCellByModel(const std::shared_ptr<ZVEventLikeTopModel>& model,
                           const ui::IndexPath& indexPath);
    // Broadcasts OnMessageAvatarClick with the liker (none once the model is gone).
    void onUserAvatarClick();

    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& labelRank() const { return labelRank_; }
    const std::shared_ptr<ui::ImageView>& imageViewRank() const { return imageViewRank_; }
    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::Label>& labelLikeCount() const { return labelLikeCount_; }
    std::shared_ptr<ZVEventLikeTopModel> model() const { return model_.lock(); }

  private:
    std::shared_ptr<ui::Label> labelRank_;
    std::shared_ptr<ui::ImageView> imageViewRank_;
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::Label> labelUnit_;
    std::shared_ptr<ui::Label> labelLikeCount_;
    std::shared_ptr<ui::View> separator_;
    std::weak_ptr<ZVEventLikeTopModel> model_;
};
