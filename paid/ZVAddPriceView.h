#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class ZVAddPriceView;
class ZVPriceSelectView;

class ZVAddPriceViewDelegate {
  public:
    virtual ~ZVAddPriceViewDelegate() = default;
    // "确定" was tapped with `price` chosen (0 free, −1 no price).
    virtual void addLink(ZVAddPriceView& view, long long price) {}
};

// The full-screen set-price panel of the video publishing screen: a dimmed overlay with a card
// holding the video price picker, the member-free note and "确定". The owner keeps one panel and
// shows it again; the picker keeps the last price chosen.
class ZVAddPriceView : public ui::View {
  public:
    static const std::vector<long long>& videoPriceList();

    // Hidden and screen-sized; build with std::make_shared.
    ZVAddPriceView();

    // Adds the panel to the application's first window and shows it.
    void show();
    // A tap on the overlay: leaves without telling the delegate.
    void closeAction();
    // "确定": tells the delegate the chosen price, then leaves.
    void finishAction();

    std::shared_ptr<ZVAddPriceViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVAddPriceViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ZVPriceSelectView>& priceSelectView() const { return priceSelectView_; }
    const std::shared_ptr<ui::View>& cardView() const { return cardView_; }
    const std::shared_ptr<ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ui::Label>& noteLabel() const { return noteLabel_; }
    const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }

  private:
    std::shared_ptr<ui::View> overlayView_;
    std::shared_ptr<ui::View> cardView_;
    std::shared_ptr<ZVPriceSelectView> priceSelectView_;
    std::shared_ptr<ui::Label> noteLabel_;
    std::shared_ptr<ui::Button> finishButton_;
    std::weak_ptr<ZVAddPriceViewDelegate> delegate_;
};
