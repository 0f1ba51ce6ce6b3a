#pragma once

#include <memory>

#include "paid/ZVPriceStyle.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The small price tag of a paid post, in whole Mibble: a rounded, bordered label with the
// currency icon over the trailing spaces of the price. Style keys:
//   0  hex colour of the 1 pt border    ("ffffff")
//   1  hex colour of the text           ("ffffff")
//   2  height of the tag in points      (15); the font is 5 pt smaller
// The tag sizes itself on each update, keeping its origin: its owner only positions it.
// Taps are left to the owner (a gesture on the tag); the tag refuses them on one's own post.
class ZVPriceView : public ui::View {
  public:
    // `config` is merged over defaultConfig(). The frame starts empty.
    explicit ZVPriceView(const ZVPriceStyle& config = {});
    static ZVPriceStyle defaultConfig();

    // −1 hides the tag and changes nothing else. Otherwise "已解锁" on another user's unlocked
    // post, "免费" for 0, else the number; the icon ("bean_grey" on one's own post) only
    // beside a number.
    void updateViewWithPrice(long long price, bool unlocked, bool isSelf);

    const ZVPriceStyle& config() const { return config_; }
    long long price() const { return price_; }
    bool unlocked() const { return unlocked_; }
    const std::shared_ptr<ui::Label>& labelPrice() const { return labelPrice_; }
    const std::shared_ptr<ui::ImageView>& imageViewBean() const { return imageViewBean_; }

  private:
    ZVPriceStyle config_;
    long long price_ = 0;
    bool unlocked_ = false;
    std::shared_ptr<ui::Label> labelPrice_;
    std::shared_ptr<ui::ImageView> imageViewBean_;
};
