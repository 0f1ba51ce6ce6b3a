/*
 * Draws the stored attributed text, formatting it again on every draw. A font or colour that is
 * set only takes effect at the next redraw.
 */
#include "ui/YLLabel.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/TextLayout.h"

namespace {

constexpr double kSideInset = 8;
constexpr double kParagraphSpacing = 11;

}  // namespace

YLLabel::YLLabel() : YLLabel(gfx::Rect{}) {}

YLLabel::YLLabel(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::clear());
}

void YLLabel::setText(const std::string& text) {
    string_ = gfx::AttributedString(text);
    setNeedsDisplay();
}

void YLLabel::formatString() {
    if (!font_) font_ = gfx::Font::boldSystemFont(12);
    gfx::ParagraphStyle paragraph;
    paragraph.alignment = gfx::TextAlignment::Justified;
    paragraph.firstLineHeadIndent = 0;
    paragraph.headIndent = 0;
    paragraph.paragraphSpacing = kParagraphSpacing;
    paragraph.paragraphSpacingBefore = 0;
    gfx::TextAttributes a;
    a.paragraphStyle = paragraph;
    a.font = *font_;
    a.foregroundColor = textColor_;
    // The attributes cover the whole string, replacing any per-range styling of the same
    // attributes that setString brought in.
    string_.addAttributes(a);
}

void YLLabel::drawRect(gfx::Context& context, const gfx::Rect&) {
    formatString();
    // Only the sides are inset; the text may use the full height.
    const gfx::Rect box = bounds().insetBy(kSideInset, 0);
    gfx::TextLayout::Options options;
    options.width = box.width();
    options.height = box.height();
    gfx::TextLayout(string_, options).draw(context, box.origin);
}
