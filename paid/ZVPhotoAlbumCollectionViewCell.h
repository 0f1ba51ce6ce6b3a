#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class ZVPostModel;
namespace ui {
class ImageView;
}

// The square tile of a post in the discovery page's photo-set grid: the
// post's 300 × 300 thumbnail, aspect fill, clipped.
class ZVPhotoAlbumCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit ZVPhotoAlbumCollectionViewCell(const gfx::Rect& frame = {});

    // The cover's thumbnail, or the picture's own for a picture post (type 2).
    void updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> imageView_;
};
