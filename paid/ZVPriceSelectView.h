#pragma once

#include <memory>
#include <string>
#include <vector>

#include "paid/ZVPriceStyle.h"
#include "platform/ui/View.h"

namespace ui {
class Control;
class ImageView;
class Label;
}  // namespace ui

class ZVPriceSelectViewDelegate {
  public:
    virtual ~ZVPriceSelectViewDelegate() = default;
    // The bar was tapped; hidden is the menu's new state.
    virtual void onPriceSelectHidden(bool hidden) {}
};

// The price picker: a bar with a title and the chosen price that opens a menu of prices below
// itself, growing by one row height per price. Style keys, defaultConfig() / blackConfig():
//   1  menu row height                  40 / 40
//   2  hex colour of the price texts    "000000" / "ffffff"
//   3  font size of the price texts     14 / 14
//   4  hex colour of the background     "ffffff" / "000000"
//   5  alpha of the background          1.0 / 0.5
//   6  border width                     0.5 / 0
//   7  hex colour of the border         "f2f2f2" / "494747"
//   8  title text                       "解锁价格："
//   9  title font size and height       12 / 12
//   10 hex colour of the title          "b5b5b5" / "ffffff"
//   11 height of the line above a row   0.5 / 0.5
//   12 hex colour of that line          "f2f2f2" / "494747"
// In a price list 0 is free and −1 takes the price away.
class ZVPriceSelectView : public ui::View {
  public:
    // `frame` is the closed frame; `config` is merged over defaultConfig(). Starts at 0.
    ZVPriceSelectView(const gfx::Rect& frame, std::vector<long long> priceList,
                      const ZVPriceStyle& config = {});
    static ZVPriceStyle defaultConfig();
    static ZVPriceStyle blackConfig();
    // "免费" for 0, "取消解锁设定" for −1, else the number.
    static std::string getPriceText(long long price);

    long long price() const { return price_; }
    // Shows the price in the bar without telling the delegate.
    void setPrice(long long price);
    bool isCountMenuHidden() const { return menuHidden_; }
    // Opens (the frame grows by all rows, the arrow turns over) or closes the menu; animated
    // over 0.1 s, the menu's hidden flag follows when the animation ends.
    void setCountMenuHidden(bool hidden, bool animate);
    // A tap on the bar: toggles the menu, animated, then tells the delegate.
    void clickLabelCount();
    // A tap on the row of `price`: chooses it and closes the menu; the delegate is not told.
    void selectCount(long long price);

    std::shared_ptr<ZVPriceSelectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVPriceSelectViewDelegate> d) { delegate_ = std::move(d); }

    const std::vector<long long>& priceList() const { return priceList_; }
    const ZVPriceStyle& config() const { return config_; }
    const gfx::Rect& minFrame() const { return minFrame_; }
    const std::shared_ptr<ui::Label>& labelCount() const { return labelCount_; }
    const std::shared_ptr<ui::ImageView>& imageViewPopupIcon() const { return imageViewPopupIcon_; }
    const std::shared_ptr<ui::ImageView>& imageViewBean() const { return imageViewBean_; }
    const std::shared_ptr<ui::View>& viewCountMenu() const { return viewCountMenu_; }
    // The menu's rows in list order; each row's tag is its price.
    const std::vector<std::shared_ptr<ui::Control>>& rows() const { return rows_; }

  private:
    void buildBar();
    void buildMenu();

    std::vector<long long> priceList_;
    ZVPriceStyle config_;
    gfx::Rect minFrame_;
    long long price_ = 0;
    bool menuHidden_ = true;
    std::shared_ptr<ui::Label> labelTitle_;
    std::shared_ptr<ui::Label> labelCount_;
    std::shared_ptr<ui::ImageView> imageViewPopupIcon_;
    std::shared_ptr<ui::ImageView> imageViewBean_;
    std::shared_ptr<ui::View> viewCountMenu_;
    std::vector<std::shared_ptr<ui::Control>> rows_;
    std::weak_ptr<ZVPriceSelectViewDelegate> delegate_;
};
