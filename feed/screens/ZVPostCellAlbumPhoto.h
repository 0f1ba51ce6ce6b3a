#pragma once

#include <memory>
#include <optional>
#include <string>

#include "feed/screens/ZVPostCellFrame.h"

// A photo set's row: the set's cover as a square with the photo count on
// it, the featured mark, the set's title, and the price tag at the bottom
// left. A tap on the cover asks for the set's detail whatever its price; a
// tap on the price asks the page to unlock it.
class ZVPostCellAlbumPhoto : public ZVPostCellFrame {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellAlbumPhoto";

    explicit ZVPostCellAlbumPhoto(const std::string& reuseIdentifier)
        : ZVPostCellFrame(reuseIdentifier) {}

    // W + 79 without a title; W + H + 99 with a title H high (W the card's
    // width).
    static double getCellHeight(const ZVPostModel& post);

    void actionClickAlbumPhoto();
    void onClickPrice();
    // The like pill, the operate button and the price tag.
    void updateBottom();
    void updateLike() override { updateBottom(); }

    const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
    const std::shared_ptr<ui::ImageView>& imageViewChoiceCorner() const {
        return imageViewChoiceCorner_;
    }
    const std::shared_ptr<ui::View>& photoCountSpace() const { return photoCountSpace_; }
    const std::shared_ptr<ui::Label>& labelPhotoCount() const { return labelPhotoCount_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ZVPriceView>& priceView() const { return priceView_; }
    // What the cover was last asked to show: a URL, or none for the
    // placeholder alone.
    const std::optional<std::string>& requestedCoverUrl() const { return requestedCoverUrl_; }

  protected:
    void initContentViews() override;
    void layoutContent() override;
    FailedLayout failedLayout() const override { return FailedLayout::Stacked; }
    double mediaBottom() const override;

  private:
    std::shared_ptr<ui::ImageView> coverImageView_;
    std::shared_ptr<ui::ImageView> imageViewChoiceCorner_;
    std::shared_ptr<ui::View> photoCountSpace_;
    std::shared_ptr<ui::Label> labelPhotoCount_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ZVPriceView> priceView_;
    std::optional<std::string> requestedCoverUrl_;
};
