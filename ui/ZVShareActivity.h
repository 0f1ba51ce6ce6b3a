#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ZVSharePanel.h"

namespace ui {
class Button;
class ViewController;
}  // namespace ui

class ZVShareActivityDelegate {
  public:
    virtual ~ZVShareActivityDelegate() = default;
    virtual void didClickOnShareButton(long shareType) = 0;
    // Never sent by the channel share panel.
    virtual void didClickButtonAtIndex(long index) {}
};

// The channel page's share panel: a dimmed overlay with a rounded card in
// the middle, share icons three to a row and wide operation buttons under
// them, optionally headed by the post's cover and "发布成功". Taps go to the
// delegate by share type; the panel then closes itself.
class ZVShareActivity : public ZVSharePanel {
  public:
    static std::shared_ptr<ZVShareActivity> initWithImageUrl(
        const std::optional<std::string>& imageUrl, const std::vector<long>& shareTypesArray,
        std::weak_ptr<ZVShareActivityDelegate> delegate, bool showTitleSpace);
    ZVShareActivity();

    static std::vector<long> allShareTypes();

    void tappedCancel() override;
    void didClickOnShareButton(ui::Button& button);

    void share(const std::shared_ptr<ui::ViewController>& host, const std::string& shareUrl,
               const std::string& title, const std::string& content, gfx::ImagePtr image,
               long shareType, ZVShareCompletion completion);

    std::shared_ptr<ZVShareActivityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVShareActivityDelegate> d) { delegate_ = std::move(d); }

  private:
    void creatButtonsWithImageUrl(const std::optional<std::string>& imageUrl,
                                  const std::vector<long>& shareTypes, bool showTitleSpace);
    std::shared_ptr<ui::View> creatTitleLabelWith(const std::string& text, double top);
    std::shared_ptr<ui::Button> makeButton(long type, bool icon);

    std::weak_ptr<ZVShareActivityDelegate> delegate_;
};
