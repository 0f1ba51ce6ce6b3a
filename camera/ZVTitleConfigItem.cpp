/*
 * Loads a subtitle style from its resource folder into a new item, copying each font, position,
 * shadow and outline field from the configuration.
 */
#include "camera/ZVTitleConfigItem.h"

#include "camera/ZVRemixConfig.h"

std::shared_ptr<ZVTitleConfigItem> ZVTitleConfigItem::initWithResourceId(
    const std::string& resourceId, foundation::Error* error) {
    auto item = std::make_shared<ZVTitleConfigItem>();
    const auto config = item->readResourceFolder(ZVRemixItemTypeTitleConfig, 1, resourceId, error);
    // When the folder's configuration cannot be read, no item is returned at all, not even a
    // partly filled one.
    if (!config) return nullptr;
    // Values are stored as the configuration returns them, without range or format checks; readers
    // supply their own fallbacks for none.
    item->fontName_ = config->text("fontName");
    item->fontColor_ = config->text("fontColor");
    item->fontSize_ = config->number("fontSize");
    item->centerX_ = config->number("centerX");
    item->centerY_ = config->number("centerY");
    item->shadowRadius_ = config->number("shadowRadius");
    item->shadowColor_ = config->text("shadowColor");
    item->outlineWidth_ = config->number("outlineWidth");
    item->outlineColor_ = config->text("outlineColor");
    item->outlineColorAlpha_ = config->number("outlineColorAlpha");
    return item;
}
