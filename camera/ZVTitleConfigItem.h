#pragma once

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVRemixItem.h"

// A subtitle style (type 2), shared by every subtitle of a remix.
class ZVTitleConfigItem : public ZVRemixItem {
  public:
    ZVTitleConfigItem() { setType(ZVRemixItemTypeTitleConfig); }

    // From remix.bundle/2/<resourceId>/config.json. None, with the reason,
    // when it cannot be read.
    static std::shared_ptr<ZVTitleConfigItem> initWithResourceId(
        const std::string& resourceId, foundation::Error* error = nullptr);

    // Empty or none: the bold system font.
    std::optional<std::string> fontName;
    // Six hexadecimal digits, red green blue.
    std::optional<std::string> fontColor;
    std::optional<double> fontSize;
    // Fractions of the canvas side.
    std::optional<double> centerX;
    std::optional<double> centerY;
    // 0 or less: no shadow.
    std::optional<double> shadowRadius;
    std::optional<std::string> shadowColor;
    std::optional<double> outlineWidth;
    std::optional<std::string> outlineColor;
    std::optional<double> outlineColorAlpha;
};
