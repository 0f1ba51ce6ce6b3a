#pragma once

#include <memory>
#include <string>

#include "people/ZVUserHomeRowCell.h"

class ZVPostModel;

namespace ui {
class ImageView;
}

// The user home page's channel row ("频道"): the latest post's author and
// text; a tap on the row is the page's.
class ZVUserHomeChannelTableViewCell : public ZVUserHomeRowCell {
  public:
    static constexpr const char* kIdentifier = "channel";
    static double cellHeight() { return 110; }

    explicit ZVUserHomeChannelTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kIdentifier);

    // A post with a post id shows its content quoted ("更新了一条视频" when
    // empty); the page's placeholder post (no id) shows its content as it is.
    void updateCellWithPostModel(const std::shared_ptr<ZVPostModel>& post);

    const std::shared_ptr<ui::ImageView>& imageViewAvatar() const { return imageViewAvatar_; }
    const std::shared_ptr<ui::Label>& labelNickname() const { return labelNickname_; }
    const std::shared_ptr<ui::Label>& labelSign() const { return labelSign_; }
    const std::shared_ptr<ui::ImageView>& buttonNext() const { return buttonNext_; }

  private:
    std::shared_ptr<ui::ImageView> imageViewAvatar_;
    std::shared_ptr<ui::Label> labelNickname_;
    std::shared_ptr<ui::Label> labelSign_;
    std::shared_ptr<ui::ImageView> buttonNext_;
};
