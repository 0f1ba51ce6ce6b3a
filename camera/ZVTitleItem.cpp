/*
 * Turns a subtitle and its shared style into a drawable overlay. initWithTitle pairs the text with
 * the style. buildViewWithRate then creates a ZVTitleItemView and gives it the attributed text and
 * shadow that textAttributes and textShadow derive from the style. It sizes the view by measuring
 * and places it on the square canvas at the style's centre, with a fade animation. The style is
 * held by pointer, so a changed style shows on the next build.
 */
#include "camera/ZVTitleItem.h"

#include <algorithm>

#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItemView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"

std::shared_ptr<ZVTitleItem> ZVTitleItem::initWithTitle(std::optional<std::string> title,
                                                        std::shared_ptr<ZVTitleConfigItem> config) {
    auto item = std::make_shared<ZVTitleItem>();
    item->setType(ZVRemixItemTypeTitle);
    item->title_ = std::move(title);
    item->config_ = std::move(config);
    return item;
}

namespace {

// The style's font: the named face when the style names one that exists,
// otherwise the bold system font.
gfx::Font subtitleFont(const ZVTitleConfigItem* style) {
    // No style or no size gives a font size of 0.
    const double size = style ? style->fontSize().value_or(0) : 0;
    // An empty name counts as none, and a name that withName cannot resolve also falls back to the
    // bold system font.
    if (style && style->fontName() && !style->fontName()->empty())
        if (auto named = gfx::Font::withName(*style->fontName(), size)) return *named;
    return gfx::Font::boldSystemFont(size);
}

}  // namespace

gfx::TextAttributes ZVTitleItem::textAttributes() const {
    const ZVTitleConfigItem* style = config_.get();
    gfx::TextAttributes attributes;
    attributes.font = subtitleFont(style);
    attributes.foregroundColor =
        colorWithHexColorString(style ? style->fontColor().value_or("") : "", 1);
    gfx::ParagraphStyle paragraph;
    paragraph.lineSpacing = 13;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

std::optional<ZVTextShadow> ZVTitleItem::textShadow() const {
    // The negated comparison rejects none (read as 0) as well as a zero or negative radius. Past
    // it the radius is known to be present, so the dereference below reads a value.
    if (!config_ || !(config_->shadowRadius().value_or(0) > 0)) return std::nullopt;
    ZVTextShadow shadow;
    shadow.blurRadius = *config_->shadowRadius();
    shadow.color = colorWithHexColorString(config_->shadowColor().value_or(""), 1);
    // No offset, so the blur spreads evenly around the glyphs.
    shadow.offset = {0, 0};
    return shadow;
}

std::shared_ptr<ui::View> ZVTitleItem::buildViewWithRate(double rate) {
    auto self = std::static_pointer_cast<ZVTitleItem>(shared_from_this());
    auto view = std::make_shared<ZVTitleItemView>(self);
    setView(view);
    // Four spaces keep an empty subtitle measurable, so its view still has a width and a height.
    const std::string text = title_ && !title_->empty() ? *title_ : "    ";
    view->setAttributedText(gfx::AttributedString(text, textAttributes()));
    view->setTextShadow(textShadow());
    view->setTextAlignment(gfx::TextAlignment::Center);
    view->setNumberOfLines(0);

    // Margins of the editor's screen, in canvas units.
    const double screenWidth = ui::Screen::main().bounds().width();
    // Screen points scaled to canvas units: a canvas twice the screen's width turns the 37-point
    // margin into 74 units.
    const double margin = 37 * kCanvasSide / screenWidth;
    const double bottom = 28 * kCanvasSide / screenWidth;
    // Measured by the layout that draws it, so what fits is what shows.
    const gfx::Size size = view->sizeThatFits({kCanvasSide - 2 * margin, 0});
    view->setBackgroundColor(gfx::Color::clear());
    view->layer()->setBounds({0, 0, size.width, size.height});

    const ZVTitleConfigItem* style = config_.get();
    const double centerX = style ? style->centerX().value_or(0) : 0;
    const double centerY = style ? style->centerY().value_or(0) : 0;
    // Centre fractions are scaled by the canvas side. The y only ever moves up: with side 480,
    // bottom 36 and height 60, the limit is 480 − 48 = 432, so a centerY of 0.95 (456) becomes
    // 432.
    view->layer()->setPosition(
        {kCanvasSide * centerX,
         std::min(kCanvasSide * centerY, kCanvasSide - (bottom + size.height) / 2)});
    // Starts invisible, so the view shows only as the fade animation raises its opacity.
    view->layer()->setOpacity(0);
    view->layer()->addAnimation(makeFadeInFadeOutAnimationWithRate(rate));
    return view;
}
