#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"

// A navigation-bar button drawn from fixed background images: type 0 plain
// ("navigation_bt_bg.png"), type 1 back (the arrow images), any other type no
// background. The bar keeps only `button`; the action is set on the button,
// so it keeps working after the item goes.
class NavBarButtonItem {
  public:
    using Action = std::function<void()>;
    static constexpr int kButtonTag = 149450;

    explicit NavBarButtonItem(std::int32_t type);
    ~NavBarButtonItem();

    static std::shared_ptr<NavBarButtonItem> defauleItemWithTarget(Action action,
                                                                   const std::string& title);
    static std::shared_ptr<NavBarButtonItem> defauleItemWithImage(Action action,
                                                                  const std::string& image);
    static std::shared_ptr<NavBarButtonItem> backItemWithTarget(Action action,
                                                                const std::string& title);

    const std::shared_ptr<ui::Button>& button() const { return button_; }
    std::int32_t itemType() const { return itemType_; }
    void setItemType(std::int32_t type);
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& image() const { return image_; }
    void setImage(const std::string& name);
    void setFont(const gfx::Font& font);
    void setNormalColor(const gfx::Color& color);
    void setSelectedColor(const gfx::Color& color);
    // Runs the action on touch-up-inside.
    void setTarget(Action action);
    // Shows the highlighted look in every state (or not); nothing is stored.
    void setHighlightedWhileSwitch(bool highlighted);
    bool highlightedWhileSwitch() const { return highlightedWhileSwitch_; }

  private:
    void titleOffsetWithType();
    void setBackgrounds(const char* normal, const char* highlighted);

    bool highlightedWhileSwitch_ = false;
    std::int32_t itemType_ = 0;
    std::shared_ptr<ui::Button> button_;
    std::string title_;
    std::string image_;
    std::optional<gfx::Font> font_;
    std::optional<gfx::Color> normalColor_;
    std::optional<gfx::Color> selectedColor_;
};
