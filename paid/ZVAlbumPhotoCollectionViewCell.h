#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/kits/imagecache/ImageLoadTarget.h"
#include "platform/ui/CollectionViewCell.h"

class ZVPostPhotoModel;
namespace ui {
class ImageView;
}  // namespace ui

class ZVAlbumPhotoCellProtocol {
  public:
    virtual ~ZVAlbumPhotoCellProtocol() = default;
    // A photo was tapped: the image it shows and its index in the set (the
    // cell's tag, plus 1 for the lower photo of a two-photo cell).
    virtual void onClickPhotoForImage(const gfx::ImagePtr& image, long imageIndex) = 0;
};

// One photo of a photo set filling the cell, with the member-free mark
// ("album_mbfree") in its lower left corner when asked. The owner sets the
// cell's tag to the photo's index in the set. Main thread only.
class ZVAlbumPhotoCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit ZVAlbumPhotoCollectionViewCell(const gfx::Rect& frame = {});

    // A ready image (the publishing screen's picks).
    void setImage(const gfx::ImagePtr& image, bool showMembershipFree);
    // The local file when it exists, else the URL, over "headpic_defult".
    void setPhotoModel(const std::shared_ptr<ZVPostPhotoModel>& photo, bool showMembershipFree);
    bool showMembershipFree() const { return showMembershipFree_; }

    std::shared_ptr<ZVAlbumPhotoCellProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVAlbumPhotoCellProtocol> d) { delegate_ = std::move(d); }
    // Tells the delegate, when there is one, the shown image and the tag.
    void clickPhoto();

    const std::shared_ptr<ui::ImageView>& imagePhoto() const { return imagePhoto_; }
    const std::shared_ptr<ui::ImageView>& membershipIcon() const { return membershipIcon_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::ImageView> imagePhoto_;
    std::shared_ptr<ui::ImageView> membershipIcon_;
    kits::ImageLoadTarget photoLoad_;
    bool showMembershipFree_ = false;
    std::weak_ptr<ZVAlbumPhotoCellProtocol> delegate_;
};

// Two photos of a set in one column (W wide: W × W, a point, W × W), both
// with the member-free mark. The tag is the upper photo's index; the lower
// one reports tag + 1.
class ZVAlbumDoublePhotoCollectionViewCell : public ui::CollectionViewCell {
  public:
    explicit ZVAlbumDoublePhotoCollectionViewCell(const gfx::Rect& frame = {});

    void setFirstImage(const gfx::ImagePtr& first, const gfx::ImagePtr& second);
    void setFirstPhotoModel(const std::shared_ptr<ZVPostPhotoModel>& first,
                            const std::shared_ptr<ZVPostPhotoModel>& second);

    std::shared_ptr<ZVAlbumPhotoCellProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVAlbumPhotoCellProtocol> d) { delegate_ = std::move(d); }
    void clickFirstPhoto();
    void clickSecondPhoto();

    const std::shared_ptr<ui::ImageView>& imageFirstPhoto() const { return imageFirstPhoto_; }
    const std::shared_ptr<ui::ImageView>& imageSecondPhoto() const { return imageSecondPhoto_; }
    const std::shared_ptr<ui::ImageView>& firstMembershipIcon() const {
        return firstMembershipIcon_;
    }
    const std::shared_ptr<ui::ImageView>& secondMembershipIcon() const {
        return secondMembershipIcon_;
    }
    void layoutSubviews() override;

  private:
    void report(const ui::ImageView& photo, long index);

    std::shared_ptr<ui::ImageView> imageFirstPhoto_, imageSecondPhoto_;
    std::shared_ptr<ui::ImageView> firstMembershipIcon_, secondMembershipIcon_;
    kits::ImageLoadTarget firstLoad_, secondLoad_;
    std::weak_ptr<ZVAlbumPhotoCellProtocol> delegate_;
};
