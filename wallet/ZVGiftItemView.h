#pragma once

#include <memory>
#include <string>

#include "account/AccountModel.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One gift tile of the gift panel: its picture, name and price, and a frame
// reaching 3 points beyond the tile while it is selected.
class ZVGiftItemView : public ui::View {
  public:
    // initWithGiftId:iconUrl:giftName:price:. The panel gives the frame.
    static std::shared_ptr<ZVGiftItemView> create(ZVNumberField giftId, const std::string& iconUrl,
                                                  const std::string& giftName, ZVNumberField price);

    ZVNumberField giftId() const { return giftId_; }
    const std::string& giftName() const { return giftName_; }
    const std::string& giftImg() const { return giftImg_; }  // the picture URL
    // Shows another gift: the panel reuses its tiles as its row scrolls.
    void setGift(ZVNumberField giftId, const std::string& iconUrl, const std::string& giftName,
                 ZVNumberField price);

    bool selected() const { return selected_; }
    void setSelected(bool selected);

    const std::shared_ptr<ui::ImageView>& selectionFrame() const { return imageViewSelected_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return labelName_; }
    const std::shared_ptr<ui::Label>& priceLabel() const { return labelPrice_; }

    void layoutSubviews() override;

  private:
    ZVNumberField giftId_;
    std::string giftName_;
    std::string giftImg_;
    bool selected_ = false;
    std::shared_ptr<ui::ImageView> imageViewSelected_;
    std::shared_ptr<ui::ImageView> imageViewIcon_;
    std::shared_ptr<ui::Label> labelName_;
    std::shared_ptr<ui::Label> labelPrice_;
};
