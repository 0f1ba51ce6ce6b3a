#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kits/imagecache/ImageLoadTarget.h"
#include "platform/ui/TableViewCell.h"

class ZVGiftSendModel;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}  // namespace ui

// One gift received for an event: the giver's avatar, "<giver>赠送<gift>x<n>"
// and a thank button that asks the screens on the bus to answer the giver.
// Thanking sends nothing to the server. Main thread.
class ZVPublishDetailGiftTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "eventGift";
    static constexpr double kHeight = 49;

    explicit ZVPublishDetailGiftTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setGiftModel(const std::shared_ptr<ZVGiftSendModel>& giftModel);
    const std::shared_ptr<ZVGiftSendModel>& giftModel() const { return giftModel_; }
    // Broadcasts OnMessageReply with the giver.
    void actionReply();

    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& imageAvatar() const { return imageAvatar_; }
    const std::shared_ptr<ui::Label>& labelContent() const { return labelContent_; }
    const std::shared_ptr<ui::Button>& btnReply() const { return btnReply_; }

  private:
    std::shared_ptr<ZVGiftSendModel> giftModel_;
    std::shared_ptr<ui::ImageView> imageAvatar_;
    std::shared_ptr<ui::Label> labelContent_;
    std::shared_ptr<ui::Button> btnReply_;
    std::shared_ptr<ui::View> separator_;
    kits::ImageLoadTarget avatarLoad_;
};

// The first row of the gifts tab: the earned currency the gifts brought.
class ZVPublishDetailGiftSprockTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "eventGiftSprock";
    static constexpr double kHeight = 55;

    explicit ZVPublishDetailGiftSprockTableViewCell(
        ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);

    void setSprockCount(std::int64_t count);
    std::int64_t sprockCount() const { return sprockCount_; }

    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& labelSprockInfo() const { return labelSprockInfo_; }

  private:
    std::int64_t sprockCount_ = 0;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Label> labelSprockInfo_;
};
