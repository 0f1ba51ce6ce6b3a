/*
 * Holds one subtitle style as optional fields, filled from a resource configuration or set
 * directly. ZVTitleItem turns the fields into text attributes, a shadow and a position, and
 * ZVTitleItemView strokes the outline from them. Any field may be none, and each reader falls back
 * on zero, an empty colour string or the bold system font.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVRemixItem.h"

// A subtitle style (type 2), shared by every subtitle of a remix.
class ZVTitleConfigItem : public ZVRemixItem {
  public:
    // The type is fixed at construction, so items from initWithResourceId and items made directly
    // both carry it.
    ZVTitleConfigItem() { setType(ZVRemixItemTypeTitleConfig); }

    // From remix.bundle/2/<resourceId>/config.json. None, with the reason,
    // when it cannot be read.
    static std::shared_ptr<ZVTitleConfigItem> initWithResourceId(
        const std::string& resourceId, foundation::Error* error = nullptr);

    // Empty or none: the bold system font.
    const std::optional<std::string>& fontName() const { return fontName_; }
    void setFontName(std::optional<std::string> v) { fontName_ = std::move(v); }
    // Six hexadecimal digits, red green blue.
    const std::optional<std::string>& fontColor() const { return fontColor_; }
    void setFontColor(std::optional<std::string> v) { fontColor_ = std::move(v); }
    const std::optional<double>& fontSize() const { return fontSize_; }
    // The subtitle editor rescales this to the screen as size × screen width / 480: 24 on a
    // 375-point screen gives 18.75.
    void setFontSize(std::optional<double> v) { fontSize_ = std::move(v); }
    // Fractions of the canvas side.
    const std::optional<double>& centerX() const { return centerX_; }
    void setCenterX(std::optional<double> v) { centerX_ = std::move(v); }
    const std::optional<double>& centerY() const { return centerY_; }
    // ZVTitleItem clamps the resulting y, so a low value may be pulled up to keep the text above
    // the bottom margin.
    void setCenterY(std::optional<double> v) { centerY_ = std::move(v); }
    // 0 or less: no shadow.
    const std::optional<double>& shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(std::optional<double> v) { shadowRadius_ = std::move(v); }
    const std::optional<std::string>& shadowColor() const { return shadowColor_; }
    // A hexadecimal colour string like fontColor, always used fully opaque.
    void setShadowColor(std::optional<std::string> v) { shadowColor_ = std::move(v); }
    const std::optional<double>& outlineWidth() const { return outlineWidth_; }
    // The line width of the stroked outline pass; none strokes with width 0.
    void setOutlineWidth(std::optional<double> v) { outlineWidth_ = std::move(v); }
    const std::optional<std::string>& outlineColor() const { return outlineColor_; }
    void setOutlineColor(std::optional<std::string> v) { outlineColor_ = std::move(v); }
    const std::optional<double>& outlineColorAlpha() const { return outlineColorAlpha_; }
    // Passed as the outline colour's alpha when stroking; none passes 0.
    void setOutlineColorAlpha(std::optional<double> v) { outlineColorAlpha_ = std::move(v); }

  private:
    // Every field starts as none until read or set.
    std::optional<std::string> fontName_;
    std::optional<std::string> fontColor_;
    std::optional<double> fontSize_;
    std::optional<double> centerX_;
    std::optional<double> centerY_;
    std::optional<double> shadowRadius_;
    std::optional<std::string> shadowColor_;
    std::optional<double> outlineWidth_;
    std::optional<std::string> outlineColor_;
    std::optional<double> outlineColorAlpha_;
};
