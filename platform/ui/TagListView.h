#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace ui {

// How one tag looks.
struct TagStyle {
    std::string text;
    gfx::Color textColor = gfx::Color::black();
    gfx::Color backgroundColor = gfx::Color::clear();
    double borderWidth = 0;
    gfx::Color borderColor = gfx::Color::clear();
    double cornerRadius = 0;
    double fontSize = 14;
    gfx::EdgeInsets padding{6, 12, 6, 12};
};

// Tags as rounded buttons in lines that wrap at the preferred maximum width,
// inside the view's padding, with one spacing between tags and another
// between lines. The view answers the height its tags need and reports the
// index of a tapped tag; it does not resize itself.
class TagListView : public View {
  public:
    explicit TagListView(const gfx::Rect& frame = {});

    const gfx::EdgeInsets& padding() const { return padding_; }
    void setPadding(gfx::EdgeInsets padding);
    double interitemSpacing() const { return interitemSpacing_; }
    void setInteritemSpacing(double spacing);
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    // Zero: the view's own width.
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    void addTag(const TagStyle& tag);
    void addTags(const std::vector<TagStyle>& tags);
    void removeTagAtIndex(std::size_t index);
    void removeAllTags();
    const std::vector<std::shared_ptr<Button>>& tagButtons() const { return buttons_; }
    // Restyles a tag in place (the text stays).
    void setTagStyle(std::size_t index, const TagStyle& style);

    using TapHandler = std::function<void(std::size_t index)>;
    void setTapHandler(TapHandler handler) { onTap_ = std::move(handler); }

    // The height all tags need at the layout width (the padding alone when empty).
    double contentHeight() const;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;

  private:
    std::shared_ptr<Button> makeButton(const TagStyle& tag);
    static void applyStyle(Button& button, const TagStyle& tag);
    double layoutWidth(double fallback) const;
    // Frames of the buttons for a width; returns the height used.
    double place(double width, std::vector<gfx::Rect>* frames) const;

    gfx::EdgeInsets padding_;
    double interitemSpacing_ = 0;
    double lineSpacing_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    std::vector<std::shared_ptr<Button>> buttons_;
    TapHandler onTap_;
};

}  // namespace ui
