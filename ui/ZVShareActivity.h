#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"
#include "ui/ZVShareAction.h"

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
class ZVShareActivity : public ui::View {
  public:
    static std::shared_ptr<ZVShareActivity> initWithImageUrl(
        const std::optional<std::string>& imageUrl, const std::vector<long>& shareTypesArray,
        std::weak_ptr<ZVShareActivityDelegate> delegate, bool showTitleSpace);
    ZVShareActivity();

    static std::vector<long> allShareTypes();

    // Adds the panel to the view; none: the root screen of the app's window.
    void showInView(const std::shared_ptr<ui::View>& view);
    void cancel() { tappedCancel(); }
    void tappedCancel();
    void tappedBackGroundView() {}
    void didClickOnShareButton(ui::Button& button);

    void share(const std::shared_ptr<ui::ViewController>& host, const std::string& shareUrl,
               const std::string& title, const std::string& content, gfx::ImagePtr image,
               long shareType, ZVShareCompletion completion);

    const std::shared_ptr<ui::View>& backGroundView() const { return backGroundView_; }
    const std::string& actionTitle() const { return actionTitle_; }
    void setActionTitle(std::string t) { actionTitle_ = std::move(t); }
    long postionIndexNumber() const { return postionIndexNumber_; }
    bool isHadTitle() const { return isHadTitle_; }
    bool isHadShareButton() const { return isHadShareButton_; }
    double activityHeight() const { return activityHeight_; }
    std::shared_ptr<ZVShareActivityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZVShareActivityDelegate> d) { delegate_ = std::move(d); }
    long shareButtonBetweenWidth() const { return shareButtonBetweenWidth_; }
    const std::map<long, std::string>& shareButtonTitlesDict() const { return titles_; }
    const std::map<long, std::string>& shareButtonImagesDict() const { return images_; }
    bool isOnlyShareButton() const { return isOnlyShareButton_; }
    gfx::Color labelColor() const { return labelColor_; }
    const std::string& fromString() const { return fromString_; }
    void setFromString(std::string from) { fromString_ = std::move(from); }

  private:
    void creatButtonsWithImageUrl(const std::optional<std::string>& imageUrl,
                                  const std::vector<long>& shareTypes, bool showTitleSpace);
    std::shared_ptr<ui::View> creatTitleLabelWith(const std::string& text, double top);
    std::shared_ptr<ui::Button> makeButton(long type, bool icon);

    std::shared_ptr<ui::View> backGroundView_;
    std::string actionTitle_;
    long postionIndexNumber_ = 0;
    bool isHadTitle_ = false;
    bool isHadShareButton_ = false;
    double activityHeight_ = 0;
    std::weak_ptr<ZVShareActivityDelegate> delegate_;
    long shareButtonBetweenWidth_ = 0;
    std::map<long, std::string> titles_;
    std::map<long, std::string> images_;
    bool isOnlyShareButton_ = false;
    gfx::Color labelColor_;
    std::string fromString_;
};
