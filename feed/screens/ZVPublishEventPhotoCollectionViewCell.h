#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class StoryCoverInfoServerModle;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A published event as a square thumbnail with its description and its
// publication time under it; laid out again whenever the cell's size changes.
class ZVPublishEventPhotoCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit ZVPublishEventPhotoCollectionViewCell(const gfx::Rect& frame = {});

    // An event without description hides the title and keeps its old text.
    void updateCellByEvent(const StoryCoverInfoServerModle& event);
    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelPublishTime() const { return labelPublishTime_; }

  private:
    void setupViews();

    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelPublishTime_;
};
