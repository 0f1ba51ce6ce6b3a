#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class ZVPriceSelectViewDelegate {
  public:
    virtual ~ZVPriceSelectViewDelegate() = default;
    // The price label was tapped; hidden is the list's new state.
    virtual void onPriceSelectHidden(bool hidden) {}
};

// The look of the price picker; a field set here replaces the default.
struct ZVPriceSelectConfig {
    std::optional<std::string> title;
    std::optional<gfx::Color> titleColor;
    std::optional<gfx::Color> priceColor;
    std::optional<gfx::Color> backgroundColor;
    std::optional<gfx::Color> rowColor;
};

// PLACEHOLDER: the unlock-price picker: a title, the chosen price and a list that opens below it
// by one closed-frame height per price; no list animation, arrow or other styles than the dark one.
class ZVPriceSelectView : public ui::View {
  public:
    ZVPriceSelectView(const gfx::Rect& frame, std::vector<long long> priceList,
                      const ZVPriceSelectConfig& config);
    // Title "解锁价格：", light texts on a dark box.
    static ZVPriceSelectConfig blackConfig();
    // How a price reads: "免费" for 0, "取消解锁设定" for -1, else the number.
    static std::string priceText(long long price);

    long long price() const { return price_; }
    bool isListHidden() const { return listHidden_; }
    std::shared_ptr<ZVPriceSelectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPriceSelectViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ui::Button>& priceButton() const { return priceButton_; }
    const std::vector<std::shared_ptr<ui::Button>>& rows() const { return rows_; }

    // A tap on the price label: opens or closes the list, then tells the delegate.
    void togglePriceList();
    // A tap on a row: sets and shows the price, closes the list; the delegate is not told.
    void selectPriceAtIndex(std::size_t index);

  private:
    void setListHidden(bool hidden);

    std::vector<long long> priceList_;
    ZVPriceSelectConfig config_;
    double rowHeight_ = 0;
    long long price_ = 0;
    bool listHidden_ = true;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> priceButton_;
    std::vector<std::shared_ptr<ui::Button>> rows_;
    std::weak_ptr<ZVPriceSelectViewDelegate> delegate_;
};
