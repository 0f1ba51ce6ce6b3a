#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/View.h"

namespace ui {

// A view that shows a bar button item with a title or an image and runs its
// action on a tap; custom-view items show their own view instead.
class BarButtonItemView : public View {
  public:
    // A back button draws the platform's arrow before its title.
    explicit BarButtonItemView(std::shared_ptr<BarButtonItem> item, bool isBackButton = false);
    bool isBackButton() const { return back_; }
    const std::shared_ptr<BarButtonItem>& item() const { return item_; }
    // The title drawn: the item's, unless the bar shortened a back button's
    // to give its title room ("" leaves the arrow alone).
    const std::string& shownTitle() const { return shownTitle_ ? *shownTitle_ : item_->title(); }
    void setShownTitle(std::optional<std::string> title);
    std::string accessibilityText() const override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    // A back button stays easy to hit: at least 44 points wide, whatever it shows.
    bool pointInside(gfx::Point point, const Event* event) const override;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    bool isHighlighted() const { return highlighted_; }
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    std::shared_ptr<BarButtonItem> item_;
    bool back_ = false;
    bool highlighted_ = false;
    std::optional<std::string> shownTitle_;
};

// The title of a navigation bar, centred in its frame and cut with "…" only
// when wider than it. Taps pass through it to the bar.
class NavigationTitleView : public View {
  public:
    NavigationTitleView();
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t), setNeedsDisplay(); }
    const gfx::TextAttributes& attributes() const { return attributes_; }
    void setAttributes(gfx::TextAttributes a) { attributes_ = std::move(a), setNeedsDisplay(); }
    std::string accessibilityText() const override { return text_; }
    // The whole text's width, rounded up.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;

  private:
    gfx::AttributedString attributedText() const;
    std::string text_;
    gfx::TextAttributes attributes_;
};

// The 44-point bar at the top of a navigation stack: the top item's title (or
// title view), its left and right items, and a back button to the item below.
// As on the phone, the title wins room from the back button, whose title
// shortens to the system's "back", then to the arrow alone (a back title moved
// out of sight takes no room); the title is centred on the bar where it fits,
// else it sits in the room between the items, and only what is wider than that
// room is cut (a title view is narrowed to it).
class NavigationBar : public View {
  public:
    static constexpr double kHeight = 44;
    static constexpr double kSideMargin = 16;

    explicit NavigationBar(const gfx::Rect& frame = {});

    const std::vector<NavigationItem*>& items() const { return items_; }
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItem* backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }
    void setItems(std::vector<NavigationItem*> items);
    // Lets go of the items without touching the views (their owner is going).
    void forgetItems();

    std::optional<gfx::Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> c);
    const gfx::TextAttributes& titleTextAttributes() const { return titleAttributes_; }
    // Restyles the title on show now, as well as every later one.
    void setTitleTextAttributes(gfx::TextAttributes a);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on);
    // The background image is drawn over the whole bar; a translucent bar
    // shows it in place of the tint colour (a clear image leaves the bar
    // see-through), an opaque bar keeps the tint beneath it.
    const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(gfx::ImagePtr image);
    // The hairline under the bar; none gives the default line.
    const gfx::ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(gfx::ImagePtr image);
    // The line under the bar: a view half a point high just below the bar's
    // bounds, showing the shadow image when one is set.
    const std::shared_ptr<View>& hairlineView() const { return hairline_; }
    // A bar placed below the status bar carries its background up under it,
    // as a phone's bar does; this view shows it there.
    const std::shared_ptr<View>& statusBackdropView() const { return statusBackdrop_; }

    // Run when the back button is tapped.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    // The views currently showing the items (for drawing and tests).
    const std::shared_ptr<NavigationTitleView>& titleLabel() const { return titleLabel_; }
    std::shared_ptr<View> backButtonView() const { return backView_; }
    const std::vector<std::shared_ptr<View>>& leftItemViews() const { return leftViews_; }
    const std::vector<std::shared_ptr<View>>& rightItemViews() const { return rightViews_; }

    void layoutSubviews() override;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, kHeight}; }

  private:
    void rebuild();
    // The back button's titles to try, longest first, ending with the arrow alone.
    std::vector<std::string> backTitleChoices() const;
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);

    std::vector<NavigationItem*> items_;
    std::optional<gfx::Color> barTintColor_;
    gfx::TextAttributes titleAttributes_;
    void updateBackground();

    bool translucent_ = true;
    gfx::ImagePtr backgroundImage_, shadowImage_;
    std::function<void()> backAction_;
    std::shared_ptr<NavigationTitleView> titleLabel_;
    std::shared_ptr<View> hairline_;
    std::shared_ptr<View> statusBackdrop_;
    std::shared_ptr<View> titleView_;
    double titleViewWidth_ = 0;  // as the screen made it, before any narrowing
    std::shared_ptr<BarButtonItemView> backView_;
    std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
};

}  // namespace ui
