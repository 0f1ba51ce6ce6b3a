#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui {

class View;

// A button of a navigation bar: a title, an image or a custom view, with an
// action. The bar makes a view for title and image items.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
  public:
    enum class Style { Plain, Bordered, Done };
    using Action = std::function<void()>;

    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(gfx::ImagePtr image, Style style,
                                                    Action action);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr i) { image_ = std::move(i); }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
    Style style() const { return style_; }
    void setStyle(Style s) { style_ = s; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    std::optional<gfx::Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<gfx::Color> c) { tint_ = c; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }

    // Target-action: the platform does not keep the target, so bind weakly.
    void setAction(Action a) { action_ = std::move(a); }
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> weak = target;
        action_ = [weak, method] {
            if (auto t = weak.lock()) ((*t).*method)();
        };
    }
    // Runs the action when the item is enabled.
    void sendAction();

    // Look shared by every item (the platform's appearance setting): where the
    // back button's title sits relative to its usual place; (0, -60) puts it
    // out of sight, leaving the arrow.
    static gfx::Point backButtonTitlePositionAdjustment();
    static void setBackButtonTitlePositionAdjustment(gfx::Point offset);

  private:
    std::string title_;
    gfx::ImagePtr image_;
    std::shared_ptr<View> customView_;
    Style style_ = Style::Plain;
    bool enabled_ = true;
    std::optional<gfx::Color> tint_;
    int tag_ = 0;
    double width_ = 0;
    Action action_;
};

// What a controller shows in the navigation bar while it is on top.
class NavigationItem {
  public:
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t), changed(); }
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> v) { titleView_ = std::move(v), changed(); }

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
        left_ = std::move(items), changed();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const {
        return right_;
    }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
        right_ = std::move(items), changed();
    }

    // The item shown as the back button on the next screen.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        back_ = std::move(item), changed();
    }
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h, bool animated = false) { hidesBack_ = h, changed(); }
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool on) { supplementBack_ = on, changed(); }

  private:
    friend class NavigationBar;
    // The bar showing this item redoes its layout on a change.
    void changed() {
        if (onChange_) onChange_();
    }
    std::function<void()> onChange_;
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBack_ = false;
    bool supplementBack_ = false;
};

// What a controller shows in the tab bar.
class TabBarItem {
  public:
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr i) { image_ = std::move(i); }
    const gfx::ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(gfx::ImagePtr i) { selectedImage_ = std::move(i); }
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> b) { badge_ = std::move(b); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

  private:
    std::string title_;
    gfx::ImagePtr image_, selectedImage_;
    std::optional<std::string> badge_;
    int tag_ = 0;
};

}  // namespace ui
