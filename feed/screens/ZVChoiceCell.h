#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"

class ZVGradientView;
class ZVPostModel;
class ZVPriceView;
namespace ui {
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace ui

// "ChoicePlayVideoViewController" and "OpenAlbumDetailViewController": a
// featured cover was tapped; the object is the post.
inline constexpr const char* kChoicePlayVideoViewController = "ChoicePlayVideoViewController";
inline constexpr const char* kOpenAlbumDetailViewController = "OpenAlbumDetailViewController";

// A square tile of the featured grid: the cover of one video or photo set
// with shading, text, price tag and a play mark or the photo count. A cover
// tap posts a notification and never navigates; the cover of a locked,
// priced video takes no taps, so they reach the grid.
class ZVChoiceCell : public ui::CollectionViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "ZVChoiceViewCell";

    explicit ZVChoiceCell(const gfx::Rect& frame = {});

    void updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post);
    void openChannelAction();

    std::shared_ptr<ZVPostModel> postModel() const { return postModel_.lock(); }
    const std::shared_ptr<ui::ImageView>& imageViewCover() const { return imageViewCover_; }
    const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<ui::Label>& labelPicCount() const { return labelPicCount_; }
    const std::shared_ptr<ZVPriceView>& priceView() const { return priceView_; }
    const std::shared_ptr<ui::ImageView>& imageViewPlay() const { return imageViewPlay_; }

    void layoutSubviews() override;

  private:
    void setupView();

    std::weak_ptr<ZVPostModel> postModel_;
    std::shared_ptr<ui::ImageView> imageViewCover_;
    std::shared_ptr<ZVGradientView> topShade_;
    std::shared_ptr<ZVGradientView> bottomShade_;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelPicCount_;
    std::shared_ptr<ZVPriceView> priceView_;
    std::shared_ptr<ui::ImageView> imageViewPlay_;
};
