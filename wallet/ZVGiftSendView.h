#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

class ZVGiftSendModel;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The gift banners near the top of the call screen, one at a time. The
// history (an event's gifts so far) slides in, holds and slides out, record
// by record, once. Gifts sent now show at once, linger fading for 4 s and
// cut a history banner short; the history then resumes with that record from
// its start. Repeated sends of one gift merge into one banner whose count
// adds up. Main thread only; animation callbacks hold the view weakly.
class ZVGiftSendView : public ui::View {
  public:
    using Models = std::vector<std::shared_ptr<ZVGiftSendModel>>;

    // initWithGiftSendModels:inPosition:. point: the banner's horizontal
    // centre and top edge in the superview. Hidden until a banner shows.
    static std::shared_ptr<ZVGiftSendView> create(const Models& giftSendModels, gfx::Point point);

    // Plays the history from its first record.
    void show();
    // Loads the history, once; later calls change nothing.
    void updateGiftSendModels(const Models& models);
    // A gift the user has just sent.
    void addGiftSendModel(const std::shared_ptr<ZVGiftSendModel>& model);

    // The queue's own steps.
    void showNext();
    void showGiftSendModel(const std::shared_ptr<ZVGiftSendModel>& model);
    // One screen width right of the anchor, as wide as the texts need.
    void resetFrame();
    // Slides a history banner in and out at the point, repeating. No caller.
    void showInPosition(gfx::Point point);

    const Models& giftSendModels() const { return giftSendModels_; }
    const Models& giftSendAddModels() const { return giftSendAddModels_; }
    long long index() const { return index_; }
    long long indexAdd() const { return indexAdd_; }
    long long countAdd() const { return countAdd_; }
    bool isShowAdd() const { return isShowAdd_; }
    bool isWaitingAdd() const { return isWaitingAdd_; }
    gfx::Point point() const { return point_; }

    const std::shared_ptr<ui::ImageView>& imageViewHead() const { return imageViewHead_; }
    const std::shared_ptr<ui::Label>& labelNickName() const { return labelNickName_; }
    const std::shared_ptr<ui::Label>& labelSendInfo() const { return labelSendInfo_; }
    const std::shared_ptr<ui::ImageView>& imageViewGift() const { return imageViewGift_; }
    const std::shared_ptr<ui::Label>& labelMultiply() const { return labelMultiply_; }
    const std::shared_ptr<ui::Label>& labelNum() const { return labelNum_; }

    ZVGiftSendView();  // use create

  private:
    void setupSubviews();
    void layoutBanner();
    void finishSent();

    Models giftSendModels_;
    Models giftSendAddModels_;
    long long index_ = 0;
    long long indexAdd_ = 0;
    long long countAdd_ = 0;
    bool isShowAdd_ = false;
    bool isWaitingAdd_ = false;
    gfx::Point point_;

    std::shared_ptr<ui::View> bubble_;
    std::shared_ptr<ui::ImageView> imageViewHead_;
    std::shared_ptr<ui::Label> labelNickName_;
    std::shared_ptr<ui::Label> labelSendInfo_;
    std::shared_ptr<ui::ImageView> imageViewGift_;
    std::shared_ptr<ui::Label> labelMultiply_;
    std::shared_ptr<ui::Label> labelNum_;
};
