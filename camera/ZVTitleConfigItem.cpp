#include "camera/ZVTitleConfigItem.h"

#include "camera/ZVRemixConfig.h"

std::shared_ptr<ZVTitleConfigItem> ZVTitleConfigItem::initWithResourceId(
    const std::string& resourceId, foundation::Error* error) {
    auto item = std::make_shared<ZVTitleConfigItem>();
    const auto config = item->readResourceFolder(ZVRemixItemTypeTitleConfig, 1, resourceId, error);
    if (!config) return nullptr;
    item->fontName = config->text("fontName");
    item->fontColor = config->text("fontColor");
    item->fontSize = config->number("fontSize");
    item->centerX = config->number("centerX");
    item->centerY = config->number("centerY");
    item->shadowRadius = config->number("shadowRadius");
    item->shadowColor = config->text("shadowColor");
    item->outlineWidth = config->number("outlineWidth");
    item->outlineColor = config->text("outlineColor");
    item->outlineColorAlpha = config->number("outlineColorAlpha");
    return item;
}
