#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

namespace ui {

// Read-only text: plain (with the label's font, colour and alignment) or
// attributed (its own attributes, the label's as defaults). Measuring and
// drawing both go through gfx::TextLayout, so a label sized to fit shows
// exactly what was measured. Labels take no touches unless told to.
class Label : public View, public TextAttributes {
  public:
    Label();
    explicit Label(const gfx::Rect& frame);
    // 0: as many as the height allows.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);

    const std::optional<gfx::Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(std::optional<gfx::Color> color);
    // A disabled label draws its text dimmed.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Single-line text too wide for the bounds is drawn in a smaller font,
    // down to minimumScaleFactor of its size (0: not below the font's size).
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double factor);
    // Wrap width for multi-line measuring when none is given.
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    // The fitted size of the text, whole points rounded up. A width of 0
    // (or a single-line label) does not wrap; the height is not limited.
    gfx::Size sizeThatFits(gfx::Size size) const override;

    // Where the text goes within bounds for a line limit: bounds' origin and
    // the fitted size, no larger than bounds. Subclasses inset here.
    virtual gfx::Rect textRectForBounds(const gfx::Rect& bounds, int numberOfLines) const;
    // Draws the text centred vertically in rect; subclasses inset or decorate.
    virtual void drawTextInRect(gfx::Context& context, const gfx::Rect& rect);
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    // Where `layout` (layoutInRect(rect)) has its top-left: the lines
    // centred vertically on rect, a line taller than rect standing out evenly
    // above and below it, as the phone's labels draw.
    gfx::Point textOrigin(const gfx::Rect& rect, const gfx::TextLayout& layout) const;
    // A line taller than the label is drawn whole, past its top and bottom.
    gfx::EdgeInsets drawingOutsets() const override;

    // The text with the label's attributes as it is laid out.
    gfx::AttributedString displayText(double fontScale = 1) const;
    // The layout drawn in a rect (after any font shrinking).
    gfx::TextLayout layoutInRect(const gfx::Rect& rect) const;
    // The font scale used to fit a width (1 unless shrinking applies).
    double fontScaleForWidth(double width) const;

    std::string accessibilityText() const override { return text_; }

  protected:
    void textAttributesChanged(TextChange change) override;

  private:
    gfx::TextLayout layout(double width, double height, int lines, double fontScale) const;
    void changed();

    int numberOfLines_ = 1;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
    bool highlighted_ = false;
    std::optional<gfx::Color> highlightedColor_;
    bool enabled_ = true;
    bool adjustsFontSize_ = false;
    double minimumScale_ = 0;
    double preferredMaxWidth_ = 0;
};

}  // namespace ui
