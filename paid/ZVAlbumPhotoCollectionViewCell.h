#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class ZVAlbumPhotoCellProtocol {
  public:
    virtual ~ZVAlbumPhotoCellProtocol() = default;
    // A photo was tapped: the image it shows and its index (the cell's tag,
    // plus 1 for the lower photo of a two-photo cell).
    virtual void onClickPhotoForImage(const gfx::ImagePtr& image, long imageIndex) = 0;
};

// PLACEHOLDER: a photo-set cell: the photo (aspect fill), the member-free mark and the tap; no
// loading from a URL or pay-state looks.
class ZVAlbumPhotoCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit ZVAlbumPhotoCollectionViewCell(const gfx::Rect& frame = {});

    void setImage(const gfx::ImagePtr& image, bool showMembershipFree);
    const std::shared_ptr<ui::Button>& photoButton() const { return photo_; }
    const std::shared_ptr<ui::ImageView>& membershipFreeMark() const { return mark_; }
    void setDelegate(std::weak_ptr<ZVAlbumPhotoCellProtocol> d) { delegate_ = std::move(d); }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Button> photo_;
    std::shared_ptr<ui::ImageView> mark_;
    gfx::ImagePtr image_;
    std::weak_ptr<ZVAlbumPhotoCellProtocol> delegate_;
};

// PLACEHOLDER: two photo-set photos one above the other with their member-free marks and taps;
// no loading from a URL or pay-state looks.
class ZVAlbumDoublePhotoCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit ZVAlbumDoublePhotoCollectionViewCell(const gfx::Rect& frame = {});

    void setFirstImage(const gfx::ImagePtr& upper, const gfx::ImagePtr& lower);
    const std::shared_ptr<ui::Button>& upperButton() const { return upper_; }
    const std::shared_ptr<ui::Button>& lowerButton() const { return lower_; }
    void setDelegate(std::weak_ptr<ZVAlbumPhotoCellProtocol> d) { delegate_ = std::move(d); }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Button> upper_, lower_;
    std::shared_ptr<ui::ImageView> upperMark_, lowerMark_;
    gfx::ImagePtr upperImage_, lowerImage_;
    std::weak_ptr<ZVAlbumPhotoCellProtocol> delegate_;
};
