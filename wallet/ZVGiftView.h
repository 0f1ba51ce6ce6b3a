#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "account/AccountModel.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class ZVGiftModel;
class ZVGiftItemView;
class ZVGiftSendView;

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace ui

// "OpenPurchase": the user asked to recharge; the call screen presents the
// recharge screen. No object, no user info.
extern const char* const kZVOpenPurchaseNotification;

// The gift panel that slides up over the call screen's lower part: the gift
// tiles in a sideways-scrolling row, the Mibble balance, a recharge button, a
// count chooser and a send button. Sends go to the receiver for the event;
// each success becomes a banner in the call screen's queue. Sends are not
// guarded: each tap sends. When the catalogue cannot be loaded the panel is
// built without tiles so it can still be closed. Main thread only.
class ZVGiftView : public ui::View, public ui::AlertViewDelegate, public ui::ScrollViewObserver {
  public:
    static constexpr long long kCountChoices[] = {1, 10, 88, 520, 666};

    // The panel's height in points.
    static double height() { return 237.0; }
    // initWithFrame:eventId:toUid:. Asks for the catalogue and observes the
    // purchase notification for the panel's life. eventId may be absent.
    static std::shared_ptr<ZVGiftView> create(const gfx::Rect& frame, ZVNumberField eventId,
                                              ZVNumberField toUid);

    // Builds the panel with the catalogue, as its reply does; once.
    void setGifts(std::vector<std::shared_ptr<ZVGiftModel>> gifts);

    // The call screen's banner queue; the panel only adds to it.
    void setGiftSendView(std::shared_ptr<ZVGiftSendView> giftSendView);

    void closeAction();
    void purchaseAction();
    void selectGift(ui::GestureRecognizer& tap);
    void clickLabelCount();
    void selectCount(ui::GestureRecognizer& tap);
    void sendGift();
    void tapView(ui::GestureRecognizer&) {}
    void setCountMenuHidden(bool hidden, bool animate);
    void queryWealth();

    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void scrollViewContentOffsetDidChange(ui::ScrollView& scrollView) override;

    const std::vector<std::shared_ptr<ZVGiftModel>>& gifts() const { return gifts_; }
    // The tiles on screen, in catalogue order: a catalogue of any size gets
    // only these, reused as the row scrolls.
    const std::vector<std::shared_ptr<ZVGiftItemView>>& giftItemViews() const {
        return giftItemViews_;
    }
    // The catalogue index of the chosen gift.
    std::optional<std::size_t> selectedGift() const { return selectedGift_; }
    ZVNumberField eventId() const { return eventId_; }
    ZVNumberField toUid() const { return toUid_; }
    const std::shared_ptr<ui::Label>& labelBean() const { return labelBean_; }
    const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }
    const std::shared_ptr<ui::View>& viewCountMenu() const { return viewCountMenu_; }
    const std::shared_ptr<ui::ImageView>& imageViewPopupIcon() const { return imageViewPopupIcon_; }
    const std::shared_ptr<ui::ScrollView>& giftRow() const { return giftRow_; }
    bool isBuilt() const { return built_; }

    explicit ZVGiftView(const gfx::Rect& frame);  // use create

  private:
    void setupView();
    void layoutBalanceLine();
    void layoutGiftTiles();
    std::shared_ptr<ZVGiftItemView> makeTile();
    void onPurchased(const foundation::Notification&);

    std::vector<std::shared_ptr<ZVGiftModel>> gifts_;
    std::vector<std::shared_ptr<ZVGiftItemView>> giftItemViews_;
    std::map<std::size_t, std::shared_ptr<ZVGiftItemView>> tileOfGift_;
    std::vector<std::shared_ptr<ZVGiftItemView>> spareTiles_;
    std::optional<std::size_t> selectedGift_;
    double tileWidth_ = 0;
    ZVNumberField eventId_;
    ZVNumberField toUid_;
    std::shared_ptr<ZVGiftSendView> giftSendView_;
    bool built_ = false;

    std::shared_ptr<ui::View> base_;
    std::shared_ptr<ui::ScrollView> giftRow_;
    std::shared_ptr<ui::Label> labelBean_;
    std::shared_ptr<ui::Button> purchaseButton_;
    std::shared_ptr<ui::View> countBox_;
    std::shared_ptr<ui::Label> labelCount_;
    std::shared_ptr<ui::View> viewCountMenu_;
    std::shared_ptr<ui::ImageView> imageViewPopupIcon_;
};
