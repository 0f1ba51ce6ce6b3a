#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

class Button;

// A badge drawn over a button's top-left area: a rounded pill with a text
// (an unread count, or a dot when text and fill share one colour). It is a
// subview of its button, found again through of().
class ButtonBadge : public View {
  public:
    // The button's badge, made and added on first use.
    static std::shared_ptr<ButtonBadge> attach(Button& button);
    // None while the button has none.
    static std::shared_ptr<ButtonBadge> of(const Button& button);

    ButtonBadge();

    const std::string& value() const { return value_; }
    void setValue(std::string value);
    void setFont(gfx::Font font);
    const gfx::Font& font() const { return font_; }
    void setFillColor(gfx::Color color);
    void setTextColor(gfx::Color color);
    // Space between the text and the pill's edge.
    void setPadding(double padding);
    // Hidden while the value is empty or "0".
    void setShouldHideAtZero(bool hide);
    // Top-left corner of the badge in the button.
    void setOrigin(gfx::Point origin);
    bool isShown() const { return !isHidden(); }

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    std::string accessibilityText() const override { return value_; }

  private:
    void refresh();

    std::string value_;
    gfx::Font font_ = gfx::Font::systemFont(11);
    gfx::Color fill_ = gfx::Color::red();
    gfx::Color text_ = gfx::Color::whiteColor();
    double padding_ = 3;
    bool hideAtZero_ = true;
    gfx::Point origin_;
};

}  // namespace ui
