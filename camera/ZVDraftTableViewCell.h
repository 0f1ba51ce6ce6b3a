#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class ZVRemix;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A row of the video draft list (75 points high): the cover with a video mark, the time of the
// last change, the title and a yellow "编辑" badge. The whole row is the touch target.
class ZVDraftTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kHeight = 75;

    explicit ZVDraftTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = kReuseIdentifier);

    // Cover (empty when its file is gone), "编辑中..." for an empty title, the change time.
    void updateCellWithRemix(const ZVRemix& remix);

    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& imageViewCover() const { return imageViewCover_; }
    const std::shared_ptr<ui::ImageView>& imageViewVideoTag() const { return imageViewVideoTag_; }
    const std::shared_ptr<ui::Label>& labelUpdateTime() const { return labelUpdateTime_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelEdit() const { return labelEdit_; }

  private:
    void setupView();

    std::shared_ptr<ui::ImageView> imageViewCover_;
    std::shared_ptr<ui::ImageView> imageViewVideoTag_;
    std::shared_ptr<ui::Label> labelUpdateTime_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelEdit_;
};
