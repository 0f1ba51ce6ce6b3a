#pragma once

#include <memory>
#include <string>

#include "feed/screens/ZVPostCellFrame.h"

// A picture post's row: the picture at the top of the card, sized from its
// stored pixel size, and the post's text under it. A tap on the picture
// broadcasts onClickPicture.
class ZVPostCellPicture : public ZVPostCellFrame {
  public:
    static constexpr const char* kReuseIdentifier = "PostCellPicture";

    explicit ZVPostCellPicture(const std::string& reuseIdentifier)
        : ZVPostCellFrame(reuseIdentifier) {}

    static double getCellHeight(const ZVPostModel& post);
    // The picture's height in a card-wide view: square unless the post gives
    // a positive width and height.
    static double pictureHeight(const ZVPostModel& post);

    void onPicClick();

    const std::shared_ptr<ui::ImageView>& coverImageView() const { return coverImageView_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    // What the picture view was last asked to show: a URL, or none for the
    // placeholder alone.
    const std::optional<std::string>& requestedImageUrl() const { return requestedImageUrl_; }

  protected:
    void initContentViews() override;
    void layoutContent() override;
    FailedLayout failedLayout() const override { return FailedLayout::Stacked; }
    double mediaBottom() const override;

  private:
    std::shared_ptr<ui::ImageView> coverImageView_;
    std::shared_ptr<ui::Label> labelContent_;
    std::optional<std::string> requestedImageUrl_;
};
